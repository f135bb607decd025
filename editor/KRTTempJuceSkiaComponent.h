#pragma once

#include "KRTSignals.h"
#include "KRTSkiaJuceComponent.h"

/**
 * A Skia-painted framework component that can stand where a toolkit widget
 * is expected: it answers the widget interface (mouse exit, per-frame
 * update, enablement signal) with no behaviour of its own and passes
 * clicks to its parent. Message thread.
 */
class KRTTempJuceSkiaComponent : public KRTSkiaJuceComponent
{
public:
    ~KRTTempJuceSkiaComponent() override;

    /** Passes the event to the parent's mouseDown; nothing without a parent. */
    void mouseDown (const juce::MouseEvent& e) override;

    /** Takes clicks (for itself and its children) exactly while enabled, then
        emits `enablementSignal`. */
    void enablementChanged() override;

    using juce::Component::mouseExit;
    /** The pointer left; nothing to do here. */
    virtual void mouseExit() {}

    /** Per-frame update; such a component never needs one (false). */
    virtual bool update (bool force);

    /** Emitted after the component was enabled or disabled. */
    KRTSignals::Signal<void()> enablementSignal;
};
