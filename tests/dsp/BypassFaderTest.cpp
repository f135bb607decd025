// The bypass fader: fade lengths, exact dry output once off, reversals during
// a fade, jumps after a reset, the mono dry copy, equal power, and the delay
// line that keeps the dry path aligned with a latent DSP.
#include "dsp/TLMDelay.h"
#include "dsp/TLMOnOff.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <random>
#include <vector>

namespace
{

// Drives a fader around a stand-in DSP that halves its input, block by
// block, on one or two channels, and keeps what it heard and what it output.
struct FaderRig
{
    FaderRig(unsigned channels, unsigned block, double rate, unsigned latency = 0)
        : fader(channels, block, latency, &rate), in(channels, block), out(channels, block), block(block),
          latency(latency)
    {
    }

    // One block; returns the output of channel 0.
    std::vector<float> run()
    {
        for (unsigned c = 0; c < in.mNumChannels; ++c)
            for (unsigned i = 0; i < block; ++i)
                in.mChannels[c][i] = input.emplace_back(static_cast<float>(noise(rng)) + c);
        fader.preProcessFill(&in, block);
        for (unsigned c = 0; c < out.mNumChannels; ++c)
            for (unsigned i = 0; i < block; ++i)
                out.mChannels[c][i] = in.mChannels[c][i] * 0.5f;
        fader.process(&out, block, latency);
        std::vector<float> first(out.mChannels[0], out.mChannels[0] + block);
        output.insert(output.end(), first.begin(), first.end());
        return first;
    }

    void runFor(unsigned samples)
    {
        while (output.size() < samples)
            run();
    }

    TLMOnOff<float> fader;
    TLMAudioBuffer<float> in, out;
    unsigned block, latency;
    std::vector<float> input, output; // channel 0 only (input interleaves channels per block)
    std::mt19937 rng{7};
    std::uniform_real_distribution<double> noise{-1.0, 1.0};
};

// Sample i of channel 0's input, from the rig's per-block record.
float dryAt(const FaderRig& rig, std::size_t i)
{
    const std::size_t channels = rig.in.mNumChannels;
    return rig.input[(i / rig.block) * rig.block * channels + i % rig.block];
}

TEST(BypassFader, SwitchingOffFadesThenOutputsTheInputBitForBit)
{
    struct Case
    {
        double rate;
        unsigned block;
        unsigned fade;
    };
    for (const Case c : {Case{48000.0, 480, 2400}, Case{48000.0, 512, 2400}, Case{44100.0, 64, 2205}})
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, blocks of " << c.block);
        FaderRig rig(2, c.block, c.rate);
        rig.runFor(c.block * 3);
        const std::size_t start = rig.output.size();
        rig.fader.setTarget(false);
        rig.runFor(static_cast<unsigned>(start) + c.fade + 4 * c.block);

        for (std::size_t i = 0; i < start; ++i)
            ASSERT_EQ(dryAt(rig, i) * 0.5f, rig.output[i]) << "on: the DSP's output untouched";
        std::size_t lastDifferent = 0;
        for (std::size_t i = start; i < rig.output.size(); ++i)
            if (rig.output[i] != dryAt(rig, i))
                lastDifferent = i - start;
        EXPECT_GE(lastDifferent, c.fade - 20);
        EXPECT_LT(lastDifferent, c.fade) << "from sample " << c.fade << " on, exactly the input";

        // The law follows the ease-in-out cubic 3t^2 - 2t^3 from the processed
        // signal (half the input) to the input.
        for (std::size_t k : {std::size_t(0), std::size_t(c.fade / 4), std::size_t(c.fade / 2), std::size_t(c.fade - 10)})
        {
            const double t = (k + 1.0) / c.fade, law = 3 * t * t - 2 * t * t * t;
            EXPECT_NEAR(dryAt(rig, start + k) * (0.5 + 0.5 * law), rig.output[start + k], 1e-6) << k;
        }
        EXPECT_FALSE(rig.fader.mCrossfade.mFading);
        EXPECT_FALSE(rig.fader.mCrossfade.mState);
    }
}

TEST(BypassFader, ReversalDuringAFadeWaitsForTheFadeToEnd)
{
    FaderRig rig(1, 256, 48000.0);
    rig.run();
    rig.fader.setTarget(false);
    rig.run(); // the fade to off starts
    rig.fader.setTarget(false);
    EXPECT_FALSE(rig.fader.mCrossfade.mPending) << "the same request again changes nothing";
    rig.fader.setTarget(true);
    EXPECT_TRUE(rig.fader.mCrossfade.mPending);

    // The fade to off completes: some block comes out entirely dry.
    bool fullyDry = false;
    for (int b = 0; b < 30 && !fullyDry; ++b)
    {
        const std::size_t from = rig.output.size();
        rig.run();
        fullyDry = true;
        for (std::size_t i = from; i < rig.output.size(); ++i)
            fullyDry = fullyDry && rig.output[i] == dryAt(rig, i);
    }
    ASSERT_TRUE(fullyDry);

    // Then it fades back on over 2400 samples and ends at the processed signal.
    rig.runFor(static_cast<unsigned>(rig.output.size()) + 2400 + 3 * 256);
    EXPECT_TRUE(rig.fader.mCrossfade.mState);
    EXPECT_FALSE(rig.fader.mCrossfade.mFading);
    for (std::size_t i = rig.output.size() - 256; i < rig.output.size(); ++i)
        ASSERT_EQ(dryAt(rig, i) * 0.5f, rig.output[i]);
}

TEST(BypassFader, AfterAResetTheNextSwitchJumps)
{
    FaderRig rig(2, 128, 48000.0);
    rig.run();
    rig.fader.reset();
    rig.fader.setTarget(false);
    const auto first = rig.run();
    for (std::size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(dryAt(rig, rig.output.size() - first.size() + i), first[i]);
}

TEST(BypassFader, AMonoInputIsTheDrySignalOfEveryChannel)
{
    const double rate = 48000.0;
    TLMOnOff<float> fader(2, 16, 0, &rate);
    TLMAudioBuffer<float> mono(1, 16), out(2, 16);
    for (unsigned i = 0; i < 16; ++i)
        mono.mChannels[0][i] = static_cast<float>(i + 1);
    fader.reset();
    fader.setTarget(false);
    for (int block = 0; block < 3; ++block)
    {
        fader.preProcessFill(&mono, 16);
        fader.process(&out, 16, 0);
    }
    for (unsigned c = 0; c < 2; ++c)
        for (unsigned i = 0; i < 16; ++i)
            EXPECT_EQ(static_cast<float>(i + 1), out.mChannels[c][i]);
}

TEST(BypassFader, EqualPowerHalfWayBetweenEqualSignalsIsSqrtTwo)
{
    TLMCrossfaded<float, bool> fade(100, 1000.0, TLMCrossfaded<float, bool>::Mode::EqualPower);
    fade.mFade.vRamp(1); // the first destination of a fresh law would jump
    fade.setTiming(100.0f); // 100 samples at 1 kHz
    fade.setTarget(true);
    fade.startBlock(50); // t = 0.01 .. 0.5
    std::vector<float> in(50, 0.25f), outgoing(50, 0.25f), dst(50);
    fade.mix(in.data(), outgoing.data(), dst.data(), 50);
    EXPECT_NEAR(0.25f * std::sqrt(2.0f), dst[49], 1e-6f);
    EXPECT_LT(dst[0], dst[49]);
}

TEST(BypassFader, WithLatencyTheDryPathIsDelayed)
{
    FaderRig rig(2, 64, 48000.0, 5);
    ASSERT_NE(nullptr, rig.fader.mDelay);
    rig.fader.reset();
    rig.fader.setTarget(false);
    rig.runFor(640);
    for (std::size_t i = 0; i < rig.output.size(); ++i)
        ASSERT_EQ(i < 5 ? 0.0f : dryAt(rig, i - 5), rig.output[i]) << i;
}

TEST(Delay, ReadsTheInputDelayedOverRandomBlocks)
{
    const std::uint32_t seed = 99;
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    const unsigned maxBlock = 50, maxDelay = 37;
    TLMDelay<float> delay;
    delay.init(2, maxBlock, maxDelay);
    TLMAudioBuffer<float> in(2, maxBlock), out(2, maxBlock);
    std::vector<float> history(maxDelay, 0.0f); // channel 0, zeros before the start
    for (int step = 0; step < 2000; ++step)
    {
        const unsigned n = 1 + rng() % maxBlock;
        const unsigned d = rng() % (maxDelay + 1);
        for (unsigned i = 0; i < n; ++i)
        {
            in.mChannels[0][i] = static_cast<float>(history.size());
            in.mChannels[1][i] = -static_cast<float>(history.size());
            history.push_back(static_cast<float>(history.size()));
        }
        delay.fill(&in, n);
        delay.process(d, &out, n);
        for (unsigned i = 0; i < n; ++i)
        {
            const float expected = history[history.size() - n + i - d];
            ASSERT_EQ(expected, out.mChannels[0][i]) << "step " << step;
            ASSERT_EQ(-expected, out.mChannels[1][i]) << "step " << step;
        }
    }

    delay.clear();
    delay.process(maxDelay, &out, maxBlock);
    EXPECT_EQ(0.0f, out.mChannels[0][maxBlock - 1]);
    delay.fillWithValue(3.0f);
    delay.process(maxDelay + 100, &out, maxBlock); // held at the maximum delay
    EXPECT_EQ(3.0f, out.mChannels[1][0]);
}

} // namespace
