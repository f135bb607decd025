#pragma once

#include "KRTSignals.h"
#include "KRTSkiaComponent.h"

/**
 * Base of the widgets the editor updates on every tick of its 16 ms timer:
 * `update` reports whether anything changed. Clicks that a widget does not
 * use go on to its parent. Message thread.
 */
class KRTComponent : public KRTSkiaComponent
{
public:
    using juce::Component::mouseExit;

    /** The pointer left the widget; widgets that track hovering override it. */
    virtual void mouseExit() {}

    /** Called on every editor tick; returns true when anything changed.
        `force` asks for an update even while hidden. */
    virtual bool update (bool force);

    /** Passes the same event, unchanged, to the parent; nothing without one. */
    void mouseDown (const juce::MouseEvent& e) override;

    /** Emits `enablementSignal`. */
    void enablementChanged() override;

    /** Emitted when the widget is enabled or disabled. */
    KRTSignals::Signal<void()> enablementSignal;
};
