/*
 * Decodes PNG or JPEG bytes held in memory into a Cairo ARGB32 image surface. The decoder is
 * chosen from the leading signature bytes, and null is returned for anything else or on any
 * failure. Both decoders read the image size from the header and refuse zero or
 * over-kMaxDecodedSide dimensions before pixels are allocated. PNG goes through Cairo's stream
 * reader fed by readFromMemory, with opaque results converted to ARGB32. JPEG goes through
 * libjpeg, whose errors and warnings longjmp back to cleanup in decodeJpeg.
 */
#include "ImageDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace sk_cairo
{
namespace
{

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The most significant byte comes first; for example, bytes 00 00 01 00 give 256.
uint32_t bigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

struct MemoryReader
{
    const uint8_t* data;
    size_t size;
    size_t offset;
};

cairo_status_t readFromMemory(void* closure, unsigned char* out, unsigned int length)
{
    auto* reader = static_cast<MemoryReader*>(closure);
    // Comparing the remaining byte count avoids overflow, since offset never passes size. A read
    // past the end fails instead of being shortened.
    if (reader->size - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, reader->data + reader->offset, length);
    reader->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

/// Makes every pixel of an opaque (RGB24) surface carry alpha 255 in an ARGB32 surface.
cairo_surface_t* asArgb32(cairo_surface_t* surface)
{
    // The input surface is consumed: it is either returned as is or destroyed once copied.
    if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32) return surface;
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(argb);
    // SOURCE copies instead of blending, and an RGB24 source reads as opaque, so every pixel gets
    // alpha 255.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    if (cairo_surface_status(argb) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(argb);
        return nullptr;
    }
    return argb;
}

cairo_surface_t* decodePng(const uint8_t* data, size_t size)
{
    // The header chunk follows the signature: length, "IHDR", width, height.
    if (size < 33 || std::memcmp(data + 12, "IHDR", 4) != 0) return nullptr;
    // The header data starts at byte 16, after the 8 signature bytes, 4 length bytes and 4 type
    // bytes. The minimum size of 33 is those 16 bytes plus 13 header data bytes and a 4-byte CRC.
    const uint32_t w = bigEndian32(data + 16), h = bigEndian32(data + 20);
    if (w == 0 || h == 0 || w > uint32_t(kMaxDecodedSide) || h > uint32_t(kMaxDecodedSide)) return nullptr;
    MemoryReader reader{data, size, 0};
    // Cairo returns an error surface rather than null on failure, so the status is what decides.
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readFromMemory, &reader);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    // Any other pixel format is rejected.
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
    {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return asArgb32(surface);
}

struct JpegError
{
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// error_exit must not return to libjpeg; this jumps to the setjmp in decodeJpeg.
[[noreturn]] void jpegFail(j_common_ptr info)
{
    longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void jpegMessage(j_common_ptr info, int level)
{
    // Warnings (level -1) report corrupt or missing data that the library
    // would paper over with grey; such a file counts as corrupt.
    if (level < 0) jpegFail(info);
}

/// Kept free of objects with destructors: a library error jumps out of it.
cairo_surface_t* decodeJpeg(const uint8_t* data, size_t size)
{
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFail;
    error.manager.emit_message = jpegMessage;
    // The pointer is volatile because it changes after setjmp and is read after the longjmp.
    cairo_surface_t* volatile surface = nullptr;
    // setjmp returns non-zero when jpegFail jumps back, and decoding then unwinds here.
    if (setjmp(error.jump))
    {
        jpeg_destroy_decompress(&info);
        if (surface) cairo_surface_destroy(surface);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    // Passing TRUE requires an image to be present; a tables-only stream fails.
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) jpegFail(reinterpret_cast<j_common_ptr>(&info));
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > unsigned(kMaxDecodedSide) ||
        info.image_height > unsigned(kMaxDecodedSide))
        jpegFail(reinterpret_cast<j_common_ptr>(&info));
    // Decoded straight into the native byte order with opaque alpha.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    // The output size is known only after jpeg_start_decompress.
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(info.output_width), int(info.output_height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) jpegFail(reinterpret_cast<j_common_ptr>(&info));
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    while (info.output_scanline < info.output_height)
    {
        // Each scanline is written straight into its row of the surface, stride bytes apart.
        JSAMPROW row = pixels + size_t(info.output_scanline) * size_t(stride);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // The pixels were written directly into the surface's memory, so Cairo must be told they
    // changed.
    cairo_surface_mark_dirty(surface);
    return surface;
}

} // namespace

cairo_surface_t* decodeImage(const uint8_t* data, size_t size)
{
    if (!data) return nullptr;
    if (size >= 8 && std::memcmp(data, kPngSignature, 8) == 0) return decodePng(data, size);
    // A JPEG starts with the start-of-image marker FF D8, followed by the FF that begins the next
    // marker.
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return decodeJpeg(data, size);
    return nullptr;
}

} // namespace sk_cairo
