#pragma once

#include "KRTComponent.h"
#include "KRTSignals.h"
#include "KRTTextButton.h"
#include "QZProductTables.h"

#include <map>
#include <memory>

/**
 * The three large buttons over the sidebar: the current-settings symbol at
 * the top, the advanced-pane button in the middle (value 1 while the pane is
 * open) and the plug-in options symbol at the bottom. The strip itself
 * takes no clicks, so a click beside the buttons reaches what lies below.
 * What a click does belongs to `KRTToolbarActions`. Message thread only.
 */
class KRTTaskButtons : public KRTComponent, public KRTSignals::Trackable
{
public:
    /** Builds the buttons of the sidebar section in id order and takes the
        strip's place (538, 0, 62, 372) in base window units. Allocates. */
    KRTTaskButtons();
    ~KRTTaskButtons() override;

    /** Makes and adds the button `id`, its glyph size from its table row. Allocates. */
    void createButton (QZTaskButtonId id);

    /** Sets button `id` to `value` without a pulse; nothing for an id the
        strip does not have. */
    void setButtonValue (QZTaskButtonId id, unsigned value);

    /** The button `id`, or nullptr when the strip has none. */
    KRTTextButton* getButton (QZTaskButtonId id) const;

    /** The tooltip of button `id`; empty for an id without one. */
    static juce::String getStringForButton (QZTaskButtonId id);

    /** Places each button at its table rectangle (truncated), x relative to the strip. */
    void resized() override;

    /** Updates every button; returns false. */
    bool update (bool force) override;

    /** The strip's buttons by id, each also a child component of the strip. */
    std::map<QZTaskButtonId, std::unique_ptr<KRTTextButton>> buttons;
};
