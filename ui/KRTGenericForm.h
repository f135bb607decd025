#pragma once

#include "KRTMetaComponent.h"

#include <memory>
#include <vector>

/**
 * A form of rows (widgets or plain JUCE components), filled once. Each row's
 * own y is the space above it; the rows are centred in the widest row's
 * width and the block sits at the golden section of the free height (or at
 * the top). A row whose property "floating" is true takes no space and is
 * placed by its own offset from the bottom of the rows before it. The Tab
 * key follows the row order. Message thread.
 */
class KRTGenericForm : public KRTMetaComponent
{
public:
    /** Tab order over a copy of the form's rows, wrapping at both ends and
        skipping rows that cannot take the focus. */
    class GenericFormFocusTraverser : public juce::KeyboardFocusTraverser
    {
    public:
        explicit GenericFormFocusTraverser (std::vector<std::shared_ptr<juce::Component>> rows);
        ~GenericFormFocusTraverser() override;

        /** None. */
        juce::Component* getDefaultComponent (juce::Component*) override { return nullptr; }
        juce::Component* getNextComponent (juce::Component* current) override;
        juce::Component* getPreviousComponent (juce::Component* current) override;

    private:
        juce::Component* step (juce::Component* current, int direction) const;
        std::vector<std::shared_ptr<juce::Component>> rows;
    };

    /** Replaces the JUCE children by `newRows`, all shown, and repaints them. */
    void addComponents (std::vector<std::shared_ptr<juce::Component>> newRows);

    /** Places the rows by their transforms (their bounds stay as given). */
    void resized() override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    /** Rounds to the nearest integer, halves away from zero. */
    static int roundHalfAway (float value);

    std::vector<std::shared_ptr<juce::Component>> rows;
    bool goldenSection = true;
};
