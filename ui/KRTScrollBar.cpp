/*
 * Implements a scroll bar drawn with Skia. Range setters and mouse input move the shown range
 * within the total range; updateThumbPosition turns that into pixel track and thumb geometry, and
 * publishGeometry hands it to the painter, which reads the latest record when it paints.
 * Visibility depends both on the caller's wish and on whether the shown range is shorter than the
 * total. setCurrentRange emits movedSignal whenever the fitted range actually changes.
 */
#include "KRTScrollBar.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkPaint.h"
#include "include/core/SkRRect.h"

#include <algorithm>
#include <cmath>

namespace
{
// Halves away from zero.
int roundPixels (double value)
{
    return (int) std::lround (value);
}

// Below this length (plus the minimum thumb) the bar has no track.
constexpr int kShortestTrack = 32;
} // namespace

KRTScrollBar::Painter::Painter (KRTSkiaScaffold* scaffold, bool vertical)
    : PainterBase (0, scaffold), vertical (vertical)
{
}

void KRTScrollBar::Painter::skPaint (SkCanvas* canvas)
{
    // There is nothing to draw without a published record, or when a short bar has collapsed its
    // track to zero.
    const Geometry* g = geometry.readLatest();
    if (g == nullptr || g->trackLength < 1)
        return;

    const float w = (float) scaffold->data.boundsInParent.getWidth();
    const float h = (float) scaffold->data.boundsInParent.getHeight();

    SkPaint paint;
    paint.setAntiAlias (true);
    paint.setColor (scaffold->findColorInPalette (juce::ScrollBar::trackColourId).getARGB());
    // The track is drawn as a one-pixel line along the left edge, across the full height, in both
    // orientations.
    canvas->drawRect (SkRect::MakeLTRB (0.0f, 0.0f, 1.0f, h), paint);

    const float start = (float) g->thumbStart;
    // The thumb is at least 2 pixels long, and 0 when the minimum thumb does not fit in the track.
    const float length = (float) (g->minimumThumbLength >= g->trackLength ? 0 : std::max (g->thumbLength, 2));
    // The thumb is inset by one pixel on each side of its span.
    const SkRect thumb = vertical ? SkRect::MakeLTRB (2.0f, start + 1.0f, std::max (w - 1.0f, 2.0f), start + length - 1.0f)
                                  : SkRect::MakeLTRB (start + 1.0f, 1.0f, start + length - 1.0f, std::max (h, 2.0f) - 1.0f);

    juce::Colour colour = scaffold->findColorInPalette (juce::ScrollBar::thumbColourId);
    if (hovering.load())
    {
        // Each channel moves 20% of the way toward 255, so 100 becomes 255 - 0.8 × 155 = 131;
        // alpha is unchanged.
        const auto lighter = [] (juce::uint8 c) { return (juce::uint8) std::clamp ((int) (255.0f - 0.8f * (255.0f - (float) c)), 0, 255); };
        colour = juce::Colour (lighter (colour.getRed()), lighter (colour.getGreen()), lighter (colour.getBlue()), colour.getAlpha());
    }
    paint.setColor (colour.getARGB());
    canvas->drawRRect (SkRRect::MakeRectXY (thumb, 4.0f, 4.0f), paint);
}

//==============================================================================
KRTScrollBar::KRTScrollBar (bool vertical)
    : scrollPainter (std::make_shared<Painter> (scaffold.get(), vertical)), vertical (vertical)
{
    setPainter (scrollPainter);
    publishGeometry();
}

KRTScrollBar::~KRTScrollBar() = default;

int KRTScrollBar::getMinimumThumbLength() const
{
    // The minimum thumb is twice the bar's thickness, so a 12-pixel-wide vertical bar needs 24
    // pixels.
    return 2 * std::min (getWidth(), getHeight());
}

juce::Range<double> KRTScrollBar::fitted (juce::Range<double> range) const
{
    // A range at least as long as the total snaps to the total; a shorter range is shifted inside
    // the total and keeps its length.
    return range.getLength() >= totalRange.getLength() ? totalRange : totalRange.constrainRange (range);
}

void KRTScrollBar::setCurrentRange (juce::Range<double> range)
{
    const juce::Range<double> fitted = this->fitted (range);
    // An unchanged range after fitting causes no repaint and no signal.
    if (fitted == shownRange)
        return;
    shownRange = fitted;
    updateThumbPosition();
    movedSignal (this, shownRange.getStart());
}

void KRTScrollBar::setRangeLimits (juce::Range<double> total)
{
    if (total == totalRange)
        return;
    totalRange = total;
    // The shown range is refitted because it may now lie outside the new total or be longer than
    // it.
    shownRange = fitted (shownRange);
    updateThumbPosition();
}

void KRTScrollBar::updateThumbPosition()
{
    const double total = totalRange.getLength(), shown = shownRange.getLength();
    const int minimum = getMinimumThumbLength();
    // Length is proportional to the shown share: 25 of 100 on a 200-pixel track gives 50. A zero
    // total gives the whole track. The minimum is capped at track minus one, so a minimum of 24 on
    // a 20-pixel track gives 19.
    int newLength = roundPixels (total > 0.0 ? (double) trackLength * shown / total : (double) trackLength);
    if (newLength < minimum)
        newLength = std::min (minimum, trackLength - 1);
    if (newLength > trackLength)
        newLength = trackLength;

    int newStart = trackStart;
    // The range offset maps onto the thumb's free travel. Shown start 50 of 0–100, shown length
    // 25, track 200 and thumb 50 give 50 × 150 / 75 = 100.
    if (total > shown)
        newStart += roundPixels ((shownRange.getStart() - totalRange.getStart()) * (double) (trackLength - newLength) / (total - shown));

    // Visibility is rechecked even when the geometry itself has not changed.
    applyVisibility();

    if (newStart != thumbStart || newLength != thumbLength)
    {
        thumbStart = newStart;
        thumbLength = newLength;
        publishGeometry();
        skiaRepaint();
    }
}

void KRTScrollBar::publishGeometry()
{
    scrollPainter->geometry.staged = { trackLength, thumbStart, thumbLength, getMinimumThumbLength() };
    scrollPainter->geometry.performUpdate();
}

void KRTScrollBar::applyVisibility()
{
    // Calls Component's own setVisible so the caller's stored wish is left unchanged; the bar
    // hides when not wanted, when there is nothing to scroll, or when the shown range is empty.
    Component::setVisible (wantsVisible && totalRange.getLength() > shownRange.getLength() && shownRange.getLength() > 0.0);
}

void KRTScrollBar::setVisible (bool shouldBeVisible)
{
    if (shouldBeVisible == wantsVisible)
        return;
    wantsVisible = shouldBeVisible;
    applyVisibility();
}

void KRTScrollBar::resized()
{
    const int length = vertical ? getHeight() : getWidth();
    // For example, a vertical bar 20 wide and 50 high has a minimum thumb of 40, and 50 < 72, so
    // the track collapses to zero length at its midpoint.
    if (length < kShortestTrack + getMinimumThumbLength())
    {
        trackStart = length / 2;
        trackLength = 0;
    }
    else
    {
        trackStart = 0;
        trackLength = length;
    }
    // Published here because updateThumbPosition republishes only when the thumb moves, so a track
    // change alone would otherwise never reach the painter.
    publishGeometry();
    updateThumbPosition();
}

//==============================================================================
void KRTScrollBar::updateHover (const juce::MouseEvent& e)
{
    // The event is converted to this bar's own coordinates before the bounds test.
    scrollPainter->hovering.store (getLocalBounds().contains (e.getEventRelativeTo (this).getPosition()));
}

void KRTScrollBar::mouseMove (const juce::MouseEvent& e)
{
    updateHover (e);
}

void KRTScrollBar::mouseEnter (const juce::MouseEvent& e)
{
    updateHover (e);
    skiaRepaint();
}

void KRTScrollBar::mouseExit (const juce::MouseEvent& e)
{
    updateHover (e);
    skiaRepaint();
}

void KRTScrollBar::mouseDown (const juce::MouseEvent& e)
{
    dragging = false;
    lastPixel = dragStartPixel = pixelOf (e);
    dragStartValue = shownRange.getStart();
    const double page = shownRange.getLength();
    // A click before the thumb pages back by one shown length, and a click after it pages forward.
    // A click on the thumb starts a drag only when the thumb is shorter than the track.
    if (dragStartPixel < thumbStart)
        setCurrentRange (shownRange - page);
    else if (dragStartPixel >= thumbStart + thumbLength)
        setCurrentRange (shownRange + page);
    else
        dragging = thumbLength < trackLength && getMinimumThumbLength() < trackLength;
}

void KRTScrollBar::mouseDrag (const juce::MouseEvent& e)
{
    const int pixel = pixelOf (e);
    if (dragging && pixel != lastPixel && trackLength > thumbLength)
    {
        // The pixel delta is scaled by scrollable value per pixel of free travel. With total 100,
        // shown 25, track 200 and thumb 50, that is 75 / 150 = 0.5, so a 20-pixel drag adds 10.
        const double start = dragStartValue
                             + (double) (pixel - dragStartPixel) * (totalRange.getLength() - shownRange.getLength())
                                   / (double) (trackLength - thumbLength);
        setCurrentRange (shownRange.movedToStartAt (start));
    }
    // lastPixel is updated even when nothing is dragged.
    lastPixel = pixel;
}

void KRTScrollBar::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    skiaRepaint();
}

void KRTScrollBar::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    float increment = 10.0f * (vertical ? wheel.deltaY : wheel.deltaX);
    // Ten steps per unit of wheel delta, with any smaller nonzero movement rounded to one full
    // step. The delta is subtracted, so a positive delta moves toward the start.
    if (increment != 0.0f && std::abs (increment) < 1.0f)
        increment = increment < 0.0f ? -1.0f : 1.0f;
    setCurrentRange (shownRange - stepSize * (double) increment);
}
