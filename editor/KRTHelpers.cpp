/*
 * Small editor helpers. One maps unit texts to glyphs through a fixed table. One wraps text in
 * typographic quotes. One takes a component's scale from the display its screen bounds overlap
 * most.
 */
#include "KRTHelpers.h"

#include <array>
#include <utility>

juce::String KRTHelpers::lookupSymbolEquivalentForString (const juce::String& text)
{
    static const std::array<std::pair<const char*, juce::juce_wchar>, 10> symbols { {
        { "dB/Oct", 0xE800 },
        { "kHz", 0xE801 },
        { "Hz", 0xE802 },
        { "dB", 0xE803 },
        { "BPM", 0xE808 },
        { "s", 0xE805 },
        { "ms", 0xE806 },
        { "x", 0xE809 },
        { "#", 0x266F },
        { "b", 0x266D },
    } };
    for (const auto& [unit, glyph] : symbols)
        if (text == unit)
            return juce::String::charToString (glyph);
    return text;
}

juce::String KRTHelpers::wrapWithCurlyQuotes (const juce::String& text)
{
    return juce::String::charToString (0x201C) + text + juce::String::charToString (0x201D);
}

float KRTHelpers::getScaleForComponent (juce::Component* component)
{
    if (component == nullptr)
        return 0.0f;
    const auto bounds = component->getScreenBounds();
    const juce::Displays::Display* best = nullptr;
    // Starting below zero lets a display with no overlap still be chosen, and `>=` lets later
    // displays win ties. A component off every display therefore takes the last display's scale.
    long long bestArea = -1;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
    {
        const auto overlap = display.totalArea.getIntersection (bounds);
        // The area is computed in 64 bits so that multiplying two large sides cannot overflow an
        // int.
        const long long area = (long long) overlap.getWidth() * overlap.getHeight();
        if (area >= bestArea)
        {
            bestArea = area;
            best = &display;
        }
    }
    return best != nullptr ? (float) best->scale : 0.0f;
}
