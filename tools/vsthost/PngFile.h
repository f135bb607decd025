#pragma once

#include <cstdint>
#include <string>
#include <vector>

/** An 8-bit RGBA image, rows top first, pixels as 0xAARRGGBB. */
struct PngImage
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

/** Writes `image` as a PNG file; false (with nothing left behind) on
    failure. `fast` trades a larger file for a write several times faster. */
bool writePng(const std::string& path, const PngImage& image, bool fast = false);

/** Reads a PNG file of any colour type as 8-bit RGBA; false on failure. */
bool readPng(const std::string& path, PngImage& image);
