#pragma once

#include "KRTComponent.h"
#include "KRTFocusRing.h"
#include "KRTSignals.h"
#include "KRTSlider.h"
#include "TLMDataMover.h"

#include "include/core/SkRect.h"

#include <atomic>
#include <memory>

/**
 * One on-screen element for a pair of parameters that together describe a
 * range: two slider ends stacked one above the other (the low end drives
 * parameter i, the high end parameter i + 1), a translucent band between
 * their thumbs and connector lines from the band to the thumbs. It owns the
 * two ends and forwards keys and updates to them; arrows move both ends.
 *
 * Message thread; the painter draws on the render thread from the record
 * it is handed.
 */
class KRTRangeControl : public KRTComponent, public KRTFocusRing, public KRTSignals::Trackable
{
public:
    /** Draws the label drawings, the band and the connectors. */
    class Painter : public KRTSkiaComponent::PainterBase
    {
    public:
        /** What the painter draws, in the range control's coordinates. */
        struct Data
        {
            juce::Point<float> lowCentre;  ///< centre of the low end's thumb
            juce::Point<float> highCentre; ///< centre of the high end's thumb
            SkRect band = SkRect::MakeEmpty(); ///< left = low centre x, right = high centre x, the gap's top and bottom
            std::uint32_t bandColour = 0;  ///< ARGB
        };

        /** A painter for `owner` drawing the labels through `endPainter`
            (the low end's painter). Message thread; publishes a zero record. */
        Painter (KRTSkiaComponent& owner, std::shared_ptr<KRTControl::Painter> endPainter);
        void skPaint (SkCanvas* canvas) override;

        const std::shared_ptr<KRTControl::Painter> endPainter;
        TLMDataMover<Data> mover;
    };

    /** Keyboard focus moves between the two ends: default and previous the
        low end, next the high end, each only while it takes focus. */
    class KRTKeyboardFocusTraverser : public juce::KeyboardFocusTraverser
    {
    public:
        KRTKeyboardFocusTraverser (juce::Component* lowEnd, juce::Component* highEnd) : low (lowEnd), high (highEnd) {}
        juce::Component* getDefaultComponent (juce::Component*) override { return usable (low); }
        juce::Component* getPreviousComponent (juce::Component*) override { return usable (low); }
        juce::Component* getNextComponent (juce::Component*) override { return usable (high); }

    private:
        static juce::Component* usable (juce::Component* c)
        {
            return c != nullptr && c->getWantsKeyboardFocus() && c->isEnabled() ? c : nullptr;
        }
        juce::Component* const low;
        juce::Component* const high;
    };

    /** A range control over parameter `index` (the low end, bound to
        `lowParameter`) and `index` + 1 (the high end, bound to
        `highParameter`), thumbs `handleSize` units wide. Message thread;
        allocates. */
    KRTRangeControl (KRTAudioParameter& lowParameter, KRTAudioParameter& highParameter, unsigned index, unsigned handleSize);
    ~KRTRangeControl() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void resized() override;
    /** Per-tick upkeep of both ends, the band and the fade; true when
        anything changed. */
    bool update (bool force) override;

    /** A thumb moved: the band follows on the next update. */
    void updateSliderPosition() { needsUpdate.store (true); }
    /** Takes mouse clicks (for itself and the ends) only while neither end
        nor any of their ancestors is disabled. */
    void rangeEnablementChanged();

    const std::shared_ptr<KRTSlider>& getLowEnd() const noexcept { return lowEnd; }
    const std::shared_ptr<KRTSlider>& getHighEnd() const noexcept { return highEnd; }
    const std::shared_ptr<Painter>& getRangePainter() const noexcept { return rangePainter; }

protected:
    /** A range control over two ends made by the caller (fixtures with rows
        the product does not have). */
    KRTRangeControl (std::shared_ptr<KRTSlider> lowEnd, std::shared_ptr<KRTSlider> highEnd);

private:
    void handFocusOn();
    static bool disabledUpwards (const juce::Component* c);

    std::shared_ptr<KRTSlider> lowEnd;
    std::shared_ptr<KRTSlider> highEnd;
    std::shared_ptr<Painter> rangePainter;
    std::atomic<bool> mouseIsDown { false };
    std::atomic<bool> needsUpdate { false };
};
