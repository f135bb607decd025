#pragma once
// TLMAudioBuffer<T>: channels x frames of samples (T = float or double) in one
// block aligned to the active kernel set, or a view of a range of another
// buffer's channels. The DSP passes these instead of raw channel pointers.
//
// Not shared between threads: a buffer belongs to one owner. Only the
// constructors and alloc() allocate; fill() copies into existing storage.

#include "vector/TLMArray.h"
#include "vector/TLMTypes.h"

#include <vector>

template <typename T>
class TLMAudioBuffer
{
public:
    /** numChannels channels with null channel pointers and no storage until
        alloc(). Allocates the pointer table. */
    explicit TLMAudioBuffer(unsigned numChannels);

    /** numChannels channels of frames frames each (constructor, then alloc). */
    TLMAudioBuffer(unsigned numChannels, unsigned frames);

    /** A view of channels [range.lo, range.hi) of source: no storage of its
        own, mNumFrames taken from source, mMaxFrames 0. An empty range gives
        a view with no channels. The range is not checked against source, and
        the view must not outlive source. */
    TLMAudioBuffer(const TLMAudioBuffer& source, TLMRange<unsigned> range);

    TLMAudioBuffer(const TLMAudioBuffer&) = delete;
    TLMAudioBuffer& operator=(const TLMAudioBuffer&) = delete;

    /** (Re)allocates frames frames per channel, all zero. Each channel is
        padded to a multiple of the kernel set's alignment (4, 8 or 16 floats;
        2, 4 or 8 doubles), and mNumFrames becomes that padded stride. With at
        least one channel, 0 frames throws std::out_of_range
        "TLMArray::at() : index is out of range". Allocates. */
    void alloc(unsigned frames);

    /** Copies n frames per channel from source, converting the sample type if
        it differs (vDSP single <-> double conversion). Channel pairing: equal
        channel counts channel by channel, a one-channel source into every
        channel, otherwise the first min(source, this) channels. mNumFrames is
        left alone; n must not exceed either buffer's frames. Never allocates. */
    template <typename U>
    void fill(const TLMAudioBuffer<U>* source, unsigned n);

    unsigned mMaxFrames = 0;      ///< frames asked for at the last allocation; 0 for a view
    unsigned mNumFrames = 0;      ///< frames per channel in use (the padded stride after alloc)
    unsigned mNumChannels = 0;    ///< number of channels
    std::vector<T*> mChannels;    ///< start of each channel
    TLMArray<T> mStorage;         ///< owned aligned samples; empty for a view
};

extern template class TLMAudioBuffer<float>;
extern template class TLMAudioBuffer<double>;
