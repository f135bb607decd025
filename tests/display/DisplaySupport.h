#pragma once
// What the product display's tests share: audio settings, parameter values,
// one frame as the render callback runs it, where a history's curve lies,
// and what a drawing over the window's artwork changes inside and outside a
// panel of it.

#include "TLM0029KRTSketch.h"

#include "QZDrawingData.h"
#include "QZDrawingJSON.h"
#include "QZParameter.h"
#include "TLM0029ParameterConversions.h"

#include "dsp/MeterMessaging.h"

#include "skia/RasterFixture.h"

#include "include/core/SkRRect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

/** Audio settings of 64-frame blocks at 48 kHz. */
inline TLMSketch::AudioParams settings (unsigned inputs = 2, unsigned outputs = 2)
{
    TLMSketch::AudioParams p;
    p.blockSize = p.processingBlockSize = 64;
    p.sampleRate = p.processingSampleRate = 48000.0;
    p.numInputs = inputs;
    p.numOutputs = outputs;
    return p;
}

/** The normalised values of the parameters' defaults, with some raw values set. */
inline std::array<float, 40> normalisedWith (std::initializer_list<std::pair<unsigned, float>> raw)
{
    std::array<float, 40> n {};
    for (unsigned i = 0; i < 40; ++i)
        n[i] = TLM0029ParameterFloatValueToPercentage (i, QZ_Parameters[i].defaultValue);
    for (const auto& [index, value] : raw)
        n[index] = TLM0029ParameterFloatValueToPercentage (index, value);
    return n;
}

/** One frame as the render callback runs it: drain, views, preparation. */
inline void frame (TLM0029KRTSketch& display, MeterMessaging* channel, const std::array<float, 40>& values, bool changed = true)
{
    if (channel != nullptr)
        channel->Drain();
    display.updateParameterViews (values, changed);
    display.prepareForDrawing (1.0f / 60.0f);
}

/** The height (y, units) of `history`'s curve at `x`, between the points of
    its draw list; NaN where the curve does not reach. */
inline float curveAt (const TLMGRHistory& history, float x)
{
    const auto& d = history.drawList;
    for (size_t i = 0; i + 3 < d.size(); i += 2)
        if ((d[i] - x) * (d[i + 2] - x) <= 0.0f && d[i] != d[i + 2])
            return d[i + 1] + (x - d[i]) / (d[i + 2] - d[i]) * (d[i + 3] - d[i + 1]);
    return std::numeric_limits<float>::quiet_NaN();
}

/** How far (x, y) lies outside `area`, a rounded rectangle with the same
    radius at every corner; negative inside. */
inline float outside (const SkRRect& area, float x, float y)
{
    const SkRect& r = area.rect();
    const float radius = area.radii (SkRRect::kUpperLeft_Corner).fX;
    const float dx = std::max ({ r.left() + radius - x, x - (r.right() - radius), 0.0f });
    const float dy = std::max ({ r.top() + radius - y, y - (r.bottom() - radius), 0.0f });
    return std::hypot (dx, dy) - radius;
}

/** What a drawing changed over the window's artwork. */
struct ArtworkChanges
{
    int inside = 0;                  ///< device pixels changed within the panel
    int outsideX = -1, outsideY = -1; ///< the first changed one more than a pixel outside it; −1 for none
};

/** Draws the window's artwork `key` ("bg", or "bg-adv" for the advanced
    pane) in its light or dark style on a raster of `width` × 372 window
    units at `scale`, then `draw` on it (window units), and compares the
    device pixels of `area` (window units) with the artwork alone, against
    `panel`, the inside of one of the artwork's panels within its outline. */
inline ArtworkChanges changesOverArtwork (const char* key, bool dark, int scale, int width, const SkRRect& panel,
                                          const juce::Rectangle<float>& area, const std::function<void (SkCanvas*)>& draw)
{
    static juce::SharedResourcePointer<QZDrawingJSON> drawing;
    Raster window (width, 372, scale);
    QZDrawingData::getDrawableComposite (QZDrawingJSON::child (*drawing->document(), key), dark ? "dark" : "default")
        .skiaDraw (window.canvas);
    const std::vector<std::uint32_t> artworkOnly = window.pixels;
    window.canvas->save();
    draw (window.canvas);
    window.canvas->restore();

    ArtworkChanges changes;
    const float pixel = 1.0f / (float) scale;
    for (int y = (int) area.getY() * scale; y < (int) area.getBottom() * scale; ++y)
        for (int x = (int) area.getX() * scale; x < (int) area.getRight() * scale; ++x)
        {
            const size_t i = (size_t) (y * window.w + x);
            if (window.pixels[i] == artworkOnly[i])
                continue;
            if (outside (panel, ((float) x + 0.5f) * pixel, ((float) y + 0.5f) * pixel) <= pixel)
                ++changes.inside;
            else if (changes.outsideX < 0)
            {
                changes.outsideX = x;
                changes.outsideY = y;
            }
        }
    return changes;
}
