#pragma once

#include "KRTControl.h"
#include "KRTControlPainter.h"
#include "KRTDrawableComposite.h"
#include "QZDrawingData.h"
#include "TLMDataMover.h"

#include <vector>

/**
 * The parameter control that shows every value of a discrete parameter as
 * its own segment and frames the segment of the current value. A press on a
 * segment selects its value, dragging across the segments selects each in
 * turn, Return advances (wrapping), arrows move by screen position. A
 * two-value toggle also flips on a click of its selected segment, except
 * for the click that gave it the keyboard focus. Style 7 draws a two-state
 * switch (a disc moving between an "O" and an "I").
 *
 * Message thread; the painter draws the value names and the frame on the
 * render thread.
 */
class KRTToggle : public KRTControl
{
public:
    /** Fixed per control, shared read-only with the painter. */
    struct SegmentData
    {
        const QZParameter* row = nullptr;
        bool drawsLabels = false;                     ///< value names drawn in the segments
        std::vector<juce::Rectangle<float>> segments; ///< one per value, control coordinates
    };

    /** Draws the segments' names and the frame of the selected one. */
    class ControlPainter : public KRTControl::Painter
    {
    public:
        ControlPainter (KRTSkiaComponent* owner, const QZParameter& row, float value, const SegmentData& segments);
        void skPaintControl (SkCanvas* canvas, const Data& data) override;
        /** Rebuilds the value names for the record's language and theme. Allocates. */
        void cacheStringTexts (const Data& data);

        const SegmentData* const segmentData;
        /** The selected segment's animated rectangle, handed over whole. */
        TLMDataMover<juce::Rectangle<float>> highlight;
        std::vector<KRTDrawableComposite> labels;
        juce::SharedResourcePointer<QZDrawingData> drawings;
    };

    /** A toggle of parameter `index` bound to `parameter`. Message thread. */
    KRTToggle (KRTAudioParameter& parameter, unsigned index);

    /** Advances the value by one standard step, wrapping past the maximum;
        inside its own gesture when `withGesture`. */
    void toggle (bool withGesture);

    /** The index of the first segment containing `p`, or -1. */
    int segmentAt (juce::Point<float> p) const;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void handleArrowKey (ArrowKey key, const juce::ModifierKeys& modifiers) override;
    void resized() override;

    /** The highlight rectangle as last computed (message thread). */
    juce::Rectangle<float> getHighlight() const noexcept { return highlight; }

protected:
    /** A toggle reading `ownRow` in place of the table's row of `index`
        (fixtures with rows the product does not have). */
    KRTToggle (KRTAudioParameter& parameter, unsigned index, const QZParameter& ownRow);

    void updateControl() override;

private:
    void select (int segment);
    int currentIndex() const;

    SegmentData segmentData;
    std::shared_ptr<ControlPainter> togglePainter;
    juce::Rectangle<float> highlight;
};
