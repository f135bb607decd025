#pragma once
// What the product display's tests share: audio settings, parameter values,
// one frame as the render callback runs it, where a history's curve lies
// and what it shows, the panels of the window's artwork, and what a drawing
// over the artwork (a sketch's background at its place, say) changes inside
// a panel and over its border line.

#include "TLM0029KRTSketch.h"

#include "QZDrawingData.h"
#include "QZDrawingJSON.h"
#include "QZParameter.h"
#include "TLM0029ParameterConversions.h"

#include "dsp/MeterMessaging.h"

#include "skia/RasterFixture.h"
#include "ui/PngDump.h"

#include "include/core/SkRRect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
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

/** The value of `history`'s curve (newest at the left edge) `seconds` ago,
    between its points; NaN where the curve does not reach. */
inline float valueAgo (const TLMGRHistory& history, double seconds)
{
    const auto& p = history.points;
    const float x = (float) seconds / history.timeSpan * history.description->bounds.getWidth();
    for (size_t i = 0; i + 1 < p.size(); ++i)
        if (p[i].x <= x && x <= p[i + 1].x && p[i].x != p[i + 1].x)
            return p[i].value + (x - p[i].x) / (p[i + 1].x - p[i].x) * (p[i + 1].value - p[i].value);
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

/** The inside of the border line of the panel that encloses `at` in the
    window's artwork `key` ("bg", or "bg-adv" for the advanced pane), both
    in window units, as the document draws it: the smallest outlined item
    around `at`, its outline's path taken inward by half the line's width,
    with the radius its straight top edge leaves at the corners. Empty when
    the artwork has no such outline. */
inline SkRRect panelInside (const char* key, SkPoint at)
{
    static juce::SharedResourcePointer<QZDrawingJSON> drawing;
    const KRTDrawableComposite artwork = QZDrawingData::getDrawableComposite (QZDrawingJSON::child (*drawing->document(), key), "default");
    const KRTDrawablePath* edge = nullptr;
    for (const KRTDrawablePath& item : artwork.items)
        if (item.skStroke.has_value() && item.path.contains (at.fX, at.fY)
            && (edge == nullptr || item.path.getBounds().width() < edge->path.getBounds().width()))
            edge = &item;
    if (edge == nullptr)
        return {};
    const SkRect line = edge->path.getBounds();
    float radius = -1.0f;
    SkPoint last {};
    size_t point = 0;
    for (const SkPathVerb verb : edge->path.verbs())
    {
        const size_t used = verb == SkPathVerb::kMove || verb == SkPathVerb::kLine ? 1
                            : verb == SkPathVerb::kCubic                           ? 3
                            : verb == SkPathVerb::kClose                           ? 0
                                                                                   : 2;
        if (used == 0)
            continue;
        const SkPoint end = edge->path.points()[point + used - 1];
        if (verb == SkPathVerb::kLine && last.fY == line.top() && end.fY == line.top())
            radius = std::min (last.fX, end.fX) - line.left();
        last = end;
        point += used;
    }
    if (radius < 0.0f)
        return {};
    const float half = 0.5f * edge->skStroke->width;
    return SkRRect::MakeRectXY (line.makeInset (half, half), radius - half, radius - half);
}

/** Whether the device pixel (x, y) at `scale` reaches into `area` (window
    units), a rounded rectangle with the same radius at every corner: only
    such a pixel may change when a drawing is clipped to `area`. */
inline bool reachesInto (const SkRRect& area, int x, int y, int scale)
{
    const float pixel = 1.0f / (float) scale;
    const float radius = area.radii (SkRRect::kUpperLeft_Corner).fX;
    const SkRect core = area.rect().makeInset (radius, radius);
    const float left = (float) x * pixel, top = (float) y * pixel;
    const float dx = std::max ({ core.left() - (left + pixel), left - core.right(), 0.0f });
    const float dy = std::max ({ core.top() - (top + pixel), top - core.bottom(), 0.0f });
    return std::hypot (dx, dy) < radius;
}

/** What a drawing changed over the window's artwork. */
struct ArtworkChanges
{
    int inside = 0;                   ///< device pixels changed that reach into the panel's inside
    int outsideX = -1, outsideY = -1; ///< the first changed one that does not; −1 for none
    /** Bounds (device pixels) of every changed pixel and of those that do
        not reach into the panel's inside; empty for none. */
    SkIRect changed = none(), over = none();

    static constexpr SkIRect none()
    {
        return SkIRect::MakeLTRB (std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), 0, 0);
    }
    static void add (SkIRect& bounds, int x, int y)
    {
        bounds = SkIRect::MakeLTRB (std::min (bounds.fLeft, x), std::min (bounds.fTop, y), std::max (bounds.fRight, x + 1),
                                    std::max (bounds.fBottom, y + 1));
    }
};

/** The device pixels that reach into `area` at `scale`, as `ArtworkChanges`
    bounds them. */
inline SkIRect devicePixels (const SkRRect& area, int scale)
{
    const SkRect& r = area.rect();
    const auto s = (float) scale;
    return SkIRect::MakeLTRB ((int) std::floor (r.left() * s), (int) std::floor (r.top() * s), (int) std::ceil (r.right() * s),
                              (int) std::ceil (r.bottom() * s));
}

/** Draws the window's artwork `key` ("bg", or "bg-adv" for the advanced
    pane) in its light or dark style on a raster of `width` × 372 window
    units at `scale`, then `draw` on it (window units), and compares the
    device pixels of `area` (window units) with the artwork alone, against
    `panel`, the inside of the border line of one of the artwork's panels
    (`panelInside`): a changed pixel that does not reach into it has been
    drawn over the border line or beyond. With a `picture` name, the
    drawing over the artwork is written out to be looked at (`writePng`). */
inline ArtworkChanges changesOverArtwork (const char* key, bool dark, int scale, int width, const SkRRect& panel,
                                          const juce::Rectangle<float>& area, const std::function<void (SkCanvas*)>& draw,
                                          const std::string& picture = {})
{
    static juce::SharedResourcePointer<QZDrawingJSON> drawing;
    Raster window (width, 372, scale);
    QZDrawingData::getDrawableComposite (QZDrawingJSON::child (*drawing->document(), key), dark ? "dark" : "default")
        .skiaDraw (window.canvas);
    const std::vector<std::uint32_t> artworkOnly = window.pixels;
    window.canvas->save();
    draw (window.canvas);
    window.canvas->restore();
    if (! picture.empty())
        writePng (window, picture);

    ArtworkChanges changes;
    for (int y = (int) area.getY() * scale; y < (int) area.getBottom() * scale; ++y)
        for (int x = (int) area.getX() * scale; x < (int) area.getRight() * scale; ++x)
        {
            const size_t i = (size_t) (y * window.w + x);
            if (window.pixels[i] == artworkOnly[i])
                continue;
            ArtworkChanges::add (changes.changed, x, y);
            if (reachesInto (panel, x, y, scale))
                ++changes.inside;
            else
            {
                ArtworkChanges::add (changes.over, x, y);
                if (changes.outsideX < 0)
                {
                    changes.outsideX = x;
                    changes.outsideY = y;
                }
            }
        }
    return changes;
}

/** Where changes over the artwork end against `panel`, the inside of a
    border line: at which of its device edges they stop, that is where the
    drawing runs up to the line. */
struct Reach
{
    bool left, top, right, bottom;
};

inline Reach reachOf (const ArtworkChanges& changes, const SkRRect& panel, int scale)
{
    const SkIRect inside = devicePixels (panel, scale);
    const SkIRect& changed = changes.changed;
    return { changed.fLeft == inside.fLeft, changed.fTop == inside.fTop, changed.fRight == inside.fRight,
             changed.fBottom == inside.fBottom };
}

/** The inside of the border line of the panel that `sketch` stands in, in
    the window's artwork `key` (`panelInside` at the sketch's centre). */
inline SkRRect panelOf (const TLMSketch& sketch, const char* key)
{
    const auto centre = sketch.description->bounds.getCentre();
    return panelInside (key, { centre.x, centre.y });
}

/** `sketch`'s background drawn at its place over the window's artwork `key`
    and kept to its rectangle, as its backing keeps it: what it changed
    against `panel` (`changesOverArtwork`). A `picture` name gets the theme
    and the scale appended. */
inline ArtworkChanges sketchOverArtwork (TLMSketch& sketch, const char* key, bool dark, int scale, const SkRRect& panel,
                                         const std::string& picture = {})
{
    const auto& b = sketch.description->bounds;
    return changesOverArtwork (
        key, dark, scale, 880, panel, b,
        [&] (SkCanvas* canvas) {
            canvas->translate (b.getX(), b.getY());
            canvas->clipRect (SkRect::MakeWH (b.getWidth(), b.getHeight()));
            sketch.updateSkiaBackground (canvas);
        },
        picture.empty() ? picture : picture + (dark ? "-dark-x" : "-light-x") + std::to_string (scale));
}
