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
// fit in a bounded list. The entries lie in one sorted array with room for
// poolSize entries, allocated at construction: an insertion finds its place
// by binary search (after any equal values) and shifts the entries above it;
// should the array ever be full, the two neighbouring entries whose merge
// costs the least rank certainty are merged first. The power mean is kept in
// extended precision so that hours of values keep their weight.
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
    /** Empty summary with room for poolSize entries (more than the
        compaction limit of 1000; below 2, add must not be called).
        Allocates. */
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
    struct Entry
    {
        double value;
        int32_t g;
        int32_t delta;
    };

    void insert(double x) noexcept;
    void compact() noexcept;
    void mergeCheapestPair() noexcept;
    double spread(double gate) const noexcept;

    static constexpr double kEpsilon = 0.005;
    static constexpr unsigned kSummaryLimit = 1000;

    std::vector<Entry> mList; // sorted by value, the first mEntries in use
    unsigned mEntries = 0;
    unsigned mPeakEntries = 0;
    uint64_t mSummaryCount = 0;
    long double mPowerMean = 0.0L;
    double mRange;
};
} // namespace TLMBS1770
