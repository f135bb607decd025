#include "dsp/TLMBS1770RangeSummary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace TLMBS1770
{
RangeSummary::RangeSummary(unsigned poolSize)
    : mList(poolSize), mRange(std::numeric_limits<double>::quiet_NaN())
{
}

void RangeSummary::clear() noexcept
{
    mEntries = 0;
    mSummaryCount = 0;
    mPowerMean = 0.0L;
    mRange = std::numeric_limits<double>::quiet_NaN();
}

void RangeSummary::mergeCheapestPair() noexcept
{
    // Only reached when the array is full: merge entry i into i + 1 where
    // g_i + g_{i+1} + delta_{i+1} is smallest (the first such pair; the last
    // entry stays).
    Entry* const list = mList.data();
    unsigned best = 0;
    int64_t bestCost = std::numeric_limits<int64_t>::max();
    for (unsigned i = 0; i + 1 < mEntries; ++i)
    {
        const int64_t cost = int64_t(list[i].g) + list[i + 1].g + list[i + 1].delta;
        if (cost < bestCost)
        {
            bestCost = cost;
            best = i;
        }
    }
    list[best + 1].g += list[best].g;
    std::memmove(list + best, list + best + 1, (mEntries - best - 1) * sizeof(Entry));
    --mEntries;
}

void RangeSummary::insert(double x) noexcept
{
    // Make room first: merging entries moves the insertion point.
    if (mEntries == mList.size())
        mergeCheapestPair();
    Entry* const first = mList.data();
    Entry* const last = first + mEntries;
    // After every entry not above x, so equal values keep their order.
    Entry* const at = std::upper_bound(first, last, x, [](double v, const Entry& e) { return v < e.value; });
    const bool edge = at == first || at == last;
    std::memmove(at + 1, at, size_t(last - at) * sizeof(Entry));
    at->value = x;
    at->g = 1;
    at->delta = edge ? 0 : static_cast<int32_t>(std::floor(2.0 * kEpsilon * double(mSummaryCount)));
    ++mEntries;
}

void RangeSummary::compact() noexcept
{
    // One forward pass: the pending entry either merges into the next one,
    // which then becomes pending with both counts, or is kept.
    const int64_t band = static_cast<int64_t>(std::floor(2.0 * kEpsilon * double(mSummaryCount)));
    Entry* const list = mList.data();
    Entry pending = list[0];
    unsigned kept = 0;
    for (unsigned i = 1; i < mEntries; ++i)
    {
        Entry next = list[i];
        if (band >= int64_t(pending.g) + next.g + next.delta)
            next.g += pending.g;
        else
            list[kept++] = pending;
        pending = next;
    }
    list[kept++] = pending;
    mEntries = kept;
}

double RangeSummary::spread(double gate) const noexcept
{
    // Every value entered is counted by exactly one entry's g, so the values
    // at or above the gate are all of them but those of the first entries,
    // which lie below it (the gate is never NaN: the power mean is positive).
    // Sums of counts stay exact integers in int64_t and in double alike.
    const Entry* const list = mList.data();
    const unsigned n = mEntries;
    unsigned firstAbove = 0;
    int64_t below = 0;
    while (firstAbove < n && list[firstAbove].value < gate)
        below += list[firstAbove++].g;
    const double above = double(int64_t(mSummaryCount) - below);
    const double count = std::max(above, 1.0) - 1.0;

    // Both percentiles in one walk. At entry i the rank counts the g of the
    // entries from the one before the first above the gate up to i - 1; a
    // percentile is the value of the entry before the first i whose rank plus
    // g_i + delta_i lies above its threshold, else the last value. Those sums
    // are integers, so they pass a threshold exactly when they pass its
    // floor. The 10th percentile's threshold is not above the 95th's, so its
    // entry comes no later.
    const double band = 2.0 * kEpsilon * double(mSummaryCount);
    const int64_t limits[2] = {static_cast<int64_t>(std::floor(std::trunc(0.1 * count) + band)),
                               static_cast<int64_t>(std::floor(std::trunc(0.95 * count) + band))};
    double values[2] = {list[n - 1].value, list[n - 1].value};
    unsigned i = std::max(firstAbove, 1u);
    int64_t rank = i < n ? list[i - 1].g : 0;
    for (int q = 0; q < 2; ++q)
    {
        for (; i < n; rank += list[i++].g)
            if (rank + list[i].g + list[i].delta > limits[q])
            {
                values[q] = list[i - 1].value;
                break;
            }
    }
    return values[1] - values[0];
}

void RangeSummary::add(double s) noexcept
{
    if (!(s > -70.0))
        return;
    insert(s);
    if (mEntries > kSummaryLimit)
        compact();
    ++mSummaryCount;
    if (mEntries > mPeakEntries)
        mPeakEntries = mEntries;

    const long double c = static_cast<long double>(mSummaryCount - 1);
    mPowerMean = std::fma(mPowerMean, c, std::pow(10.0L, static_cast<long double>(s) / 10.0L)) / (c + 1.0L);
    const double gate = 10.0 * std::log10(static_cast<double>(mPowerMean)) - 20.0;
    mRange = spread(gate);
}
} // namespace TLMBS1770
