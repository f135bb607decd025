#pragma once
// Reference counting for the drawing layer's shared objects.

#include <atomic>
#include <cstddef>
#include <utility>

/// Base of every reference-counted drawing object (shaders, filters, images,
/// surfaces, data, GPU contexts). Starts with one reference; the last unref
/// deletes the object. Counting is atomic, so references may be taken and
/// dropped on any thread; the object itself is not made thread-safe by this.
class SkRefCnt
{
public:
    SkRefCnt() = default;
    SkRefCnt(const SkRefCnt&) = delete;
    SkRefCnt& operator=(const SkRefCnt&) = delete;
    virtual ~SkRefCnt() = default;

    /// True while exactly one reference is held.
    bool unique() const { return count_.load(std::memory_order_acquire) == 1; }
    /// Adds a reference.
    void ref() const { count_.fetch_add(1, std::memory_order_relaxed); }
    /// Drops a reference; deletes the object when it was the last one.
    void unref() const
    {
        if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

private:
    mutable std::atomic<int> count_{1};
};

/// Owning smart pointer to a reference-counted object: copies add a
/// reference, destruction drops one. Adopting a raw pointer takes over the
/// reference the caller holds.
template <typename T>
class sk_sp
{
public:
    sk_sp() = default;
    sk_sp(std::nullptr_t) {}
    /// Adopts the caller's reference.
    explicit sk_sp(T* adopted) : ptr_(adopted) {}
    sk_sp(const sk_sp& other) : ptr_(other.ptr_) { if (ptr_) ptr_->ref(); }
    sk_sp(sk_sp&& other) noexcept : ptr_(other.release()) {}
    template <typename U>
    sk_sp(const sk_sp<U>& other) : ptr_(other.get()) { if (ptr_) ptr_->ref(); }
    template <typename U>
    sk_sp(sk_sp<U>&& other) noexcept : ptr_(other.release()) {}
    ~sk_sp() { if (ptr_) ptr_->unref(); }

    sk_sp& operator=(std::nullptr_t) { reset(); return *this; }
    sk_sp& operator=(const sk_sp& other) { sk_sp(other).swap(*this); return *this; }
    sk_sp& operator=(sk_sp&& other) noexcept { reset(other.release()); return *this; }

    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }

    /// Drops the held reference and adopts `adopted`.
    void reset(T* adopted = nullptr)
    {
        T* old = std::exchange(ptr_, adopted);
        if (old) old->unref();
    }
    /// Gives up ownership without dropping the reference.
    T* release() { return std::exchange(ptr_, nullptr); }
    void swap(sk_sp& other) noexcept { std::swap(ptr_, other.ptr_); }

private:
    T* ptr_ = nullptr;
};

template <typename T, typename U>
bool operator==(const sk_sp<T>& a, const sk_sp<U>& b) { return a.get() == b.get(); }
template <typename T>
bool operator==(const sk_sp<T>& a, std::nullptr_t) { return !a; }
template <typename T>
bool operator!=(const sk_sp<T>& a, std::nullptr_t) { return static_cast<bool>(a); }

/// Creates a T with its first reference held by the returned pointer.
template <typename T, typename... Args>
sk_sp<T> sk_make_sp(Args&&... args) { return sk_sp<T>(new T(std::forward<Args>(args)...)); }

/// Takes an additional reference to `obj` (which may be null).
template <typename T>
sk_sp<T> sk_ref_sp(T* obj)
{
    if (obj) obj->ref();
    return sk_sp<T>(obj);
}
