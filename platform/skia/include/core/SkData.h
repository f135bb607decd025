#pragma once
// Immutable bytes, such as an encoded image.

#include "include/core/SkRefCnt.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/// An immutable, reference-counted block of bytes.
class SkData : public SkRefCnt
{
public:
    /// Copies `length` bytes from `data` (which may be null when length is 0). Allocates.
    static sk_sp<SkData> MakeWithCopy(const void* data, size_t length);
    /// Called when the last reference to data made with MakeWithProc goes.
    using ReleaseProc = void (*)(const void* ptr, void* context);
    /// Wraps `length` bytes at `ptr` without copying; `proc` (may be null)
    /// is called with `ptr` and `context` when the data is destroyed. The
    /// bytes must stay valid and unchanged until then.
    static sk_sp<SkData> MakeWithProc(const void* ptr, size_t length, ReleaseProc proc, void* context);
    /// Wraps bytes that outlive every use (read-only data of the binary).
    static sk_sp<SkData> MakeWithoutCopy(const void* data, size_t length)
    {
        return MakeWithProc(data, length, nullptr, nullptr);
    }
    /// A block of no bytes.
    static sk_sp<SkData> MakeEmpty() { return MakeWithCopy(nullptr, 0); }

    ~SkData() override;

    size_t size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    const void* data() const { return ptr_; }
    const uint8_t* bytes() const { return ptr_; }

private:
    explicit SkData(std::vector<uint8_t> bytes)
        : owned_(std::move(bytes)), ptr_(owned_.data()), size_(owned_.size()) {}
    SkData(const void* ptr, size_t length, ReleaseProc proc, void* context)
        : ptr_(static_cast<const uint8_t*>(ptr)), size_(ptr ? length : 0), proc_(proc), context_(context) {}
    std::vector<uint8_t> owned_;
    const uint8_t* ptr_ = nullptr;
    size_t size_ = 0;
    ReleaseProc proc_ = nullptr;
    void* context_ = nullptr;
};
