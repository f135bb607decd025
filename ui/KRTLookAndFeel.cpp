#include "KRTLookAndFeel.h"

#include "QZProductTables.h"

#include <algorithm>
#include <cmath>

namespace
{
using Mode = KRTUserPrefs::DarkMode;

juce::uint8 channel (float value)
{
    return (juce::uint8) std::clamp (std::lround (value * 255.0f), 0L, 255L);
}

juce::Colour opaque (const TLMRGBColor& c)
{
    return juce::Colour (channel (c.red), channel (c.green), channel (c.blue));
}

// The theme colour's hue at full brightness, its saturation capped, alpha 140.
juce::Colour tint (juce::Colour theme, float saturationLimit)
{
    return juce::Colour (theme.getHue(), std::min (theme.getSaturation(), saturationLimit), 1.0f, (juce::uint8) 140);
}

std::vector<KRTColorPalette::Entry> baseColours()
{
    const juce::Colour theme = opaque (QZ_ThemeColor);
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
    auto all = baseColours();
    const auto light = modeColours (false);
    all.insert (all.end(), light.begin(), light.end());
    return all;
}
} // namespace

KRTLookAndFeel::KRTLookAndFeel()
    : palette (initialColours())
{
    darkMode.exchange ((std::int32_t) Mode::Auto);
    registerColours();
}

std::vector<KRTColorPalette::Entry> KRTLookAndFeel::getColorsForDarkMode (TLMChecked<Mode> mode)
{
    if (! mode.isValid())
        return baseColours();
    return modeColours (mode.get() == Mode::On);
}

void KRTLookAndFeel::setDarkMode (Mode mode)
{
    darkMode.exchange ((std::int32_t) mode);
    for (const auto& [id, colour] : getColorsForDarkMode (mode))
        palette.setColor (id, colour);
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
