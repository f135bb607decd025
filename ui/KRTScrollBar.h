#pragma once

#include "KRTComponent.h"
#include "KRTSignals.h"
#include "TLMDataMover.h"

#include <atomic>
#include <memory>

/**
 * The toolkit's scroll bar: a track with a rounded thumb and no arrow
 * buttons. A press before or after the thumb moves one page, dragging the
 * thumb scrolls proportionally, the wheel moves by steps. It hides itself
 * while everything is shown.
 *
 * Message thread, apart from the painter, which sees only the published
 * geometry, the hover flag and the scaffold's size.
 */
class KRTScrollBar : public KRTComponent
{
public:
    /** Draws the track line and the thumb. Render thread. */
    class Painter : public PainterBase
    {
    public:
        /** Pixel lengths along the bar, published together. */
        struct Geometry
        {
            int trackLength = 0;
            int thumbStart = 0;
            int thumbLength = 0;
            int minimumThumbLength = 0;
        };

        Painter (KRTSkiaScaffold* scaffold, bool vertical);

        /** Nothing for a track shorter than 1 px; otherwise a 1 px track line
            at the bar's leading edge and the thumb (lighter while hovered).
            No allocation. */
        void skPaint (SkCanvas* canvas) override;

        const bool vertical;
        std::atomic<bool> hovering { false };
        /** Written by the bar (message thread), read by skPaint; the four
            lengths always travel as one record. */
        TLMDataMover<Geometry> geometry;
    };

    /** A bar along the vertical or the horizontal axis, total and shown range
        (0, 1), step 0.1. */
    explicit KRTScrollBar (bool vertical);
    ~KRTScrollBar() override;

    /** Shows `range`, moved inside the total range (a range at least as long
        as the total shows the total); emits movedSignal when the shown range
        changed. */
    void setCurrentRange (juce::Range<double> range);

    /** Sets the total range and re-fits the shown range to it (without
        emitting movedSignal). */
    void setRangeLimits (juce::Range<double> total);

    /** The wheel's step, in range units per wheel increment. */
    void setSingleStepSize (double step) { stepSize = step; }

    /** Places the thumb for the ranges, publishes it and shows or hides the bar. */
    void updateThumbPosition();

    /** 2 × the bar's smaller side, in pixels. */
    int getMinimumThumbLength() const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    /** Remembers the wish; the bar shows only while part of the total is hidden. */
    void setVisible (bool shouldBeVisible) override;
    void resized() override;

    /** Emitted with the bar and the new start of the shown range. */
    KRTSignals::Signal<void (KRTScrollBar*, double)> movedSignal;

    std::shared_ptr<Painter> scrollPainter;
    juce::Range<double> totalRange { 0.0, 1.0 };
    juce::Range<double> shownRange { 0.0, 1.0 };
    double stepSize = 0.1;
    double dragStartValue = 0.0;
    int dragStartPixel = 0, lastPixel = 0;
    int trackStart = 0, trackLength = 0, thumbStart = 0, thumbLength = 0;
    const bool vertical;
    bool dragging = false, wantsVisible = false;

private:
    juce::Range<double> fitted (juce::Range<double> range) const;
    int pixelOf (const juce::MouseEvent& e) const { return vertical ? e.y : e.x; }
    void updateHover (const juce::MouseEvent& e);
    void publishGeometry();
    void applyVisibility();
};
