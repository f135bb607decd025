#pragma once
// TLMDelay<float>: a multichannel delay line on a mirrored ring that stays
// full (TLMAudioCircBuffer in delay-line mode). Each block is written with
// fill() and read back, delayed by up to the maximum delay, with process().
// The bypass fader uses it to keep its dry signal aligned with a DSP that
// reports latency.
//
// Audio thread only; init() allocates, nothing else does.

#include "dsp/TLMAudioBuffer.h"
#include "dsp/TLMAudioCircBuffer.h"

#include "vector/TLMArray.h"

#include <memory>
#include <vector>

template <typename T>
class TLMDelay
{
public:
    TLMDelay() = default;

    /** Empties the line: every channel holds zeros for the whole delay. */
    virtual void clear() noexcept;

    /** Fills the whole line with v. */
    virtual void fillWithValue(T v) noexcept;

    virtual ~TLMDelay() = default;

    /** Writes n frames (n <= maxBlockSize) of source, with the buffers'
        channel pairing (a one-channel source into every channel; channels
        the source lacks are written as silence). */
    virtual void fill(const TLMAudioBuffer<T>* source, unsigned n) noexcept;

    /** Writes n frames of one channel into every channel of the line. */
    virtual void fill(const TLMArray<T>& source, unsigned n) noexcept;

    /** For every channel of out (up to the line's), the n frames that start
        delay frames before the block written last (delay <= the maximum
        delay; larger delays are held at it). */
    virtual void process(unsigned delay, TLMAudioBuffer<T>* out, unsigned n) noexcept;

    /** As above with a delay per channel (channels without one are left). */
    virtual void process(const std::vector<unsigned>& delays, TLMAudioBuffer<T>* out, unsigned n) noexcept;

    /** As above for channel 0 into one array. */
    virtual void process(unsigned delay, TLMArray<T>& out, unsigned n) noexcept;

    /** A delay per sample: out[k] = base[trunc(k - delays[k] + span -
        mReadOffset)], the index held inside [0, span + n). */
    virtual void processDelaysForCh(const T* base, float span, const float* delays, T* out, unsigned n) noexcept;

    /** Copies n samples from base + span - delay - mReadOffset (the offset
        held at 0 or above). */
    virtual void processDelayForCh(const T* base, unsigned span, unsigned delay, T* out, unsigned n) noexcept;

    /** Builds the line for numChannels channels, blocks of up to maxBlockSize
        frames and delays of up to maxDelay frames, full of zeros. Allocates. */
    void init(unsigned numChannels, unsigned maxBlockSize, unsigned maxDelay);

    unsigned mReadOffset = 0;                        ///< subtracted from every read position
    std::unique_ptr<TLMAudioCircBuffer<T>> mRing;    ///< capacity maxDelay + maxBlockSize
    TLMArray<T> mScratch;                            ///< maxBlockSize zeros (the silent source)
    bool mInitialised = false;

private:
    /** Start of channel c's readable window and the distance from there to
        the block written last. */
    const T* window(unsigned c) const noexcept;
    unsigned span() const noexcept;

    unsigned mMaxDelay = 0;
    std::vector<const T*> mSources;   // per channel, for fill()
};

extern template class TLMDelay<float>;
