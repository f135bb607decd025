#pragma once

#include "KRTControl.h"
#include "KRTControlPainter.h"
#include "TLMDataMover.h"

#include <atomic>

class KRTSketchPublic;

/**
 * The parameter control of a parameter that the product display draws and
 * handles with the mouse itself. It keeps everything a control has (value,
 * keys, typed entry, tooltip, focus ring, dimming), passes every mouse event
 * on to the display's host component, and draws at most its value and unit
 * texts inside the rectangle its painter holds (empty unless someone sets
 * it: then it draws nothing and takes no hits).
 *
 * Message thread; the painter draws on the render thread.
 */
class KRTSketchControl : public KRTControl
{
public:
    /** Draws the value and unit texts inside `drawRect`. */
    class ControlPainter : public KRTControl::Painter
    {
    public:
        ControlPainter (KRTSkiaComponent* owner, const QZParameter& row, float value);
        /** Nothing when hidden or `drawRect` is empty. Render thread. */
        void skPaintControl (SkCanvas* canvas, const Data& data) override;

        /** Where the texts go, control coordinates; handed over whole so a
            frame never sees a torn rectangle. Read on the render thread. */
        TLMDataMover<juce::Rectangle<float>> drawRect;
        /** Where the control takes the mouse; read on the message thread. */
        TLMDataMover<juce::Rectangle<float>> hitRect;
        std::atomic<bool> hidden { false };
        std::atomic<float> cornerRadius { 0.0f }; ///< of both rectangles, px
        std::atomic<float> angle { 0.0f };        ///< rotation about the centre of `drawRect`, radians
    };

    /** A sketch control of parameter `index` bound to `parameter`, passing
        its mouse events to `sketchHost` (may be null: then they go nowhere).
        Message thread; allocates. */
    KRTSketchControl (KRTAudioParameter& parameter, unsigned index, KRTSketchPublic* sketchHost);

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    /** Inside the painter's rounded `hitRect`; never while hidden when
        `hideBlocksHits` is set. */
    bool hitTest (int x, int y) override;

    /** The painter. */
    ControlPainter& getSketchPainter() const noexcept { return *sketchPainter; }

    bool valueInTooltip = false; ///< the tooltip shows the value after the name
    bool hideBlocksHits = true;  ///< a hidden painter makes the hit test fail

protected:
    void updateControl() override;

private:
    void forward (void (juce::Component::*handler) (const juce::MouseEvent&), const juce::MouseEvent& e);

    std::shared_ptr<ControlPainter> sketchPainter;
    KRTSketchPublic* const sketchHost;
};
