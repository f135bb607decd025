// The whole metering chain, once prepared, neither allocates nor locks on the
// audio thread: not while the loudness-range summary compacts past its limit,
// not when segments change at silence, not when the trim glides.

#include "MeteringChain.h"

#include "common/TestCounters.h"

#include <gtest/gtest.h>

TEST(RealTime, MeteringChainNeverAllocatesOrLocks)
{
    // 8 kHz keeps 150 s quick; 1500 short-term values push the summary past
    // its 1000-entry compaction limit, and the silent second in the middle
    // splits blocks into segments.
    const double rate = 8000.0;
    testsignals::Signal s = testsignals::noise(rate, 150.0, 0.5, 2, 8);
    for (auto& ch : s)
        for (size_t i = 0; i < ch.size(); ++i)
        {
            ch[i] *= 0.05 + 0.95 * std::fabs(std::sin(i / rate * 0.3));
            if (i > 70 * rate && i < 72 * rate)
                ch[i] = 0.0;
        }
    testsignals::MeteringChain chain(480, rate);
    chain.trim.gain.mRatePerSample = 1.0 / chain.meter.oversampledRate();
    const long allocationsBefore = tlm_test::audioThreadAllocations();
    const long locksBefore = tlm_test::audioThreadLocks();
    size_t blocks = 0;
    testsignals::forEachBlock(s, 480, [&](TLMAudioBuffer<double>& block, unsigned n) {
        tlm_test::AudioThreadScope audio;
        if (++blocks % 500 == 0)
            chain.trim.gain.setDestWithMinPerc(blocks % 1000 == 0 ? 1.0 : 0.25);
        chain.process(block, n);
    });
    EXPECT_EQ(tlm_test::audioThreadAllocations(), allocationsBefore);
    EXPECT_EQ(tlm_test::audioThreadLocks(), locksBefore);
    EXPECT_TRUE(chain.longTerm.getResults()[TLMBS1770::LoudnessRange].valid);
}
