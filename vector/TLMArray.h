#pragma once
// TLMArray<T>: an owning array whose storage is aligned to the active kernel
// set (vTLM_alignment(): 16, 32 or 64 bytes), so every kernel may take its
// aligned path on it. Used with T = float, double and char.
//
// Not thread-safe: an array belongs to one owner at a time. Allocation happens
// in construction, allocateArray and assignment only; element access never
// allocates.

template <typename T>
class TLMArray
{
public:
    /** An empty array: size 0, no storage. */
    TLMArray() noexcept = default;

    /** n elements, all zero; n = 0 gives an empty array. Allocates; throws
        std::bad_alloc when the aligned allocation fails. */
    explicit TLMArray(unsigned n);

    /** A copy with storage of its own (never shares the other's block).
        Allocates; throws std::bad_alloc when the allocation fails. */
    TLMArray(const TLMArray& other);

    /** Releases the storage. */
    ~TLMArray();

    /** Makes this array a copy of other. Arrays of equal size copy the elements
        into the existing storage (no reallocation); otherwise the storage is
        replaced by a new block of other's size. Assigning a freshly constructed
        array is how owners resize and clear. Throws std::bad_alloc when the
        allocation fails, leaving this array empty. */
    TLMArray& operator=(const TLMArray& other);

    /** Releases the current storage, then for n > 0 allocates n uninitialised
        elements aligned to vTLM_alignment(). Returns true when the array is
        left empty (n = 0), false when storage was allocated. Throws
        std::bad_alloc when the allocation fails, leaving the array empty. */
    bool allocateArray(unsigned n);

    /** Element index; throws std::out_of_range "TLMArray::at() : index is out
        of range" for index >= size(). */
    T& at(unsigned index);
    const T& at(unsigned index) const;

    /** Number of elements (0 for an empty array). */
    unsigned size() const noexcept { return mSize; }

    /** The aligned storage, or null for an empty array. */
    T* data() noexcept { return mData; }
    const T* data() const noexcept { return mData; }

private:
    void release() noexcept;

    unsigned mSize = 0;
    T* mData = nullptr;
};

extern template class TLMArray<float>;
extern template class TLMArray<double>;
extern template class TLMArray<char>;
