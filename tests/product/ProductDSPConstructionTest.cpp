// Construction of the product DSP, its result records and the published
// slots that carry corrections to other threads.

#include "common/FloatLimits.h"
#include "ProductRig.h"

#include "model/QZDSPParameter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <stdexcept>
#include <thread>

using namespace product_test;
using Metric = TLM0029Metric;

namespace
{
}

// Each expected oversampled rate is a whole multiple of its source rate, for example 44100 × 8 =
// 352800 and 16000 × 23 = 368000; the two highest rates map to themselves.
TEST(ProductConstruction, OversamplingFactorByRate)
{
    const struct
    {
        double rate;
        double oversampled;
    } cases[] = {{8000, 360000},    {11025, 352800},  {16000, 368000},  {22050, 352800},
                 {32000, 384000},   {44100, 352800},  {48000, 384000},  {88200, 352800},
                 {96000, 384000},   {176400, 352800}, {192000, 384000}, {352800, 352800},
                 {384000, 384000}};
    for (const auto& c : cases)
    {
        const TLM0029DSP dsp(64, c.rate, 2, 2);
        EXPECT_EQ(dsp.mOversampledRate, c.oversampled) << c.rate;
    }
}

TEST(ProductConstruction, SampleRateBounds)
{
    // Just below 8000 Hz, just above 1536000 Hz, zero, negative and NaN rates must all throw; both
    // bounds themselves are accepted further down.
    for (double bad : {7999.0, 1536001.0, 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN()})
    {
        try
        {
            TLM0029DSP dsp(64, bad, 2, 2);
            // Reached only when the constructor returned instead of throwing.
            ADD_FAILURE() << bad << " was accepted";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ(e.what(), "TLMSRC: source Sr is out of bounds") << bad;
        }
    }
    EXPECT_NO_THROW(TLM0029DSP(64, 8000.0, 2, 2));
    // The upper bound is checked with one channel in and out.
    EXPECT_NO_THROW(TLM0029DSP(64, 1536000.0, 1, 1));
}

TEST(ProductConstruction, PerChannelMembersFollowTheOutputCount)
{
    // The per-channel members are sized by the output count; with one output there is no mono-sum
    // fade and the mono buffer stays empty.
    const TLM0029DSP mono(128, 48000.0, 1, 1);
    EXPECT_EQ(mono.mChannelGains.size(), 1u);
    EXPECT_EQ(mono.mWindowedRMS.size(), 1u);
    EXPECT_EQ(mono.mRMSCalcs.size(), 1u);
    EXPECT_EQ(mono.mMonoFade, nullptr);
    EXPECT_EQ(mono.mMonoBuffer.size(), 0u);

    const TLM0029DSP stereo(128, 48000.0, 1, 2);
    EXPECT_EQ(stereo.mChannelGains.size(), 2u);
    EXPECT_NE(stereo.mMonoFade, nullptr);
    // With two outputs the mono buffer holds one frame per frame of the prepared block size, 128
    // here.
    EXPECT_EQ(stereo.mMonoBuffer.size(), 128u);
    EXPECT_EQ(stereo.mInput.mNumChannels, 2u);

    // No outputs: nothing per channel, and a block still runs.
    Rig none(64, 48000.0, 0, 0);
    EXPECT_TRUE(none.dsp->mChannelGains.empty());
    EXPECT_NO_THROW(none.run(Signal{}, 64));
    none.holder.processBlock(nullptr, 0, nullptr, 64);
}

TEST(ProductConstruction, EveryParameterStartsAtItsDefaultAndChanged)
{
    const TLM0029DSP dsp(64, 44100.0, 2, 2);
    // All 40 slots start marked changed and hold the default from the parameter table.
    ASSERT_EQ(dsp.mParameterSlots.size(), 40u);
    EXPECT_EQ(dsp.parameterCount(), 40u);
    for (unsigned i = 0; i < 40; ++i)
    {
        EXPECT_TRUE(dsp.mParameterSlots[i].mChanged) << i;
        EXPECT_EQ(dsp.mParameterSlots[i].mValue, TLM0029KRTDSP_Parameters[i].defaultValue) << i;
    }
    EXPECT_NE(dsp.mMeterMessaging, nullptr);
    EXPECT_EQ(dsp.mRateDivisor, 0u);
    EXPECT_EQ(dsp.getLatencyInSamps(), 0u);
    // Loudness results start at minus infinity, the balance at 0.
    EXPECT_EQ(dsp.mLufsResult.at(Metric::Momentary), kMinusInf);
    EXPECT_EQ(dsp.mBalanceResult.at(Metric::LongTerm), 0.0f);
}

TEST(ProductConstruction, LoudnessResultHoldsItsMetricsOnly)
{
    float offset = 2.0f;
    // Momentary is listed twice among six metrics but is stored once, so the result holds five.
    TLM0029LoudnessResult r({Metric::Momentary, Metric::ShortTerm, Metric::LongTerm, Metric::MaxShortTerm,
                             Metric::MaxMomentary, Metric::Momentary},
                            &offset, kMinusInf);
    EXPECT_EQ(r.size(), 5u);
    EXPECT_EQ(r.at(Metric::MaxShortTerm), kMinusInf);

    // A result holds only the metrics it was built with; reading any other throws
    // std::out_of_range.
    TLM0029LoudnessResult windows({Metric::Momentary, Metric::ShortTerm}, nullptr, 0.0f);
    EXPECT_EQ(windows.size(), 2u);
    EXPECT_THROW(windows.at(Metric::LongTerm), std::out_of_range);
    EXPECT_FALSE(windows.has(Metric::MaxMomentary));

    r.at(Metric::Momentary) = -20.0f;
    // withOffset adds the value the offset pointer currently points at: -20 + 2 = -18.
    EXPECT_EQ(r.withOffset(Metric::Momentary), -18.0f);
    TLM0029LoudnessResult copy = r;
    copy.at(Metric::Momentary) = -30.0f;
    EXPECT_EQ(r.at(Metric::Momentary), -20.0f);
    // The copy keeps its own values but the same offset pointer, so after the change it reads -30
    // + 5 = -25.
    offset = 5.0f; // the copy shares the offset it points at, as the original does
    EXPECT_EQ(copy.withOffset(Metric::Momentary), -25.0f);
    // clear resets only r to its floor; the copy keeps -30.
    r.clear();
    EXPECT_EQ(r.at(Metric::Momentary), kMinusInf);
    EXPECT_EQ(copy.at(Metric::Momentary), -30.0f);
}

TEST(ProductConstruction, PublishedPairKeepsLatestAndPrevious)
{
    TLM0029PublishedPair<2> pair;
    std::array<float, 2> r{-1.0f, -1.0f};
    EXPECT_FALSE(pair.latestValid());
    EXPECT_FALSE(pair.previousValid());
    // read fails before any publication and leaves the destination untouched.
    EXPECT_FALSE(pair.read(r));
    EXPECT_EQ(r[0], -1.0f);

    pair.publish({1.0f, 10.0f});
    ASSERT_TRUE(pair.read(r));
    EXPECT_EQ(r, (std::array<float, 2>{1.0f, 10.0f}));
    EXPECT_FALSE(pair.previousValid()) << "nothing came before the first publication";

    pair.publish({2.0f, 20.0f});
    EXPECT_TRUE(pair.latestValid());
    EXPECT_TRUE(pair.previousValid());
    ASSERT_TRUE(pair.read(r));
    EXPECT_EQ(r, (std::array<float, 2>{2.0f, 20.0f}));
}

TEST(ProductConstruction, PublishedRecordsAreNeverReadTorn)
{
    // The writer publishes records whose fields all carry the same number; a
    // reader on another thread must never see a mix of two records.
    TLM0029PublishedPair<3> pair;
    // torn counts records whose fields differ; reads proves the reader really ran alongside the
    // writer.
    std::atomic<bool> stop{false};
    std::atomic<long> torn{0}, reads{0};
    std::thread reader([&] {
        std::array<float, 3> r{};
        while (!stop.load())
            if (pair.read(r))
            {
                ++reads;
                if (r[0] != r[1] || r[1] != r[2])
                    ++torn;
            }
    });
    // Each record carries k in all three fields, so a mixed record shows unequal fields.
    for (int k = 1; k <= 300000; ++k)
    {
        const float v = static_cast<float>(k);
        pair.publish({v, v, v});
    }
    stop = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(reads.load(), 0);
}
