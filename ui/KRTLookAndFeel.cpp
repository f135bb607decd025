/*
 * Builds the theme palette from fixed base, light and dark colour lists and mirrors it into JUCE's
 * colour ids, so that JUCE's menus, tooltips, text editors and scroll bars use the same colours
 * the Skia painters read. setDarkMode stores the mode atomically, overwrites the entries that
 * depend on the mode and registers every colour again. getThemeColor reads that same mode to pick
 * a parameter row's light or dark colour. Fonts are chosen from parameter-row fields or from the
 * first character of a value text. Menu rows and tooltips are measured and painted through two
 * paragraph caches, and painting happens inside a one-shot Skia paint over the JUCE graphics
 * context.
 */
#include "KRTLookAndFeel.h"

#include "KRTDrawText.h"
#include "KRTSkiaComponent.h"
#include "QZProductTables.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkPaint.h"

#include <algorithm>
#include <cmath>

namespace
{
using Mode = KRTUserPrefs::DarkMode;

// Maps a 0–1 channel to 0–255 by rounding and clamps input outside that range: 0.5 gives 128
// (127.5 rounds away from zero), 1.2 gives 255 and -0.1 gives 0.
juce::uint8 channel (float value)
{
    return (juce::uint8) std::clamp (std::lround (value * 255.0f), 0L, 255L);
}

// Built from the red, green and blue channels alone, so the result is fully opaque.
juce::Colour opaque (const TLMRGBColor& c)
{
    return juce::Colour (channel (c.red), channel (c.green), channel (c.blue));
}

// The theme colour's hue at full brightness, its saturation capped, alpha 140.
juce::Colour tint (juce::Colour theme, float saturationLimit)
{
    // Alpha 140 is about 55% of 255. A theme saturation of 0.9 comes out as 0.8 in dark mode and
    // as 0.4 in light mode, which are the limits modeColours passes.
    return juce::Colour (theme.getHue(), std::min (theme.getSaturation(), saturationLimit), 1.0f, (juce::uint8) 140);
}

// The font families the text layer knows by name (see KRTTextCache).
const char* const kBoldTextFamily = "Corvane Text Bold";
const char* const kSymbolFamily = "Tlm Symbols";
const char* const kNumbersFamily = "Tlm Numbers Compressed Regular";
const char* const kNarrowNumbersFamily = "Tlm Numbers Super Compressed Regular";

// The sub-menu arrow of the symbol font and the tick, in UTF-8.
const char* const kSubMenuArrow = "\xee\x88\xb8"; // U+E238
const char* const kTick = "\xe2\x9c\x94";         // U+2714

constexpr float kMenuTextSize = 14.0f;
constexpr float kTooltipTextSize = 14.0f;

// The Private Use Area of the Basic Multilingual Plane, where symbol-font glyphs such as the
// sub-menu arrow sit.
bool isPrivateUse (juce::juce_wchar c)
{
    return c >= 0xE000 && c <= 0xF8FF;
}

// Antialiased fill in the colour's full ARGB, alpha included.
void fillRect (SkCanvas* canvas, SkRect rect, juce::Colour colour)
{
    SkPaint paint;
    paint.setAntiAlias (true);
    paint.setColor (colour.getARGB());
    canvas->drawRect (rect, paint);
}

// A sub-menu that holds nothing but separators shows no arrow.
bool hasUsableSubMenu (const juce::PopupMenu::Item& item)
{
    if (item.subMenu == nullptr)
        return false;
    // A sub-menu item with ID 0 shows its arrow without a scan. Otherwise the arrow needs at least
    // one entry that is not a separator, so an empty sub-menu also shows none.
    if (item.itemID == 0)
        return true;
    for (juce::PopupMenu::MenuItemIterator it (*item.subMenu); it.next();)
        if (! it.getItem().isSeparator)
            return true;
    return false;
}

// The product table's row of the control's parameter, as the control's own
// copy may be a test's stand-in; an index beyond the table uses that copy.
const QZParameter& tableRow (const KRTControl& control)
{
    const unsigned index = control.getIndex();
    return index < QZ_Parameters.size() ? QZ_Parameters[index] : control.getRow();
}

std::vector<KRTColorPalette::Entry> baseColours()
{
    const juce::Colour theme = opaque (QZ_ThemeColor);
    // These entries do not change with the mode. setDarkMode writes them again only when it is
    // given a mode that fails validation.
    return {
        { 0x3000001, theme },
        { 0x3000002, opaque (QZ_ModalBackgroundColor) },
        { 0x3000003, juce::Colour (0xF2FFFFFF) },
        { 0x3000004, juce::Colour (0xBFFFFFFF) },
        { juce::ToggleButton::tickColourId, juce::Colour (0xFFFFFFFF) },
        { juce::TextEditor::outlineColourId, theme.brighter (0.25f) },
        { juce::TextEditor::focusedOutlineColourId, juce::Colour (0xFFFFFFFF) },
        { juce::TextEditor::textColourId, juce::Colour (0xFFFFFFFF) },
        { juce::TextEditor::highlightColourId, juce::Colour (0x6642A1C7) },
    };
}

std::vector<KRTColorPalette::Entry> modeColours (bool dark)
{
    // Both modes list the same ids in the same order, so switching modes only overwrites ids that
    // were already set at construction.
    const auto pick = [dark] (juce::uint32 light, juce::uint32 darkColour) { return juce::Colour (dark ? darkColour : light); };
    return {
        { 0x3000005, pick (0xD9000000, 0xD9FFFFFF) },
        { 0x3000006, pick (0xFFF2F2F2, 0xFF0D0D0D) },
        { 0x300000b, dark ? opaque (QZ_WashColor_Dark) : opaque (QZ_WashColor) },
        { 0x3000007, dark ? tint (opaque (QZ_ThemeColor_Dark), 0.8f) : tint (opaque (QZ_ThemeColor), 0.4f) },
        { 0x3000008, pick (0xFFF2F2F2, 0xFF393939) },
        { 0x3000009, pick (0xFFF2F2F2, 0xFF2A2A2A) },
        { 0x300000a, pick (0xFFB8B8B8, 0xFF858585) },
        { juce::PopupMenu::textColourId, pick (0xD9000000, 0xD9FFFFFF) },
        { juce::PopupMenu::highlightedTextColourId, pick (0xD9000000, 0xD9FFFFFF) },
        { juce::PopupMenu::highlightedBackgroundColourId, pick (0x4C3388FF, 0xA6408FFF) },
        { juce::PopupMenu::backgroundColourId, pick (0xFFF2F2F2, 0xFF2A2A2A) },
        { juce::TooltipWindow::backgroundColourId, pick (0xFFF2F2F2, 0xFF383838) },
        { juce::TooltipWindow::textColourId, pick (0xD9000000, 0xD9FFFFFF) },
        { juce::ScrollBar::trackColourId, pick (0x26000000, 0x26FFFFFF) },
        { juce::ScrollBar::thumbColourId, pick (0xFF737373, 0xFFA6A6A6) },
    };
}

std::vector<KRTColorPalette::Entry> initialColours()
{
    // Construction starts with the light colours, which matches getThemeColor treating Auto as
    // light.
    auto all = baseColours();
    const auto light = modeColours (false);
    all.insert (all.end(), light.begin(), light.end());
    return all;
}
} // namespace

KRTLookAndFeel::KRTLookAndFeel()
    : palette (initialColours())
{
    // Auto is not On, so the palette and getThemeColor both stay light until setDarkMode is given
    // On.
    darkMode.exchange ((std::int32_t) Mode::Auto);
    // Copies the palette into JUCE's own colour table for this look-and-feel, where JUCE
    // components read their colours.
    registerColours();
}

std::vector<KRTColorPalette::Entry> KRTLookAndFeel::getColorsForDarkMode (TLMChecked<Mode> mode)
{
    // An invalid mode yields only the mode-independent list, so the light or dark entries keep
    // whatever they held.
    if (! mode.isValid())
        return baseColours();
    return modeColours (mode.get() == Mode::On);
}

void KRTLookAndFeel::setDarkMode (Mode mode)
{
    // The mode is stored before the palette changes. A getThemeColor call on another thread can
    // therefore see the new mode while palette reads still return the previous colours.
    darkMode.exchange ((std::int32_t) mode);
    for (const auto& [id, colour] : getColorsForDarkMode (mode))
        palette.setColor (id, colour);
    // JUCE keeps its own copies from setColour, so every palette change must be registered again.
    registerColours();
}

KRTUserPrefs::DarkMode KRTLookAndFeel::getDarkMode() const noexcept
{
    return (Mode) darkMode.load();
}

void KRTLookAndFeel::registerColours()
{
    for (const auto& [id, colour] : palette.getAllColors())
        setColour (id, colour);
}

//==============================================================================
juce::Font KRTLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Example: a 30-pixel button gets a 21-pixel font.
    return juce::Font ((float) buttonHeight * 0.7f);
}

juce::Font KRTLookAndFeel::getPopupMenuFont()
{
    return juce::Font (kBoldTextFamily, 17.0f, juce::Font::plain);
}

juce::Font KRTLookAndFeel::getFontForSuffixString (const juce::String&) const
{
    return juce::Font (kNumbersFamily, 21.0f, juce::Font::plain);
}

juce::Font KRTLookAndFeel::getFontForValueString (const QZParameter& row)
{
    juce::Font font;
    switch (row.valueFont)
    {
        // Style 10 selects the narrower numbers family. A valueFont outside 0–2 keeps JUCE's
        // default font, which keeps its default height unless controlKind sets one below.
        case 0: font = juce::Font (row.style == 10 ? kNarrowNumbersFamily : kNumbersFamily, 21.0f, juce::Font::plain); break;
        case 1: font = juce::Font (kBoldTextFamily, 19.0f, juce::Font::plain); break;
        case 2: font = juce::Font (kSymbolFamily, 36.0f, juce::Font::plain); break;
        default: break;
    }
    // These height overrides apply to whichever font was chosen. controlKind 7 with style 7 gives
    // 14, with any other style 18; controlKind 8 gives 24.
    if (row.controlKind == 3 || row.controlKind == 7)
        font.setHeight (row.style == 7 ? 14.0f : 18.0f);
    else if (row.controlKind == 8)
        font.setHeight (24.0f);
    return font;
}

juce::Font KRTLookAndFeel::getFontForValueString (const juce::String&, const KRTControl& control, bool, bool) const
{
    return getFontForValueString (control.getRow());
}

juce::Font KRTLookAndFeel::getFontForValueString (const juce::String& text, bool bold, bool symbols) const
{
    return getFontForValueStringInternal (text, bold, symbols);
}

juce::Font KRTLookAndFeel::getFontForValueStringInternal (const juce::String& text, bool bold, bool symbols)
{
    // JUCE's String allows index 0 on an empty string and returns 0 there. Empty text therefore
    // picks the symbol font only when `symbols` is set.
    const juce::juce_wchar first = text[0];
    const bool privateUse = isPrivateUse (first);
    // Example: "-3 dB" starts with '-' and gets the symbol family at 21, while a text starting
    // with U+E238 gets it at 36.
    if (symbols || privateUse || juce::CharacterFunctions::isDigit (first) || first == '-' || first == '+')
        return juce::Font (kSymbolFamily, privateUse ? 36.0f : 21.0f, juce::Font::plain);
    if (bold)
        return juce::Font (kBoldTextFamily, 19.0f, juce::Font::plain);
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), 19.0f, juce::Font::italic);
}

//==============================================================================
juce::Colour KRTLookAndFeel::getThemeColor (const QZParameter& row, QZThemeColor which) const
{
    // Auto counts as light here; only On selects the dark colours.
    const bool dark = getDarkMode() == Mode::On;
    const auto& hover = dark ? row.secondaryColorDark : row.secondaryColor;
    // Only a hover request uses the secondary colour, and only when the row defines one for the
    // current mode. Every other case returns that mode's main colour.
    if (which == QZThemeColorHover && hover.has_value())
        return opaque (*hover);
    return opaque (dark ? row.colorDark : row.color);
}

juce::Colour KRTLookAndFeel::getSecondaryColor (const QZParameter& row) const
{
    return getThemeColor (row, QZThemeColorMain);
}

juce::Colour KRTLookAndFeel::getThemeColor (const KRTControl& control, QZThemeColor which) const
{
    return getThemeColor (tableRow (control), which);
}

juce::Colour KRTLookAndFeel::getSecondaryColor (const KRTControl& control) const
{
    return getSecondaryColor (tableRow (control));
}

//==============================================================================
void KRTLookAndFeel::drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area, bool isHighlighted,
                                                   const juce::PopupMenu::Item& item, const juce::PopupMenu::Options&)
{
    const auto clip = g.getClipBounds();
    KRTSkiaComponent::simpleSkiaPaintOnce (g, juce::Rectangle<int> (0, 0, clip.getWidth(), clip.getHeight()).toFloat(),
                                           [&] (SkCanvas* canvas) { drawSkiaPopupMenuItem (canvas, area, isHighlighted, item, false); });
}

void KRTLookAndFeel::drawSkiaPopupMenuItem (SkCanvas* canvas, const juce::Rectangle<int>& area, bool isHighlighted,
                                            const juce::PopupMenu::Item& item, bool isHeader)
{
    const int ax = area.getX(), ay = area.getY(), aw = area.getWidth(), ah = area.getHeight();
    const juce::Colour menuText = palette.getColor (juce::PopupMenu::textColourId);

    if (item.isSeparator)
    {
        SkPaint line;
        line.setAntiAlias (true);
        line.setStyle (SkPaint::kStroke_Style);
        line.setStrokeWidth (1.0f);
        line.setColor (menuText.withAlpha ((juce::uint8) 0x26).getARGB());
        // A 1-pixel line in the menu text colour at alpha 0x26 (about 15%), inset 10 pixels from
        // each side of the row width and 5 pixels down.
        canvas->drawLine (10.0f, 5.0f, (float) aw - 10.0f, 5.0f, line);
        return;
    }

    // An item colour whose ARGB is 0 counts as unset and falls back to the menu text colour.
    const juce::Colour base = item.colour.getARGB() != 0 ? item.colour : menuText;
    const int x0 = ax + 1, y0 = ay + 1;
    // The row is inset 1 pixel on each side. Areas narrower or shorter than 3 pixels collapse to
    // zero size instead of going negative.
    const int w0 = aw < 3 ? 0 : aw - 2;
    const int h0 = ah < 3 ? 0 : ah - 2;

    juce::Colour textColour;
    // A disabled item never gets the highlight, even under the mouse.
    if (isHighlighted && item.isEnabled)
    {
        fillRect (canvas, SkRect::MakeXYWH ((float) x0, (float) y0, (float) w0, (float) h0),
                  palette.getColor (juce::PopupMenu::highlightedBackgroundColourId));
        textColour = palette.getColor (juce::PopupMenu::highlightedTextColourId);
    }
    else
    {
        // Halves go to the even neighbour, as the framework rounds alphas.
        const float factor = item.isEnabled ? 1.0f : 0.5f;
        // Example: a disabled item with alpha 217 (0xD9) gives 108.5, which rounds to 108.
        const long alpha = std::min (255L, std::lrint ((float) base.getAlpha() * factor));
        textColour = base.withAlpha ((juce::uint8) alpha);
    }
    const juce::uint32 argb = textColour.getARGB();

    // The margin is a twentieth of the row width, at most 5: a 200-pixel row gets 5 and a 60-pixel
    // row gets 3. The tick slot is 14 pixels wide (4 for a header) and the arrow at most 14; both
    // shrink when the inner width w1 is smaller.
    const int margin = std::min (aw / 20, 5);
    const int w1 = std::max (0, w0 - 2 * margin);
    const int x1 = x0 + margin;
    const int iconWidth = std::min (w1, isHeader ? 4 : 14);
    const float top = (float) y0, bottom = (float) (y0 + h0);

    if (item.isTicked)
        KRTDrawSymbol (canvas, SkRect::MakeLTRB ((float) (x1 - 2), top, (float) (x1 + iconWidth - 2), bottom), kTick, 16.0f,
                       argb, KRTAlignCentre);

    if (hasUsableSubMenu (item))
    {
        const int arrowWidth = std::min (w1 - iconWidth, 14);
        KRTDrawSymbol (canvas, SkRect::MakeLTRB ((float) (x1 + w1 - arrowWidth), top, (float) (x1 + w1), bottom),
                       kSubMenuArrow, 16.0f, argb, KRTAlignCentre);
    }

    const KRTTextStyle style { isHeader ? KRTTextBold : KRTTextRegular, kMenuTextSize, argb, KRTAlignLeft };
    // The text starts after the tick slot, 2 pixels below the row top (4 for a header). It is
    // painted at its laid-out width from the menu cache.
    KRTParagraph& graf = menuGrafs.getGrafForString (item.text.toStdString(), style);
    // When the layout is empty or failed, no text is drawn, but the highlight, tick and arrow are
    // still drawn.
    if (! graf.empty && graf.paragraph != nullptr)
        graf.paragraph->paint (canvas, (float) (x1 + iconWidth), (float) (ay + (isHeader ? 4 : 2)));
}

void KRTLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                int& width, int& height)
{
    getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, width, height, false);
}

void KRTLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int, int& width, int& height,
                                                bool isHeader)
{
    if (isSeparator)
    {
        width = 50;
        height = 8;
        return;
    }
    // Uses the same weight and size as drawSkiaPopupMenuItem, so the measured size matches the
    // painted text.
    const KRTTextStyle style { isHeader ? KRTTextBold : KRTTextRegular, kMenuTextSize,
                               palette.getColor (juce::PopupMenu::textColourId).getARGB(), KRTAlignLeft };
    KRTParagraph& graf = menuGrafs.getGrafForString (text.toStdString(), style);
    const bool laidOut = ! graf.empty && graf.paragraph != nullptr;
    // The float sizes are truncated before the padding is added: a longest line of 80.6 gives a
    // width of 110. An empty or failed layout yields 30 by 4 (7 for a header).
    width = (int) (laidOut ? graf.paragraph->getLongestLine() : 0.0f) + 30;
    height = (int) (laidOut ? graf.paragraph->getHeight() : 0.0f) + (isHeader ? 7 : 4);
}

//==============================================================================
juce::Rectangle<int> KRTLookAndFeel::getTooltipBounds (const juce::String& text, juce::Point<int> mouse,
                                                       juce::Rectangle<int> parent)
{
    // Only the size is taken from this paragraph. It is padded by 10 across and 2 down, which is
    // twice the (5, 1) offset at which drawTooltip paints the text.
    KRTParagraph& graf = tooltipGrafs.getGrafForString (text.toStdString(), { KRTTextRegular, kTooltipTextSize, 0, KRTAlignLeft });
    const bool laidOut = ! graf.empty && graf.paragraph != nullptr;
    const int w = (int) ((laidOut ? graf.paragraph->getLongestLine() : 0.0f) + 10.0f);
    const int h = (int) ((laidOut ? graf.paragraph->getHeight() : 0.0f) + 2.0f);

    // std::clamp needs its low bound to be no greater than its high bound, so the high bound is
    // raised to the low one when the parent has negative extent.
    const int cx = std::clamp (mouse.x, parent.getX(), std::max (parent.getX(), parent.getRight()));
    const int cy = std::clamp (mouse.y, parent.getY(), std::max (parent.getY(), parent.getBottom()));

    // Example: parent 0,0 800×600, mouse at (790, 590) and a 100×20 tooltip. r starts at (798,
    // 608). Its bottom, 628, passes 600, so y becomes 562; its right, 898, passes 800, so x
    // becomes 682.
    juce::Rectangle<int> r (cx + 8, cy + 18, w, h);
    if (r.getBottom() > parent.getBottom())
        r.setY (cy - h - 8);
    if (r.getRight() > parent.getRight())
        r.setX (cx - w - 8);
    // Flipping can push a large tooltip past the top or left edge: keep it
    // on screen on every side (shrunk only when it is larger than the screen).
    return r.constrainedWithin (parent);
}

void KRTLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    KRTSkiaComponent::simpleSkiaPaintOnce (g, juce::Rectangle<int> (0, 0, width, height).toFloat(), [&] (SkCanvas* canvas) {
        fillRect (canvas, SkRect::MakeWH ((float) width, (float) height), palette.getColor (juce::TooltipWindow::backgroundColourId));
        const KRTTextStyle style { KRTTextRegular, kTooltipTextSize,
                                   palette.getColor (juce::TooltipWindow::textColourId).getARGB(), KRTAlignLeft };
        KRTParagraph& graf = tooltipGrafs.getGrafForString (text.toStdString(), style);
        if (! graf.empty && graf.paragraph != nullptr)
            graf.paragraph->paint (canvas, 5.0f, 1.0f);
    });
}
