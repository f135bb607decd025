// The text cache: runs from an attributed string, their box, the transform
// into a rectangle, drawing with and without a layer.
#include "TextRaster.h"

#include "ui/KRTTextCache.h"

#include <gtest/gtest.h>

namespace
{
// Builds a string with two attributes, a number and a unit, each in its own font, size and colour.
// One string therefore checks the font mapping, the size mapping and the left-to-right run layout
// together.
juce::AttributedString numberWithUnit()
{
    juce::AttributedString s;
    s.append("42", juce::Font("Tlm Numbers Compressed Regular", 20, juce::Font::plain), juce::Colours::white);
    s.append("dB", juce::Font("<Sans-Serif>", 15, juce::Font::plain), juce::Colour(0xFF808080));
    return s;
}
} // namespace

TEST(TextCache, OneRunPerAttributeInRowWithTheFontsMapped)
{
    KRTTextCache cache;
    // The flag and the last argument stay at false and 0 in every call here. The cache is expected
    // to be ready as soon as the call returns.
    cache.setCacheInternal(numberWithUnit(), KRTTextCache::Centred, false, 0);
    EXPECT_TRUE(cache.ready.load());
    ASSERT_EQ(cache.runs.size(), 2u);
    EXPECT_EQ(cache.runs[0].text, "42");
    EXPECT_EQ(cache.runs[0].style.typeface, KRTNumbers);
    // The mapped sizes are three below the JUCE heights: the number's 20 becomes 17, and the
    // unit's 15 becomes 12.
    EXPECT_EQ(cache.runs[0].style.size, 17);
    EXPECT_EQ(cache.runs[0].style.colour, 0xFFFFFFFFu);
    EXPECT_EQ(cache.runs[0].style.align, KRTAlignCentre);
    EXPECT_EQ(cache.runs[0].bounds.fLeft, 0);
    EXPECT_EQ(cache.runs[1].text, "dB");
    EXPECT_EQ(cache.runs[1].style.typeface, KRTTextRegular);
    EXPECT_EQ(cache.runs[1].style.size, 12);
    // Runs are laid end to end. The first starts at x 0, and the second starts exactly where the
    // first ends.
    EXPECT_FLOAT_EQ(cache.runs[1].bounds.fLeft, cache.runs[0].bounds.fRight);
    const auto b = cache.getBounds();
    // The cache's box runs from x 0 to the last run's right edge, and its bottom is at y 0, so all
    // text lies at or above y 0.
    EXPECT_FLOAT_EQ(b.getWidth(), cache.runs[1].bounds.fRight);
    EXPECT_FLOAT_EQ(b.getBottom(), 0);
}

TEST(TextCache, FontNamesMapToTypefacesAndUnknownNamesAreReported)
{
    struct Case
    {
        const char* name;
        int style;
        KRTTypeface id;
    };
    const Case cases[] = {
        {"Tlm Symbols", juce::Font::plain, KRTSymbols},
        {"Tlm Numbers", juce::Font::plain, KRTSymbols},
        {"Vezuri Rivarir", juce::Font::plain, KRTPluginSymbols},
        {"Quarvel Symbols", juce::Font::plain, KRTPluginSymbols},
        {"Tlm Numbers Super Compressed Regular", juce::Font::plain, KRTNumbersNarrow},
        {"Bold", juce::Font::plain, KRTTextBold},
        {"<Sans-Serif>", juce::Font::italic, KRTTextItalic},
        {"Corvane Text Bold", juce::Font::plain, KRTTextRegular},
    };
    // Every listed name and style must give its id without printing anything. An unknown family,
    // checked next, prints one "defaulting:" line that names it.
    for (const Case& c : cases)
    {
        testing::internal::CaptureStdout();
        EXPECT_EQ(KRTTextCache::typefaceForFont(juce::Font(c.name, 12, c.style)), c.id) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.name;
    }

    juce::AttributedString s;
    s.append("x", juce::Font("Comic Sans", 18, juce::Font::plain), juce::Colours::black);
    testing::internal::CaptureStdout();
    KRTTextCache cache;
    cache.setCacheInternal(s, KRTTextCache::Centred, false, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "defaulting:Comic Sans\n");
    ASSERT_EQ(cache.runs.size(), 1u);
    EXPECT_EQ(cache.runs[0].style.typeface, KRTTextItalic);
}

TEST(TextCache, TransformIntoARectangleByJustification)
{
    KRTTextCache cache;
    cache.runs.resize(1);
    cache.runs[0].bounds = SkRect::MakeXYWH(1, -8, 40, 8);
    struct Case
    {
        KRTTextCache::Justification j;
        float tx;
    };
    // Worked through with the run box at x 1 to 41, y -8 to 0, scale 2, into x 10 to 110. Left
    // puts 1*2 at 10, giving 8. Right puts 41*2 at 110, giving 28. Centred and Symbol both put the
    // centre 21*2 at 60, giving 18.
    for (const Case& c : {Case{KRTTextCache::Left, 8}, Case{KRTTextCache::Right, 28}, Case{KRTTextCache::Centred, 18},
                          Case{KRTTextCache::Symbol, 18}})
    {
        cache.justification = c.j;
        const auto t = cache.getTransformForRect({10, 20, 100, 50}, 2);
        EXPECT_FLOAT_EQ(t.mat02, c.tx) << c.j;
        // Every justification centres vertically. The box centre, -4, scales to -8 and is moved to
        // the rectangle's centre, 45, giving 53.
        EXPECT_FLOAT_EQ(t.mat12, 53) << c.j;
        // The transform holds only scale and translation, with no rotation or skew.
        EXPECT_EQ(t.mat00, 2);
        EXPECT_EQ(t.mat11, 2);
        EXPECT_EQ(t.mat01, 0);
        EXPECT_EQ(t.mat10, 0);
    }
}

TEST(TextCache, EmptyStringHasNoRunsAndDrawsNothing)
{
    KRTTextCache cache;
    cache.setCacheInternal(juce::AttributedString(), KRTTextCache::Centred, false, 0);
    EXPECT_TRUE(cache.runs.empty());
    EXPECT_EQ(cache.getBounds(), juce::Rectangle<float>(0, 0, 0, 0));
    TextRaster r(40, 40);
    // An empty string leaves no runs and a zero box. Drawing it must paint nothing and leave the
    // canvas with no unbalanced save.
    const int saves = r.canvas->getSaveCount();
    cache.drawTextInRect(r.canvas, {0, 0, 40, 40}, 1);
    EXPECT_EQ(r.canvas->getSaveCount(), saves);
    EXPECT_EQ(r.maxAlpha(), 0);
}

TEST(TextCache, DrawsOnlyWhenReadyAndFadesThroughALayer)
{
    KRTTextCache cache;
    juce::AttributedString s;
    s.append("HH", juce::Font("Bold", 30, juce::Font::plain), juce::Colours::black);
    cache.setCacheInternal(s, KRTTextCache::Centred, false, 0);

    TextRaster full(80, 40);
    cache.drawTextInRect(full.canvas, {0, 0, 80, 40}, 1);
    EXPECT_EQ(full.maxAlpha(), 255);
    const SkIRect ink = full.ink();
    // The ink's centre must be within a pixel or two of the centre (40, 20) of the 80 by 40
    // rectangle, because the string is centred.
    EXPECT_NEAR((ink.fTop + ink.fBottom) / 2.0, 20, 1);
    EXPECT_NEAR((ink.fLeft + ink.fRight) / 2.0, 40, 2);

    // Below full alpha the text is drawn through a layer. The unchanged save count shows the layer
    // is restored, and a peak alpha near 128 is half of 255.
    cache.alpha = 0.5f;
    TextRaster half(80, 40);
    const int saves = half.canvas->getSaveCount();
    cache.drawTextInRect(half.canvas, {0, 0, 80, 40}, 1);
    EXPECT_EQ(half.canvas->getSaveCount(), saves);
    EXPECT_NEAR(half.maxAlpha(), 128, 1);

    // Clearing ready turns drawing into a no-op even though runs are present.
    cache.ready = false;
    TextRaster none(80, 40);
    cache.drawTextInRect(none.canvas, {0, 0, 80, 40}, 1);
    EXPECT_EQ(none.maxAlpha(), 0);
}

TEST(TextCache, ShadowDrawsAroundTheText)
{
    KRTTextCache cache;
    juce::AttributedString s;
    s.append("HH", juce::Font("Bold", 30, juce::Font::plain), juce::Colours::white);
    cache.setCacheInternal(s, KRTTextCache::Centred, false, 0);
    TextRaster plain(80, 40), shadowed(80, 40);
    cache.drawTextInRect(plain.canvas, {0, 0, 80, 40}, 1);
    cache.dropShadow = true;
    cache.drawTextInRect(shadowed.canvas, {0, 0, 80, 40}, 1);
    // A threshold of 0 counts every pixel with any alpha, so faint shadow edges are included. The
    // shadowed ink must cover the plain ink's horizontal span and be larger overall.
    const SkIRect a = plain.ink(0), b = shadowed.ink(0);
    EXPECT_LE(b.fLeft, a.fLeft);
    EXPECT_GE(b.fRight, a.fRight);
    EXPECT_GT(b.width() + b.height(), a.width() + a.height());
}
