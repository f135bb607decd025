// Block processing of the product DSP: trim glides, channel operations,
// meter resets, the metering settings and the meter keys.

#include "common/FloatLimits.h"
#include "ProductRig.h"

#include "loudness/ReferenceMeter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>

using namespace product_test;
using Metric = TLM0029Metric;

namespace
{

// Moves the trim to `fromDb` at once, then asks for `toDb` with the given
// glide times; returns the trim gain after that block.
const TLMEasingFloat<double>& trimGlide(Rig& rig, float fromDb, float toDb, float up, float down)
{
    rig.glidesOff();
    rig.set(P::TrimGain, fromDb);
    rig.silence(0.02);
    rig.set(P::TrimUpGlide, up);
    rig.set(P::TrimDownGlide, down);
    rig.set(P::TrimGain, toDb);
    rig.run(constant(rig.block, {0.5f, 0.5f}));
    return *rig.dsp->mTrimGain;
}
} // namespace

TEST(ProductTrim, GlideTimes)
{
    const struct
    {
        float from, to, up, down;
        double ms; // 0: a jump
    } cases[] = {
        {0.0f, 12.0f, 150.0f, 150.0f, 150.0 * 0.7488113641738892}, // 112.3217 ms
        {-6.02f, 0.0f, 150.0f, 150.0f, 75.0},
        {0.0f, -6.02f, 150.0f, 150.0f, 75.0},
        {0.0f, 12.0f, 300.0f, 10.0f, 300.0 * 0.7488113641738892},
        {0.0f, 12.0f, 10.0f, 150.0f, 0.0},
        {6.0f, -20.0f, 150.0f, 10.0f, 0.0},
    };
    for (const auto& c : cases)
    {
        Rig rig;
        const TLMEasingFloat<double>& trim = trimGlide(rig, c.from, c.to, c.up, c.down);
        const double dest = std::exp(c.to * 0.115129255f);
        EXPECT_NEAR(trim.mDestination, dest, 1e-6) << c.from << " -> " << c.to;
        if (c.ms == 0.0)
        {
            EXPECT_FALSE(trim.isEasing());
            EXPECT_EQ(trim.mCurrent, trim.mDestination);
            continue;
        }
        EXPECT_TRUE(trim.isEasing());
        EXPECT_NEAR(trim.mRampLength, c.ms * 48.0, 1.0) << c.from << " -> " << c.to;
        // The oversampled copy glides for the same time at its own rate.
        EXPECT_NEAR(rig.dsp->mOversampledTrimGain->mRampLength, c.ms * 384.0, 8.0);
    }
}

TEST(ProductTrim, OutputFollowsTheGlideAndArrives)
{
    Rig rig;
    rig.glidesOff();
    rig.silence(0.01);
    rig.set(P::TrimUpGlide, 150.0f);
    rig.set(P::TrimGain, 12.0f);
    const Signal out = rig.run(constant(9600, {0.25f, 0.25f}));
    const size_t arrival = static_cast<size_t>(std::lround(0.1123217 * 48000.0));
    const float target = 0.25f * std::exp(12.0f * 0.115129255f);
    EXPECT_LT(out[0][arrival / 2], target * 0.9f);
    EXPECT_NEAR(out[0][arrival - 1], target, 1e-4f);
    EXPECT_NEAR(out[0].back(), target, 1e-6f);
    for (size_t i = 1; i < out[0].size(); ++i)
        ASSERT_GE(out[0][i], out[0][i - 1]) << "a glide up never turns back, at " << i;
}

TEST(ProductTrim, MinusNinetySixMutes)
{
    Rig rig;
    MeterSinks sinks(*rig.dsp->mMeterMessaging);
    rig.glidesOff();
    rig.set(P::TrimGain, -96.0f);
    const Signal out = rig.run(constant(1024, {1.0f, -1.0f}));
    EXPECT_EQ(out[0].back(), 0.0f);
    EXPECT_EQ(out[1].back(), 0.0f);
    sinks.drain();
    EXPECT_EQ(sinks.point[5 * 20 + 2], 1.58489347e-05f);
}

TEST(ProductChannels, SoloMutePolarityAndMonoSum)
{
    // Constant input L = 0.5, R = 0.25 with every glide off.
    const struct
    {
        const char* name;
        std::vector<std::pair<unsigned, float>> settings;
        float left, right;
    } cases[] = {
        {"as is", {}, 0.5f, 0.25f},
        {"left polarity", {{P::LeftPolarity, 1}}, -0.5f, 0.25f},
        {"right polarity", {{P::RightPolarity, 1}}, 0.5f, -0.25f},
        {"right solo", {{P::RightSolo, 1}}, 0.0f, 0.25f},
        {"left solo", {{P::LeftSolo, 1}}, 0.5f, 0.0f},
        {"both solos", {{P::LeftSolo, 1}, {P::RightSolo, 1}}, 0.5f, 0.25f},
        {"left mute", {{P::LeftMute, 1}}, 0.0f, 0.25f},
        {"soloed and muted", {{P::LeftSolo, 1}, {P::LeftMute, 1}}, 0.0f, 0.0f},
        {"mute beats both solos", {{P::LeftSolo, 1}, {P::RightSolo, 1}, {P::RightMute, 1}}, 0.5f, 0.0f},
        {"mono sum", {{P::MonoSum, 1}}, 0.375f, 0.375f},
        {"polarity into mono sum", {{P::LeftPolarity, 1}, {P::MonoSum, 1}}, -0.125f, -0.125f},
        {"left trim -6.02", {{P::LeftTrim, -6.02f}}, 0.25f, 0.25f},
        {"inverted at the trim's gain", {{P::LeftTrim, -6.02f}, {P::LeftPolarity, 1}}, -0.25f, 0.25f},
    };
    for (const auto& c : cases)
    {
        Rig rig;
        rig.glidesOff();
        for (auto [index, value] : c.settings)
            rig.set(index, value);
        const Signal out = rig.run(constant(1024, {0.5f, 0.25f}));
        EXPECT_NEAR(out[0].back(), c.left, 2e-4f) << c.name;
        EXPECT_NEAR(out[1].back(), c.right, 2e-4f) << c.name;
        // Immediate: already the first sample of the block carries it.
        EXPECT_NEAR(out[0].front(), c.left, 2e-4f) << c.name;
    }
}

TEST(ProductChannels, SilencedChannelsOutputExactZerosWhateverComesIn)
{
    // Infinities and NaNs on both channels: 0 x inf is a NaN, but a channel
    // that a mute, the other side's solo or the trim's -96 dB end silences
    // gives exact zeros, once its gain has arrived at 0 (glides off or on).
    // On a normal signal a silenced sample is x * 0, sign of zero included.
    const struct
    {
        const char* name;
        std::vector<std::pair<unsigned, float>> settings;
        bool leftSilenced, rightSilenced;
    } cases[] = {
        {"left mute", {{P::LeftMute, 1}}, true, false},
        {"right solo", {{P::RightSolo, 1}}, true, false},
        {"left solo, right inverted", {{P::LeftSolo, 1}, {P::RightPolarity, 1}}, false, true},
        {"trim at -96 dB", {{P::TrimGain, -96.0f}}, true, true},
        {"trim at -96 dB, right trim +6", {{P::TrimGain, -96.0f}, {P::RightTrim, 6.0f}}, true, true},
    };
    const Signal bad{{kInf, kMinusInf, kNaN, -kNaN, 0.5f, -0.5f, 3.4e38f, -0.0f},
                     {kNaN, kInf, 0.25f, kMinusInf, -kNaN, -3.4e38f, -0.25f, 0.0f}};
    for (const bool glides : {false, true})
        for (const auto& c : cases)
        {
            Rig rig(8);
            if (!glides)
                rig.glidesOff();
            for (auto [index, value] : c.settings)
                rig.set(index, value);
            rig.silence(0.2); // every glide has arrived
            for (int round = 0; round < 3; ++round)
            {
                const Signal out = rig.run(bad);
                for (size_t i = 0; i < bad[0].size(); ++i)
                    for (size_t ch = 0; ch < 2; ++ch)
                        if (ch == 0 ? c.leftSilenced : c.rightSilenced)
                        {
                            const float x = bad[ch][i];
                            ASSERT_EQ(out[ch][i], 0.0f) << c.name << (glides ? ", glides on" : "") << ", channel "
                                                        << ch << ", sample " << i;
                            if (std::isfinite(x))
                            {
                                EXPECT_EQ(std::signbit(out[ch][i]), std::signbit(x)) << c.name << ", sample " << i;
                            }
                        }
            }
        }
}

TEST(ProductChannels, MonoInputFeedsBothChannels)
{
    Rig rig(256, 48000.0, 1, 2);
    rig.glidesOff();
    Signal out = rig.run(constant(512, {0.5f}));
    EXPECT_EQ(out[0].back(), 0.5f);
    EXPECT_EQ(out[1].back(), 0.5f);
    // The holder keeps the right channel's controls off in this layout, so a
    // left solo silences the right channel.
    rig.set(P::RightSolo, 1.0f);
    rig.set(P::LeftSolo, 1.0f);
    out = rig.run(constant(512, {0.5f}));
    EXPECT_EQ(out[0].back(), 0.5f);
    EXPECT_EQ(out[1].back(), 0.0f);
}

TEST(ProductChannels, ChannelGlideFollowsTheLongerTrimGlide)
{
    const struct
    {
        float up, down;
        double ms;
    } cases[] = {{10, 10, 0.0}, {10, 150, 50.0}, {20, 10, 20.0}, {30, 40, 40.0}};
    for (const auto& c : cases)
    {
        Rig rig;
        rig.glidesOff();
        rig.silence(0.01);
        rig.set(P::TrimUpGlide, c.up);
        rig.set(P::TrimDownGlide, c.down);
        rig.set(P::LeftMute, 1.0f);
        rig.set(P::MonoSum, 1.0f);
        rig.run(constant(rig.block, {0.5f, 0.5f}));
        const TLMEasingFloat<double>& left = *rig.dsp->mChannelGains[0];
        const TLMEasingFloat<double>& mono = *rig.dsp->mMonoFade;
        if (c.ms == 0.0)
        {
            EXPECT_FALSE(left.isEasing()) << c.up << "/" << c.down;
            EXPECT_EQ(left.mCurrent, 0.0);
            EXPECT_EQ(mono.mCurrent, 1.0);
            continue;
        }
        EXPECT_NEAR(left.mRampLength, c.ms * 48.0, 1.0) << c.up << "/" << c.down;
        EXPECT_NEAR(mono.mRampLength, c.ms * 48.0, 1.0) << c.up << "/" << c.down;
    }
}

TEST(ProductReset, ResetMetersActsOnTheRisingEdgeOnly)
{
    Rig rig;
    const Signal tone = sine(48000.0, 1000.0, 1.0, {0.1, 0.1});
    rig.run(tone);
    ASSERT_GT(rig.dsp->mLufsResult.at(Metric::Momentary), -40.0f);

    rig.set(P::ResetMeters, 1.0f);
    rig.run(constant(512, {0.0f, 0.0f}));
    EXPECT_EQ(rig.dsp->mLufsResult.at(Metric::Momentary), kMinusInf) << "cleared when it rose";
    EXPECT_EQ(rig.dsp->mPeakResult.at(Metric::LongTerm), kMinusInf);

    rig.run(tone); // still held at 1
    EXPECT_GT(rig.dsp->mLufsResult.at(Metric::Momentary), -40.0f) << "held: no second clear";

    // A press that comes and goes between two blocks still clears.
    rig.set(P::ResetMeters, 0.0f);
    rig.run(tone);
    rig.set(P::ResetMeters, 1.0f);
    rig.set(P::ResetMeters, 0.0f);
    rig.run(constant(512, {0.0f, 0.0f}));
    EXPECT_EQ(rig.dsp->mLufsResult.at(Metric::Momentary), kMinusInf);
}

TEST(ProductReset, ApplyAndPlaybackClearOnlyWhenAsked)
{
    const Signal tone = sine(48000.0, 1000.0, 0.5, {0.1, 0.1});
    for (bool resetOnApply : {false, true})
    {
        Rig rig;
        rig.set(P::ResetOnApply, resetOnApply ? 1.0f : 0.0f);
        rig.run(tone);
        rig.set(P::ApplyMomentary, 1.0f);
        rig.run(constant(256, {0.0f, 0.0f}));
        EXPECT_EQ(rig.dsp->mLufsResult.at(Metric::Momentary) == kMinusInf, resetOnApply);
    }
    for (bool resetOnPlayback : {false, true})
    {
        Rig rig;
        rig.set(P::ResetOnPlayback, resetOnPlayback ? 1.0f : 0.0f);
        rig.run(tone);
        rig.dsp->setIsPlaying(true);
        rig.run(constant(256, {0.0f, 0.0f}));
        EXPECT_EQ(rig.dsp->mLufsResult.at(Metric::Momentary) == kMinusInf, resetOnPlayback);
    }
    // A host reset clears nothing.
    Rig rig;
    rig.run(tone);
    rig.holder.reset();
    EXPECT_GT(rig.dsp->mLufsResult.at(Metric::Momentary), -40.0f);
}

TEST(ProductMetering, PlaybackOnlyMeasuresWhilePlaying)
{
    Rig rig;
    rig.set(P::PlaybackOnly, 1.0f);
    rig.set(P::ResetOnPlayback, 0.0f);
    const Signal tone = sine(48000.0, 1000.0, 0.6, {0.1, 0.1});
    rig.run(tone);
    EXPECT_EQ(rig.dsp->mLufsResult.at(Metric::Momentary), kMinusInf);
    EXPECT_TRUE(rig.dsp->mGainToTarget.latestValid()) << "the gain to target is still published";
    rig.dsp->setIsPlaying(true);
    rig.run(tone);
    EXPECT_GT(rig.dsp->mLufsResult.at(Metric::Momentary), -40.0f);
    rig.dsp->setIsPlaying(false);
    const float held = rig.dsp->mLufsResult.at(Metric::Momentary);
    rig.run(constant(48000, {0.0f, 0.0f}));
    EXPECT_EQ(rig.dsp->mLufsResult.at(Metric::Momentary), held) << "the last values stay";
}

TEST(ProductMetering, UIOnlyMeasuresWhileADisplayIsAttached)
{
    Rig rig;
    rig.set(P::UIOnly, 1.0f);
    const Signal tone = sine(48000.0, 1000.0, 0.6, {0.1, 0.1});
    rig.run(tone);
    EXPECT_EQ(rig.dsp->mLufsResult.at(Metric::Momentary), kMinusInf);
    MeterSinks sinks(*rig.dsp->mMeterMessaging);
    rig.run(tone);
    EXPECT_GT(rig.dsp->mLufsResult.at(Metric::Momentary), -40.0f);
}

namespace
{
struct PushLog
{
    std::vector<std::pair<int, int>> keys;
    static void record(void* self, int id, int sub) { static_cast<PushLog*>(self)->keys.emplace_back(id, sub); }
};
} // namespace

TEST(ProductMeterKeys, PushOrderPerBlock)
{
    using Keys = std::vector<std::pair<int, int>>;
    const Keys loudness{{1, 0}, {1, 1}, {4, 0}, {2, 0}, {6, 0}, {5, 1}};
    const Keys tail{{5, 2}, {8, 0}, {3, 0}, {5, 0}, {11, 0}};
    auto expected = [&](bool summary, bool balance) {
        Keys k = loudness;
        if (summary)
            k.push_back({13, 0});
        if (balance)
            k.insert(k.end(), {{12, 0}, {10, 0}});
        k.insert(k.end(), tail.begin(), tail.end());
        return k;
    };

    for (unsigned outputs : {1u, 2u})
        for (float page : {0.0f, 1.0f})
        {
            Rig rig(256, 48000.0, outputs, outputs);
            MeterSinks sinks(*rig.dsp->mMeterMessaging);
            PushLog log;
            rig.dsp->setMeterPushObserver(&PushLog::record, &log);
            rig.set(P::AdvPage, page);
            rig.run(constant(256, std::vector<float>(outputs, 0.1f)));
            EXPECT_EQ(log.keys, expected(page == 1.0f, outputs == 2)) << outputs << " outputs, page " << page;

            // Without a metering pass the balance keys stay silent.
            log.keys.clear();
            rig.set(P::PlaybackOnly, 1.0f);
            rig.run(constant(256, std::vector<float>(outputs, 0.1f)));
            EXPECT_EQ(log.keys, expected(page == 1.0f, false));
        }

    // Nothing is pushed while no display is attached.
    Rig rig;
    PushLog log;
    rig.dsp->setMeterPushObserver(&PushLog::record, &log);
    rig.run(constant(512, {0.1f, 0.1f}));
    EXPECT_TRUE(log.keys.empty());
}

TEST(ProductMeterKeys, ValuesBeforeAnyMeasurement)
{
    Rig rig;
    MeterSinks sinks(*rig.dsp->mMeterMessaging);
    rig.run(constant(512, {0.0f, 0.0f}));
    sinks.drain();
    EXPECT_EQ(sinks.point[1 * 20 + 0], kMinusInf);
    EXPECT_EQ(sinks.point[1 * 20 + 1], kMinusInf);
    EXPECT_EQ(sinks.array[4 * 20][0], kMinusInf);
    EXPECT_EQ(sinks.array[4 * 20][3], 0.0f) << "Meter Type";
    EXPECT_EQ(sinks.array[5 * 20 + 1][0], std::numeric_limits<float>::infinity());
    EXPECT_EQ(sinks.array[5 * 20 + 1][1], 512.0f);
    EXPECT_EQ(sinks.point[6 * 20], std::numeric_limits<float>::infinity());
    EXPECT_NEAR(sinks.array[2 * 20][2], 512.0f / 48000.0f, 1e-9f);
    EXPECT_EQ(sinks.frames[5], 512u);
    EXPECT_EQ(sinks.frames[11], 512u);
    EXPECT_EQ(sinks.point[3 * 20], 0.0f);
}

TEST(ProductMeterKeys, PeakTypeAndSummaryCarryOffsetAndTrim)
{
    Rig rig;
    MeterSinks sinks(*rig.dsp->mMeterMessaging);
    sinks.follow(rig);
    rig.glidesOff();
    rig.set(P::MeterType, 2.0f);
    rig.set(P::MeteringOffset, 1.5f);
    rig.set(P::TrimGain, -6.0f);
    rig.set(P::AdvPage, 1.0f);
    rig.set(P::MeterMode, 0.0f);
    rig.run(sine(48000.0, 1000.0, 1.2, {0.5, 0.5}));
    sinks.drain();
    const float peak = 20.0f * std::log10(0.5f);
    // 150 ms peak, measured before the trim: + offset + trim.
    EXPECT_NEAR(sinks.point[1 * 20 + 0], peak + 1.5f - 6.0f, 0.01f);
    EXPECT_NEAR(sinks.point[1 * 20 + 1], peak + 1.5f - 6.0f, 0.01f);
    // Maximum peak, measured after the trim: + offset only.
    EXPECT_NEAR(sinks.array[8 * 20][0], peak - 6.0f + 1.5f, 0.01f);
    EXPECT_EQ(sinks.array[8 * 20][1], 0.0f);
    const std::vector<float>& summary = sinks.array[13 * 20];
    ASSERT_EQ(summary.size(), 18u);
    EXPECT_NEAR(summary[6], peak + 1.5f - 6.0f, 0.01f);
    EXPECT_NEAR(summary[8], peak + 1.5f - 6.0f, 0.01f);
    EXPECT_NEAR(summary[3], peak + 1.5f - 6.0f, 0.05f) << "the RMS of a sine reads its peak";
    EXPECT_NEAR(summary[12], std::sqrt(2.0f), 0.01f) << "crest factor of a sine";
}

TEST(ProductMeterKeys, TruePeakOverLightsUntilCleared)
{
    Rig rig;
    MeterSinks sinks(*rig.dsp->mMeterMessaging);
    sinks.follow(rig);
    rig.set(P::MeteringOffset, 1.0f);
    rig.run(sine(48000.0, 997.0, 0.2, {0.944, 0.944})); // -0.5 dBFS
    sinks.drain();
    EXPECT_EQ(sinks.point[3 * 20], 1.0f);
    rig.run(constant(4800, {0.0f, 0.0f}));
    sinks.drain();
    EXPECT_EQ(sinks.point[3 * 20], 1.0f) << "latched";
    rig.set(P::ResetMeters, 1.0f);
    rig.run(constant(512, {0.0f, 0.0f}));
    sinks.drain();
    EXPECT_EQ(sinks.point[3 * 20], 0.0f);
}

TEST(ProductMeterKeys, LoudnessRangeInMeterModeFour)
{
    Rig rig;
    MeterSinks sinks(*rig.dsp->mMeterMessaging);
    rig.set(P::MeterMode, 4.0f);
    rig.run(constant(512, {0.0f, 0.0f}));
    sinks.drain();
    EXPECT_EQ(sinks.array[8 * 20][0], 0.0f) << "0 until the range is valid";
    EXPECT_EQ(sinks.array[8 * 20][1], 4.0f);
}

TEST(ProductChannels, MonoSumFadeIsContinuousToItsEnd)
{
    // L = 1, R = 0: the left output fades from 1 to the mix 0.5 over 50 ms.
    // Every sample step stays within a few times the glide's mean slope, also
    // in the block in which the fade arrives.
    Rig rig;
    rig.set(P::TrimUpGlide, 150.0f);
    rig.set(P::TrimDownGlide, 150.0f);
    rig.run(constant(1024, {1.0f, 0.0f}));
    rig.set(P::MonoSum, 1.0f);
    const Signal out = rig.run(constant(48000 / 10, {1.0f, 0.0f}));
    const float meanSlope = 0.5f / (0.05f * 48000.0f);
    float largestStep = 0.0f;
    for (size_t i = 1; i < out[0].size(); ++i)
        largestStep = std::max(largestStep, std::fabs(out[0][i] - out[0][i - 1]));
    EXPECT_LT(largestStep, 4.0f * meanSlope);
    EXPECT_NEAR(out[0].back(), 0.5f, 1e-6f);
    EXPECT_NEAR(out[1].back(), 0.5f, 1e-6f);
}

TEST(ProductMetering, TruePeakWindowsFollowATrimMovedWhileMeteringIsSkipped)
{
    // Measured at -12 dB trim, then metering stops (transport stopped with
    // Playback Only, or the window closed with UI Only) and the trim moves to
    // 0 dB. Once metering resumes, the true-peak windows read the signal
    // before the trim (-6.02 dBTP), not 12 dB more.
    for (const bool playbackOnly : {true, false})
    {
        const char* skip = playbackOnly ? "playback only" : "ui only";
        Rig rig;
        rig.set(P::TrimUpGlide, 150.0f);
        rig.set(P::TrimDownGlide, 150.0f);
        rig.set(playbackOnly ? P::PlaybackOnly : P::UIOnly, 1.0f);
        rig.set(P::ResetOnPlayback, 0.0f);
        rig.set(P::TrimGain, -12.0f);
        auto display = std::make_unique<MeterSinks>(*rig.dsp->mMeterMessaging);
        rig.dsp->setIsPlaying(true);
        const Signal tone = sine(48000.0, 1000.0, 0.5, {0.5, 0.5}); // whole cycles: runs join seamlessly
        rig.run(tone);
        ASSERT_NEAR(rig.dsp->mTruePeakResult.at(Metric::Momentary), -6.02f, 0.05f) << skip;

        if (playbackOnly)
            rig.dsp->setIsPlaying(false);
        else
            rig.dsp->mMeterMessaging->DisconnectAllSinks();
        rig.set(P::TrimGain, 0.0f);
        rig.run(tone); // the trim glides to 0 dB meanwhile

        if (playbackOnly)
            rig.dsp->setIsPlaying(true);
        else
            display = std::make_unique<MeterSinks>(*rig.dsp->mMeterMessaging);
        rig.run(sine(48000.0, 1000.0, 0.3, {0.5, 0.5}));
        EXPECT_NEAR(rig.dsp->mTruePeakResult.at(Metric::Momentary), -6.02f, 0.05f) << skip;
        EXPECT_NEAR(rig.dsp->mTruePeakResult.at(Metric::ShortTerm), -6.02f, 0.05f) << skip;
    }
}

TEST(ProductMetering, HugeFiniteSampleKeepsEveryValueFinite)
{
    // A 1 kHz tone at -20 dBFS with one sample of 1e20 on the left: the
    // windows that hold it read very loud but finite, the maxima and the
    // integrated loudness stay finite and the range valid, and once the
    // sample has left the windows they read what the tone alone reads.
    const double fs = 48000.0;
    Signal tone = sine(fs, 1000.0, 4.0, {0.1, 0.1});
    Signal spiked = tone;
    spiked[0][static_cast<size_t>(fs / 2)] = 1e20f;

    Rig clean, rig;
    MeterSinks cleanSinks(*clean.dsp->mMeterMessaging), sinks(*rig.dsp->mMeterMessaging);
    for (Rig* r : {&clean, &rig})
    {
        r->set(P::AdvPage, 1.0f);
        r->set(P::MeterMode, 4.0f);
    }
    clean.run(tone);
    rig.run(spiked);
    cleanSinks.drain();
    sinks.drain();

    const TLM0029DSP& dsp = *rig.dsp;
    // 1e40 (the square) over a 400 ms or 3 s window, K-weighted: well above
    // +300 LUFS.
    EXPECT_TRUE(std::isfinite(dsp.mLufsResult.at(Metric::MaxMomentary)));
    EXPECT_GT(dsp.mLufsResult.at(Metric::MaxMomentary), 300.0f);
    EXPECT_TRUE(std::isfinite(dsp.mLufsResult.at(Metric::MaxShortTerm)));
    EXPECT_GT(dsp.mLufsResult.at(Metric::MaxShortTerm), 290.0f);
    EXPECT_TRUE(std::isfinite(dsp.mLufsResult.at(Metric::LongTerm)));
    EXPECT_GT(dsp.mLufsResult.at(Metric::LongTerm), 290.0f) << "the integrated power holds the sample";
    EXPECT_NEAR(dsp.mPeakResult.at(Metric::LongTerm), 400.0f, 0.01f);
    EXPECT_TRUE(dsp.mAnalyzerLongTerm.getResults()[TLMBS1770::LoudnessRange].valid);

    // And they are the values an independent double-precision meter reads.
    reference::Signal in(2);
    for (size_t c = 0; c < 2; ++c)
        in[c].assign(spiked[c].begin(), spiked[c].end());
    const reference::Loudness ref = reference::measure(in, fs);
    EXPECT_NEAR(dsp.mLufsResult.at(Metric::LongTerm), ref.integrated, 0.1);
    EXPECT_NEAR(dsp.mLufsResult.at(Metric::MaxMomentary),
                *std::max_element(ref.momentary.begin(), ref.momentary.end()), 0.1);
    EXPECT_NEAR(dsp.mLufsResult.at(Metric::MaxShortTerm),
                *std::max_element(ref.shortTerm.begin(), ref.shortTerm.end()), 0.1);
    for (Metric m : {Metric::Momentary, Metric::ShortTerm})
        EXPECT_EQ(dsp.mLufsResult.at(m), clean.dsp->mLufsResult.at(m)) << static_cast<int>(m);
    for (float v : sinks.array[13 * 20])
        EXPECT_FALSE(std::isnan(v) || v == std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isfinite(sinks.array[8 * 20][0])) << "loudness range";
}

TEST(ProductMetering, TheHighestAcceptedRatesReadAsNormalRates)
{
    // A 1 kHz tone at -20 dBFS reads the same momentary and integrated
    // loudness, and the same gain to target, up to the highest rate the
    // product accepts as at 48 kHz (the K-weighting's high-pass poles creep
    // towards z = 1 as the rate rises).
    auto measure = [](double fs) {
        Rig rig(4096, fs);
        rig.set(P::MeasurementWindow, 0.0f);
        rig.run(sine(fs, 1000.0, 1.2, {0.1, 0.1}));
        TLM0029DSP::GainToTarget::Record gain{};
        EXPECT_TRUE(rig.dsp->mGainToTarget.read(gain)) << fs;
        return std::array<float, 3>{rig.dsp->mLufsResult.at(Metric::Momentary),
                                    rig.dsp->mLufsResult.at(Metric::LongTerm), gain[0]};
    };
    const std::array<float, 3> normal = measure(48000.0);
    EXPECT_NEAR(normal[0], -20.0f, 0.1f) << "a sine at -20 dBFS on both channels";
    for (double fs : {352800.0, 768000.0, 1300000.0, 1536000.0})
    {
        const std::array<float, 3> high = measure(fs);
        EXPECT_NEAR(high[0], normal[0], 0.1f) << "momentary at " << fs;
        EXPECT_NEAR(high[1], normal[1], 0.1f) << "integrated at " << fs;
        EXPECT_NEAR(high[2], normal[2], 0.11f) << "gain to target at " << fs;
    }
}

TEST(ProductMetering, SamplesAtTheFloatMaximumKeepEveryReadingFinite)
{
    // A 1 kHz tone at -20 dBFS with a sample of 3.4e38 every 0.5 s on both
    // channels (the left one negative): squares of such samples overflow
    // single precision, and so can the single-precision oversampler of the
    // true peak. Every reading stays finite, and the true peak never reads
    // below the sample peak of the same window.
    const double fs = 48000.0;
    Signal in = sine(fs, 1000.0, 4.0, {0.1, 0.1});
    // The last one 0.1 s before the end, inside every window.
    for (double t = 3.9; t > 0.0; t -= 0.5)
    {
        in[0][static_cast<size_t>(t * fs)] = -3.4e38f;
        in[1][static_cast<size_t>(t * fs)] = 3.4e38f;
    }
    for (const float trimDb : {0.0f, -24.0f, 12.0f})
    {
        Rig rig;
        MeterSinks sinks(*rig.dsp->mMeterMessaging);
        sinks.follow(rig);
        rig.glidesOff();
        rig.set(P::AdvPage, 1.0f);
        rig.set(P::TrimGain, trimDb);
        rig.run(in);

        const TLM0029DSP& dsp = *rig.dsp;
        const std::string where = "trim " + std::to_string(trimDb) + " dB";
        for (const TLM0029LoudnessResult* r : {&dsp.mLufsResult, &dsp.mRmsResult, &dsp.mPeakResult, &dsp.mTruePeakResult,
                                        &dsp.mRmsWindowResult, &dsp.mPeakWindowResult, &dsp.mCrestFactorResult,
                                        &dsp.mBalanceResult})
            for (Metric m : {Metric::Momentary, Metric::ShortTerm, Metric::LongTerm, Metric::MaxMomentary,
                             Metric::MaxShortTerm})
            {
                if (r->has(m))
                {
                    EXPECT_TRUE(std::isfinite(r->at(m))) << where << ", metric " << static_cast<int>(m);
                }
            }
        ASSERT_EQ(sinks.array[13 * 20].size(), 18u);
        for (size_t i = 0; i < 18; ++i)
            EXPECT_TRUE(std::isfinite(sinks.array[13 * 20][i])) << where << ", summary value " << i;
        for (Metric m : {Metric::Momentary, Metric::ShortTerm, Metric::LongTerm})
            EXPECT_GE(dsp.mTruePeakResult.at(m), dsp.mPeakResult.at(m)) << where << ", metric " << static_cast<int>(m);
        EXPECT_GT(dsp.mRmsResult.at(Metric::Momentary), 700.0f) << where;
        EXPECT_GT(dsp.mRmsResult.at(Metric::ShortTerm), 700.0f) << where;
    }
}

TEST(ProductMeterKeys, SummarySlotsInOrder)
{
    // Every result holds a value of its own (no measurement runs: Playback
    // Only with the transport stopped), so a slot that shows the wrong one,
    // or misses the offset or the trim, fails.
    Rig rig;
    MeterSinks sinks(*rig.dsp->mMeterMessaging);
    rig.glidesOff();
    rig.set(P::PlaybackOnly, 1.0f);
    rig.set(P::TrimGain, -6.0f);
    rig.set(P::MeteringOffset, 0.25f);
    rig.set(P::AdvPage, 1.0f);
    rig.silence(0.02);
    TLM0029DSP& dsp = *rig.dsp;
    // Steps of 1.3 never bridge the offset (0.25) or the offset plus trim
    // (-5.75), so no two slots can show the same number by accident.
    float next = -60.0f;
    auto fill = [&next](TLM0029LoudnessResult& r, std::initializer_list<Metric> metrics) {
        for (Metric m : metrics)
            r.at(m) = (next += 1.3f);
    };
    const auto windows = {Metric::Momentary, Metric::ShortTerm, Metric::LongTerm};
    fill(dsp.mLufsResult, {Metric::Momentary, Metric::ShortTerm, Metric::LongTerm, Metric::MaxMomentary,
                           Metric::MaxShortTerm});
    fill(dsp.mRmsResult, windows);
    fill(dsp.mPeakResult, windows);
    fill(dsp.mTruePeakResult, windows);
    fill(dsp.mCrestFactorResult, windows);
    dsp.mLoudnessRange = 7.5f;
    rig.run(constant(512, {0.0f, 0.0f}));
    sinks.drain();

    const float off = 0.25f, g = dsp.trimDestinationDb();
    ASSERT_NEAR(g, -6.0f, 1e-4f);
    auto& L = dsp.mLufsResult;
    auto& R = dsp.mRmsResult;
    auto& P = dsp.mPeakResult;
    auto& T = dsp.mTruePeakResult;
    auto& C = dsp.mCrestFactorResult;
    const float expected[18] = {
        L.at(Metric::Momentary) + off + g,    L.at(Metric::ShortTerm) + off + g, L.at(Metric::LongTerm) + off,
        R.at(Metric::Momentary) + off + g,    R.at(Metric::ShortTerm) + off + g, R.at(Metric::LongTerm) + off,
        P.at(Metric::Momentary) + off + g,    P.at(Metric::ShortTerm) + off + g, P.at(Metric::LongTerm) + off,
        T.at(Metric::Momentary) + off + g,    T.at(Metric::ShortTerm) + off + g, T.at(Metric::LongTerm) + off,
        C.at(Metric::Momentary),              C.at(Metric::ShortTerm),           C.at(Metric::LongTerm),
        L.at(Metric::MaxMomentary) + off + g, L.at(Metric::MaxShortTerm) + off + g, 7.5f};
    const std::vector<float>& summary = sinks.array[13 * 20];
    ASSERT_EQ(summary.size(), 18u);
    for (size_t i = 0; i < 18; ++i)
        EXPECT_FLOAT_EQ(summary[i], expected[i]) << "slot " << i;
}

TEST(ProductMetering, LongTermLoudnessIsThatOfTheTrimmedOutput)
{
    // The long-term analyser measures the trimmed block, which is the output
    // in single precision: an analyser fed the output must agree to the bit,
    // block by block, at unity trim (where it takes the short-term
    // analyser's weighting), across a glide down and back, and after a clear.
    Rig rig;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> noise(-0.4f, 0.4f);
    TLMBS1770::Analyzer<float> reference(2, 512, 48000.0, {TLMBS1770::Integrated, TLMBS1770::LoudnessRange});
    std::vector<std::vector<double>> out(2, std::vector<double>(512));
    for (unsigned b = 0; b < 1300; ++b)
    {
        if (b == 300)
            rig.set(P::TrimGain, -6.0f);
        if (b == 600)
            rig.set(P::TrimGain, 0.0f);
        if (b == 950)
        {
            rig.set(P::ResetMeters, 1.0f);
            reference.clear();
        }
        Signal in(2, std::vector<float>(512));
        for (auto& channel : in)
            for (float& x : channel)
                x = noise(rng);
        const Signal o = rig.run(in);
        for (unsigned c = 0; c < 2; ++c)
            std::copy(o[c].begin(), o[c].end(), out[c].begin());
        TLMAudioBuffer<double> view(2);
        view.mChannels = {out[0].data(), out[1].data()};
        view.mNumFrames = 512;
        reference.process(&view, 512);
        const TLMBS1770::Results r = reference.getResults();
        const float integrated = r[TLMBS1770::Integrated].valid ? r[TLMBS1770::Integrated].value
                                                                 : rig.dsp->mLufsResult.mFloor;
        ASSERT_EQ(rig.dsp->mLufsResult.at(TLM0029DSP::Metric::LongTerm), integrated) << "block " << b;
        ASSERT_EQ(rig.dsp->mLoudnessRange, r[TLMBS1770::LoudnessRange].valid ? r[TLMBS1770::LoudnessRange].value : 0.0f)
            << "block " << b;
    }
}

TEST(ProductHost, TheHostsBufferInPlaceGivesTheSameOutputAndValues)
{
    // The holder reads the host's input where it lies; a host that hands the
    // same buffer for input and output must get what separate buffers give,
    // also while the bypass fades out and back in and the trim moves.
    const Signal in = sine(48000.0, 997.0, 1.5, {0.5, 0.3});
    Rig apart, inPlace;
    Signal out(2, std::vector<float>(in[0].size())), io = in;
    for (size_t start = 0, b = 0; start < in[0].size(); start += 512, ++b)
    {
        const unsigned n = static_cast<unsigned>(std::min<size_t>(512, in[0].size() - start));
        for (Rig* r : {&apart, &inPlace})
        {
            r->set(P::TrimGain, b < 40 ? -2.0f : 1.5f);
            r->set(0, b >= 20 && b < 60 ? 0.0f : 1.0f); // "Master On/Off"
        }
        const float* ip[] = {in[0].data() + start, in[1].data() + start};
        float* op[] = {out[0].data() + start, out[1].data() + start};
        float* iop[] = {io[0].data() + start, io[1].data() + start};
        apart.holder.processBlock(ip, 2, op, n);
        inPlace.holder.processBlock(iop, 2, iop, n);
    }
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < in[0].size(); ++i)
            ASSERT_EQ(std::memcmp(&out[c][i], &io[c][i], sizeof(float)), 0) << c << ", " << i;
    for (Metric m : {Metric::Momentary, Metric::ShortTerm, Metric::LongTerm})
    {
        EXPECT_EQ(apart.dsp->mLufsResult.at(m), inPlace.dsp->mLufsResult.at(m));
        EXPECT_EQ(apart.dsp->mTruePeakResult.at(m), inPlace.dsp->mTruePeakResult.at(m));
    }
}
