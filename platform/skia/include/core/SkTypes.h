#pragma once
// Scalar and small integer types shared by the drawing layer.

#include <cstdint>

/// Coordinates, sizes and angles: single-precision float.
using SkScalar = float;
/// An 8-bit alpha value, 0 transparent to 255 opaque.
using SkAlpha = uint8_t;
/// An unsigned 8-bit value passed in a wider register (only the low 8 bits count).
using U8CPU = unsigned;

/// A glyph index in a typeface.
using SkGlyphID = uint16_t;
/// A Unicode code point.
using SkUnichar = int32_t;
/// An OpenType tag: four ASCII characters packed big-end first.
using SkFourByteTag = uint32_t;

/// Packs four characters into an OpenType tag ('wght', 'tnum').
static constexpr SkFourByteTag SkSetFourByteTag(char a, char b, char c, char d)
{
    return (SkFourByteTag(uint8_t(a)) << 24) | (SkFourByteTag(uint8_t(b)) << 16) |
           (SkFourByteTag(uint8_t(c)) << 8) | SkFourByteTag(uint8_t(d));
}
