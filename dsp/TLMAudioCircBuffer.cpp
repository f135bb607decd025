/*
 * Implements the mirrored ring declared in the header: init() sizes each channel to twice the
 * capacity and then calls clear(), which must run before any write. fillOffset() and
 * fillWithValue() only supply the per-span copy to the header's write(), and consume() advances
 * the read side.
 */
#include "dsp/TLMAudioCircBuffer.h"

#include <algorithm>
#include <cstring>

template <typename T>
TLMAudioCircBuffer<T>::TLMAudioCircBuffer(unsigned numChannels, unsigned capacity, bool keepFull)
    : mNumChannels(numChannels), mCapacity(capacity), mKeepFull(keepFull)
{
}

template <typename T>
void TLMAudioCircBuffer<T>::init()
{
    mChannelData.clear();
    for (unsigned c = 0; c < mNumChannels; ++c)
        mChannelData.emplace_back(2 * mCapacity);
    clear();
}

template <typename T>
void TLMAudioCircBuffer<T>::clear() noexcept
{
    for (auto& channel : mChannelData)
        if (channel.size() != 0)
            std::memset(channel.data(), 0, sizeof(T) * channel.size());
    mReadPos = 0;
    mLastWritePos = 0;
    mWritePos = 0;
    // In delay-line mode the ring counts as full of the zeros just written.
    mFill = mKeepFull ? mCapacity : 0;
}

template <typename T>
bool TLMAudioCircBuffer<T>::fillOffset(const T* const* source, unsigned offset, unsigned n) noexcept
{
    return write(n, [source, offset](unsigned c, T* dst, unsigned from, unsigned count) {
        // The wrap branch of write() passes count 0 when a write ends exactly at the capacity.
        if (count != 0)
            std::memcpy(dst, source[c] + offset + from, sizeof(T) * count);
    });
}

template <typename T>
bool TLMAudioCircBuffer<T>::fillWithValue(T value, unsigned n) noexcept
{
    return write(n, [value](unsigned, T* dst, unsigned, unsigned count) { std::fill(dst, dst + count, value); });
}

template <typename T>
void TLMAudioCircBuffer<T>::consume(unsigned n) noexcept
{
    n = std::min(n, mFill);
    // With capacity 0 the modulo below would divide by zero; n is already clamped to mFill, which
    // is 0.
    if (mCapacity == 0)
        return;
    mReadPos = (mReadPos + n) % mCapacity;
    mFill -= n;
}

template class TLMAudioCircBuffer<float>;
template class TLMAudioCircBuffer<double>;
