#pragma once

#include "KRTControl.h"
#include "KRTControlPainter.h"
#include "KRTSignals.h"
#include "TLMDataMover.h"

#include <cstdint>

/**
 * The parameter control with one handle (the thumb) moving along a straight
 * track. A press on the thumb drags it from where it is; a press elsewhere
 * on the track jumps the thumb to the mouse, and a press on a scale label
 * sets the label's value. Dragging with Command (Ctrl) moves in fine steps,
 * three pixels per step. The track and the scale are the row's background
 * drawings; the slider draws the thumb with its shadow and the value text.
 *
 * Message thread; the painter draws on the render thread from the fixed
 * geometry and the thumb rectangle it is handed.
 */
class KRTSlider : public KRTControl
{
public:
    /** 0 a single slider; 1 and 2 the two ends of a range pair. */
    enum RangeType : std::uint32_t { Single = 0, LowerEnd = 1, UpperEnd = 2 };

    /** Geometry fixed at construction, shared read-only with the painter. */
    struct ImmutableData
    {
        const QZParameter* row = nullptr; ///< the slider's own row copy
        RangeType rangeType = Single;
        float thumbWidth = 0.0f;
        float thumbHeight = 20.0f;
        juce::Rectangle<float> controlArea; ///< the track
        float rangeGap = 0.0f;
    };

    /** Draws the thumb. */
    class ControlPainter : public KRTControl::Painter
    {
    public:
        ControlPainter (KRTSkiaComponent* owner, const QZParameter& row, float value, const ImmutableData& geometry);
        void skPaintControl (SkCanvas* canvas, const Data& data) override;

        const ImmutableData* const geometry;
        /** The thumb rectangle, handed over whole so that a frame never sees a torn one. */
        TLMDataMover<juce::Rectangle<float>> thumb;
        std::atomic<bool> drawValueText { false };
    };

    /** A slider of parameter `index` bound to `parameter`, `rangeType`, with
        a thumb `handleSize` units wide (the row's control extent). Message
        thread; allocates. */
    KRTSlider (KRTAudioParameter& parameter, unsigned index, RangeType rangeType, unsigned handleSize);

    /** The transform that places a thumb rectangle `thumb` (in the slider's
        unrotated frame) in a component `componentHeight` high. Pure. */
    static juce::AffineTransform getTransform (juce::Rectangle<float> thumb, float componentHeight,
                                               const ImmutableData& geometry, bool centreOffset);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    void focusLost (FocusChangeType cause) override;
    void handleArrowKey (ArrowKey key, const juce::ModifierKeys& modifiers) override;
    bool controlHitTest (juce::Point<float> p) override;

    /** The fixed geometry. */
    const ImmutableData& getGeometry() const noexcept { return geometry; }

    /** The thumb rectangle in the unrotated frame (message thread). */
    juce::Rectangle<float> getThumb() const noexcept { return thumb; }

    /** Bounds of the value text last shaped (message thread). */
    juce::Rectangle<float> getTextBounds() const noexcept { return textBounds; }

    /** Emitted each time a new thumb rectangle is published. */
    KRTSignals::Signal<void()> thumbMoved;

protected:
    /** A slider reading `ownRow` in place of the table's row of `index`
        (fixtures with rows the product does not have). */
    KRTSlider (KRTAudioParameter& parameter, unsigned index, RangeType rangeType, unsigned handleSize, const QZParameter& ownRow);

    void updateControl() override;
    void onTextChange (juce::String text) override;

private:
    juce::Path thumbPath() const;
    void forceValueText();
    void hideForcedValueText();

    ImmutableData geometry;
    std::shared_ptr<ControlPainter> sliderPainter;
    bool showValueText = false;
    bool valueTextForced = false;
    juce::Rectangle<float> thumb;
    juce::Rectangle<float> textBounds;
};
