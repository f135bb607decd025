#pragma once

#include "KRTAudioProcessorEditor.h"

#include <functional>
#include <memory>
#include <vector>

class KRTControl;

/**
 * Tab and Shift-Tab between the parameter controls in the product's fixed
 * tab order (`QZ_TabIndexToPid`), not in the order of the component tree.
 * Positions whose control cannot take the focus now are skipped; after one
 * full round of positions without a taker the traversal gives up and returns
 * no component. The framework asks the editor for a new traverser at every
 * keyboard focus move, so the advanced-pane flag it copies is current.
 * Message thread.
 */
class KRTAudioProcessorEditor::KRTKeyboardFocusTraverser : public juce::KeyboardFocusTraverser
{
public:
    KRTKeyboardFocusTraverser (KRTAudioProcessorEditor& editor, const std::vector<std::shared_ptr<KRTControl>>& controls,
                               bool advancedPaneOpen);

    /** The editor when it wants keyboard focus and is enabled, else none. */
    juce::Component* getDefaultComponent (juce::Component* parent) override;
    /** The next control that wants the focus after `current`, or none. */
    juce::Component* getNextComponent (juce::Component* current) override;
    /** The previous control that wants the focus before `current`, or none. */
    juce::Component* getPreviousComponent (juce::Component* current) override;

    /** Whether the control at tab position `position` (0 to 39) can take the
        focus now: its area is shown, it and its parents are enabled and
        showing, it wants the focus and no modal view covers it. */
    bool wantsFocus (unsigned position) const;

    /** The first tab position from `start` on, stepping forward or backward
        and wrapping, for which `wants` holds; −1 after a full round without. */
    static int findPosition (unsigned start, bool forward, const std::function<bool (unsigned)>& wants);

private:
    juce::Component* step (juce::Component* current, bool forward) const;

    KRTAudioProcessorEditor& editor;
    const std::vector<std::shared_ptr<KRTControl>>& controls;
    const bool advancedPaneOpen;
};
