/*
 * Tests the text helpers and the tooltip window's mouse area. Unit names map to symbol glyphs only
 * on an exact, case-sensitive match, quotes are wrapped, and a null component yields scale 0. The
 * tooltip ignores the mouse in a border around its edge.
 */
#include "KRTHelpers.h"
#include "KRTTooltipWindow.h"

#include <gtest/gtest.h>

namespace
{
// Expectations are written as code points and turned into one-character strings here.
juce::String glyph (juce::juce_wchar c) { return juce::String::charToString (c); }
} // namespace

TEST (TextFunctions, UnitTextsBecomeTheirSymbols)
{
    const std::vector<std::pair<juce::String, juce::String>> cases {
        { "dB/Oct", glyph (0xE800) }, { "kHz", glyph (0xE801) }, { "Hz", glyph (0xE802) }, { "dB", glyph (0xE803) },
        { "BPM", glyph (0xE808) },    { "s", glyph (0xE805) },   { "ms", glyph (0xE806) }, { "x", glyph (0xE809) },
        { "#", glyph (0x266F) },      { "b", glyph (0x266D) },
        // Only the whole text, case-sensitively.
        { "db", "db" }, { "DB", "DB" }, { " dB", " dB" }, { "B", "B" }, { "bb", "bb" }, { "", "" }, { "dB ", "dB " },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (KRTHelpers::lookupSymbolEquivalentForString (text), expected) << text;
}

TEST (TextFunctions, CurlyQuotes)
{
    EXPECT_EQ (KRTHelpers::wrapWithCurlyQuotes ("Mix"), glyph (0x201C) + "Mix" + glyph (0x201D));
    // Empty input still gets both quote marks.
    EXPECT_EQ (KRTHelpers::wrapWithCurlyQuotes ({}), glyph (0x201C) + glyph (0x201D));
}

TEST (TextFunctions, NoComponentHasNoScale)
{
    EXPECT_EQ (KRTHelpers::getScaleForComponent (nullptr), 0.0f);
}

TEST (TooltipWindow, ItsOuterBorderTakesNoMouse)
{
    juce::ScopedJuceInitialiser_GUI gui;
    KRTTooltipWindow tip (nullptr, 700);
    tip.setSize (100, 40);
    struct Case { int x, y; bool hit; };
    // With a 100 x 40 window the cases put the hit area at x 12..87 and y 12..27, which is a
    // 12-unit border on each side.
    for (const Case c : { Case { 12, 12, true }, Case { 87, 27, true }, Case { 11, 20, false }, Case { 88, 20, false },
                          Case { 50, 11, false }, Case { 50, 28, false } })
        EXPECT_EQ (tip.hitTest (c.x, c.y), c.hit) << c.x << "," << c.y;
    // At 24 units the two 12-unit borders meet, leaving no point inside.
    tip.setSize (24, 24); // too small to take any point
    for (int x = 0; x < 24; ++x)
        EXPECT_FALSE (tip.hitTest (x, 12)) << x;
}
