#pragma once
// Level over several windows at once (for example 150 ms, 1 s and 3 s) from
// one store of fixed-length block values. The stream is cut into blocks of
// mBlockLength samples (25 ms) across host blocks; each completed block leaves
// one value in a mirrored store, and a window of a blocks reads the newest a
// values as one contiguous run. So a 3 s window costs one block value per
// 25 ms, never 3 s of samples.
//
// TLM0029RMSShortMomCalc keeps sums of squares and reports linear RMS raised
// by 3 dB (a full-scale sine reads 1.0); TLM0029PeakShortMomCalc keeps the
// largest magnitude and reports dBFS.
//
// Threads: built on the message thread, used on the audio thread only.
// Construction allocates; process, reset and getResults never allocate,
// lock or throw.

#include "dsp/TLMAudioBuffer.h"
#include "dsp/TLMRealtimeCircBuffer.h"

#include <algorithm>
#include <vector>

class TLM0029ShortMomCalc
{
public:
    /** windowsMs: window lengths in milliseconds, ascending, longest last, not
        empty (std::out_of_range otherwise); the second argument has no effect;
        rate in Hz. The block length is the greatest common divisor of the
        windows and 25 ms. Allocates. */
    TLM0029ShortMomCalc(const std::vector<int>& windowsMs, int unused, double rate);
    TLM0029ShortMomCalc(const TLM0029ShortMomCalc&) = default;
    virtual ~TLM0029ShortMomCalc() = default;

    /** Results of every window, in the order of the constructor's list, from
        the newest completed blocks. */
    virtual const std::vector<float>& getResults() = 0;

    /** Feeds frames [0, frames) of every channel of buffer. A block value
        always covers exactly blockLength() consecutive samples, across calls.
        Non-finite samples count as silence. */
    void process(const TLMAudioBuffer<double>& buffer, unsigned frames) noexcept;

    /** As process, with the value of each span [offset, offset + length) of
        the frames given by spanValue(offset, length) (a callable returning
        double) instead of read from a buffer: for a caller that measures the
        spans itself. */
    template <typename SpanValue>
    void processSpans(unsigned frames, SpanValue&& spanValue) noexcept
    {
        unsigned position = 0;
        while (position < frames)
        {
            const unsigned room = static_cast<unsigned>(mBlockLength - mPartialCount);
            const unsigned length = std::min(frames - position, room);
            storeSpan(spanValue(position, length), length);
            position += length;
        }
    }

    /** Zeroes the store and moves its write position back to the start; the
        partial block in progress is kept. */
    void reset() noexcept;

    int baseMs() const noexcept { return mBaseMs; }
    int blockLength() const noexcept { return mBlockLength; }
    const std::vector<int>& blocksPerWindow() const noexcept { return mBlocksPerWindow; }

protected:
    /** Combines the partial block's value into value. */
    virtual void appendValueToRemainder(double& value) const noexcept = 0;
    /** The value of frames [offset, offset + length) of all channels. */
    virtual double calculateValueToStore(const TLMAudioBuffer<double>& buffer, unsigned offset,
                                         unsigned length) const noexcept = 0;

    /** True once after each change of the stored block values (and at
        first): the results only change with them. */
    bool takeStoreChange() noexcept
    {
        const bool changed = mStoreChanged;
        mStoreChanged = false;
        return changed;
    }

    /** The newest count block values (count <= store capacity), oldest first. */
    const double* newestValues(unsigned count) noexcept { return mStore.getHead(count); }

    double mPartial = 0.0;
    std::vector<float> mResults;

private:
    /** Combines a span's value into the block in progress. */
    void storeSpan(double value, unsigned length) noexcept;

    int mBaseMs = 25;
    int mBlockLength = 0;
    std::vector<int> mBlocksPerWindow;
    int mPartialCount = 0;
    bool mStoreChanged = true;
    TLMRealtimeCircBufferContiguous<double> mStore; // the longest window's block values
};

/** Sum-of-squares blocks; results are linear RMS times sqrt(2). */
class TLM0029RMSShortMomCalc : public TLM0029ShortMomCalc
{
public:
    using TLM0029ShortMomCalc::TLM0029ShortMomCalc;
    /** Per window: sqrt(sum of the newest a values / (blockLength * a)) * sqrt(2). */
    const std::vector<float>& getResults() override;

protected:
    void appendValueToRemainder(double& value) const noexcept override;
    double calculateValueToStore(const TLMAudioBuffer<double>& buffer, unsigned offset,
                                 unsigned length) const noexcept override;
};

/** Largest-magnitude blocks over all channels; results in dBFS (-inf for silence). */
class TLM0029PeakShortMomCalc : public TLM0029ShortMomCalc
{
public:
    using TLM0029ShortMomCalc::TLM0029ShortMomCalc;
    /** Per window: 20 log10 of the largest of the newest a values. */
    const std::vector<float>& getResults() override;

protected:
    void appendValueToRemainder(double& value) const noexcept override;
    double calculateValueToStore(const TLMAudioBuffer<double>& buffer, unsigned offset,
                                 unsigned length) const noexcept override;
};
