#pragma once

#include "KRTColorPalette.h"
#include "KRTControl.h"
#include "KRTParagraphDictionary.h"
#include "KRTUserPrefs.h"
#include "QZParameter.h"
#include "QZThemeColor.h"
#include "TLMChecked.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>
#include <vector>

class SkCanvas;

/**
 * The window's one look-and-feel: the light and dark colour themes, held in
 * a palette that painters read on the render thread and registered as JUCE
 * colour ids so that JUCE's own menus, tooltips and scroll bars follow the
 * theme. Reached through juce::SharedResourcePointer<KRTLookAndFeelWrapper>.
 *
 * Construction and `setDarkMode` run on the message thread; `palette` and
 * `getDarkMode` may be read on any thread.
 *
 * It also answers the fonts of text buttons, menus and control values, the
 * colours of controls by their parameter rows, and draws JUCE's pop-up menu
 * rows and tooltips with Skia so that they match the rest of the window.
 * The menu and tooltip operations lay text out in two small paragraph
 * caches without a lock: message thread only.
 */
class KRTLookAndFeel : public juce::LookAndFeel_V4, public KRTControl::LookAndFeelMethods
{
public:
    /** Light colours, dark mode Auto, every colour registered with JUCE. */
    KRTLookAndFeel();

    /** Switches the palette to the dark colours for On and to the light ones
        for anything else, then registers every colour with JUCE again.
        Message thread. */
    void setDarkMode (KRTUserPrefs::DarkMode mode);

    /** The mode last given to setDarkMode (Auto before the first call). */
    KRTUserPrefs::DarkMode getDarkMode() const noexcept;

    /** The base colour list when `mode` is absent; otherwise the list that
        depends on the mode (dark for On, light for anything else). */
    static std::vector<KRTColorPalette::Entry> getColorsForDarkMode (TLMChecked<KRTUserPrefs::DarkMode> mode);

    //==========================================================================
    // Fonts. Any thread; they only make juce::Font values.

    /** The default typeface at 0.7 × `buttonHeight` (JUCE keeps font heights
        within 0.1 ... 10000). */
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    /** "Corvane Text Bold" at 17. */
    juce::Font getPopupMenuFont() override;

    /** The unit suffix after a control's value: "Tlm Numbers Compressed
        Regular" at 21, whatever the text. */
    juce::Font getFontForSuffixString (const juce::String& suffix) const override;

    /** The value font of `control`, from its parameter row alone (the text
        and the flags are not used). */
    juce::Font getFontForValueString (const juce::String& text, const KRTControl& control, bool allowed,
                                      bool hasLabel) const override;

    /** The value font of a control from its parameter row alone: by
        `valueFont` (0 the numbers font, narrower for style 10; 1 the bold text
        font; 2 the symbol font; else JUCE's default font), then its height by
        `controlKind` (3 and 7: 14 for style 7 else 18; 8: 24). */
    static juce::Font getFontForValueString (const QZParameter& row);

    /** = getFontForValueStringInternal. */
    juce::Font getFontForValueString (const juce::String& text, bool bold, bool symbols) const override;

    /** A value font chosen by the text's first code point: the symbol font
        (36 for a private-use code point, 21 otherwise) when `symbols` is set,
        for private-use code points, digits, '-' and '+'; else the bold text
        font at 19 when `bold`; else the default typeface at 19, italic. */
    static juce::Font getFontForValueStringInternal (const juce::String& text, bool bold, bool symbols);

    //==========================================================================
    // Control colours. Any thread: they read the dark mode atomically.

    /** Opaque colour of a control whose parameter row is `row`: the dark
        colours when the dark mode is On, the light ones otherwise (also
        before any setDarkMode); the row's hover colour for `which` 1 when the
        row has one, its main colour otherwise. */
    juce::Colour getThemeColor (const QZParameter& row, QZThemeColor which) const;

    /** getThemeColor (row, main colour). */
    juce::Colour getSecondaryColor (const QZParameter& row) const;

    /** getThemeColor for the table row of the control's parameter. */
    juce::Colour getThemeColor (const KRTControl& control, QZThemeColor which) const override;

    /** getSecondaryColor for the table row of the control's parameter. */
    juce::Colour getSecondaryColor (const KRTControl& control) const override;

    //==========================================================================
    // Pop-up menus. Message thread (the menu cache has no lock).

    /** Paints the row with Skia over g's clip bounds through
        drawSkiaPopupMenuItem (not a header). */
    void drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area, bool isHighlighted,
                                       const juce::PopupMenu::Item& item, const juce::PopupMenu::Options&) override;

    /** Draws one menu row into `area` on `canvas`: a separator line, or the
        highlight, tick, sub-menu arrow and text (bold for a header row, at 50%
        alpha when disabled). The text is neither clipped nor shortened.
        Allocates on a cache miss. */
    void drawSkiaPopupMenuItem (SkCanvas* canvas, const juce::Rectangle<int>& area, bool isHighlighted,
                                const juce::PopupMenu::Item& item, bool isHeader);

    /** The six-argument form, not a header. */
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& width,
                                    int& height) override;

    /** A separator is 50 × 8; otherwise the laid-out text's longest line + 30
        by its height + 7 (header) or + 4, truncated to whole pixels.
        `standardMenuItemHeight` is not used. */
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& width,
                                    int& height, bool isHeader);

    //==========================================================================
    // Tooltips. Message thread (the tooltip cache has no lock).

    /** Where a tooltip for `text` goes: 8 right of and 18 below the mouse
        (clamped into `parent`), flipped above and to the left where it would
        leave `parent` at the bottom or right, and then kept inside `parent`
        on all four sides. */
    juce::Rectangle<int> getTooltipBounds (const juce::String& text, juce::Point<int> mouse,
                                           juce::Rectangle<int> parent) override;

    /** Fills (0, 0, width, height) with the tooltip background and paints the
        text at (5, 1), with Skia. */
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;

    /** The theme colours by id; ids never change after construction. */
    KRTColorPalette palette;

private:
    void registerColours();

    std::atomic<std::int32_t> darkMode { (std::int32_t) KRTUserPrefs::DarkMode::Auto };
    /** Laid-out tooltip texts. */
    KRTParagraphDictionary tooltipGrafs { 2 };
    /** Laid-out menu row texts. */
    KRTParagraphDictionary menuGrafs { 20 };
};
