#pragma once
// A view of pixels that someone else owns.

#include "include/core/SkImageInfo.h"

#include <cstddef>

/// The size and format of some pixels, their address and the bytes per row;
/// it owns nothing, so the pixels must outlive it. Empty by default.
class SkPixmap
{
public:
    SkPixmap() = default;
    SkPixmap(const SkImageInfo& info, const void* addr, size_t rowBytes) : info_(info), addr_(addr), rowBytes_(rowBytes) {}

    /// Points the view at other pixels.
    void reset(const SkImageInfo& info, const void* addr, size_t rowBytes)
    {
        info_ = info;
        addr_ = addr;
        rowBytes_ = rowBytes;
    }

    const SkImageInfo& info() const { return info_; }
    int width() const { return info_.width(); }
    int height() const { return info_.height(); }
    size_t rowBytes() const { return rowBytes_; }
    /// The first pixel of the top row; null for an empty view.
    const void* addr() const { return addr_; }

private:
    SkImageInfo info_;
    const void* addr_ = nullptr;
    size_t rowBytes_ = 0;
};
