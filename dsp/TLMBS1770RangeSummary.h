#pragma once
// Loudness range (EBU Tech 3342) from a stream of short-term loudness values:
// values at or below the absolute gate of -70 LUFS are ignored, the relative
// gate lies 20 LU below the power mean of the remaining values, and the range
// is the spread between the 10th and the 95th percentile of the values at or
// above that gate.
//
// The percentiles come from a quantile summary with a rank error of
// epsilon = 0.005 (each entry stands for g values with a rank uncertainty
// delta, kept sorted and compacted beyond 1000 entries), so hours of values
// fit in a bounded list. The list's nodes come from a pool allocated at
// construction; should the pool ever run dry, the two neighbouring entries
// whose merge costs the least rank certainty are merged first. The power mean
// is kept in extended precision so that hours of values keep their weight.
//
// Threads: audio thread only. Construction allocates; add, clear and range
// never allocate, lock or throw.

#include <cstdint>
#include <vector>

namespace TLMBS1770
{
class RangeSummary
{
public:
    /** Empty summary with a pool of poolSize nodes (more than the compaction
        limit of 1000). Allocates. */
    explicit RangeSummary(unsigned poolSize = 4096);

    /** Enters one short-term loudness value (LUFS) and updates the range.
        Values not above -70 LUFS (silence included) and NaN are ignored. */
    void add(double shortTermLufs) noexcept;

    /** Forgets every value. */
    void clear() noexcept;

    /** Loudness range in LU, NaN until a value has been entered. */
    double range() const noexcept { return mRange; }

    /** Values entered since the last clear (after the absolute gate). */
    uint64_t count() const noexcept { return mSummaryCount; }

    /** Entries in the summary list now. */
    unsigned entries() const noexcept { return mEntries; }

    /** Largest number of list entries since construction. */
    unsigned peakEntries() const noexcept { return mPeakEntries; }

private:
    struct Node
    {
        double value;
        int32_t g;
        int32_t delta;
        int32_t prev;
        int32_t next;
    };

    int32_t takeNode() noexcept;
    void unlink(int32_t i) noexcept;
    void insert(double x) noexcept;
    void compact() noexcept;
    void mergeCheapestPair() noexcept;
    double quantile(double fraction, double gate, double count) const noexcept;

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
    double mRange;
};
} // namespace TLMBS1770
