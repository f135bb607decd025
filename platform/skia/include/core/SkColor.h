#pragma once
// Colours: 32-bit ARGB values, alpha in the top byte, not premultiplied.

#include "include/core/SkTypes.h"

/// An unpremultiplied ARGB colour: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
using SkColor = uint32_t;

/// Packs four 8-bit channels into a colour.
constexpr SkColor SkColorSetARGB(U8CPU a, U8CPU r, U8CPU g, U8CPU b)
{
    return ((a & 0xFFu) << 24) | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
}
/// The colour with its alpha replaced by `a`.
constexpr SkColor SkColorSetA(SkColor c, U8CPU a) { return (c & 0x00FFFFFFu) | ((a & 0xFFu) << 24); }
constexpr U8CPU SkColorGetA(SkColor c) { return (c >> 24) & 0xFFu; }
constexpr U8CPU SkColorGetR(SkColor c) { return (c >> 16) & 0xFFu; }
constexpr U8CPU SkColorGetG(SkColor c) { return (c >> 8) & 0xFFu; }
constexpr U8CPU SkColorGetB(SkColor c) { return c & 0xFFu; }

constexpr SkColor SK_ColorTRANSPARENT = 0x00000000u;
constexpr SkColor SK_ColorBLACK = 0xFF000000u;
constexpr SkColor SK_ColorWHITE = 0xFFFFFFFFu;
