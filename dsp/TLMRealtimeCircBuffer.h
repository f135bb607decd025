#pragma once
// A single-channel mirrored history of doubles: every value is stored twice,
// capacity apart, so the last capacity values (or the newest few of them)
// can always be read as one contiguous run without wrap handling. The window
// calculators keep their recent per-block values in it.
//
// Not shared between threads. Construction allocates; nothing else does.

#include "vector/TLMArray.h"

template <typename T>
class TLMRealtimeCircBuffer
{
public:
    /** Storage of 2 x capacity zeroed values. Allocates. */
    explicit TLMRealtimeCircBuffer(unsigned capacity);
    virtual ~TLMRealtimeCircBuffer() = default;

    /** Zeroes the storage. */
    virtual void clear() noexcept;

    unsigned mCapacity;       ///< values held
    unsigned mStorageSize;    ///< 2 x mCapacity
    TLMArray<T> mStorage;     ///< both halves
};

template <typename T>
class TLMRealtimeCircBufferContiguous : public TLMRealtimeCircBuffer<T>
{
public:
    /** Storage of 2 x capacity zeroed values; the write position at the
        start. capacity must be at least 1. Allocates. */
    explicit TLMRealtimeCircBufferContiguous(unsigned capacity);

    /** Write position back to the start, storage zeroed. */
    void clear() noexcept override;

    /** Appends one value. */
    virtual void write(const T& v) noexcept;

    /** Appends count values (count <= capacity). */
    virtual void write(const T* values, unsigned count) noexcept;

    /** Pointer to the i-th oldest of the last capacity values, followed
        contiguously by the newer ones (i <= capacity). */
    virtual T* getTail(unsigned i) noexcept { return mWritePtr + i; }

    /** Pointer to the start of the newest i values, which end where the next
        value will be mirrored (i <= capacity). */
    virtual T* getHead(unsigned i) noexcept { return mMirrorPtr - i; }

    T* mWritePtr;     ///< next write position, always in the lower half
    T* mMirrorPtr;    ///< mWritePtr + capacity

private:
    void advance(unsigned count) noexcept;
};

extern template class TLMRealtimeCircBuffer<double>;
extern template class TLMRealtimeCircBufferContiguous<double>;
