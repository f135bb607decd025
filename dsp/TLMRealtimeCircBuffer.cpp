/*
 * Holds a fixed-capacity history twice over. The base class owns the doubled storage. The
 * contiguous subclass writes each value in the lower half and again capacity above, so getTail and
 * getHead return runs that never wrap.
 */
#include "dsp/TLMRealtimeCircBuffer.h"

#include <cstring>

template <typename T>
TLMRealtimeCircBuffer<T>::TLMRealtimeCircBuffer(unsigned capacity)
    : mCapacity(capacity), mStorageSize(2 * capacity), mStorage(2 * capacity)
{
}

template <typename T>
void TLMRealtimeCircBuffer<T>::clear() noexcept
{
    // Skipped for capacity 0, where the storage is empty.
    if (mStorageSize != 0)
        std::memset(mStorage.data(), 0, sizeof(T) * mStorageSize);
}

template <typename T>
TLMRealtimeCircBufferContiguous<T>::TLMRealtimeCircBufferContiguous(unsigned capacity)
    : TLMRealtimeCircBuffer<T>(capacity), mWritePtr(this->mStorage.data()), mMirrorPtr(mWritePtr + capacity)
{
}

template <typename T>
void TLMRealtimeCircBufferContiguous<T>::clear() noexcept
{
    TLMRealtimeCircBuffer<T>::clear();
    mWritePtr = this->mStorage.data();
    mMirrorPtr = mWritePtr + this->mCapacity;
}

template <typename T>
void TLMRealtimeCircBufferContiguous<T>::advance(unsigned count) noexcept
{
    // The write position never rests at the end of the lower half: a block
    // that fills it exactly wraps to the start like a single write does, so
    // the mirror position never points past the storage.
    T* start = this->mStorage.data();
    mWritePtr += count;
    // Example, capacity 4: position 3 plus 1 reaches 4 and wraps to 0, with the mirror at 4.
    if (mWritePtr >= start + this->mCapacity)
        mWritePtr -= this->mCapacity;
    mMirrorPtr = mWritePtr + this->mCapacity;
}

template <typename T>
void TLMRealtimeCircBufferContiguous<T>::write(const T& v) noexcept
{
    *mWritePtr = v;
    *mMirrorPtr = v;
    advance(1);
}

template <typename T>
void TLMRealtimeCircBufferContiguous<T>::write(const T* values, unsigned count) noexcept
{
    if (count == 0)
        return;
    T* start = this->mStorage.data();
    const unsigned fitted = static_cast<unsigned>(start + this->mCapacity - mWritePtr);
    // Values past the lower half land on the mirrors of its first slots, and the third copy below
    // fills those slots. Example, capacity 4, position 3, values a, b: a ends at 3 and 7, b at 4
    // and 0.
    std::memcpy(mWritePtr, values, sizeof(T) * count);
    if (fitted < count)
    {
        std::memcpy(mMirrorPtr, values, sizeof(T) * fitted);
        std::memcpy(start, values + fitted, sizeof(T) * (count - fitted));
    }
    else
        std::memcpy(mMirrorPtr, values, sizeof(T) * count);
    advance(count);
}

template class TLMRealtimeCircBuffer<double>;
template class TLMRealtimeCircBufferContiguous<double>;
