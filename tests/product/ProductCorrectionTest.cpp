// Gain to target, balance correction and the Apply triggers of the product
// DSP, checked against values worked out by hand.

#include "common/FloatLimits.h"
#include "ProductRig.h"

#include "model/KRTMetaParameter.h"
#include "model/TLM0029ParameterConversions.h"

#include "dsp/TLMBS1770Analyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace product_test;
using Metric = TLM0029Metric;

namespace
{

/** A parameter that records what the DSP sets on it. */
struct FakeParameter : KRTMetaParameter
{
    explicit FakeParameter(std::uint32_t id) : KRTMetaParameter(id, 0.0f) {}
    void setMetaValue(float normalised, bool notifyHost) override
    {
        values.push_back(normalised);
        notified = notifyHost;
    }
    void handleMetaChange(std::uint32_t) override {}

    /** The raw value of the last set normalised value. */
    float lastRaw() const { return TLM0029PercentageToRawParameterFloatValue(metaId, values.back()); }

    std::vector<float> values;
    bool notified = false;
};

/** A trigger that just went from 0 to `value`. */
struct Trigger : FakeParameter
{
    explicit Trigger(std::uint32_t id, float previous = 0.0f, float value = 1.0f) : FakeParameter(id)
    {
        lastChange.store({value, previous});
    }
};

// A rig whose trim is settled at trimDb (glides off) and whose results are
// then set by hand.
struct CorrectionRig : Rig
{
    explicit CorrectionRig(float trimDb = 0.0f)
    {
        glidesOff();
        set(P::TrimGain, trimDb);
        silence(0.01);
    }

    /** Publishes the gain to target for a LUFS result holding `value` for
        every window, with the given target and window. */
    float gainToTarget(float value, float target, float window)
    {
        dsp->mParameterSlots[P::MeasurementWindow].assign(window);
        TLM0029LoudnessResult r = dsp->mLufsResult;
        for (Metric m : {Metric::Momentary, Metric::ShortTerm, Metric::LongTerm})
            r.at(m) = value;
        dsp->process_loudness_meter(r, target, 512);
        TLM0029DSP::GainToTarget::Record record{};
        EXPECT_TRUE(dsp->mGainToTarget.read(record));
        EXPECT_EQ(record[1], window);
        return record[0];
    }
};
} // namespace

TEST(ProductGainToTarget, WorkedValues)
{
    {
        CorrectionRig rig;
        EXPECT_EQ(rig.gainToTarget(-30.0f, -23.0f, 0.0f), 7.0f) << "momentary -30 to -23";
        EXPECT_EQ(rig.gainToTarget(-30.06f, -23.0f, 0.0f), 7.0f) << "7.06 floors to 7.0";
        EXPECT_EQ(rig.gainToTarget(0.04f, 0.0f, 1.0f), -0.1f) << "-0.04 floors to -0.1";
        EXPECT_EQ(rig.gainToTarget(-30.0f, 0.0f, 1.0f), 24.0f);
        EXPECT_EQ(rig.gainToTarget(150.0f, 0.0f, 1.0f), -96.0f);
        EXPECT_EQ(rig.gainToTarget(std::nanf(""), 0.0f, 1.0f), -96.0f);
        EXPECT_EQ(rig.gainToTarget(-kInf, -23.0f, 0.0f), 0.0f) << "nothing measured: the present trim";
        EXPECT_EQ(rig.gainToTarget(-23.0f, -23.0f, 0.0f), 0.0f);
        EXPECT_FALSE(std::signbit(rig.gainToTarget(-23.0f, -23.0f, 0.0f))) << "-0 becomes +0";
    }
    {
        CorrectionRig rig(-3.0f);
        EXPECT_NEAR(rig.gainToTarget(-20.0f, -23.0f, 2.0f), -6.0f, 1e-5f) << "integrated -20 after a trim of -3";
        EXPECT_NEAR(rig.gainToTarget(-kInf, -23.0f, 0.0f), -3.0f, 1e-5f);
    }
    {
        CorrectionRig rig;
        rig.set(P::MeteringOffset, 2.0f);
        rig.silence(0.01);
        EXPECT_EQ(rig.gainToTarget(-30.0f, -23.0f, 0.0f), 5.0f) << "an offset of +2 dB shifts the gain by -2 dB";
    }
    {
        CorrectionRig rig(-96.0f);
        EXPECT_EQ(rig.gainToTarget(-kInf, -23.0f, 0.0f), -kInf) << "muted trim, momentary";
        EXPECT_EQ(rig.gainToTarget(-kInf, -23.0f, 2.0f), -96.0f) << "muted trim, long term";
    }
}

TEST(ProductGainToTarget, BlocksTheIndicatorRingCannotHoldArriveFoldedIntoTheNext)
{
    // 64-frame blocks at 192 kHz: 50 per frame at 60 frames per second, into
    // a 45-slot ring. Every block's time and value must still reach the
    // level indicator, which adds block lengths up to 0.125 s intervals.
    CorrectionRig rig;
    double frames = 0.0, weighted = 0.0;
    rig.dsp->mMeterMessaging->AddMeterSink<SharedMeterTypes::DataArray<float>>(
        5, 1,
        [&](const MeterData& d) {
            const auto& a = static_cast<const SharedMeterTypes::DataArray<float>&>(d);
            if (!std::isfinite(a.mValues.data()[0]))
                return; // nothing measured: no time, as the indicator takes it
            frames += a.mValues.data()[1];
            weighted += double(a.mValues.data()[0]) * a.mValues.data()[1];
        },
        2);
    TLM0029LoudnessResult r = rig.dsp->mLufsResult;
    double sum = 0.0;
    int blocks = 0;
    const auto block = [&](float loudness) {
        for (Metric m : {Metric::Momentary, Metric::ShortTerm, Metric::LongTerm})
            r.at(m) = loudness;
        rig.dsp->process_loudness_meter(r, -23.0f, 64);
        sum += -23.0 - loudness;
        ++blocks;
    };
    for (int frame = 0; frame < 4; ++frame)
    {
        for (int b = 0; b < 50; ++b)
            block(-20.0f - float(b % 7));
        rig.dsp->mMeterMessaging->Drain();
    }
    // Nothing measured carries no time and leaves the backlog waiting.
    r.at(Metric::Momentary) = r.at(Metric::ShortTerm) = r.at(Metric::LongTerm) = -std::numeric_limits<float>::infinity();
    rig.dsp->process_loudness_meter(r, -23.0f, 64);
    block(-30.0f);
    rig.dsp->mMeterMessaging->Drain();
    EXPECT_EQ(frames, 64.0 * blocks);
    EXPECT_NEAR(weighted / frames, sum / blocks, 1e-3);
}

TEST(ProductGainToTarget, GridReadingsGiveTheirExactStep)
{
    // Readings arrive rounded to 0.1 dB, so target minus reading is a whole
    // number of steps up to the rounding of the float operands; the gain must
    // be that step, not the one below it.
    for (float target : {-23.0f, -16.0f, -14.1f, -30.0f})
    {
        CorrectionRig rig;
        int wrong = 0;
        for (int tenths = -960; tenths <= 240; ++tenths)
        {
            const int targetTenths = static_cast<int>(std::lround(target * 10.0f));
            const float reading = TLMBS1770::roundToTenth(static_cast<float>(targetTenths - tenths) / 10.0f);
            const float expected = std::clamp(static_cast<float>(tenths) * 0.1f, -96.0f, 24.0f);
            const float got = rig.gainToTarget(reading, target, 0.0f);
            if (std::fabs(got - expected) > 1e-5f)
                ++wrong;
        }
        EXPECT_EQ(wrong, 0) << "target " << target;
    }
}

TEST(ProductGainToTarget, NeverOvershootsTheTarget)
{
    // Off-grid readings floor to the step below: reading + gain stays at or
    // below the target (within the float rounding of the operands) and less
    // than one step short of it.
    CorrectionRig rig;
    std::mt19937 rng(14);
    std::uniform_real_distribution<float> readings(-46.0f, 0.0f); // gains within the trim range
    for (int i = 0; i < 2000; ++i)
    {
        const float reading = readings(rng);
        const float gain = rig.gainToTarget(reading, -23.0f, 1.0f);
        const double reached = static_cast<double>(reading) + gain;
        EXPECT_LE(reached, -23.0 + 1e-4) << reading;
        EXPECT_GT(reached, -23.0 - 0.1 - 1e-4) << reading;
    }
}

TEST(ProductGainToTarget, FollowsTheMeterType)
{
    // 1 kHz sine at 0.1 peak: 3 s RMS (with the sqrt(2) of a sine) -20 dB,
    // 1 s sample peak -20 dBFS; target RMS -24 and target peak -12.
    for (auto [type, expected] : {std::pair{1.0f, -4.0f}, std::pair{2.0f, 8.0f}})
    {
        Rig rig;
        rig.set(P::MeterType, type);
        rig.set(P::TargetRms, -24.0f);
        rig.set(P::TargetPeak, -12.0f);
        rig.set(P::MeasurementWindow, 1.0f);
        rig.run(sine(48000.0, 1000.0, 3.2, {0.1, 0.1}));
        TLM0029DSP::GainToTarget::Record r{};
        ASSERT_TRUE(rig.dsp->mGainToTarget.read(r));
        EXPECT_NEAR(r[0], expected, 0.11f) << type;
    }
}

TEST(ProductApply, GainTriggersSetTheTrimOfTheirWindow)
{
    CorrectionRig rig;
    rig.gainToTarget(-30.0f, -23.0f, 0.0f);

    FakeParameter trim(P::TrimGain);
    Trigger momentary(P::ApplyMomentary);
    rig.dsp->handleMetaParameterChange(&trim, &momentary);
    ASSERT_EQ(trim.values.size(), 1u);
    EXPECT_TRUE(trim.notified);
    EXPECT_NEAR(trim.lastRaw(), 7.0f, 1e-3f);

    // The window of the publication must be the trigger's.
    Trigger shortTerm(P::ApplyShortTerm);
    rig.dsp->handleMetaParameterChange(&trim, &shortTerm);
    EXPECT_EQ(trim.values.size(), 1u);

    // Only a rise from 0 applies anything.
    Trigger again(P::ApplyMomentary, 1.0f, 1.0f);
    Trigger fall(P::ApplyMomentary, 1.0f, 0.0f);
    rig.dsp->handleMetaParameterChange(&trim, &again);
    rig.dsp->handleMetaParameterChange(&trim, &fall);
    EXPECT_EQ(trim.values.size(), 1u);

    // Other sources do nothing; a gain below -24 dB uses the lower curve.
    Trigger other(P::ResetMeters);
    rig.dsp->handleMetaParameterChange(&trim, &other);
    EXPECT_EQ(trim.values.size(), 1u);
    rig.gainToTarget(-10.0f, -50.0f, 2.0f);
    Trigger longTerm(P::ApplyLongTerm);
    rig.dsp->handleMetaParameterChange(&trim, &longTerm);
    ASSERT_EQ(trim.values.size(), 2u);
    EXPECT_NEAR(trim.lastRaw(), -40.0f, 1e-3f);
}

TEST(ProductApply, NothingBeforeTheFirstBlock)
{
    TLM0029DSP dsp(64, 48000.0, 2, 2);
    FakeParameter trim(P::TrimGain), left(P::LeftTrim);
    Trigger momentary(P::ApplyMomentary), balance(P::ApplyBalanceShortTerm);
    dsp.handleMetaParameterChange(&trim, &momentary);
    dsp.handleMetaParameterChange(&left, &balance);
    EXPECT_TRUE(trim.values.empty());
    EXPECT_TRUE(left.values.empty());
}

namespace
{
// Runs a 1 kHz stereo sine whose right channel is rightDb above the left,
// with the given settings, long enough for the 3 s windows; returns the
// published balance correction.
TLM0029DSP::BalanceCorrection::Record balanceAfter(Rig& rig, double rightDb)
{
    rig.run(sine(48000.0, 1000.0, 3.5, {0.1, 0.1 * std::pow(10.0, rightDb / 20.0)}));
    TLM0029DSP::BalanceCorrection::Record r{};
    EXPECT_TRUE(rig.dsp->mBalanceCorrection.read(r));
    return r;
}
} // namespace

TEST(ProductBalance, WorkedValues)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<unsigned, float>> settings;
        double rightDb; // source level of the right channel relative to the left
        float left, right;
    } cases[] = {
        {"right 3 dB louder", {}, 3.0, 0.0f, -3.0f},
        {"left 3 dB louder", {}, -3.0, -3.0f, 0.0f},
        {"left trim -6, right 3 dB louder after it", {{P::LeftTrim, -6.0f}}, -3.0, -3.0f, 0.0f},
        {"inverted left", {{P::LeftPolarity, 1.0f}}, 3.0, 0.0f, -3.0f},
        {"both inverted", {{P::LeftPolarity, 1.0f}, {P::RightPolarity, 1.0f}}, 3.0, 0.0f, -3.0f},
        {"both muted keep their trims", {{P::LeftMute, 1.0f}, {P::RightMute, 1.0f}, {P::LeftTrim, -2.0f}, {P::RightTrim, -1.0f}},
         3.0, -2.0f, -1.0f},
        {"one channel soloed away keeps the trims", {{P::RightSolo, 1.0f}}, 3.0, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        Rig rig;
        MeterSinks sinks(*rig.dsp->mMeterMessaging);
        sinks.follow(rig);
        rig.glidesOff();
        for (auto [index, value] : c.settings)
            rig.set(index, value);
        const auto r = balanceAfter(rig, c.rightDb);
        EXPECT_NEAR(r[0], c.left, 0.05f) << c.name;
        EXPECT_NEAR(r[1], c.right, 0.05f) << c.name;
        EXPECT_EQ(r[2], 0.0f) << c.name;
        sinks.drain();
        ASSERT_EQ(sinks.array[12 * 20].size(), 2u);
        EXPECT_TRUE(std::isfinite(sinks.array[12 * 20][0]) && std::isfinite(sinks.array[12 * 20][1])) << c.name;
    }

    // Key (12,0) shows the change per channel.
    Rig rig;
    MeterSinks sinks(*rig.dsp->mMeterMessaging);
    sinks.follow(rig);
    balanceAfter(rig, 3.0);
    sinks.drain();
    EXPECT_NEAR(sinks.array[12 * 20][0], 0.0f, 0.05f);
    EXPECT_NEAR(sinks.array[12 * 20][1], -3.0f, 0.05f);
    EXPECT_NEAR(sinks.array[10 * 20][1], 3.0f, 0.05f) << "the short-term balance";
}

TEST(ProductApply, BalanceTriggersSetTheChannelTrims)
{
    Rig rig;
    rig.glidesOff();
    balanceAfter(rig, 3.0);

    FakeParameter left(P::LeftTrim), right(P::RightTrim), trim(P::TrimGain);
    Trigger shortTerm(P::ApplyBalanceShortTerm);
    for (FakeParameter* target : {&left, &right, &trim})
        rig.dsp->handleMetaParameterChange(target, &shortTerm);
    ASSERT_EQ(left.values.size(), 1u);
    ASSERT_EQ(right.values.size(), 1u);
    EXPECT_TRUE(trim.values.empty()) << "only the channel trims";
    EXPECT_NEAR(left.lastRaw(), 0.0f, 0.05f);
    EXPECT_NEAR(right.lastRaw(), -3.0f, 0.05f);

    // "Apply Balance Long Term" while the window is short term does nothing.
    Trigger longTerm(P::ApplyBalanceLongTerm);
    rig.dsp->handleMetaParameterChange(&left, &longTerm);
    EXPECT_EQ(left.values.size(), 1u);
}

TEST(ProductApply, MutedChannelsNeverDriveTheTrimsToTheirFloor)
{
    Rig rig;
    rig.glidesOff();
    rig.set(P::LeftMute, 1.0f);
    rig.set(P::RightMute, 1.0f);
    balanceAfter(rig, 3.0);
    FakeParameter left(P::LeftTrim), right(P::RightTrim);
    Trigger shortTerm(P::ApplyBalanceShortTerm);
    rig.dsp->handleMetaParameterChange(&left, &shortTerm);
    rig.dsp->handleMetaParameterChange(&right, &shortTerm);
    ASSERT_EQ(left.values.size(), 1u);
    EXPECT_NEAR(left.lastRaw(), 0.0f, 1e-4f);
    EXPECT_NEAR(right.lastRaw(), 0.0f, 1e-4f);
}

TEST(ProductApply, RmsMomentaryWorksWithoutADisplay)
{
    // No display attached: the windowed RMS still measures for the gain to
    // target. A 1 kHz sine at 0.1 peak reads -20 dB (with the sqrt(2) of a
    // sine); target RMS -24 gives -4 dB, and "Apply Momentary" sets it.
    Rig rig;
    rig.set(P::MeterType, 1.0f);
    rig.set(P::MeasurementWindow, 0.0f);
    rig.set(P::TargetRms, -24.0f);
    rig.run(sine(48000.0, 1000.0, 0.5, {0.1, 0.1}), 2048);
    TLM0029DSP::GainToTarget::Record r{};
    ASSERT_TRUE(rig.dsp->mGainToTarget.read(r));
    EXPECT_NEAR(r[0], -4.0f, 0.11f);
    EXPECT_EQ(r[1], 0.0f);
    Trigger apply(P::ApplyMomentary);
    FakeParameter trim(P::TrimGain);
    rig.dsp->handleMetaParameterChange(&trim, &apply);
    ASSERT_EQ(trim.values.size(), 1u);
    EXPECT_NEAR(trim.lastRaw(), -4.0f, 0.11f);
}
