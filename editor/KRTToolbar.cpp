/*
 * Builds a bar of glyph buttons for one table section and restyles them from the current palette.
 * The constructor and lookAndFeelChanged both run createButton over the section's rows.
 * createButton reuses any button already in the map, so a restyle keeps each button's value and
 * child status. It also reads the accent from the palette on every call, so a theme change reaches
 * every glyph colour. resized places the buttons from the same table, and update polls them all.
 */
#include "KRTToolbar.h"

namespace
{
const juce::Colour transparentWhite (0x00FFFFFFu);
const char* const kSymbolFamily = "Tlm Symbols";

// Turns one code point into a one-character string for the symbol font.
juce::String glyph (juce::juce_wchar codePoint) { return juce::String::charToString (codePoint); }

juce::AttributedString textIn (const juce::String& text, const juce::Font& font, juce::Colour colour)
{
    juce::AttributedString s;
    s.append (text, font, colour);
    return s;
}

juce::Font symbolFont (float size) { return juce::Font (kSymbolFamily, size, juce::Font::plain); }

/** A faint text for value 0 and a full one for value 1: the button fades
    while it has nothing to do. */
void setFadingText (KRTTextButton& b, const juce::String& text, float size, juce::Colour faint, juce::Colour full)
{
    b.setButtonText (0, textIn (text, symbolFont (size), faint), false);
    b.setButtonText (1, textIn (text, symbolFont (size), full), false);
}

void setStyle (KRTTextButton& b, int style)
{
    // Staged values only take effect at pushData, so every style change here ends with it.
    b.painter->data.staged.style = style;
    b.pushData();
}

void setStyle (KRTTextButton& b, int style, bool outline)
{
    // The outline is staged before the shared overload pushes, so both changes land in one push.
    b.painter->data.staged.outline = outline;
    setStyle (b, style);
}

void setColours (KRTTextButton& b, std::initializer_list<int> keys, juce::Colour colour)
{
    // Each key is a palette slot of the button's own scaffold; the same colour goes into every
    // listed slot.
    for (const int key : keys)
        b.scaffold->setColorInPalette (key, colour);
}
} // namespace

KRTToolbar::KRTToolbar (QZTaskButtonSection ownSection)
    : section (ownSection)
{
    // Inside the constructor, the virtual getStringForButton resolves to this class's version,
    // because derived parts are not built yet.
    for (const auto& [id, row] : QZ_TaskButtons)
        if (row.section == section)
            createButton (id);
}

KRTToolbar::~KRTToolbar()
{
    // The buttons go before the component bases.
    buttons.clear();
}

juce::Colour KRTToolbar::accent() const
{
    return scaffold->findColorInPalette (accentColourKey);
}

KRTTextButton* KRTToolbar::getButton (QZTaskButtonId id) const
{
    const auto found = buttons.find (id);
    return found != buttons.end() ? found->second.get() : nullptr;
}

void KRTToolbar::createButton (QZTaskButtonId id)
{
    // operator[] makes an empty slot on first use; a later call finds the existing button and only
    // restyles it.
    auto& slot = buttons[id];
    if (slot == nullptr)
        slot = std::make_unique<KRTTextButton> ((unsigned) id, 2u);
    KRTTextButton& b = *slot;

    const juce::Colour a = accent();
    const juce::Colour halfWhite = juce::Colours::white.withAlpha ((juce::uint8) 0x80);
    b.setWantsKeyboardFocus (false);

    switch (id)
    {
        case QZTaskUndo:
        case QZTaskRedo:
            // Value 0 draws the glyph at alpha 0x59 of the accent, and value 1 in the full accent.
            setFadingText (b, glyph (id == QZTaskUndo ? 0xE110 : 0xE111), 17.0f, a.withAlpha ((juce::uint8) 0x59), a);
            setColours (b, { KRTTextButton::fillOff, KRTTextButton::fillOn }, transparentWhite);
            setStyle (b, KRTTextButton::rectangle, false);
            b.cyclesOnClick = false;
            b.setDisabledForValue (0);
            break;

        case QZTaskPreviousPreset:
        case QZTaskNextPreset:
            b.setButtonText (textIn (glyph (id == QZTaskPreviousPreset ? 0xE80A : 0xE80B), symbolFont (21.0f), a), false);
            setColours (b, { KRTTextButton::hoverFill }, a.withAlpha ((juce::uint8) 0x26));
            setStyle (b, KRTTextButton::rectangle);
            b.cyclesOnClick = false;
            break;

        case QZTaskPresetName:
            b.setButtonText (textIn ({}, juce::Font (17.0f, juce::Font::plain), a), false);
            setColours (b, { KRTTextButton::fillOff, KRTTextButton::outlineOff, KRTTextButton::outlineOn, KRTTextButton::hoverOutline },
                        transparentWhite);
            setColours (b, { KRTTextButton::fillOn, KRTTextButton::hoverFill }, a.withAlpha ((juce::uint8) 0x26));
            setStyle (b, KRTTextButton::rectangle);
            b.cyclesOnClick = true;
            break;

        case QZTaskA:
        case QZTaskB:
            b.setButtonText (0, textIn (id == QZTaskA ? "A" : "B", symbolFont (18.0f), a.withAlpha ((juce::uint8) 0x59)), false);
            b.setButtonText (1, textIn (id == QZTaskA ? "A" : "B", symbolFont (18.0f), a), false);
            setColours (b, { KRTTextButton::fillOff, KRTTextButton::fillOn }, transparentWhite);
            // Alpha 0 hides the outline while the button is off; when on, the outline shows at
            // half the accent's opacity.
            setColours (b, { KRTTextButton::outlineOff }, a.withAlpha ((juce::uint8) 0));
            setColours (b, { KRTTextButton::outlineOn }, a.withAlpha ((juce::uint8) 0x80));
            setColours (b, { KRTTextButton::hoverFill }, a.withAlpha ((juce::uint8) 0x26));
            setStyle (b, KRTTextButton::roundedRectangle, true);
            b.cyclesOnClick = false;
            break;

        case QZTaskABCopy:
            // Its glyph follows the A/B state (KRTMainToolbar::setABState).
            setStyle (b, KRTTextButton::roundedRectangle);
            b.cyclesOnClick = false;
            break;

        case QZTaskPreferences:
        case QZTaskDiagnostics:
        case QZTaskLanguage:
        case QZTaskManual:
        case QZTaskSettingsURL:
        {
            // The chained conditional picks one glyph per id; any id not named earlier falls
            // through to the last glyph, which here belongs to the settings-URL button.
            const juce::juce_wchar code = id == QZTaskPreferences ? 0xE104
                                        : id == QZTaskDiagnostics ? 0xE11E
                                        : id == QZTaskLanguage    ? 0xE11C
                                        : id == QZTaskManual      ? 0xE11B
                                                                  : 0xE11D;
            b.setButtonText (textIn (glyph (code), symbolFont (17.0f), halfWhite), false);
            setStyle (b, KRTTextButton::roundedRectangle);
            // The menu buttons stay at 1 while their menu is open.
            b.cyclesOnClick = id != QZTaskManual && id != QZTaskSettingsURL;
            break;
        }

        case QZTaskEnlarge:
        case QZTaskShrink:
            // Value 0 draws white at alpha 0x40 and value 1 at half white, so value 0 looks
            // dimmer.
            setFadingText (b, glyph (id == QZTaskEnlarge ? 0xE23B : 0xE23A), 17.0f,
                           juce::Colours::white.withAlpha ((juce::uint8) 0x40), halfWhite);
            setColours (b, { KRTTextButton::fillOff, KRTTextButton::fillOn }, transparentWhite);
            setStyle (b, KRTTextButton::roundedRectangle);
            b.cyclesOnClick = false;
            b.setDisabledForValue (0);
            break;

        default:
            // Any other id keeps its text and style but still gets a tooltip and a place in the
            // bar.
            break;
    }

    b.setTipText (getStringForButton (id));
    // Restyling calls come back through here, so the button is added as a child only the first
    // time.
    if (b.getParentComponent() != this)
        addAndMakeVisible (b);
}

juce::String KRTToolbar::getStringForButton (QZTaskButtonId id) const
{
    switch (id)
    {
        case QZTaskUndo: return "Undo";
        case QZTaskRedo: return "Redo";
        case QZTaskPreviousPreset: return "Prev Preset";
        case QZTaskPresetName: return "Presets";
        case QZTaskNextPreset: return "Next Preset";
        case QZTaskA:
        case QZTaskB: return "Toggle A/B";
        case QZTaskPreferences: return "Preferences";
        case QZTaskDiagnostics: return "Diagnostics";
        case QZTaskManual: return "Manual";
        case QZTaskSettingsURL: return "Settings URL";
        case QZTaskLanguage: return "Language";
        case QZTaskShrink: return "Shrink Interface";
        case QZTaskEnlarge: return "Enlarge Interface";
        default: return {};
    }
}

void KRTToolbar::resized()
{
    for (const auto& [id, button] : buttons)
    {
        const auto& r = QZ_TaskButtons.at (id).bounds;
        // Table rectangles are in window units. Subtracting the bar's position at call time makes
        // them relative to the bar, so a later move without a resize leaves them stale.
        button->setBounds ((int) r.getX() - getX(), (int) r.getY() - getY(), (int) r.getWidth(), (int) r.getHeight());
    }
}

bool KRTToolbar::update (bool force)
{
    bool changed = false;
    for (const auto& [id, button] : buttons)
        changed = button->update (force) || changed;
    return changed;
}

void KRTToolbar::lookAndFeelChanged()
{
    // Same loop as the constructor; since the buttons already exist, this only restyles them with
    // the new palette's accent and reruns the virtual tooltip lookup.
    for (const auto& [id, row] : QZ_TaskButtons)
        if (row.section == section)
            createButton (id);
}
