/*
 * Stacks the browser's section headers from the top and keeps its own height equal to the sum of
 * their heights. Arrow keys move the controller's selection, and each selection change resizes the
 * list and repaints every child.
 */
#include "KRTPresetComponent.h"

#include "KRTPresetController.h"

KRTPresetComponent::KRTPresetComponent (std::shared_ptr<KRTPresetController> c) : controller (std::move (c))
{
    // Clicks go to the headers and rows, never to the list itself.
    setInterceptsMouseClicks (false, true);
    setWantsKeyboardFocus (true);
}

KRTPresetComponent::~KRTPresetComponent() = default;

bool KRTPresetComponent::keyPressed (const juce::KeyPress& key)
{
    // An empty list has no selection to move from.
    if (! controller->currentSelection.isValid() || controller->presets.empty())
        return false;
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::downKey || code == juce::KeyPress::rightKey)
        return controller->SelectNextPreset (false);
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::leftKey)
    {
        const auto index = controller->currentSelection.get();
        // At index 0 nothing moves and the key is reported as unhandled.
        return index > 0 && controller->SetCurrentSelection (index - 1, KRTPresetController::Broadcast, true);
    }
    return false;
}

void KRTPresetComponent::resized()
{
    int y = 0;
    for (const auto& header : headers)
    {
        header->setTopLeftPosition (0, y);
        // Each header starts where the previous one ends, so the heights set in getHeightForWidth
        // decide where each header sits.
        y = header->getBottom();
    }
}

int KRTPresetComponent::heightForWidth (int width)
{
    int height = 0;
    for (const auto& header : headers)
        height += header->getHeightForWidth (width);
    return height;
}

void KRTPresetComponent::resizeIfNeeded()
{
    setSize (getWidth(), heightForWidth (getWidth()));
    // setSize calls resized only when the size changes, so the headers are restacked here as well
    // for the case where their heights changed but the total did not.
    resized();
}

void KRTPresetComponent::OnSelectionChange()
{
    resizeIfNeeded();
    skiaRepaintChildren();
}
