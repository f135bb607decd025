/*
 * Writes and reads whole images through libpng's simplified png_image interface, always as 8-bit
 * BGRA, so one uint32_t per pixel holds 0xAARRGGBB on a little-endian machine. Rows are passed
 * with stride 0, meaning packed at exactly the image width.
 */
#include "PngFile.h"

#include <png.h>

#include <cstdio>

bool writePng(const std::string& path, const PngImage& image, bool fast)
{
    png_image png {};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_BGRA; // 0xAARRGGBB in memory on x86-64
    if (fast)
        png.flags = PNG_IMAGE_FLAG_FAST;
    if (png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr) != 0)
        return true;
    // A failed write may leave a partial file at path, so the path is removed.
    std::remove(path.c_str());
    return false;
}

bool readPng(const std::string& path, PngImage& image)
{
    png_image png {};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0)
        return false;
    // The format is chosen after begin_read has parsed the header, so finish_read converts any
    // colour type the file has into BGRA.
    png.format = PNG_FORMAT_BGRA;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.assign(static_cast<size_t>(png.width) * png.height, 0);
    if (png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) == 0)
    {
        // Releases what begin_read allocated, since the read did not complete.
        png_image_free(&png);
        return false;
    }
    return true;
}
