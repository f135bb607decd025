#include "LoudnessTestSignals.h"

#include "dsp/TLM0029LongTermMeter.h"

#include <gtest/gtest.h>

#include <cmath>

using testsignals::SteadyGain;

namespace
{
/** A trim gain that glides linearly from 0 to 1 over length samples. */
struct GlideFromZero
{
    GlideFromZero(unsigned capacity, unsigned length) : ramp(capacity), length(length) {}
    void vRamp(unsigned n)
    {
        for (unsigned i = 0; i < n; ++i)
            ramp.data()[i] = std::min(1.0, double(pos++) / length);
        output = ramp.data()[n - 1];
    }
    bool isEasing() const { return pos <= length + 1; }
    TLMArray<double> ramp;
    unsigned length;
    unsigned pos = 0;
    double output = 0.0;
};

template <typename Gain>
void feed(TLM0029LongTermMeter& meter, const testsignals::Signal& s, unsigned block, bool silent, Gain& gain)
{
    testsignals::forEachBlock(s, block, [&](const double* const* p, unsigned n) { meter.process(p, n, silent, gain); });
}
} // namespace

TEST(LongTermMeter, OversamplingFactorTable)
{
    const struct
    {
        double rate;
        unsigned factor;
    } table[] = {{8000, 45},  {11025, 32}, {16000, 23}, {22050, 16}, {32000, 12},  {44100, 8},   {48000, 8},
                 {88200, 4},  {96000, 4},  {176400, 2}, {192000, 2}, {352800, 1}, {384000, 1}, {768000, 1}};
    for (const auto& row : table)
        EXPECT_EQ(TLM0029LongTermMeter::oversamplingFactor(row.rate), row.factor) << row.rate;
    EXPECT_THROW(TLM0029LongTermMeter(2, 512, 7999), std::runtime_error);
    EXPECT_NO_THROW(TLM0029LongTermMeter(2, 512, 1536000));
}

TEST(LongTermMeter, QuarterRateSineAt45Degrees)
{
    // Samples sit at +-0.707 of the crest: -3.01 dB sample peak, 0.00 dBTP.
    TLM0029LongTermMeter meter(2, 512, 44100);
    SteadyGain gain(meter.oversampledCapacity());
    const auto s = testsignals::steppedSine(44100, 11025, {{0.0, 1.0}}, 2, 45.0, 0.01);
    feed(meter, s, 512, false, gain);
    EXPECT_NEAR(meter.peakDb(), -3.01, 0.005);
    EXPECT_NEAR(meter.truePeakDb(), 0.0, 0.005);
    EXPECT_NEAR(meter.rmsDb(), 0.0, 0.1); // the fades at both ends cost a little
    EXPECT_NEAR(meter.balanceDb(), 0.0, 1e-9);
}

TEST(LongTermMeter, TrimIsDividedOutOfTheTruePeakWindows)
{
    TLM0029LongTermMeter meter(2, 512, 48000);
    SteadyGain gain(meter.oversampledCapacity(), 0.5);
    const auto s = testsignals::steppedSine(48000, 1000, {{-6.0206, 1.5}}, 2, 0.0, 0.01);
    feed(meter, s, 512, false, gain);
    EXPECT_NEAR(meter.truePeakDb(), -6.0206, 0.01);
    EXPECT_NEAR(meter.truePeakMomentaryDb() - meter.truePeakDb(), 6.0206, 0.01);
    EXPECT_NEAR(meter.truePeakShortTermDb() - meter.truePeakDb(), 6.0206, 0.01);
}

TEST(LongTermMeter, SilentSegmentsLeaveLongTermValuesAlone)
{
    TLM0029LongTermMeter meter(2, 512, 48000);
    SteadyGain gain(meter.oversampledCapacity());
    feed(meter, testsignals::steppedSine(48000, 1000, {{-10.0, 0.5}}, 2), 512, false, gain);
    const double rms = meter.rmsDb(), peak = meter.peakDb(), tp = meter.truePeakDb();
    feed(meter, testsignals::steppedSine(48000, 1000, {{-3.0, 0.5}}, 2), 512, true, gain);
    EXPECT_EQ(meter.rmsDb(), rms);
    EXPECT_EQ(meter.peakDb(), peak);
    EXPECT_EQ(meter.truePeakDb(), tp);
    // ... while the true-peak windows still follow the signal.
    EXPECT_NEAR(meter.truePeakMomentaryDb(), -3.0, 0.05);
}

TEST(LongTermMeter, MeanSquareWeighsSegmentsBySampleCount)
{
    // 100 samples at 0.5 then 300 at 0.25 (DC): mean square (25 + 18.75) / 400.
    TLM0029LongTermMeter meter(1, 512, 48000);
    SteadyGain gain(meter.oversampledCapacity());
    std::vector<double> a(100, 0.5), b(300, 0.25);
    const double* pa = a.data();
    const double* pb = b.data();
    meter.process(&pa, 100, false, gain);
    meter.process(&pb, 300, false, gain);
    const double expected = 20.0 * std::log10(std::sqrt((100 * 0.25 + 300 * 0.0625) / 400.0) * std::sqrt(2.0));
    EXPECT_NEAR(meter.rmsDb(), expected, 1e-12);
    EXPECT_EQ(meter.balanceDb(), 0.0); // one channel: no balance
}

TEST(LongTermMeter, BalanceIsRightMinusLeft)
{
    TLM0029LongTermMeter meter(2, 512, 48000);
    SteadyGain gain(meter.oversampledCapacity());
    auto s = testsignals::steppedSine(48000, 1000, {{-10.0, 0.5}}, 2);
    for (double& v : s[1])
        v *= std::pow(10.0, 3.0 / 20.0);
    feed(meter, s, 512, false, gain);
    EXPECT_NEAR(meter.balanceDb(), 3.0, 1e-3);
}

TEST(LongTermMeter, ZeroTrimAndGlideFromZeroStayFinite)
{
    const auto s = testsignals::steppedSine(48000, 1000, {{-1.0, 1.2}}, 2);
    TLM0029LongTermMeter muted(2, 512, 48000);
    SteadyGain zero(muted.oversampledCapacity(), 0.0);
    feed(muted, s, 512, false, zero);
    EXPECT_FALSE(std::isnan(muted.truePeakMomentaryDb()));
    EXPECT_FALSE(std::isinf(muted.truePeakMomentaryDb()) && muted.truePeakMomentaryDb() > 0);

    TLM0029LongTermMeter gliding(2, 512, 48000);
    GlideFromZero glide(gliding.oversampledCapacity(), 384000 / 10);
    const auto trimmed = s; // the glide's effect on the signal does not matter here
    testsignals::forEachBlock(trimmed, 512, [&](const double* const* p, unsigned n) {
        gliding.process(p, n, false, glide);
        EXPECT_TRUE(std::isfinite(gliding.truePeakMomentaryDb()) || gliding.truePeakMomentaryDb() < 0);
        EXPECT_FALSE(std::isnan(gliding.truePeakShortTermDb()));
    });
    EXPECT_NEAR(gliding.truePeakMomentaryDb(), -1.0, 0.05);
}

TEST(LongTermMeter, SegmentLongerThanTheConverterIsMeasuredInPieces)
{
    TLM0029LongTermMeter meter(2, 64, 48000);
    SteadyGain gain(meter.oversampledCapacity());
    const auto s = testsignals::steppedSine(48000, 12000, {{-6.0, 0.05}}, 2, 45.0, 0.002);
    const double* p[2] = {s[0].data(), s[1].data()};
    meter.process(p, static_cast<unsigned>(s[0].size()), false, gain);
    EXPECT_NEAR(meter.truePeakDb(), -6.0, 0.05);
    EXPECT_NEAR(meter.truePeakMomentaryDb(), -6.0, 0.05);
}

TEST(LongTermMeter, ResetForgetsEverything)
{
    TLM0029LongTermMeter meter(2, 512, 48000);
    SteadyGain gain(meter.oversampledCapacity());
    feed(meter, testsignals::steppedSine(48000, 1000, {{-10.0, 0.3}}, 2), 512, false, gain);
    meter.reset();
    EXPECT_EQ(meter.rmsDb(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(meter.peakDb(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(meter.truePeakDb(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(meter.truePeakMomentaryDb(), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(meter.balanceDb(), 0.0);
}
