#pragma once
// Decoding of PNG and JPEG files into pixel surfaces.

#include <cairo.h>

#include <cstddef>
#include <cstdint>

namespace sk_cairo
{

/// Largest width or height accepted from a file: bigger claims are treated
/// as corrupt rather than allocated.
constexpr int kMaxDecodedSide = 16384;

/// Decodes PNG (through Cairo's libpng reader) or JPEG (libjpeg) bytes into a
/// premultiplied ARGB32 image surface (one reference for the caller). Null for
/// other formats, corrupt or truncated data (a truncated JPEG that the library
/// would pad with grey counts as corrupt) and oversized images. Allocates.
cairo_surface_t* decodeImage(const uint8_t* data, size_t size);

} // namespace sk_cairo
