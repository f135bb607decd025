#pragma once

#include "KRTControl.h"
#include "KRTControlPainter.h"

/**
 * The parameter control that shows its value as text over a level fill and
 * changes it by dragging anywhere on it, like a draggable number box: a
 * press never changes the value, and every drag is relative to where it
 * started. The full range spans the control's length, but never less than
 * 124 pixels. Message thread; the painter draws on the render thread.
 */
class KRTNumberControl : public KRTControl
{
public:
    /** Draws the level fill, the level marker and the value text. */
    class ControlPainter : public KRTControl::Painter
    {
    public:
        ControlPainter (KRTSkiaComponent* owner, const QZParameter& row, float value);
        void skPaintControl (SkCanvas* canvas, const Data& data) override;

        const juce::Rectangle<float> area;
        const std::int32_t vertical;
        float shownValue; ///< the normalised value as drawn (render thread)
    };

    /** A number control of parameter `index` bound to `parameter`. */
    KRTNumberControl (KRTAudioParameter& parameter, unsigned index);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    /** Moves the value by `distance` over the drag length (no inversion). */
    float setValueFromDistance (float start, juce::Point<float> distance, TLMParameterGranularity g) override;

    /** Pixels that span the whole range: max(width, height, 124) of the control area. */
    float getDragLength() const noexcept { return dragLength; }

protected:
    void updateControl() override;

private:
    const juce::Rectangle<float> area;
    const float textSizeOffset = 0.0f;
    const float dragLength;
    std::shared_ptr<ControlPainter> numberPainter;
};
