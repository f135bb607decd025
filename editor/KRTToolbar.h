#pragma once

#include "KRTComponent.h"
#include "KRTSignals.h"
#include "KRTTextButton.h"
#include "QZProductTables.h"

#include <map>
#include <memory>

/**
 * A bar of glyph buttons built from the task-button table: one two-state
 * `KRTTextButton` per table row of its section, placed at the row's
 * rectangle relative to the bar, styled with glyphs of the symbol font in
 * the theme's toolbar colour and given its tooltip. The bar draws nothing
 * itself; the editor sets its bounds, the buttons' tooltip flags and
 * connects their signals.
 *
 * Message thread only. Buttons are never removed: a second `createButton`
 * for an id restyles the same button and keeps its value.
 */
class KRTToolbar : public KRTComponent, public KRTSignals::Trackable
{
public:
    /** Palette key of the toolbar text colour (the accent). */
    static constexpr int accentColourKey = 0x3000005;

    /** Builds the buttons of every table row of `section`, in id order. Allocates. */
    explicit KRTToolbar (QZTaskButtonSection section);
    ~KRTToolbar() override;

    /** Makes the button `id` (two states) or restyles the existing one with
        the current accent, and gives it its tooltip. Allocates. */
    void createButton (QZTaskButtonId id);

    /** The tooltip of button `id`; empty for an id without one. */
    virtual juce::String getStringForButton (QZTaskButtonId id) const;

    /** The button `id`, or nullptr when this bar has none. */
    KRTTextButton* getButton (QZTaskButtonId id) const;

    /** Places each button at its table rectangle (truncated) less the bar's
        position at the time of the call. */
    void resized() override;

    /** Updates every button; true when any changed. */
    bool update (bool force) override;

    /** Restyles every button from the current palette, keeping values. */
    void lookAndFeelChanged() override;

    /** The colour the bar's palette holds under `accentColourKey`. */
    juce::Colour accent() const;

    /** The table section whose buttons the bar holds; fixed. */
    const QZTaskButtonSection section;
    /** The bar's buttons by id, each also a child component of the bar. */
    std::map<QZTaskButtonId, std::unique_ptr<KRTTextButton>> buttons;
};
