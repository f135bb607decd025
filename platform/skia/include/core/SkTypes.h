#pragma once
// Scalar and small integer types shared by the drawing layer.

#include <cstdint>

/// Coordinates, sizes and angles: single-precision float.
using SkScalar = float;
/// An 8-bit alpha value, 0 transparent to 255 opaque.
using SkAlpha = uint8_t;
/// An unsigned 8-bit value passed in a wider register (only the low 8 bits count).
using U8CPU = unsigned;
