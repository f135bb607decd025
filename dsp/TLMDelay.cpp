/*
 * Keeps a multichannel delay line on a TLMAudioCircBuffer. init sizes the ring to maxDelay +
 * maxBlockSize frames, fill writes each new block, and process copies, per channel, a contiguous
 * run found through window() and span(). init must run first. fill and process return early while
 * mRing is null, but window, span and the per-channel copy routines dereference or index it
 * directly. mSources is a per-channel pointer table sized once, so fill only rewrites pointers.
 */
#include "dsp/TLMDelay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

template <typename T>
void TLMDelay<T>::init(unsigned numChannels, unsigned maxBlockSize, unsigned maxDelay)
{
    mMaxDelay = maxDelay;
    mScratch = TLMArray<T>(maxBlockSize);
    // The capacity leaves room for one full block plus the longest delay of history behind it.
    mRing = std::make_unique<TLMAudioCircBuffer<T>>(numChannels, maxDelay + maxBlockSize, true);
    mRing->init();
    // The table is sized here so that fill allocates nothing later.
    mSources.assign(numChannels, nullptr);
    mInitialised = true;
}

template <typename T>
void TLMDelay<T>::clear() noexcept
{
    if (mRing)
        mRing->clear();
}

template <typename T>
void TLMDelay<T>::fillWithValue(T v) noexcept
{
    if (mRing)
        mRing->fillWithValue(v, mRing->mCapacity);
}

template <typename T>
void TLMDelay<T>::fill(const TLMAudioBuffer<T>* source, unsigned n) noexcept
{
    if (!mRing)
        return;
    for (unsigned c = 0; c < mRing->mNumChannels; ++c)
    {
        // A one-channel source feeds every channel. Otherwise channels the source lacks read
        // mScratch.
        if (source->mNumChannels == 1)
            mSources[c] = source->mChannels[0];
        else
            mSources[c] = c < source->mNumChannels ? source->mChannels[c] : mScratch.data();
    }
    // The same table is reused on every call; each entry is overwritten before the write.
    mRing->fillOffset(mSources.data(), 0, n);
}

template <typename T>
void TLMDelay<T>::fill(const TLMArray<T>& source, unsigned n) noexcept
{
    if (!mRing)
        return;
    std::fill(mSources.begin(), mSources.end(), source.data());
    mRing->fillOffset(mSources.data(), 0, n);
}

template <typename T>
const T* TLMDelay<T>::window(unsigned c) const noexcept
{
    return mRing->mChannelData[c].data() + mRing->mReadPos;
}

template <typename T>
unsigned TLMDelay<T>::span() const noexcept
{
    // Frames from the oldest readable frame to the start of the block written
    // last. Taken modulo the capacity: a block that fills the whole line
    // starts at the read position itself, not a whole ring further on.
    const unsigned capacity = mRing->mCapacity;
    // For example, capacity 1000, read position 900 and last write position 100 give (100 + 1000 -
    // 900) % 1000 = 200.
    return (mRing->mLastWritePos + capacity - mRing->mReadPos) % capacity;
}

template <typename T>
void TLMDelay<T>::process(unsigned delay, TLMAudioBuffer<T>* out, unsigned n) noexcept
{
    if (!mRing)
        return;
    // Channels beyond the smaller of the two counts are left untouched in out.
    const unsigned channels = std::min(out->mNumChannels, mRing->mNumChannels);
    for (unsigned c = 0; c < channels; ++c)
        processDelayForCh(window(c), span(), delay, out->mChannels[c], n);
}

template <typename T>
void TLMDelay<T>::process(const std::vector<unsigned>& delays, TLMAudioBuffer<T>* out, unsigned n) noexcept
{
    if (!mRing)
        return;
    // A delay vector shorter than the channel count leaves the remaining output channels
    // untouched.
    const unsigned channels =
        std::min({out->mNumChannels, mRing->mNumChannels, static_cast<unsigned>(delays.size())});
    for (unsigned c = 0; c < channels; ++c)
        processDelayForCh(window(c), span(), delays[c], out->mChannels[c], n);
}

template <typename T>
void TLMDelay<T>::process(unsigned delay, TLMArray<T>& out, unsigned n) noexcept
{
    if (mRing && mRing->mNumChannels != 0)
        processDelayForCh(window(0), span(), delay, out.data(), n);
}

template <typename T>
void TLMDelay<T>::processDelaysForCh(const T* base, float span, const float* delays, T* out, unsigned n) noexcept
{
    // last is the final frame of the block written last, the upper bound for any read.
    const float last = span + static_cast<float>(n) - 1.0f;
    for (unsigned k = 0; k < n; ++k)
    {
        // For example, k = 0, delay 2.7, span 200 and offset 0 give 197.3, which truncates to
        // frame 197. A negative result is held at frame 0.
        const float position =
            std::clamp(static_cast<float>(k) - delays[k] + span - static_cast<float>(mReadOffset), 0.0f, last);
        out[k] = base[static_cast<unsigned>(position)];
    }
}

template <typename T>
void TLMDelay<T>::processDelayForCh(const T* base, unsigned span, unsigned delay, T* out, unsigned n) noexcept
{
    // Reads stay inside the readable window: a delay beyond what the line
    // holds reads its oldest frames.
    const unsigned back = std::min(std::min(delay, mMaxDelay) + mReadOffset, span);
    std::memcpy(out, base + span - back, sizeof(T) * n);
}

template class TLMDelay<float>;
