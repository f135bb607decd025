/*
 * Moves the keyboard focus through the parameter controls in a fixed tab order. `step` starts one
 * position past, or before, the current control's tab index. `findPosition` then walks the order
 * from there with wrapping. `wantsFocus` checks each position's control for pane, enabled and
 * showing state, focus wish and modal cover. A found position is mapped back to its control
 * through `QZ_TabIndexToPid`. A current component that is not a control starts the search at
 * position 0.
 */
#include "KRTKeyboardFocusTraverser.h"

#include "KRTControl.h"
#include "KRTControlPainter.h"
#include "QZParameter.h"

namespace
{
// There is one tab position per parameter; all the modular arithmetic below uses this count.
constexpr unsigned positions = QZParameterCount;
}

KRTAudioProcessorEditor::KRTKeyboardFocusTraverser::KRTKeyboardFocusTraverser (
    KRTAudioProcessorEditor& e, const std::vector<std::shared_ptr<KRTControl>>& c, bool open)
    : editor (e), controls (c), advancedPaneOpen (open)
{
}

juce::Component* KRTAudioProcessorEditor::KRTKeyboardFocusTraverser::getDefaultComponent (juce::Component*)
{
    return editor.getWantsKeyboardFocus() && editor.isEnabled() ? &editor : nullptr;
}

juce::Component* KRTAudioProcessorEditor::KRTKeyboardFocusTraverser::getNextComponent (juce::Component* current)
{
    return step (current, true);
}

juce::Component* KRTAudioProcessorEditor::KRTKeyboardFocusTraverser::getPreviousComponent (juce::Component* current)
{
    return step (current, false);
}

int KRTAudioProcessorEditor::KRTKeyboardFocusTraverser::findPosition (unsigned start, bool forward,
                                                                       const std::function<bool (unsigned)>& wants)
{
    unsigned position = start % positions;
    for (unsigned tried = 0; tried < positions; ++tried)
    {
        if (wants (position))
            return (int) position;
        // Adding `positions` before subtracting keeps the unsigned value from wrapping below zero:
        // stepping back from 0 gives `positions − 1`.
        position = forward ? (position + 1) % positions : (position + positions - 1) % positions;
    }
    return -1;
}

juce::Component* KRTAudioProcessorEditor::KRTKeyboardFocusTraverser::step (juce::Component* current, bool forward) const
{
    unsigned start = 0;
    if (const auto* control = dynamic_cast<const KRTControl*> (current))
    {
        // A tab index beyond the range is reduced modulo the count rather than rejected.
        const unsigned t = control->getRow().tabIndex % positions;
        start = forward ? (t + 1) % positions : (t + positions - 1) % positions;
    }
    const int found = findPosition (start, forward, [this] (unsigned p) { return wantsFocus (p); });
    if (found < 0)
        return nullptr;
    // `wantsFocus` has already checked that this index is inside `controls` and holds a control.
    return controls.at (QZ_TabIndexToPid[(std::size_t) found]).get();
}

bool KRTAudioProcessorEditor::KRTKeyboardFocusTraverser::wantsFocus (unsigned position) const
{
    const unsigned index = QZ_TabIndexToPid.at (position);
    if (index >= controls.size() || controls[index] == nullptr)
        return false;
    const KRTControl& control = *controls[index];
    const auto area = control.getRow().pane;
    if (! advancedPaneOpen && (area == 2 || area == 3))
        return false;
    // JUCE's enabled state already folds in every ancestor's.
    if (! control.isEnabled())
        return false;
    if (! control.isShowing())
        return false;
    if (! control.getWantsKeyboardFocus())
        return false;
    return ! control.getPainter()->data.staged.coveredByModal;
}
