#pragma once
// A small raster surface for the text tests, with the ink extent of what
// was drawn.

#include "include/core/SkCanvas.h"
#include "include/core/SkSurface.h"

#include <cstdint>
#include <vector>

struct TextRaster
{
    TextRaster(int width, int height)
        : w(width), h(height), pixels(size_t(w) * size_t(h), 0u),
          surface(SkSurface::MakeRasterDirect(SkImageInfo::MakeN32Premul(w, h), pixels.data(), size_t(w) * 4)),
          canvas(surface->getCanvas())
    {
    }
    uint8_t alpha(int x, int y) const { return uint8_t(pixels[size_t(y) * size_t(w) + size_t(x)] >> 24); }
    /// Box of the pixels with alpha above `threshold`: left, top, right, bottom (exclusive); all -1 when none.
    SkIRect ink(int threshold = 64) const
    {
        SkIRect r{w, h, -1, -1};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (alpha(x, y) > threshold)
                {
                    r.fLeft = std::min(r.fLeft, x);
                    r.fTop = std::min(r.fTop, y);
                    r.fRight = std::max(r.fRight, x + 1);
                    r.fBottom = std::max(r.fBottom, y + 1);
                }
        if (r.fRight < 0) r = {-1, -1, -1, -1};
        return r;
    }
    int maxAlpha() const
    {
        int m = 0;
        for (uint32_t p : pixels) m = std::max(m, int(p >> 24));
        return m;
    }

    int w, h;
    std::vector<uint32_t> pixels;
    sk_sp<SkSurface> surface;
    SkCanvas* canvas;
};
