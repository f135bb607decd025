/*
 * Draws the animated focus ring for a window layer. `ringFor` turns a focused widget's ring record
 * into a shared `Data`. `setRing` publishes it to the painter through an atomic shared pointer,
 * but only when it differs from the current ring. `update` asks for a repaint while a ring exists,
 * and once after a change. On the render thread `skPaint` copies the ring, applies its transform
 * and snaps it to device pixels. It then builds the path, fits the dashes to the path's length and
 * strokes it with a phase that advances every drawn frame.
 */
#include "KRTFocusRingParent.h"

#include "KRTSlider.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkM44.h"
#include "include/core/SkMatrix.h"
#include "include/core/SkPaint.h"
#include "include/core/SkPath.h"
#include "include/core/SkPathMeasure.h"
#include "include/core/SkRRect.h"
#include "include/effects/SkDashPathEffect.h"

#include <algorithm>
#include <cmath>

namespace
{
/** The ring moved by less than a device pixel, and its line made a whole
    number of pixels wide, so that its lines fall on whole pixels: a
    one-pixel line on a pixel boundary is drawn as two half-bright lines,
    which in dashes reads as two rings. Only for transforms without rotation
    or skew; others are drawn as they are. */
KRTFocusRingParent::Data onDevicePixels (KRTFocusRingParent::Data d, const SkM44& toDevice)
{
    // These are the 2D affine entries of the 4×4 matrix: the scales on the diagonal and the
    // translations in column 3.
    const float sx = toDevice.rc (0, 0), sy = toDevice.rc (1, 1), tx = toDevice.rc (0, 3), ty = toDevice.rc (1, 3);
    // Rotation, skew, mirroring, and zero or NaN scales all leave the ring as it is.
    if (toDevice.rc (0, 1) != 0.0f || toDevice.rc (1, 0) != 0.0f || ! (sx > 0.0f) || ! (sy > 0.0f))
        return d;
    // The line is a whole number of pixels wide (at least one); an odd
    // number is centred on a pixel's centre, an even one on a boundary.
    const float pixels = std::max (1.0f, std::round (d.strokeWidth * sy));
    // Example: a width of 1 at scale 1.5 gives 1.5 device pixels, which rounds to 2, so the width
    // becomes 2 / 1.5 ≈ 1.333 units.
    d.strokeWidth = pixels / sy;
    const float centre = std::fmod (pixels, 2.0f) == 1.0f ? 0.5f : 0.0f;
    const auto snap = [centre] (float v, float scale, float shift) {
        // Maps the value to device pixels, rounds it to the nearest whole pixel offset by
        // `centre`, and maps it back. Example: v 10.3, scale 2, shift 0, centre 0.5 gives
        // floor(20.6) + 0.5 = 20.5, so the result is 10.25.
        return (std::floor (v * scale + shift - centre + 0.5f) + centre - shift) / scale;
    };
    // The lines the shape draws: its rectangle grown by the outset (a line
    // shape is its two end points).
    const float g = d.shape == 0 || d.shape == 2 ? d.outset : 0.0f;
    const float left = snap (d.x - g, sx, tx), top = snap (d.y - g, sy, ty);
    const float right = snap (d.x + d.width + g, sx, tx), bottom = snap (d.y + d.height + g, sy, ty);
    // The grown edges are snapped and `g` is then removed again, so the outset itself keeps its
    // value while the drawn edges land on the pixel grid.
    d.x = left + g;
    d.y = top + g;
    d.width = right - g - d.x;
    d.height = bottom - g - d.y;
    return d;
}
} // namespace

bool KRTFocusRingParent::Data::operator== (const Data& o) const noexcept
{
    return id == o.id && red == o.red && green == o.green && blue == o.blue && alpha == o.alpha && dashOn == o.dashOn
           && dashOff == o.dashOff && outset == o.outset && visible == o.visible && x == o.x && y == o.y
           && cornerRadius == o.cornerRadius && width == o.width && height == o.height && strokeWidth == o.strokeWidth
           && shape == o.shape && transform == o.transform;
}

KRTFocusRingParent::Painter::Painter (KRTSkiaScaffold* s) : KRTSkiaPainterBase (0, s) {}

void KRTFocusRingParent::Painter::skPaint (SkCanvas* canvas)
{
    // A null ring hides the ring; the last copy stays in `shown` but is not drawn.
    if (const auto ring = current.load())
        shown = *ring;
    else
        shown.visible = false;
    if (! shown.visible)
        return;

    canvas->save();
    canvas->translate ((float) margin, (float) margin);
    // The phase advances only on frames that draw a ring. `fmod` keeps the sign of its dividend,
    // so the phase stays in (−1, 0] and wraps roughly every 90 frames.
    phase = std::fmod (phase - 1.0f / 90.0f, 1.0f);

    const auto& t = shown.transform;
    SkMatrix matrix;
    // The six transform values fill the two top rows of an affine matrix; the bottom row is the
    // identity's.
    matrix.setAll (t[0], t[1], t[2], t[3], t[4], t[5], 0.0f, 0.0f, 1.0f);
    canvas->concat (matrix);
    // Snapping uses the canvas's whole matrix, including the margin shift and the ring's
    // transform, so it sees the real device pixel grid.
    const Data drawn = onDevicePixels (shown, canvas->getLocalToDevice());

    SkPaint paint;
    paint.setAntiAlias (true);
    paint.setStyle (SkPaint::kStroke_Style);
    paint.setStrokeWidth (drawn.strokeWidth);
    // The ring is stroked at 65% of its colour's alpha.
    paint.setColor (juce::Colour::fromFloatRGBA (shown.red, shown.green, shown.blue, shown.alpha * 0.65f).getARGB());

    const SkPath path = ringPath (drawn);
    // The length is measured on the snapped path, so the fitted dashes close evenly around the
    // outline actually drawn.
    const float length = SkPathMeasure (path, false).getLength();
    const auto dashes = fitDashes (length, shown.dashOn, shown.dashOff);
    // The offset is a fraction of one fitted period, so 90 frames move the pattern by about one
    // period.
    paint.setPathEffect (SkDashPathEffect::Make (dashes.data(), 2, (dashes[0] + dashes[1]) * phase));
    canvas->drawPath (path, paint);
    canvas->restore();
}

KRTFocusRingParent::KRTFocusRingParent()
{
    // The layer covers the whole window but takes no clicks or focus, so the controls beneath keep
    // working.
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
    setOpaque (false);
    painter = std::make_shared<Painter> (scaffold.get());
    setPainter (painter);
}

void KRTFocusRingParent::setRing (std::shared_ptr<const Data> ring)
{
    const auto old = painter->current.load();
    // Rings equal by pointer or by value are ignored, so handing in an unchanged ring on every
    // timer tick sets no `changed` flag.
    if (old == ring || (old != nullptr && ring != nullptr && *old == *ring))
        return;
    painter->current.store (std::move (ring));
    changed = true;
}

bool KRTFocusRingParent::update (bool force)
{
    // While a ring exists the layer repaints on every call to animate the dashes; after the ring
    // is cleared, `changed` gives one more repaint to erase it.
    if (painter->current.load() != nullptr || changed || force)
    {
        skiaRepaint();
        changed = false;
        return true;
    }
    return false;
}

SkPath KRTFocusRingParent::ringPath (const Data& d)
{
    SkPath path;
    const float x = d.x, y = d.y, w = d.width, h = d.height, r = d.cornerRadius, g = d.outset;
    if (d.shape == 0)
    {
        // Example: a 20×10 rectangle at (0, 0) with outset 3 becomes (−3, −3) to (23, 13), with
        // corners of radius `r`.
        const SkRect shape = SkRect::MakeLTRB (x, y, x + w, y + h).makeOutset (g, g);
        path.addRRect (SkRRect::MakeRectXY (shape, r, r));
    }
    else if (d.shape == 2)
    {
        // Runs from the left end of the grown top edge, around the two right corners with conics
        // of weight 0.5, and back along the bottom edge. The top and bottom lines start at `x`
        // rather than `x − g`, and the left side stays open.
        path.moveTo (x, y - g);
        path.lineTo (x + w + g - r, y - g);
        path.conicTo (x + w + g, y - g, x + w + g, y - g + r, 0.5f);
        path.lineTo (x + w + g, y + h + g - r);
        path.conicTo (x + w + g, y + h + g, x + w + g - r, y + h + g, 0.5f);
        path.lineTo (x, y + h + g);
    }
    else
    {
        // Shapes other than 0 and 2 draw a straight line from (x, y) to (x + w, y + h).
        path.moveTo (x, y);
        path.lineTo (x + w, y + h);
    }
    return path;
}

std::array<float, 2> KRTFocusRingParent::fitDashes (float length, float dashOn, float dashOff)
{
    const float period = dashOn + dashOff;
    const float periods = period > 0.0f ? length / period : 0.0f;
    // Rounds the period count to the nearest whole number, halves away from zero. Using 0.49999997
    // rather than 0.5 keeps a value just under one half from rounding up through float addition.
    // Example: length 100 with 4 + 3 gives 14.29 periods, n = 14, scale 100 / 98, so the intervals
    // are about 4.08 and 3.06.
    const float n = std::trunc (periods + std::copysign (0.49999997f, periods));
    // No whole period fits (or the pattern is degenerate): draw the ring solid.
    if (! (n >= 1.0f) || ! std::isfinite (n))
        return { std::max (length, 0.0f), 0.0f };
    const float scale = length / (n * period);
    return { dashOn * scale, dashOff * scale };
}

KRTFocusRingParent::Data KRTFocusRingParent::fromWidget (const KRTFocusRing::Data& holder, const juce::AffineTransform& toLayer,
                                                           bool tab)
{
    Data d;
    d.id = holder.index;
    d.red = holder.colour.getFloatRed();
    d.green = holder.colour.getFloatGreen();
    d.blue = holder.colour.getFloatBlue();
    d.alpha = holder.colour.getFloatAlpha();
    d.dashOn = holder.dash;
    d.dashOff = holder.gap;
    d.outset = holder.outset;
    d.visible = true;
    d.x = holder.rectangle.getX();
    d.y = holder.rectangle.getY();
    d.width = holder.rectangle.getWidth();
    d.height = holder.rectangle.getHeight();
    d.cornerRadius = holder.cornerRadius;
    // This function yields only shape 0 or 2, never the line shape.
    d.shape = tab ? 2u : 0u;
    // The widget's own transform is applied first and `toLayer` after it, so the ring ends up in
    // the layer's base units.
    const auto t = holder.transform.followedBy (toLayer);
    // The matrix entries are stored in the row order that `Data::transform` documents.
    d.transform = { t.mat00, t.mat01, t.mat02, t.mat10, t.mat11, t.mat12 };
    return d;
}

std::shared_ptr<const KRTFocusRingParent::Data> KRTFocusRingParent::ringFor (const juce::Component& widget,
                                                                             const juce::AffineTransform& toLayer)
{
    const auto* holder = dynamic_cast<const KRTFocusRing*> (&widget);
    const bool control = dynamic_cast<const KRTControl*> (&widget) != nullptr;
    // Controls get a ring even when their record is hidden, other widgets only when it is visible,
    // and an empty rectangle never gets a ring.
    if (holder == nullptr || ! (control || holder->focusRing.visible) || holder->focusRing.rectangle.isEmpty())
        return nullptr;
    const auto* slider = dynamic_cast<const KRTSlider*> (&widget);
    const bool tab = slider != nullptr && slider->getRow().style == 6;
    return std::make_shared<const Data> (fromWidget (holder->focusRing, toLayer, tab));
}
