#pragma once
// Writes a raster as <TLM_DRAWING_PNG_DIR>/<name>.png when that variable is
// set, so the drawings a test makes can be looked at; nothing otherwise.

#include "skia/RasterFixture.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <cstring>
#include <string>

inline void writePng (const Raster& r, const std::string& name)
{
    const char* folder = std::getenv ("TLM_DRAWING_PNG_DIR");
    if (folder == nullptr)
        return;
    // The raster's premultiplied BGRA pixels are the memory layout of a JUCE
    // ARGB image.
    juce::Image image (juce::Image::ARGB, r.w, r.h, false);
    juce::Image::BitmapData bits (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < r.h; ++y)
        std::memcpy (bits.getLinePointer (y), &r.pixels[size_t (y) * size_t (r.w)], size_t (r.w) * 4);
    juce::File file (juce::String (folder) + "/" + name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
