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
    /// A block of no bytes.
    static sk_sp<SkData> MakeEmpty() { return MakeWithCopy(nullptr, 0); }

    size_t size() const { return bytes_.size(); }
    bool isEmpty() const { return bytes_.empty(); }
    const void* data() const { return bytes_.data(); }
    const uint8_t* bytes() const { return bytes_.data(); }

private:
    explicit SkData(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::vector<uint8_t> bytes_;
};
