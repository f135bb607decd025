#pragma once
// Pixel dimensions and format of a surface or image.

#include "include/core/SkSize.h"

#include <cstddef>

/// Pixel formats. Both are 8 bits per channel in four bytes; the drawing
/// layer stores every pixel in one native order (see the folder's notes):
/// kBGRA_8888 is that order, and a surface asked for kRGBA_8888 is given it
/// as well.
enum SkColorType
{
    kUnknown_SkColorType,
    kRGBA_8888_SkColorType,
    kBGRA_8888_SkColorType,
    kN32_SkColorType = kBGRA_8888_SkColorType,
};

/// How alpha is stored; only premultiplied colour is supported.
enum SkAlphaType
{
    kUnknown_SkAlphaType,
    kPremul_SkAlphaType,
};

/// Width, height, colour type and alpha type of a pixel buffer.
class SkImageInfo
{
public:
    SkImageInfo() = default;
    static SkImageInfo Make(int width, int height, SkColorType ct, SkAlphaType at)
    {
        return SkImageInfo(width, height, ct, at);
    }
    /// Native order, premultiplied.
    static SkImageInfo MakeN32Premul(int width, int height)
    {
        return SkImageInfo(width, height, kN32_SkColorType, kPremul_SkAlphaType);
    }

    int width() const { return size_.fWidth; }
    int height() const { return size_.fHeight; }
    SkISize dimensions() const { return size_; }
    SkColorType colorType() const { return colorType_; }
    SkAlphaType alphaType() const { return alphaType_; }
    bool isEmpty() const { return size_.isEmpty(); }
    /// 4 for the supported colour types, 0 otherwise.
    int bytesPerPixel() const { return colorType_ == kUnknown_SkColorType ? 0 : 4; }
    /// Bytes of one row without padding.
    size_t minRowBytes() const { return size_t(width() > 0 ? width() : 0) * size_t(bytesPerPixel()); }

private:
    SkImageInfo(int w, int h, SkColorType ct, SkAlphaType at) : size_{w, h}, colorType_(ct), alphaType_(at) {}

    SkISize size_;
    SkColorType colorType_ = kUnknown_SkColorType;
    SkAlphaType alphaType_ = kUnknown_SkAlphaType;
};
