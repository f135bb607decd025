#pragma once
// A small raster surface for pixel tests, drawn at a chosen device scale.

#include "include/core/SkCanvas.h"
#include "include/core/SkSurface.h"

#include <array>
#include <cstdint>
#include <vector>

/// `width` × `height` local units at `scale` device pixels per unit, cleared
/// to transparent, with the canvas already scaled.
struct Raster
{
    Raster(int width, int height, int scale = 1)
        : w(width * scale), h(height * scale), pixels(size_t(w) * size_t(h), 0u),
          surface(SkSurface::MakeRasterDirect(SkImageInfo::MakeN32Premul(w, h), pixels.data(), size_t(w) * 4)),
          canvas(surface->getCanvas())
    {
        canvas->scale(SkScalar(scale), SkScalar(scale));
    }

    /// The four bytes of device pixel (x, y) in memory order.
    std::array<uint8_t, 4> bytes(int x, int y) const
    {
        const auto* p = reinterpret_cast<const uint8_t*>(&pixels[size_t(y) * size_t(w) + size_t(x)]);
        return {p[0], p[1], p[2], p[3]};
    }
    uint8_t alpha(int x, int y) const { return bytes(x, y)[3]; }
    /// Sum of all alpha bytes.
    double totalAlpha() const
    {
        double sum = 0;
        for (uint32_t p : pixels) sum += p >> 24;
        return sum;
    }
    /// True when no pixel has any non-zero byte.
    bool blank() const
    {
        for (uint32_t p : pixels)
            if (p) return false;
        return true;
    }

    int w, h;
    std::vector<uint32_t> pixels;
    sk_sp<SkSurface> surface;
    SkCanvas* canvas;
};

using Bytes = std::array<uint8_t, 4>;
