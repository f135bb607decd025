/*
 * Draws the scales behind the loudness history onto a Skia canvas: a gain scale on the right, a
 * hatched band above its top line, and a time axis along the bottom. Grid, hatch and tick paths
 * are built only while they are empty and then reused. Labels are drawn on every pass and recorded
 * in `drawn`. `setHover` starts a fade and `prepareForDrawing` keeps asking for frames while one
 * runs. `updateSkiaBackground` ticks both animations before drawing and advances them after.
 */
#include "TLM0029LoudnessBackground.h"

#include "QZParameter.h"
#include "QZProductTables.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkPaint.h"
#include "include/core/SkRRect.h"

#include <cmath>
#include <cstdio>

namespace
{
// The gain scale shares its vertical geometry with the target slider's
// track (inner rectangle of the "Target LUFS" control): 0 dB at its top.
constexpr unsigned scaleParameter = 1;

// The unit glyphs of the symbol font for "dB" and "s".
const juce::String decibelSymbol = juce::String::charToString (0xE803);
const juce::String secondsSymbol = juce::String::charToString (0xE805);

juce::String shortest (float v)
{
    char text[32];
    // Zero, including −0, is printed as +0.0, so it never reads "-0". The %g format drops trailing
    // zeros, so 24.0f gives "24" and 2.5f gives "2.5".
    std::snprintf (text, sizeof (text), "%g", v == 0.0f ? 0.0 : (double) v);
    return text;
}

std::uint32_t mix (std::uint32_t from, std::uint32_t to, float amount)
{
    // Amount 0 gives `from`, 1 gives `to`, and values between blend the two, returned as packed
    // ARGB.
    return juce::Colour (from).interpolatedWith (juce::Colour (to), amount).getARGB();
}

SkPaint stroke (float width, std::uint32_t colour)
{
    SkPaint paint;
    paint.setAntiAlias (true);
    paint.setStyle (SkPaint::kStroke_Style);
    paint.setStrokeWidth (width);
    paint.setColor (colour);
    return paint;
}

// `v` (base units) on the device pixel grid: times the canvas's horizontal
// scale, rounded half away from zero, divided again.
float snap (const SkCanvas* canvas, float v)
{
    const float scale = canvas->getLocalToDevice().rc (0, 0);
    // With a scale of 2, v = 10.3 becomes round(20.6) / 2 = 10.5. A scale of zero or below leaves
    // v unsnapped.
    return scale > 0.0f ? std::round (v * scale) / scale : v;
}

void mark (SkPath& path, float x0, float y0, float x1, float y1)
{
    // Each mark is its own subpath, so consecutive marks are never joined by a line.
    path.moveTo (x0, y0);
    path.lineTo (x1, y1);
}
} // namespace

TLM0029LoudnessBackground::TLM0029LoudnessBackground() : TLMSketch (1)
{
    drawOrder = -10;
    for (KRTAnimationController* a : { &gainAnimation, &timeAnimation })
    {
        a->setDuration (500.0f);
        // Nothing ticks these on the message thread before the first hover,
        // so the first fade would otherwise jump.
        a->jump = false;
    }
    // Room for the 7 gain labels plus the time labels, so clearing and refilling on each pass does
    // not allocate again.
    drawn.texts.reserve (40);
}

TLM0029LoudnessBackground::Colours TLM0029LoudnessBackground::coloursFor (bool dark) noexcept
{
    // Greys composited over black and the sketch colour darkened by a
    // translucent black, as opaque colours.
    if (dark)
        return { 0xFF6B6B6Bu, 0xFF707070u, 0xFFA697B2u, 0x406B6B6Bu, 0x59FFFFFFu };
    return { 0xFF949494u, 0xFF8C8C8Cu, 0xFF57406Au, 0x40949494u, 0x26000000u };
}

SkRRect TLM0029LoudnessBackground::unitCutOut (float zeroHeight)
{
    const float w = QZ_Sketches.at (1).bounds.getWidth();
    // Uses the table width of sketch 1, so other sketches can call it. With w = 300 and zeroHeight
    // = 10 the box is LTRB(286, 4, 296, 14.5) with 5-unit corners.
    return SkRRect::MakeRectXY (SkRect::MakeLTRB (w - 14, zeroHeight - 6, w - 4, zeroHeight + 4.5f), 5, 5);
}

TLM0029LoudnessBackground::TimeSteps TLM0029LoudnessBackground::timeSteps (float seconds) noexcept
{
    // `updateSkiaBackground` calls this only for a positive, finite range. At 0 the log would be
    // −∞ and the tick would be 0.
    const float r = seconds / 10.0f;
    if (r <= 1.0f)
    {
        // The ratio is rounded to the nearest power of two. 2.5 s gives r = 0.25, so tick 0.25 and
        // label 0.5. 3 s gives log2(0.3) ≈ −1.74, which rounds to −2, again a tick of 0.25.
        const float tick = std::pow (2.0f, std::round (std::log2 (r)));
        return { tick, 2.0f * tick };
    }
    // 15 s gives r = 1.5, so ticks of 1 and labels of 2. 30 s gives r = 3, which the loop turns
    // into {1, 5}.
    if (r < 2.0f)
        return { 1.0f, 2.0f };
    // The first of 5, 10, 25, 50, 100, 250, … above r.
    for (float decade = 5.0f;; decade *= 10.0f)
        for (const float f : { 1.0f, 2.0f, 5.0f })
            if (decade * f > r)
                return { 1.0f, decade * f };
}

void TLM0029LoudnessBackground::setHover (bool gainScale, bool timeAxis)
{
    // Each scale is checked on its own, so hovering one never restarts the other's fade. Repeating
    // the same state does nothing.
    if (gainScale != hoverGainScale)
    {
        hoverGainScale = gainScale;
        gainAnimation.start();
        markForRedraw();
    }
    if (timeAxis != hoverTimeAxis)
    {
        hoverTimeAxis = timeAxis;
        timeAnimation.start();
        markForRedraw();
    }
}

void TLM0029LoudnessBackground::prepareForDrawing (float)
{
    // Once both fades have stopped, no further redraw comes from here.
    if (gainAnimation.running.load() || timeAnimation.running.load())
        markForRedraw();
}

void TLM0029LoudnessBackground::updateSkiaBackground (SkCanvas* canvas)
{
    gainAnimation.tick();
    timeAnimation.tick();
    // `drawn` then lists only this pass's labels: the gain labels first, then the time labels.
    drawn.clear();

    const Colours colours = coloursFor (darkMode);
    const float w = description->bounds.getWidth(), h = description->bounds.getHeight();
    const auto& track = QZ_Parameters[scaleParameter].hitArea;
    const float top = track.getY(), height = track.getHeight();
    canvas->save();
    clipToArea (canvas);

    // Gain scale: 13 positions from 0 dB down to −range, labelled every other.
    gainHighlight = gainAnimation.ease (gainHighlight, hoverGainScale ? 1.0f : 0.0f);
    const std::uint32_t gainLabels = mix (colours.labels, colours.highlight, gainHighlight);
    // Emptiness is read once before the loop. Checked inside it, the first mark added would make
    // each path look built and stop the rest.
    const bool buildGrid = grid.isEmpty(), buildLeft = leftTicks.isEmpty(), buildRight = rightTicks.isEmpty();
    // Set on the i = 0 pass, which runs first, so it is ready before the grid is clipped below.
    SkRRect cutOut;
    for (int i = 0; i <= 12; ++i)
    {
        // With gainRange 24, i = 2 gives v = 4 and the label "-4".
        const float v = (float) i * gainRange / 12.0f;
        const float y = snap (canvas, top + height * (float) i / 12.0f);
        // Odd positions get only edge marks. Even ones get a label and a grid line. Position 0
        // gets the unit symbol, a full-width line and the hatch.
        if (i % 2 == 1)
        {
            if (buildLeft)
                mark (leftTicks, 0, y, 6, y);
            if (buildRight)
                mark (rightTicks, w - 6, y, w, y);
        }
        else if (i > 0)
        {
            drawn.monospace (canvas, SkRect::MakeLTRB (w - 15, y - 6.5f, w - 3, y + 5.5f), shortest (-v), 12.0f, gainLabels,
                             KRTAlignCentre);
            if (buildGrid)
                mark (grid, 0, y, w - 20, y);
        }
        else
        {
            drawn.monospace (canvas, SkRect::MakeLTRB (w - 15, y - 7.5f, w - 3, y + 4.5f), decibelSymbol, 15.0f, gainLabels,
                             KRTAlignCentre);
            if (buildGrid)
                mark (grid, 0, y, w, y);
            cutOut = unitCutOut (y);
            if (hatch.isEmpty())
                for (float x = -y; x < w; x += 4.0f)
                    mark (hatch, x, y, x + y, 0);
            canvas->save();
            // The difference clip keeps the hatch out of the unit label's box.
            canvas->clipRRect (cutOut, SkClipOp::kDifference, true);
            canvas->drawPath (hatch, stroke (0.5f, colours.hatch));
            canvas->restore();
        }
    }
    // The grid is drawn only after the loop, once every line is in the path.
    canvas->save();
    canvas->clipRRect (cutOut, SkClipOp::kDifference, true);
    canvas->drawPath (grid, stroke (0.5f, colours.grid));
    canvas->restore();
    canvas->drawPath (leftTicks, stroke (1.0f, colours.ticks));
    // Only the right-hand marks follow the gain highlight; the left ones keep the plain tick
    // colour.
    canvas->drawPath (rightTicks, stroke (1.0f, mix (colours.ticks, colours.highlight, gainHighlight)));

    // Time axis: marks every tick step, labels every label step, counted
    // from the newest end of the history.
    timeHighlight = timeAnimation.ease (timeHighlight, hoverTimeAxis ? 1.0f : 0.0f);
    const std::uint32_t timeLabels = mix (colours.labels, colours.highlight, timeHighlight);
    const float span = QZ_Sketches.at (1).bounds.getWidth();
    if (timeRange > 0.0f && std::isfinite (timeRange))
    {
        const TimeSteps steps = timeSteps (timeRange);
        const bool buildTime = timeTicks.isEmpty();
        // 30 s with a 1 s tick gives 31 positions. The two ends (0 and 30) are skipped below, so
        // the axis edges stay bare.
        const int count = (int) std::floor (timeRange / steps.tick);
        for (int i = 0; i <= count; ++i)
        {
            const float s = (float) i * steps.tick;
            if (s == 0.0f || s == timeRange)
                continue;
            const float along = span * s / timeRange;
            // Direction 0 measures from the left edge; any other value measures from the right.
            const float x = snap (canvas, timeDirection == 0 ? along : span - along);
            const float q = s / steps.label;
            // The 0.1 tolerance absorbs float error in q. With tick 0.25 and label 0.5, s = 0.75
            // gives q = 1.5 (a mark only) and s = 1 gives q = 2 (a label).
            if (q - std::floor (q) < 0.1f)
            {
                drawn.monospace (canvas, SkRect::MakeLTRB (x - 5.5f, h - 15, x + 6.5f, h - 3), shortest (s) + secondsSymbol,
                                 12.0f, timeLabels, KRTAlignCentre);
                if (buildTime)
                    mark (timeTicks, x, h, x, h - 3);
            }
            else if (buildTime)
                mark (timeTicks, x, h - 6, x, h);
        }
    }
    canvas->drawPath (timeTicks, stroke (1.0f, mix (colours.ticks, colours.highlight, timeHighlight)));
    canvas->restore();

    // Advanced only after both scales used this pass's highlight values.
    gainAnimation.advanceFrame();
    timeAnimation.advanceFrame();
}

bool TLM0029LoudnessBackground::shouldDraw (Layer) { return true; }
