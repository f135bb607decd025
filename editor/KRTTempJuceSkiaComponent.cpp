/*
 * Fits the Skia component to the widget interface: clicks go to the parent, and enablement toggles
 * click interception and then fires a signal.
 */
#include "KRTTempJuceSkiaComponent.h"

// The signal's own destructor cuts every connection.
KRTTempJuceSkiaComponent::~KRTTempJuceSkiaComponent() = default;

void KRTTempJuceSkiaComponent::mouseDown (const juce::MouseEvent& e)
{
    if (auto* parent = getParentComponent())
        parent->mouseDown (e);
}

void KRTTempJuceSkiaComponent::enablementChanged()
{
    const bool enabled = isEnabled();
    setInterceptsMouseClicks (enabled, enabled);
    enablementSignal();
}

bool KRTTempJuceSkiaComponent::update (bool) { return false; }
