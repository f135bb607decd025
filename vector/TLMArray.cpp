/*
 * Implements the aligned array. Every path that takes storage goes through allocateArray, which
 * first releases the old block and then gets an aligned one from posix_memalign. release frees
 * with std::free and resets the size. The constructors and assignment zero or copy into the block
 * only when allocateArray reports that storage was allocated.
 */
#include "vector/TLMArray.h"

#include "vector/vTLM.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

template <typename T>
TLMArray<T>::TLMArray(unsigned n)
{
    // allocateArray returns true for n = 0, so memset never runs on a null pointer.
    if (!allocateArray(n))
        std::memset(mData, 0, sizeof(T) * n);
}

template <typename T>
TLMArray<T>::TLMArray(const TLMArray& other)
{
    if (!allocateArray(other.mSize))
        std::memcpy(mData, other.mData, sizeof(T) * mSize);
}

template <typename T>
TLMArray<T>::~TLMArray()
{
    release();
}

template <typename T>
TLMArray<T>& TLMArray<T>::operator=(const TLMArray& other)
{
    if (this == &other)
        return *this;
    // Equal sizes reuse the existing block; two empty arrays skip memcpy entirely.
    if (mSize == other.mSize)
    {
        if (mSize != 0)
            std::memcpy(mData, other.mData, sizeof(T) * mSize);
        return *this;
    }
    if (!allocateArray(other.mSize))
        std::memcpy(mData, other.mData, sizeof(T) * mSize);
    return *this;
}

template <typename T>
bool TLMArray<T>::allocateArray(unsigned n)
{
    // The size always describes the storage actually held, so an empty or
    // failed allocation never leaves a stale count next to a null pointer.
    release();
    if (n == 0)
        return true;
    void* block = nullptr;
    // posix_memalign reports failure through its return value, which is turned into bad_alloc
    // here.
    if (posix_memalign(&block, vTLM_alignment(), sizeof(T) * n) != 0)
        throw std::bad_alloc();
    mData = static_cast<T*>(block);
    mSize = n;
    return false;
}

template <typename T>
T& TLMArray<T>::at(unsigned index)
{
    if (index >= mSize)
        throw std::out_of_range("TLMArray::at() : index is out of range");
    return mData[index];
}

template <typename T>
const T& TLMArray<T>::at(unsigned index) const
{
    if (index >= mSize)
        throw std::out_of_range("TLMArray::at() : index is out of range");
    return mData[index];
}

template <typename T>
void TLMArray<T>::release() noexcept
{
    // std::free matches posix_memalign and accepts null, so releasing an empty array does nothing
    // harmful.
    std::free(mData);
    mData = nullptr;
    mSize = 0;
}

template class TLMArray<float>;
template class TLMArray<double>;
template class TLMArray<char>;
