// The text part of the drawing layer on its own: loading fonts and bad
// font data, variation positions, measuring bad text, the shaper's calls,
// and paragraph lines, boxes and word boundaries.
#include "RasterFixture.h"

#include "include/core/SkFontMgr.h"
#include "include/core/SkTextBlob.h"
#include "modules/skparagraph/include/ParagraphBuilder.h"
#include "modules/skshaper/include/SkShaper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using namespace skia::textlayout;

namespace
{
// The family is looked up in the default font manager on each call. The result is null when no
// such family is installed, which BadFontDataGivesNoTypeface asserts against.
sk_sp<SkTypeface> inter() { return SkFontMgr::RefDefault()->matchFamilyStyle("Inter", SkFontStyle()); }

// Each call builds a fresh font collection and a single-style paragraph, then lays it out at the
// given width. Paragraphs made separately at the same size can therefore be compared.
std::unique_ptr<Paragraph> paragraph(const std::string& text, float width, float size = 14)
{
    auto fonts = sk_make_sp<FontCollection>();
    fonts->setDefaultFontManager(SkFontMgr::RefDefault());
    TextStyle style;
    style.setFontFamilies({SkString("Inter")});
    style.setFontSize(size);
    auto builder = ParagraphBuilder::make(ParagraphStyle(), fonts);
    builder->pushStyle(style);
    builder->addText(text.c_str());
    auto p = builder->Build();
    p->layout(width);
    return p;
}

// Records the order of the shaper's calls.
struct CallLog : SkShaper::RunHandler
{
    // The letters b, i, c, r, R and l stand for beginLine, runInfo, commitRunInfo, runBuffer,
    // commitRunBuffer and commitLine.
    void beginLine() override { calls += "b"; }
    void runInfo(const RunInfo&) override { calls += "i"; }
    void commitRunInfo() override { calls += "c"; }
    // The shaper gets storage for this run's glyph IDs and positions, resized to the run's glyph
    // count. Offsets and clusters are not requested, and the run starts at (0, 0). Each run
    // overwrites the previous run's contents.
    Buffer runBuffer(const RunInfo& info) override
    {
        calls += "r";
        glyphs.resize(info.glyphCount);
        points.resize(info.glyphCount);
        return {glyphs.data(), points.data(), nullptr, nullptr, {0, 0}};
    }
    void commitRunBuffer(const RunInfo&) override { calls += "R"; }
    void commitLine() override { calls += "l"; }
    std::string calls;
    std::vector<SkGlyphID> glyphs;
    std::vector<SkPoint> points;
};
} // namespace

TEST(TextFonts, BadFontDataGivesNoTypeface)
{
    const auto manager = SkFontMgr::RefDefault();
    const char junk[] = "this is not a font file at all, just some bytes";
    // Arbitrary bytes, empty data, a null data pointer, a missing file, a null path and an unknown
    // family each give null.
    EXPECT_FALSE(manager->makeFromData(SkData::MakeWithCopy(junk, sizeof junk)));
    EXPECT_FALSE(manager->makeFromData(SkData::MakeEmpty()));
    EXPECT_FALSE(manager->makeFromData(nullptr));
    EXPECT_FALSE(manager->makeFromFile("/nonexistent/font.ttf"));
    EXPECT_FALSE(manager->makeFromFile(nullptr));
    EXPECT_FALSE(manager->matchFamilyStyle("No Such Family Anywhere", SkFontStyle()));
    ASSERT_TRUE(inter());
    // Asking the Inter face for collection index 7 gives no clone either.
    EXPECT_FALSE(inter()->makeClone(SkFontArguments().setCollectionIndex(7)));
}

TEST(TextFonts, VariationPositionsAreClampedAndWidthIsEmulated)
{
    const SkFontArguments::VariationPosition::Coordinate coords[] = {
        {SkSetFourByteTag('w', 'g', 'h', 't'), 5000},
        {SkSetFourByteTag('s', 'l', 'n', 't'), NAN},
        {SkSetFourByteTag('w', 'd', 't', 'h'), 50},
        {SkSetFourByteTag('x', 'x', 'x', 'x'), 3}};
    SkFontArguments args;
    args.setVariationDesignPosition({coords, 4});
    // The clone must exist despite the out-of-range weight, the NaN slant and the unknown tag.
    const sk_sp<SkTypeface> clone = inter()->makeClone(args);
    ASSERT_TRUE(clone);
    SkFontArguments::VariationPosition::Coordinate out[4];
    // The clone reports two coordinates: weight, clamped from 5000 to 900, and then width. The NaN
    // slant and the unknown axis are not among them.
    ASSERT_EQ(clone->getVariationDesignPosition(out, 4), 2);
    EXPECT_EQ(out[0].value, 900);
    EXPECT_EQ(out[1].axis, SkSetFourByteTag('w', 'd', 't', 'h'));
    EXPECT_EQ(clone->fontStyle().weight(), 900);
    const SkFont wide(inter(), 20), narrow(clone, 20);
    SkFontMetrics a, b;
    wide.getMetrics(&a);
    narrow.getMetrics(&b);
    // At size 20, a cap height above 10 shows that real metrics were read. Setting the width to 50
    // leaves the cap height within half a unit.
    EXPECT_GT(a.fCapHeight, 10);
    EXPECT_NEAR(a.fCapHeight, b.fCapHeight, 0.5);
}

TEST(TextFonts, BadTextAndSizesAreHarmless)
{
    SkFont font(inter(), 20);
    font.setSize(-4);
    font.setSize(NAN);
    // Both the negative and the NaN size are refused, so the font keeps 20.
    EXPECT_EQ(font.getSize(), 20);
    // Malformed UTF-8: each bad byte is one missing glyph.
    const char bad[] = "\xFF\xC3";
    // 0xFF can never start a character, and 0xC3 lacks its continuation byte.
    EXPECT_EQ(font.textToGlyphs(bad, 2, SkTextEncoding::kUTF8, nullptr, 0), 2);
    EXPECT_GE(font.measureText(bad, 2, SkTextEncoding::kUTF8), 0);
    // Null text measures 0 even with a nonzero length.
    EXPECT_EQ(font.measureText(nullptr, 5, SkTextEncoding::kUTF8), 0);
    SkTextBlobBuilder builder;
    // A negative glyph count and a negative text size leave the builder with no blob to make.
    builder.allocRunTextPos(font, -3, -1);
    EXPECT_FALSE(builder.make());
    Raster r(10, 10);
    // Drawing a null blob or the malformed text must simply return.
    r.canvas->drawTextBlob(nullptr, 0, 0, SkPaint());
    r.canvas->drawSimpleText(bad, 2, SkTextEncoding::kUTF8, 2, 8, font, SkPaint());
}

TEST(TextShaper, CallsTheHandlerInOrderAndShapesEmptyTextAsAnEmptyLine)
{
    const SkFont font(inter(), 16);
    for (const char* text : {"ab", ""})
    {
        const size_t bytes = std::strlen(text);
        // All four run iterators cover the whole text. The font iterator gets the default manager
        // along with the requested "Times" bold, and the width 5000 keeps the text on one line.
        auto bidi = SkShaper::MakeBiDiRunIterator(text, bytes, 0xFE);
        auto lang = SkShaper::MakeStdLanguageRunIterator(text, bytes);
        auto script = SkShaper::MakeScriptRunIterator(text, bytes, SkSetFourByteTag('Z', 'y', 'y', 'y'));
        auto fonts = SkShaper::MakeFontMgrRunIterator(text, bytes, font, SkFontMgr::RefDefault(),
                                                      "Times", SkFontStyle::Bold(), lang.get());
        ASSERT_TRUE(bidi && lang && script && fonts);
        CallLog log;
        SkShaper::Make()->shape(text, bytes, *fonts, *bidi, *script, *lang, nullptr, 0, 5000, &log);
        // Two letters shape as one run, so between beginLine and commitLine the handler sees one
        // runInfo, commitRunInfo, runBuffer and commitRunBuffer each. Empty text still opens and
        // commits one line, with no run in it.
        EXPECT_EQ(log.calls, bytes ? "bicrRl" : "bcl") << text;
        if (bytes)
        {
            EXPECT_EQ(log.glyphs.size(), 2u);
            // Positions advance left to right, so the second glyph lies to the right of the first.
            EXPECT_GT(log.points[1].fX, log.points[0].fX);
        }
    }
}

TEST(TextParagraph, LinesBreakAtSpacesAndLineFeeds)
{
    const auto one = paragraph("alpha beta gamma", 1000);
    EXPECT_EQ(one->lineNumber(), 1u);
    // 70% of the longest single line is too narrow for all three words, which forces one break and
    // twice the height.
    const auto wrapped = paragraph("alpha beta gamma", one->getLongestLine() * 0.7f);
    EXPECT_EQ(wrapped->lineNumber(), 2u);
    EXPECT_NEAR(wrapped->getHeight(), 2 * one->getHeight(), 0.01);
    const auto fed = paragraph("a\nb", 1000);
    EXPECT_EQ(fed->lineNumber(), 2u);
    // A no-break space holds a number and its unit together: where the unit
    // no longer fits, both move to the next line.
    const char* peak = "peaks at -1\u00a0dBTP";
    // The width is two units more than "peaks at -1" alone needs, so that part would fit but not
    // the unit after it.
    const auto kept = paragraph(peak, paragraph("peaks at -1", 1000)->getLongestLine() + 2);
    ASSERT_EQ(kept->lineNumber(), 2u);
    // "peaks at " is 9 characters, so index 9 is the minus sign. Half a unit in and one and a half
    // line heights down hits the start of the second line.
    EXPECT_EQ(kept->getGlyphPositionAtCoordinate(0.5f, one->getHeight() * 1.5f).position, 9) << "the second line starts at -1";
    // A word wider than the width breaks between characters.
    const auto narrow = paragraph("abcdefgh", 20);
    EXPECT_GT(narrow->lineNumber(), 2u);
    // The 0.01 margin allows for rounding in the measured width.
    EXPECT_LE(narrow->getLongestLine(), 20.01);
    // Unusable widths must still give at least one line and a finite height.
    for (float width : {NAN, -5.0f, INFINITY})
    {
        const auto odd = paragraph("alpha beta", width);
        EXPECT_GE(odd->lineNumber(), 1u);
        EXPECT_TRUE(std::isfinite(odd->getHeight()));
    }
}

TEST(TextParagraph, BoxesPositionsAndWords)
{
    const auto p = paragraph("hello world", 1000);
    const auto all = p->getRectsForRange(0, 11, RectHeightStyle::kTight, RectWidthStyle::kTight);
    ASSERT_EQ(all.size(), 1u);
    // The tight box over all 11 characters spans the whole line.
    EXPECT_NEAR(all[0].rect.width(), p->getLongestLine(), 0.01);
    EXPECT_EQ(all[0].direction, TextDirection::kLtr);
    const auto world = p->getRectsForRange(6, 11, RectHeightStyle::kTight, RectWidthStyle::kTight);
    ASSERT_EQ(world.size(), 1u);
    // Half a unit inside the left edge of the "world" box maps to its first index, 6.
    EXPECT_EQ(p->getGlyphPositionAtCoordinate(world[0].rect.fLeft + 0.5f, 5).position, 6);
    EXPECT_EQ(p->getGlyphPositionAtCoordinate(-10, 5).position, 0);
    // Points left of the text map to index 0, and points far to the right map to 11, the end.
    EXPECT_EQ(p->getGlyphPositionAtCoordinate(5000, 5).position, 11);
    // Index 7 lies in "world", [6, 11). Index 5 is the space, a word of its own. An index past the
    // end gives the empty range at 11.
    EXPECT_EQ(p->getWordBoundary(7), SkRange<size_t>(6, 11));
    EXPECT_EQ(p->getWordBoundary(5), SkRange<size_t>(5, 6));
    EXPECT_EQ(p->getWordBoundary(99), SkRange<size_t>(11, 11));
    // A range whose end comes before its start gives no boxes.
    EXPECT_TRUE(p->getRectsForRange(5, 3, RectHeightStyle::kTight, RectWidthStyle::kTight).empty());

    Raster r(120, 30);
    p->paint(r.canvas, 2, 2);
    // Total alpha above 1000, about four fully covered pixels, shows that glyphs were painted.
    EXPECT_GT(r.totalAlpha(), 1000);
}
