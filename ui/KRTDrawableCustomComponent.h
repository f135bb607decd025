#pragma once

#include "KRTDrawableComposite.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
 * A pop-up menu row that shows a drawing instead of, or beside, its text: the
 * standard row of the look-and-feel, then the drawing 16 px from the left,
 * in its highlighted form while the row is highlighted. Made by the choices
 * menu of an indexed control from the value's drawing.
 *
 * Message thread (the menu paints it). Expects the process look-and-feel
 * (KRTLookAndFeel); under any other it draws only the drawing.
 */
class KRTDrawableCustomComponent : public juce::PopupMenu::CustomComponent
{
public:
    /** A row standing for (a copy of) `item`, drawn with `normal`, or with
        `highlighted` while highlighted. */
    KRTDrawableCustomComponent (const juce::PopupMenu::Item& item, KRTDrawableComposite normal, KRTDrawableComposite highlighted);

    /** Paints the row with Skia over the whole component. */
    void paint (juce::Graphics& g) override;

    /** The normal drawing's extent (items with empty bounds left out): its
        right edge, rounded up, + 16 by its bottom edge rounded up; 16 × 0
        without a usable item. */
    void getIdealSize (int& width, int& height) override;

    const juce::PopupMenu::Item item;
    const KRTDrawableComposite normal;
    const KRTDrawableComposite highlighted;
};
