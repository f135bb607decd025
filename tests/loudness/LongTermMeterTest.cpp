/*
 * Checks the long-term meter's oversampling factor per sample rate, its sample peak, true peak,
 * RMS and balance, and its momentary and short-term true-peak windows, which divide the trim gain
 * back out. Each test builds a meter, ties a TrimGain to it, feeds a synthesised signal block by
 * block through process, then reads the dB values. The same gain object is passed to every process
 * call, so any glide it is making carries across blocks. The meter's own converter is rebuilt
 * alongside it in one test to predict the windows to the bit.
 */
#include "LoudnessTestSignals.h"

#include "dsp/TLM0029LongTermMeter.h"
#include "dsp/TLMSRC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using testsignals::TrimGain;

namespace
{
// Splits the signal into blocks of at most `block` frames. Every block gets the same silent flag
// and the same gain object.
void feed(TLM0029LongTermMeter& meter, const testsignals::Signal& s, unsigned block, bool silent,
          TLMEasingFloat<double>& gain)
{
    testsignals::forEachBlock(
        s, block, [&](const TLMAudioBuffer<double>& v, unsigned n) { meter.process(v, n, silent, gain); });
}
} // namespace

// Every row's rate times its factor is at least 352800 Hz: 8000 × 45 = 360000, 44100 × 8 = 352800,
// 48000 × 8 = 384000, while 352800 Hz and up keep a factor of 1.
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
    // 7999 Hz is below the table's lowest rate and must make the constructor throw; 1536000 Hz
    // must still construct.
    EXPECT_THROW(TLM0029LongTermMeter(2, 512, 7999), std::runtime_error);
    EXPECT_NO_THROW(TLM0029LongTermMeter(2, 512, 1536000));
}

TEST(LongTermMeter, FractionalRatesKeepTheFactorOfTheNearestStandardRate)
{
    // A host clock a little off its nominal rate must not change the factor
    // nor turn the integer upsampler into a rational one.
    const struct
    {
        double rate;
        unsigned factor;
    } table[] = {{44100.5, 8},  {44099.5, 8},  {47999.9, 8},   {48000.25, 8},  {88199.5, 4},  {96000.5, 4},
                 {176400.5, 2}, {191999.5, 2}, {22050.5, 16},  {8000.5, 45},   {352800.5, 1}, {1535999.5, 1}};
    for (const auto& row : table)
    {
        EXPECT_EQ(TLM0029LongTermMeter::oversamplingFactor(row.rate), row.factor) << row.rate;
        const TLM0029LongTermMeter meter(2, 512, row.rate);
        EXPECT_EQ(meter.factor(), row.factor) << row.rate;
        // The oversampled rate keeps the fraction: 44100.5 × 8 reads 352804, not 352800.
        EXPECT_EQ(meter.oversampledRate(), row.rate * row.factor) << row.rate;
        if (row.factor > 1)
        {
            // With a factor above 1 the converter must upsample by exactly that integer ratio.
            EXPECT_EQ(meter.converter().mode(), (TLMSRC<double, float, true>::Up)) << row.rate;
            EXPECT_EQ(meter.converter().ratio(), double(row.factor)) << row.rate;
            EXPECT_LT(meter.converter().taps(), 1000u) << row.rate;
        }
    }
}

TEST(LongTermMeter, QuarterRateSineAt45DegreesAtAFractionalRate)
{
    const double fs = 44100.5;
    TLM0029LongTermMeter meter(2, 512, fs);
    TrimGain gain(meter, 1.0);
    // At fs / 4 each cycle takes four samples. A 45 degree phase puts them at ±0.707 of the crest,
    // so the sample peak reads −3.01 dB and the true peak 0 dBTP.
    const auto s = testsignals::steppedSine(fs, fs / 4.0, {{0.0, 1.0}}, 2, 45.0, 0.01);
    feed(meter, s, 512, false, gain.gain);
    EXPECT_NEAR(meter.peakDb(), -3.01, 0.005);
    EXPECT_NEAR(meter.truePeakDb(), 0.0, 0.005);
}

TEST(LongTermMeter, QuarterRateSineAt45Degrees)
{
    // Samples sit at +-0.707 of the crest: -3.01 dB sample peak, 0.00 dBTP.
    TLM0029LongTermMeter meter(2, 512, 44100);
    TrimGain gain(meter, 1.0);
    const auto s = testsignals::steppedSine(44100, 11025, {{0.0, 1.0}}, 2, 45.0, 0.01);
    feed(meter, s, 512, false, gain.gain);
    EXPECT_NEAR(meter.peakDb(), -3.01, 0.005);
    EXPECT_NEAR(meter.truePeakDb(), 0.0, 0.005);
    // A 0 dBFS sine reads 0 dB RMS, so the RMS is referenced to a sine rather than to DC.
    EXPECT_NEAR(meter.rmsDb(), 0.0, 0.1); // the fades at both ends cost a little
    EXPECT_NEAR(meter.balanceDb(), 0.0, 1e-9);
}

TEST(LongTermMeter, TrimIsDividedOutOfTheTruePeakWindows)
{
    TLM0029LongTermMeter meter(2, 512, 48000);
    // The fed sine peaks at 0.5 (−6.02 dBFS), and the long-term true peak reads it as fed.
    // Dividing by the 0.5 trim raises both windows by 6.02 dB, to 0 dB.
    TrimGain gain(meter, 0.5);
    const auto s = testsignals::steppedSine(48000, 1000, {{-6.0206, 1.5}}, 2, 0.0, 0.01);
    feed(meter, s, 512, false, gain.gain);
    EXPECT_NEAR(meter.truePeakDb(), -6.0206, 0.01);
    EXPECT_NEAR(meter.truePeakMomentaryDb() - meter.truePeakDb(), 6.0206, 0.01);
    EXPECT_NEAR(meter.truePeakShortTermDb() - meter.truePeakDb(), 6.0206, 0.01);
}

TEST(LongTermMeter, SilentSegmentsLeaveLongTermValuesAlone)
{
    TLM0029LongTermMeter meter(2, 512, 48000);
    TrimGain gain(meter, 1.0);
    feed(meter, testsignals::steppedSine(48000, 1000, {{-10.0, 0.5}}, 2), 512, false, gain.gain);
    const double rms = meter.rmsDb(), peak = meter.peakDb(), tp = meter.truePeakDb();
    // The second segment is passed as silent: the long-term values must keep their exact bits.
    feed(meter, testsignals::steppedSine(48000, 1000, {{-3.0, 0.5}}, 2), 512, true, gain.gain);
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
    TrimGain gain(meter, 1.0);
    std::vector<double> a(100, 0.5), b(300, 0.25);
    meter.process(testsignals::View(a.data(), 100).buffer, 100, false, gain.gain);
    meter.process(testsignals::View(b.data(), 300).buffer, 300, false, gain.gain);
    // 100 × 0.25 + 300 × 0.0625 = 43.75, and 43.75 / 400 = 0.109375. Its root, times √2 for the
    // sine reference, gives about −6.6 dB.
    const double expected = 20.0 * std::log10(std::sqrt((100 * 0.25 + 300 * 0.0625) / 400.0) * std::sqrt(2.0));
    EXPECT_NEAR(meter.rmsDb(), expected, 1e-12);
    EXPECT_EQ(meter.balanceDb(), 0.0); // one channel: no balance
}

TEST(LongTermMeter, BalanceIsRightMinusLeft)
{
    TLM0029LongTermMeter meter(2, 512, 48000);
    TrimGain gain(meter, 1.0);
    auto s = testsignals::steppedSine(48000, 1000, {{-10.0, 0.5}}, 2);
    // Raising the right channel by 3 dB must read +3 dB of balance.
    for (double& v : s[1])
        v *= std::pow(10.0, 3.0 / 20.0);
    feed(meter, s, 512, false, gain.gain);
    EXPECT_NEAR(meter.balanceDb(), 3.0, 1e-3);
}

TEST(LongTermMeter, ZeroTrimAndGlideFromZeroStayFinite)
{
    const auto s = testsignals::steppedSine(48000, 1000, {{-1.0, 1.2}}, 2);
    TLM0029LongTermMeter muted(2, 512, 48000);
    TrimGain zero(muted, 0.0);
    feed(muted, s, 512, false, zero.gain);
    // Nothing of the signal before a gain of 0 can be recovered: the windows
    // read silence, never NaN or +inf.
    EXPECT_EQ(muted.truePeakMomentaryDb(), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(muted.truePeakShortTermDb(), -std::numeric_limits<float>::infinity());

    // A glide from 0 to 1 over 100 ms (the signal itself need not follow it).
    TLM0029LongTermMeter gliding(2, 512, 48000);
    TrimGain glide(gliding, 0.0);
    // The rate is the change per oversampled sample. At 384000 Hz a rate of 10 / 384000 covers 0
    // to 1 in 38400 samples, which is 100 ms.
    glide.gain.mRatePerSample = 10.0 / gliding.oversampledRate();
    glide.gain.setDestWithMinPerc(1.0);
    unsigned frames = 0;
    testsignals::forEachBlock(s, 512, [&](const TLMAudioBuffer<double>& v, unsigned n) {
        gliding.process(v, n, false, glide.gain);
        // The gain leaves -96 dB within the first oversampled samples, so
        // from the first completed 25 ms window block on the windows hold a
        // recoverable level.
        if ((frames += n) < 1200)
            return;
        EXPECT_TRUE(std::isfinite(gliding.truePeakMomentaryDb())) << gliding.truePeakMomentaryDb();
        EXPECT_TRUE(std::isfinite(gliding.truePeakShortTermDb())) << gliding.truePeakShortTermDb();
    });
    // After the glide the gain is 1, so the momentary window reads the −1 dB sine.
    EXPECT_NEAR(gliding.truePeakMomentaryDb(), -1.0, 0.05);
}

TEST(LongTermMeter, GlidingTrimIsDividedOutOfEverySampleOfTheWindows)
{
    // While the trim glides, the windows hold, to the bit, the largest
    // oversampled sample of either channel divided by its own gain (samples
    // under a gain below -96 dB left out), over the window's newest whole
    // 25 ms blocks. The glides outlast the signal; one starts from 0.
    const struct
    {
        double fs;
        unsigned block;
        double from, to;
    } cases[] = {
        {48000, 64, 0.25, 2.0},
        {48000, 512, 1.5, 0.1},
        {48000, 64, 0.0, 1.0},
        {44100, 300, 0.5, 1.0},
    };
    for (const auto& c : cases)
    {
        const auto s = testsignals::steppedNoise(c.fs, 1.1, 0.07, 5);
        TLM0029LongTermMeter meter(2, c.block, c.fs);
        TrimGain trim(meter, c.from);
        // 0.05 per second over a signal of about 1.1 s moves the gain by roughly 0.055. No glide
        // reaches its target, which the isEasing assertion below requires.
        trim.gain.mRatePerSample = 0.05 / meter.oversampledRate();
        trim.gain.setDestWithMinPerc(c.to);
        // The meter's own converter, run alongside, gives the oversampled samples.
        TLMSRC<double, float, true> src;
        // For the integer rates used here, floor leaves fs unchanged, so this converter matches
        // the meter's factor.
        src.setup(2, c.block, c.fs, std::floor(c.fs) * meter.factor());
        const unsigned r = meter.factor();
        std::vector<double> quotients; // per oversampled sample
        testsignals::forEachBlock(s, c.block, [&](const TLMAudioBuffer<double>& view, unsigned n) {
            meter.process(view, n, false, trim.gain);
            // t oversampled samples come back, and the gain ramp holds one gain per oversampled
            // sample.
            const unsigned t = src.upsamplePhases(view, n);
            const double* gains = trim.gain.mRamp.data();
            for (unsigned j = 0; j < t; ++j)
            {
                double largest = 0.0;
                for (unsigned ch = 0; ch < 2; ++ch)
                {
                    // Each phase's outputs lie contiguous, t / r per phase. Sample j is phase j %
                    // r of input frame j / r. With r = 8 and t = 512, j = 10 gives index 2 × 64 +
                    // 1 = 129.
                    const double x = src.phaseOutput(ch)[(j % r) * (t / r) + j / r];
                    const double q = std::fabs(x / gains[j]);
                    // 1.5848931924611134e-05 is −96 dB as an amplitude. Samples under that gain,
                    // and quotients that are not finite, leave the largest value untouched.
                    if (gains[j] >= 1.5848931924611134e-05 && std::isfinite(q))
                        largest = std::max(largest, q);
                }
                quotients.push_back(largest);
            }
        });
        ASSERT_TRUE(trim.gain.isEasing());
        // At 48 kHz × 8 one block is 0.025 × 384000 = 9600 oversampled samples.
        const auto blockLength = static_cast<size_t>(std::round(0.025 * meter.oversampledRate()));
        const size_t blocks = quotients.size() / blockLength;
        auto window = [&](size_t count) {
            // The trailing partial block is dropped. Only the newest whole blocks count.
            const auto end = quotients.begin() + static_cast<std::ptrdiff_t>(blocks * blockLength);
            const double largest = *std::max_element(end - static_cast<std::ptrdiff_t>(count * blockLength), end);
            // 8.685889638065037 is 20 / ln 10, so this is 20·log10 of the largest quotient. It is
            // rounded to float so it can be compared bit for bit with the meter.
            return static_cast<float>(std::log(largest) * 8.685889638065037);
        };
        // The momentary window spans 6 blocks and the short-term window 40 blocks.
        EXPECT_EQ(meter.truePeakMomentaryDb(), window(6)) << c.fs << " Hz, " << c.block << " frames, " << c.from;
        EXPECT_EQ(meter.truePeakShortTermDb(), window(40)) << c.fs << " Hz, " << c.block << " frames, " << c.from;
    }
}

TEST(LongTermMeter, SegmentLongerThanTheConverterIsMeasuredInPieces)
{
    TLM0029LongTermMeter meter(2, 64, 48000);
    TrimGain gain(meter, 1.0);
    const auto s = testsignals::steppedSine(48000, 12000, {{-6.0, 0.05}}, 2, 45.0, 0.002);
    testsignals::View view(2);
    // One call carries all 2400 frames, far more than the 64-frame block the meter was built for.
    // The meter must still measure the whole segment.
    meter.process(view.of(s, 0, static_cast<unsigned>(s[0].size())), static_cast<unsigned>(s[0].size()), false,
                  gain.gain);
    EXPECT_NEAR(meter.truePeakDb(), -6.0, 0.05);
    EXPECT_NEAR(meter.truePeakMomentaryDb(), -6.0, 0.05);
}

TEST(LongTermMeter, ResetForgetsEverything)
{
    TLM0029LongTermMeter meter(2, 512, 48000);
    TrimGain gain(meter, 1.0);
    feed(meter, testsignals::steppedSine(48000, 1000, {{-10.0, 0.3}}, 2), 512, false, gain.gain);
    // After reset the double values read −inf, the float windows read float −inf and the balance
    // reads 0.
    meter.reset();
    EXPECT_EQ(meter.rmsDb(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(meter.peakDb(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(meter.truePeakDb(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(meter.truePeakMomentaryDb(), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(meter.balanceDb(), 0.0);
}

TEST(LongTermMeter, NonFiniteSamplesCountAsSilence)
{
    // A NaN and an infinity in one segment: every long-term value and the
    // true-peak windows stay those of the same signal with zeros there.
    auto s = testsignals::steppedSine(48000, 1000, {{-10.0, 0.5}}, 2);
    auto clean = s;
    s[0][1000] = std::numeric_limits<double>::quiet_NaN();
    s[1][2000] = std::numeric_limits<double>::infinity();
    // The reference signal has zeros exactly where the NaN and the infinity sit. Every reading
    // must then match to the bit.
    clean[0][1000] = clean[1][2000] = 0.0;
    TLM0029LongTermMeter a(2, 512, 48000), b(2, 512, 48000);
    TrimGain ga(a, 1.0), gb(b, 1.0);
    feed(a, s, 512, false, ga.gain);
    feed(b, clean, 512, false, gb.gain);
    EXPECT_EQ(a.rmsDb(), b.rmsDb());
    EXPECT_EQ(a.peakDb(), b.peakDb());
    EXPECT_EQ(a.truePeakDb(), b.truePeakDb());
    EXPECT_EQ(a.balanceDb(), b.balanceDb());
    EXPECT_EQ(a.truePeakMomentaryDb(), b.truePeakMomentaryDb());
}

TEST(LongTermMeter, NoChannels)
{
    TLM0029LongTermMeter meter(0, 512, 48000);
    TrimGain gain(meter, 1.0);
    testsignals::View view(0);
    // With no channels, a 512-frame call must leave every value at −inf rather than fail.
    meter.process(view.buffer, 512, false, gain.gain);
    EXPECT_EQ(meter.truePeakDb(), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(meter.rmsDb(), -std::numeric_limits<double>::infinity());
}
