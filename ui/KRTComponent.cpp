/*
 * Default widget behaviour: reports no change, forwards clicks to the parent and signals
 * enablement changes.
 */
#include "KRTComponent.h"

bool KRTComponent::update (bool)
{
    return false;
}

void KRTComponent::mouseDown (const juce::MouseEvent& e)
{
    if (auto* parent = getParentComponent())
        parent->mouseDown (e);
}

void KRTComponent::enablementChanged()
{
    enablementSignal();
}
