#pragma once
// TLMAudioCircBuffer<T>: a ring of frames per channel, stored twice over
// (mirrored) so that the readable frames, and any window of up to the ring's
// capacity inside them, lie contiguously in memory even when they wrap.
// In delay-line mode (keepFull) the ring starts full of zeros and every write
// first drops as many of the oldest frames as it adds, so it stays full.
//
// Readers use the fields directly: the readable frames of channel c are the
// mFill samples starting at mChannelData[c].data() + mReadPos.
//
// Not shared between threads. init() allocates; every other operation copies
// into the existing storage and is safe on the audio thread.

#include "vector/TLMArray.h"

#include <algorithm>
#include <vector>

template <typename T>
class TLMAudioCircBuffer
{
public:
    /** A ring of numChannels channels holding capacity frames; no storage
        until init(). */
    TLMAudioCircBuffer(unsigned numChannels, unsigned capacity, bool keepFull);

    /** Allocates 2 x capacity zeroed samples per channel, then clear().
        Allocates. */
    void init();

    /** Empties the ring without allocating: storage zeroed, positions 0, and
        mFill 0 (capacity in delay-line mode, the ring being full of zeros). */
    void clear() noexcept;

    /** Appends frames offset .. offset + n - 1 of each of the first
        mNumChannels channels of source. In delay-line mode first drops
        min(n, mFill) of the oldest frames. Returns false and writes nothing
        when fewer than n frames are free. Never allocates. */
    bool fillOffset(const T* const* source, unsigned offset, unsigned n) noexcept;

    /** As fillOffset with the samples made by source(c, dst, from, count),
        which writes frames from .. from + count - 1 of the n appended to
        channel c at dst (it may be called twice for a frame: the ring keeps
        two copies). Lets a caller compute the samples straight into the ring.
        Never allocates. */
    template <typename Source>
    bool write(unsigned n, const Source& source) noexcept;

    /** As fillOffset with every written sample equal to value. */
    bool fillWithValue(T value, unsigned n) noexcept;

    /** Drops the n oldest readable frames (at most mFill). Never allocates. */
    void consume(unsigned n) noexcept;

    unsigned mNumChannels;                   ///< channels
    unsigned mCapacity;                      ///< frames the ring holds
    bool mKeepFull;                          ///< delay-line mode
    unsigned mReadPos = 0;                   ///< position of the oldest readable frame
    unsigned mLastWritePos = 0;              ///< position where the last write began
    unsigned mWritePos = 0;                  ///< position where the next write begins
    unsigned mFill = 0;                      ///< readable frames
    std::vector<TLMArray<T>> mChannelData;   ///< per channel 2 x mCapacity samples
};

template <typename T>
template <typename Source>
bool TLMAudioCircBuffer<T>::write(unsigned n, const Source& source) noexcept
{
    if (mKeepFull)
    {
        const unsigned drop = std::min(n, mFill);
        consume(drop);
    }
    if (mCapacity - mFill < n)
        return false;

    const unsigned w = mWritePos;
    for (unsigned c = 0; c < mNumChannels; ++c)
    {
        T* ring = mChannelData[c].data();
        // All n frames go at w; where they run past the lower half, the part
        // below the capacity is mirrored above it and the rest wraps to 0.
        source(c, ring + w, 0, n);
        if (w + n < mCapacity)
            source(c, ring + w + mCapacity, 0, n);
        else
        {
            const unsigned head = mCapacity - w;
            source(c, ring + w + mCapacity, 0, head);
            source(c, ring, head, n - head);
        }
    }
    mLastWritePos = w;
    mWritePos = (w + n < mCapacity) ? w + n : w + n - mCapacity;
    mFill += n;
    return true;
}

extern template class TLMAudioCircBuffer<float>;
extern template class TLMAudioCircBuffer<double>;
