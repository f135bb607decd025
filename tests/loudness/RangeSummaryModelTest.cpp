/*
 * Checks TLMBS1770::RangeSummary against a reference model that keeps the same loudness-range
 * summary in a fixed pool of index-linked nodes. The model's add() drops values at or below -70,
 * inserts each remaining value in sorted position and compacts past 1000 entries. It then updates
 * a running power mean, from which the relative gate (mean minus 20) follows, and takes the range
 * as the 95 % minus the 10 % quantile of entries at or above that gate. The test feeds both sides
 * identical random streams and compares them after every value.
 */
#include "dsp/TLMBS1770RangeSummary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
/** The summary as first written, on a doubly linked list of pool nodes with
    plain walks for the count above the gate and each quantile. Kept here as
    the reference the sorted-array summary must match bit for bit. */
class LinkedRangeModel
{
public:
    explicit LinkedRangeModel(unsigned poolSize) : mPool(poolSize) { clear(); }

    void clear()
    {
        const int32_t size = static_cast<int32_t>(mPool.size());
        // Chains every node to its successor to form the free list; the last node ends it with -1.
        for (int32_t i = 0; i < size; ++i)
            mPool[i].next = i + 1 < size ? i + 1 : -1;
        mFree = size > 0 ? 0 : -1;
        mHead = mTail = -1;
        mEntries = 0;
        mSummaryCount = 0;
        mPowerMean = 0.0L;
        mGate = mRange = std::numeric_limits<double>::quiet_NaN();
    }

    void add(double s)
    {
        // The negated comparison also rejects NaN, -inf and exactly -70, so none of them reach the
        // count or the power mean.
        if (!(s > -70.0))
            return;
        insert(s);
        if (mEntries > kSummaryLimit)
            compact();
        // The count is raised only after insert() and compact(), so both of them see the count
        // from before this value.
        ++mSummaryCount;
        // Taken after compaction, and clear() leaves it untouched, so it spans clears.
        if (mEntries > mPeakEntries)
            mPeakEntries = mEntries;

        const long double c = static_cast<long double>(mSummaryCount - 1);
        // Running mean of linear power, new = (old * c + p) / (c + 1), kept in long double; e.g.
        // after -23 and then -13 it is (10^-2.3 + 10^-1.3) / 2.
        mPowerMean = std::fma(mPowerMean, c, std::pow(10.0L, static_cast<long double>(s) / 10.0L)) / (c + 1.0L);
        // For a steady -23 LUFS programme the mean gives -23, so the gate is -43.
        mGate = 10.0 * std::log10(static_cast<double>(mPowerMean)) - 20.0;

        // Each node's g is the number of values it stands for, so this sums the values at or above
        // the gate.
        double above = 0.0;
        for (int32_t i = mHead; i >= 0; i = mPool[i].next)
            if (mPool[i].value >= mGate)
                above += mPool[i].g;
        // Clamped so that zero or one value above the gate gives a count of 0 rather than a
        // negative one.
        const double count = std::max(above, 1.0) - 1.0;
        mRange = quantile(0.95, count) - quantile(0.1, count);
    }

    double range() const { return mRange; }
    uint64_t count() const { return mSummaryCount; }
    unsigned entries() const { return mEntries; }
    unsigned peakEntries() const { return mPeakEntries; }
    /** Relative gate after the last value entered (LUFS). */
    double gate() const { return mGate; }

private:
    struct Node
    {
        double value;
        int32_t g;
        int32_t delta;
        int32_t prev;
        int32_t next;
    };

    // When the free list is empty, a merge frees one node, so the pool never grows; with a
    // three-node pool this happens on almost every insert.
    int32_t takeNode()
    {
        if (mFree < 0)
            mergeCheapestPair();
        const int32_t i = mFree;
        mFree = mPool[i].next;
        return i;
    }

    void unlink(int32_t i)
    {
        Node& node = mPool[i];
        (node.prev >= 0 ? mPool[node.prev].next : mHead) = node.next;
        (node.next >= 0 ? mPool[node.next].prev : mTail) = node.prev;
        node.next = mFree;
        mFree = i;
        --mEntries;
    }

    void mergeCheapestPair()
    {
        int32_t best = -1;
        int64_t bestCost = std::numeric_limits<int64_t>::max();
        // Cost of folding node i into its successor is g_i + g_next + delta_next; the strict <
        // keeps the first of equal costs.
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

    void insert(double x)
    {
        const int32_t i = takeNode();
        int32_t after = mHead;
        // Stops at the first value strictly greater than x, so a new value goes after any equal
        // ones.
        while (after >= 0 && !(mPool[after].value > x))
            after = mPool[after].next;
        // A new smallest or largest value, including the first one into an empty list, gets delta
        // 0; any other gets floor(2 * 0.005 * count), e.g. 5 at a count of 500.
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

    void compact()
    {
        // The band is 1 % of the count, e.g. 12 at 1250 values. A node merges into its successor
        // when the pair's g plus the successor's delta fits, and the single pass never folds the
        // tail.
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

    double quantile(double fraction, double count) const
    {
        // With a count of 99 and fraction 0.95 the threshold is 94 plus 1 % of all values entered.
        const double threshold = std::trunc(fraction * count) + 2.0 * kEpsilon * double(mSummaryCount);
        double rank = 0.0;
        // The walk starts at the second node and reports a predecessor's value. add() calls this
        // only after an insert, so the head and tail exist.
        for (int32_t i = mHead >= 0 ? mPool[mHead].next : -1; i >= 0; i = mPool[i].next)
        {
            const Node& node = mPool[i];
            if (node.value < mGate)
                continue;
            rank += mPool[node.prev].g;
            if (rank + node.g + node.delta > threshold)
                return mPool[node.prev].value;
        }
        return mPool[mTail].value;
    }

    static constexpr double kEpsilon = 0.005;
    static constexpr unsigned kSummaryLimit = 1000;

    std::vector<Node> mPool;
    int32_t mFree = -1;
    int32_t mHead = -1;
    int32_t mTail = -1;
    unsigned mEntries = 0;
    unsigned mPeakEntries = 0;
    uint64_t mSummaryCount = 0;
    long double mPowerMean = 0.0L;
    double mGate;
    double mRange;
};

// Comparing bits makes two NaN ranges with the same bits equal and tells +0 from -0.
uint64_t bitsOf(double x)
{
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

/** How one random stream of short-term values is drawn. */
struct Stream
{
    const char* name;
    unsigned poolSize;
    int values;
    double grid;      // loudness step in LU (0: any single-precision value), fewer steps give more ties
    double gateShare; // share of values near the gates, silence and NaN
    int clearEvery;   // 0: never
    bool extremes;    // now and then +inf or values far above full scale
};
} // namespace

TEST(RangeSummaryModel, MatchesTheLinkedListSummaryBitForBit)
{
    // Long random streams with ties, values at and next to both gates,
    // silence and NaN, past the compaction limit, and pools so small that
    // entries merge as they run dry: after every value the range's bits, the
    // count and the entry figures equal the linked-list model's.
    const Stream streams[] = {
        {"wandering programme", 4096, 7000, 0.0, 0.05, 0, false},
        {"coarse steps, many ties", 4096, 5000, 0.5, 0.2, 0, false},
        {"pool just above the limit", 1002, 5000, 0.01, 0.1, 0, false},
        {"small pool", 64, 3000, 0.1, 0.1, 1700, false},
        {"three-entry pool", 3, 1500, 1.0, 0.2, 600, false},
        {"extremes", 4096, 1500, 0.0, 0.1, 700, true},
    };
    // One fixed-seed generator serves the streams in order, so every run draws the same values.
    std::mt19937_64 rng(1770);
    for (const Stream& stream : streams)
    {
        SCOPED_TRACE(stream.name);
        TLMBS1770::RangeSummary summary(stream.poolSize);
        LinkedRangeModel model(stream.poolSize);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::normal_distribution<double> jitter(0.0, 3.0);
        double drift = -23.0;
        for (int i = 0; i < stream.values; ++i)
        {
            // Clears at values clearEvery - 1, 2 * clearEvery - 1, and so on, e.g. 599 and 1199
            // for 600.
            if (stream.clearEvery > 0 && i % stream.clearEvery == stream.clearEvery - 1)
            {
                summary.clear();
                model.clear();
            }
            if (i % 400 == 0)
                drift = -40.0 + 30.0 * unit(rng);
            double s = drift + jitter(rng);
            if (stream.grid > 0.0)
                s = stream.grid * std::round(s / stream.grid);
            // The round trip through float leaves each value at single precision.
            s = static_cast<double>(static_cast<float>(s));
            if (unit(rng) < stream.gateShare)
            {
                // Until the model has a gate it reports NaN, and -50 serves as the gate value.
                const double gate = std::isnan(model.gate()) ? -50.0 : model.gate();
                // Exactly at and one step inside the absolute gate, below it, -inf, NaN, and
                // exactly at and one step either side of the current relative gate.
                const double nearGates[] = {-70.0,
                                            std::nextafter(-70.0, 0.0),
                                            -75.0,
                                            -std::numeric_limits<double>::infinity(),
                                            std::numeric_limits<double>::quiet_NaN(),
                                            gate,
                                            std::nextafter(gate, 0.0),
                                            std::nextafter(gate, -100.0)};
                s = nearGates[rng() % std::size(nearGates)];
            }
            if (stream.extremes && unit(rng) < 0.01)
                s = unit(rng) < 0.5 ? std::numeric_limits<double>::infinity() : 3.0e38;
            summary.add(s);
            model.add(s);
            // ASSERT ends the test at the first mismatch, and the message names the value that
            // caused it.
            ASSERT_EQ(bitsOf(summary.range()), bitsOf(model.range()))
                << "value " << i << " = " << s << ": range " << summary.range() << ", model " << model.range();
            ASSERT_EQ(summary.count(), model.count()) << "value " << i;
            ASSERT_EQ(summary.entries(), model.entries()) << "value " << i;
            ASSERT_EQ(summary.peakEntries(), model.peakEntries()) << "value " << i;
        }
    }
}
