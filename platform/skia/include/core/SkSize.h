#pragma once
// Integer size of a surface or layer.

#include <cstdint>

/// Width and height in pixels.
struct SkISize
{
    int32_t fWidth = 0;
    int32_t fHeight = 0;

    static constexpr SkISize Make(int32_t w, int32_t h) { return {w, h}; }
    int32_t width() const { return fWidth; }
    int32_t height() const { return fHeight; }
    /// True when either side is zero or negative.
    bool isEmpty() const { return fWidth <= 0 || fHeight <= 0; }
    friend bool operator==(SkISize a, SkISize b) { return a.fWidth == b.fWidth && a.fHeight == b.fHeight; }
};
