#include "dsp/TLMBS1770RangeSummary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using TLMBS1770::RangeSummary;

namespace
{
/** Exact loudness range of a list of short-term values (nearest rank). */
double exactRange(std::vector<double> values)
{
    values.erase(std::remove_if(values.begin(), values.end(), [](double s) { return !(s > -70.0); }), values.end());
    long double power = 0.0L;
    for (double s : values)
        power += std::pow(10.0L, s / 10.0L);
    const double gate = 10.0 * std::log10(double(power / values.size())) - 20.0;
    std::vector<double> kept;
    for (double s : values)
        if (s >= gate)
            kept.push_back(s);
    std::sort(kept.begin(), kept.end());
    auto at = [&](double p) { return kept[size_t(std::llround(p * (kept.size() - 1)))]; };
    return at(0.95) - at(0.10);
}
} // namespace

TEST(RangeSummary, ConstantLoudnessAndSingleValueGiveZero)
{
    RangeSummary one;
    one.add(-23.0);
    EXPECT_EQ(one.range(), 0.0);
    RangeSummary constant;
    for (int i = 0; i < 5000; ++i)
        constant.add(-18.5);
    EXPECT_EQ(constant.range(), 0.0);
}

TEST(RangeSummary, AbsoluteGateKeepsSilenceOut)
{
    // A programme spanning 10 LU, once alone and once with long stretches of
    // near-silence (-75 LUFS) and digital silence in between: the range must
    // not change, and nothing but silence gives no range at all.
    std::vector<double> programme;
    for (int i = 0; i < 2000; ++i)
        programme.push_back(-30.0 + 10.0 * (i % 100) / 99.0);
    RangeSummary plain, withSilence;
    for (double s : programme)
        plain.add(s);
    for (size_t i = 0; i < programme.size(); ++i)
    {
        withSilence.add(programme[i]);
        withSilence.add(-75.0);
        withSilence.add(-std::numeric_limits<double>::infinity());
    }
    EXPECT_NEAR(plain.range(), withSilence.range(), 1e-12);
    EXPECT_EQ(withSilence.count(), programme.size());

    RangeSummary silence;
    for (int i = 0; i < 100; ++i)
        silence.add(-80.0);
    EXPECT_TRUE(std::isnan(silence.range()));
}

TEST(RangeSummary, ADayOfValuesStaysBoundedAndAccurate)
{
    // 24 h of short-term values (one per 100 ms) from a programme whose
    // loudness wanders; the summary never outgrows its pool and the range
    // stays close to the exact percentiles of the whole day.
    std::mt19937 rng(42);
    std::normal_distribution<double> jitter(0.0, 2.0);
    std::vector<double> values;
    values.reserve(864000);
    RangeSummary summary;
    double drift = -20.0;
    for (int i = 0; i < 864000; ++i)
    {
        if (i % 3000 == 0)
            drift = -28.0 + 12.0 * std::uniform_real_distribution<double>(0.0, 1.0)(rng);
        const double s = static_cast<double>(static_cast<float>(drift + jitter(rng)));
        values.push_back(s);
        summary.add(s);
    }
    EXPECT_LT(summary.peakEntries(), 4096u);
    EXPECT_NEAR(summary.range(), exactRange(values), 0.2);
}

TEST(RangeSummary, ExhaustedPoolMergesInsteadOfAllocating)
{
    // A pool far below the compaction limit: entries merge as the pool runs
    // dry and the range stays sensible.
    RangeSummary small(64);
    std::vector<double> values;
    for (int i = 0; i < 20000; ++i)
    {
        const double s = -35.0 + 20.0 * std::fmod(i * 0.6180339887, 1.0);
        values.push_back(s);
        small.add(s);
    }
    EXPECT_LE(small.peakEntries(), 64u);
    EXPECT_NEAR(small.range(), exactRange(values), 1.0);
}
