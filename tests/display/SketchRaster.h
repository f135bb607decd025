#pragma once
// A sketch's background drawn into a raster of its own rectangle at a device
// scale, as its backing would hold it, with a look at single pixels.

#include "TLMDrawnTexts.h"
#include "TLMSketch.h"

#include "QZProductTables.h"

#include "skia/RasterFixture.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

inline std::unique_ptr<Raster> paintSketch (TLMSketch& sketch, int scale)
{
    const auto& b = sketch.description->bounds;
    auto r = std::make_unique<Raster> ((int) std::ceil (b.getWidth()), (int) std::ceil (b.getHeight()), scale);
    sketch.updateSkiaBackground (r->canvas);
    sketch.needsRedraw = false;
    return r;
}

/** The pixel at sketch units (x, y) as ARGB, un-premultiplied. */
inline std::uint32_t pixelAt (const Raster& r, float x, float y, int scale)
{
    const auto b = r.bytes ((int) (x * (float) scale), (int) (y * (float) scale));
    const unsigned a = b[3];
    if (a == 0)
        return 0;
    const auto un = [a] (unsigned c) { return (std::uint32_t) std::lround (c * 255.0 / a); };
    return a << 24 | un (b[2]) << 16 | un (b[1]) << 8 | un (b[0]);
}

/** The largest alpha in the sketch-unit rectangle [x0, x1) × [y0, y1). */
inline unsigned maxAlphaIn (const Raster& r, float x0, float y0, float x1, float y1, int scale)
{
    unsigned m = 0;
    for (int y = (int) (y0 * (float) scale); y < (int) (y1 * (float) scale); ++y)
        for (int x = (int) (x0 * (float) scale); x < (int) (x1 * (float) scale); ++x)
            m = std::max<unsigned> (m, r.alpha (x, y));
    return m;
}

/** The texts a sketch last drew, in drawing order. */
inline std::vector<juce::String> textsOf (const TLMDrawnTexts& drawn)
{
    std::vector<juce::String> t;
    for (const auto& x : drawn.texts)
        t.push_back (x.text);
    return t;
}
