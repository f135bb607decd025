#include "dsp/TLMBS1770RangeSummary.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace TLMBS1770
{
RangeSummary::RangeSummary(unsigned poolSize)
    : mPool(poolSize), mRange(std::numeric_limits<double>::quiet_NaN())
{
    clear();
}

void RangeSummary::clear() noexcept
{
    // Thread every node onto the free list.
    const int32_t size = static_cast<int32_t>(mPool.size());
    for (int32_t i = 0; i < size; ++i)
        mPool[i].next = i + 1 < size ? i + 1 : -1;
    mFree = size > 0 ? 0 : -1;
    mHead = mTail = -1;
    mEntries = 0;
    mSummaryCount = 0;
    mPowerMean = 0.0L;
    mRange = std::numeric_limits<double>::quiet_NaN();
}

int32_t RangeSummary::takeNode() noexcept
{
    if (mFree < 0)
        mergeCheapestPair();
    const int32_t i = mFree;
    mFree = mPool[i].next;
    return i;
}

void RangeSummary::unlink(int32_t i) noexcept
{
    Node& node = mPool[i];
    (node.prev >= 0 ? mPool[node.prev].next : mHead) = node.next;
    (node.next >= 0 ? mPool[node.next].prev : mTail) = node.prev;
    node.next = mFree;
    mFree = i;
    --mEntries;
}

void RangeSummary::mergeCheapestPair() noexcept
{
    // Only reached when the pool is exhausted: merge entry i into i + 1 where
    // g_i + g_{i+1} + delta_{i+1} is smallest (the last entry stays).
    int32_t best = -1;
    int64_t bestCost = std::numeric_limits<int64_t>::max();
    for (int32_t i = mHead; i >= 0 && mPool[i].next >= 0; i = mPool[i].next)
    {
        const Node& next = mPool[mPool[i].next];
        const int64_t cost = int64_t(mPool[i].g) + next.g + next.delta;
        if (cost < bestCost)
        {
            bestCost = cost;
            best = i;
        }
    }
    mPool[mPool[best].next].g += mPool[best].g;
    unlink(best);
}

void RangeSummary::insert(double x) noexcept
{
    // Take the node first: an exhausted pool merges entries, which moves the
    // insertion point.
    const int32_t i = takeNode();
    int32_t after = mHead;
    while (after >= 0 && !(mPool[after].value > x))
        after = mPool[after].next;
    const bool edge = (after == mHead) || (after < 0);

    Node& node = mPool[i];
    node.value = x;
    node.g = 1;
    node.delta = edge ? 0 : static_cast<int32_t>(std::floor(2.0 * kEpsilon * double(mSummaryCount)));
    node.next = after;
    node.prev = after >= 0 ? mPool[after].prev : mTail;
    (node.prev >= 0 ? mPool[node.prev].next : mHead) = i;
    (after >= 0 ? mPool[after].prev : mTail) = i;
    ++mEntries;
}

void RangeSummary::compact() noexcept
{
    const int64_t band = static_cast<int64_t>(std::floor(2.0 * kEpsilon * double(mSummaryCount)));
    int32_t i = mHead;
    while (i >= 0 && mPool[i].next >= 0)
    {
        const int32_t next = mPool[i].next;
        if (band >= int64_t(mPool[i].g) + mPool[next].g + mPool[next].delta)
        {
            mPool[next].g += mPool[i].g;
            unlink(i);
        }
        i = next;
    }
}

double RangeSummary::quantile(double fraction, double gate, double count) const noexcept
{
    const double threshold = std::trunc(fraction * count) + 2.0 * kEpsilon * double(mSummaryCount);
    double rank = 0.0;
    for (int32_t i = mHead >= 0 ? mPool[mHead].next : -1; i >= 0; i = mPool[i].next)
    {
        const Node& node = mPool[i];
        if (node.value < gate)
            continue;
        rank += mPool[node.prev].g;
        if (rank + node.g + node.delta > threshold)
            return mPool[node.prev].value;
    }
    return mPool[mTail].value;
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

    double above = 0.0;
    for (int32_t i = mHead; i >= 0; i = mPool[i].next)
        if (mPool[i].value >= gate)
            above += mPool[i].g;
    const double count = std::max(above, 1.0) - 1.0;
    mRange = quantile(0.95, gate, count) - quantile(0.1, gate, count);
}
} // namespace TLMBS1770
