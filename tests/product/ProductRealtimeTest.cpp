// The product DSP on the audio thread: no heap and no lock while it runs
// with changing parameters and an attached display, and odd blocks (empty,
// longer than prepared, without input) stay inside its buffers.

#include "ProductRig.h"

#include "common/TestCounters.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace product_test;
using Metric = TLM0029Metric;

TEST(ProductRealtime, NoAllocationOrLockWhileAutomated)
{
    // At a usual rate, and at the highest, where the loudness analysers
    // K-weight in double precision.
    for (const double fs : {48000.0, 1536000.0})
    {
        Rig rig(512, fs, 2, 2);
        MeterSinks sinks(*rig.dsp->mMeterMessaging);
        rig.set(P::AdvPage, 1.0f);
        const Signal tone = sine(fs, 1000.0, 4.0, {0.3, 0.2});

        // Warm-up: every window and the loudness-range summary fill up once.
        rig.run(tone);
        sinks.drain();

        std::vector<const float*> in(2);
        std::vector<float> outL(512), outR(512);
        float* out[] = {outL.data(), outR.data()};
        const long allocations = tlm_test::audioThreadAllocations();
        const long locks = tlm_test::audioThreadLocks();
        for (unsigned block = 0; block < 400; ++block)
        {
            const size_t start = (block * 512u) % (tone[0].size() - 512);
            in[0] = tone[0].data() + start;
            in[1] = tone[1].data() + start;
            {
                tlm_test::AudioThreadScope audio;
                // Automation as the host sends it, between and inside blocks.
                rig.set(P::TrimGain, static_cast<float>(block % 13) - 6.0f);
                rig.set(P::LeftTrim, static_cast<float>(block % 7) * -0.5f);
                rig.set(P::MonoSum, static_cast<float>((block / 20) % 2));
                rig.set(P::LeftPolarity, static_cast<float>((block / 30) % 2));
                rig.set(P::RightSolo, static_cast<float>((block / 50) % 2));
                rig.set(P::MeterType, static_cast<float>(block % 4));
                rig.set(P::MeasurementWindow, static_cast<float>(block % 3));
                rig.set(P::MeterMode, static_cast<float>(block % 5));
                rig.set(P::IgnoreSilence, static_cast<float>((block / 40) % 2));
                rig.set(P::ResetMeters, static_cast<float>((block / 90) % 2));
                rig.set(P::ApplyLongTerm, static_cast<float>((block / 25) % 2));
                rig.set(P::TrimUpGlide, block % 60 < 30 ? 10.0f : 150.0f);
                rig.set(P::TrimDownGlide, 10.0f + static_cast<float>(block % 11));
                rig.holder.processBlock(in.data(), 2, out, 512);
            }
            if (block % 3 == 0)
                sinks.drain(); // the render thread's work, outside the audio scope
        }
        EXPECT_EQ(tlm_test::audioThreadAllocations() - allocations, 0) << fs;
        if (tlm_test::locksAreCounted())
        {
            EXPECT_EQ(tlm_test::audioThreadLocks() - locks, 0) << fs;
        }
    }
}

TEST(ProductRealtime, BlocksLongerThanPreparedRunInPieces)
{
    // The DSP called directly with three blocks' worth gives what three
    // blocks give.
    const Signal tone = sine(48000.0, 440.0, 0.1, {0.5, 0.25});
    const unsigned n = 3 * 256;
    Rig whole(256), split(256);
    for (Rig* rig : {&whole, &split})
    {
        rig->set(P::TrimGain, 6.0f);
        rig->set(P::MonoSum, 1.0f);
    }

    TLMAudioBuffer<float> in(2, n), out(2, n);
    for (unsigned c = 0; c < 2; ++c)
        std::copy(tone[c].begin(), tone[c].begin() + n, in.mChannels[c]);
    whole.dsp->tick();
    whole.dsp->process(&in, &out, nullptr, n, false);
    whole.dsp->tock();

    const Signal ref = split.run(Signal{{tone[0].begin(), tone[0].begin() + n}, {tone[1].begin(), tone[1].begin() + n}},
                                 256);
    for (unsigned c = 0; c < 2; ++c)
        for (unsigned i = 0; i < n; ++i)
            ASSERT_EQ(out.mChannels[c][i], ref[c][i]) << c << ":" << i;
}

TEST(ProductRealtime, EmptyAndMissingInput)
{
    Rig rig(256);
    TLMAudioBuffer<float> out(2, 256);
    rig.dsp->tick();
    rig.dsp->process(nullptr, &out, nullptr, 256, false); // no input: silence
    rig.dsp->process(nullptr, &out, nullptr, 0, false);   // no frames
    rig.dsp->process(nullptr, nullptr, nullptr, 256, false); // no output: nothing
    rig.dsp->tock();
    for (unsigned i = 0; i < 256; ++i)
        ASSERT_EQ(out.mChannels[0][i], 0.0f);

    // More input channels than the DSP has: the extra ones are ignored.
    TLMAudioBuffer<float> wide(4, 256);
    for (unsigned c = 0; c < 4; ++c)
        std::fill(wide.mChannels[c], wide.mChannels[c] + 256, 0.25f * (c + 1));
    rig.glidesOff();
    rig.dsp->tick();
    rig.dsp->process(&wide, &out, nullptr, 256, false);
    rig.dsp->tock();
    EXPECT_EQ(out.mChannels[0][255], 0.25f);
    EXPECT_EQ(out.mChannels[1][255], 0.5f);
}

TEST(ProductRealtime, DenormalsAndNonFiniteInputKeepTheMetersFinite)
{
    Rig rig(512);
    Signal s = sine(48000.0, 1000.0, 1.0, {0.1, 0.1});
    s[0][1000] = std::nanf("");
    s[1][2000] = std::numeric_limits<float>::infinity();
    s[0][3000] = 1e-40f;
    rig.run(s);
    EXPECT_TRUE(std::isfinite(rig.dsp->mLufsResult.at(Metric::Momentary)));
    EXPECT_TRUE(std::isfinite(rig.dsp->mTruePeakResult.at(Metric::ShortTerm)));
}
