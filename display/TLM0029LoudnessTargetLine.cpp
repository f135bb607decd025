#include "TLM0029LoudnessTargetLine.h"

#include "QZParameter.h"
#include "QZProductTables.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkM44.h"
#include "include/core/SkPaint.h"
#include "include/core/SkPath.h"
#include "include/effects/SkDashPathEffect.h"

#include <algorithm>
#include <cmath>

namespace
{
// The target slider's track (inner rectangle of the "Target LUFS" control):
// every meter type's target is drawn on this geometry.
constexpr unsigned trackParameter = 1;
const juce::Rectangle<float>& track() { return QZ_Parameters[trackParameter].hitArea; }

// The loudness history's height, from the sketch table.
float historyHeight() { return QZ_Sketches.at (1).bounds.getHeight(); }

/** A one-unit line at `v` drawn on whole device pixels: the row (or column)
    of pixels that begins at or just before `v`. A line at 0 dB thus lies in
    the first row of the history under the hatched band above 0 dB, not half
    in it, and is as sharp as the scale's own lines. */
float onPixels (const SkCanvas* canvas, float v)
{
    const float scale = canvas->getLocalToDevice().rc (0, 0);
    if (! (scale > 0.0f))
        return v;
    return std::floor (v * scale) / scale + 0.5f;
}
} // namespace

TLM0029LoudnessTargetLine::TLM0029LoudnessTargetLine() : TLMSketch (0) { drawOrder = 10; }

float TLM0029LoudnessTargetLine::historyY (float t, float range) noexcept
{
    const float y = track().getY(), h = track().getHeight();
    // Guards the drawing against a range the display root never writes
    // (the initial 0) and against a target that is not a number.
    if (! (range > 0.0f) || ! std::isfinite (t))
        return y;
    return y + h - h * (t + range) / range;
}

float TLM0029LoudnessTargetLine::sliderY (float t) noexcept
{
    const float h = track().getHeight();
    if (! std::isfinite (t))
        return track().getY();
    return (historyHeight() - h) / 2.0f + (1.0f - (t + 48.0f) / 48.0f) * h;
}

void TLM0029LoudnessTargetLine::updateSkiaBackground (SkCanvas* canvas)
{
    const float a = track().getWidth();
    const float width = description->bounds.getWidth(), height = description->bounds.getHeight();
    const float histogramWidth = QZ_Sketches.at (2).bounds.getWidth();

    const TLMRGBColor& c = description->color;
    const juce::Colour line = juce::Colour::fromFloatRGBA (c.red, c.green, c.blue, 1.0f);
    const juce::Colour fill = juce::Colour::fromHSL (line.getHue(), line.getSaturation(), std::min (1.0f, line.getLightness() * 1.2f), 1.0f)
                                  .withAlpha ((std::uint8_t) 0x26);

    const float y = historyY (target, gainRange), y2 = sliderY (target);

    SkPaint paint;
    paint.setAntiAlias (true);
    canvas->save();
    canvas->clipRect (SkRect::MakeWH (width, height));
    if (! historyArea.isEmpty())
        canvas->clipRRect (historyArea, SkClipOp::kIntersect, true);
    if (! unitLabel.isEmpty())
        canvas->clipRRect (unitLabel, SkClipOp::kDifference, true);
    paint.setColor (fill.getARGB());
    canvas->drawRect (SkRect::MakeLTRB (a, y, width - histogramWidth, y + height), paint);
    canvas->restore();
    const float end = historyArea.isEmpty() ? width : historyArea.rect().right();

    const bool focused = focus >= 1 && focus <= 4;
    const float half = std::floor (0.5f * a), knee = std::floor (0.88f * a), near = std::floor (0.84f * a);
    const float x0 = focused ? near : half;
    // A shorter line starts its dashes where the full line would have them.
    const float phase = focused ? near - half - 3.0f : -3.0f;
    const float lineY = onPixels (canvas, y), lineY2 = onPixels (canvas, y2), kneeX = onPixels (canvas, knee);
    SkPath path;
    path.moveTo (x0, lineY2);
    path.lineTo (kneeX, lineY2);
    path.lineTo (kneeX, lineY);
    path.lineTo (end, lineY);
    const SkScalar dashes[] = { 2.0f, 2.0f };
    paint.setStyle (SkPaint::kStroke_Style);
    paint.setStrokeWidth (1.0f);
    paint.setColor (line.getARGB());
    paint.setPathEffect (SkDashPathEffect::Make (dashes, 2, phase));
    canvas->save();
    // The dashes keep a unit from the label, whose corners the rounded
    // area cuts off.
    if (! unitLabel.isEmpty())
        canvas->clipRect (unitLabel.rect().makeOutset (1.0f, 1.0f), SkClipOp::kDifference, true);
    canvas->drawPath (path, paint);
    canvas->restore();
}

bool TLM0029LoudnessTargetLine::shouldDraw (Layer) { return true; }
