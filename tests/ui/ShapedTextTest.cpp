// Shaped lines: boxes, features, fallback fonts, directions, index
// conversions, and drawing one string in a rectangle.
#include "TextRaster.h"

#include "ui/KRTDrawText.h"
#include "ui/KRTParagraph.h"
#include "ui/KRTShapedText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct Glyph
{
    SkGlyphID id;
    SkPoint pos;
    uint32_t cluster;
    SkTypeface* typeface;
};

// This flattens the blob's runs in their stored order. It gives an empty list when there is no
// blob, and cluster 0 when a run carries no clusters.
std::vector<Glyph> glyphs(const KRTShapedText& t)
{
    std::vector<Glyph> out;
    if (!t.blob) return out;
    for (const auto& run : t.blob->runs())
        for (size_t i = 0; i < run->glyphs.size(); ++i)
            out.push_back({run->glyphs[i], run->positions[i], run->clusters.empty() ? 0u : run->clusters[i],
                           run->font.getTypeface()});
    return out;
}

// A null typeface yields an empty family name.
std::string familyOf(SkTypeface* t)
{
    SkString name;
    if (t) t->getFamilyName(&name);
    return name.c_str();
}
} // namespace

TEST(ShapedText, EmptyTextHasAZeroBoxAtTheStartAndDrawsNothing)
{
    KRTShapedText t;
    // Empty text gives no blob and a zero-size box at the origin (7, 9). Drawing with offset (2,
    // 3) only moves that box, to (9, 12).
    t.shape("", {KRTTextRegular, 20, 0xFF000000, KRTAlignLeft}, {7, 9});
    EXPECT_FALSE(t.blob);
    EXPECT_EQ(t.bounds, SkRect::MakeLTRB(7, 9, 7, 9));
    TextRaster r(20, 20);
    EXPECT_EQ(t.draw(r.canvas, {2, 3}, SkRect::MakeEmpty()), SkRect::MakeLTRB(9, 12, 9, 12));
    EXPECT_EQ(r.maxAlpha(), 0);
}

TEST(ShapedText, BoxSpansCapHeightAndAdvanceAndEmptyRectOnlyOffsets)
{
    KRTShapedText t;
    const KRTTextStyle style{KRTTextBold, 20, 0xFF000000, KRTAlignLeft};
    t.shape("HH", style, {5, 30});
    SkFontMetrics m;
    style.getFont().getMetrics(&m);
    // The box runs from the cap height above the baseline at 30 down to the baseline, and it is as
    // wide as the measured advance of "HH".
    EXPECT_FLOAT_EQ(t.bounds.fTop, 30 - m.fCapHeight);
    EXPECT_FLOAT_EQ(t.bounds.fBottom, 30);
    EXPECT_FLOAT_EQ(t.bounds.fLeft, 5);
    EXPECT_NEAR(t.bounds.width(), style.getFont().measureText("HH", 2, SkTextEncoding::kUTF8), 0.01);

    TextRaster r(80, 60);
    // An empty rectangle means the text is drawn only offset. The returned box is the shaped box
    // moved by (10, 4), and no ink starts left of 5 + 10.
    const SkRect drawn = t.draw(r.canvas, {10, 4}, SkRect::MakeEmpty());
    EXPECT_EQ(drawn, t.bounds.makeOffset(10, 4));
    const SkIRect ink = r.ink();
    // Capitals sit on the baseline (30 + 4) and reach the cap height.
    EXPECT_NEAR(ink.fBottom, 34, 1);
    EXPECT_NEAR(ink.fTop, 34 - m.fCapHeight, 1);
    EXPECT_GE(ink.fLeft, 15);
}

TEST(ShapedText, AlignedInARectangle)
{
    KRTShapedText t;
    for (KRTAlign align : {KRTAlignLeft, KRTAlignCentre, KRTAlignRight})
    {
        t.shape("HI", {KRTTextBold, 20, 0xFF000000, align}, {0, 0});
        const SkRect rect = SkRect::MakeXYWH(10, 10, 100, 40);
        // A null canvas only measures. In the 100-wide rectangle at x 10, the left edge is 10 when
        // aligned left, 110 minus the width when aligned right, and 60 minus half the width when
        // centred. Vertically the box is centred on 10 + 40 / 2 = 30.
        const SkRect drawn = t.draw(nullptr, {0, 0}, rect);
        const float expectLeft = align == KRTAlignLeft ? 10 : align == KRTAlignRight ? 110 - t.bounds.width()
                                                                                     : 60 - t.bounds.width() / 2;
        EXPECT_NEAR(drawn.fLeft, expectLeft, 1e-3) << align;
        EXPECT_NEAR(drawn.centerY(), 30, 1e-3);
    }
}

TEST(ShapedText, SimpleStringAlignsRightAndSitsOnTheBottomEdge)
{
    TextRaster r(120, 60);
    const SkRect rect = SkRect::MakeXYWH(10, 10, 100, 40);
    // The last argument is the vertical alignment; right puts the baseline on the rectangle's
    // bottom edge, 10 + 40 = 50.
    KRTDrawSimpleString(r.canvas, rect, "HH", {KRTTextBold, 20, 0xFF000000, KRTAlignRight}, KRTAlignRight);
    SkIRect ink = r.ink();
    EXPECT_NEAR(ink.fRight, 110, 3);  // the advance ends on the edge, side bearing aside
    EXPECT_NEAR(ink.fBottom, 50, 1);

    // Vertical alignment 0 centres like 1: the cap box is centred.
    for (KRTAlign v : {KRTAlignLeft, KRTAlignCentre})
    {
        TextRaster c(120, 60);
        KRTDrawSimpleString(c.canvas, rect, "HH", {KRTTextBold, 20, 0xFF000000, KRTAlignLeft}, v);
        ink = c.ink();
        EXPECT_NEAR((ink.fTop + ink.fBottom) / 2.0, 30, 1) << v;
        EXPECT_NEAR(ink.fLeft, 10, 3);
    }
}

TEST(ShapedText, SymbolCheckMarkIsCentredWithItsBaselineAtHalfTheCapHeight)
{
    TextRaster r(20, 20);
    // The check mark is centred in the 20 x 20 square, with its baseline half a cap height below
    // the centre at 10.
    KRTDrawSymbol(r.canvas, SkRect::MakeWH(20, 20), "\xE2\x9C\x94", 14, 0xFF000000, KRTAlignCentre);
    const SkIRect ink = r.ink(16);
    ASSERT_GE(ink.fRight, 0);
    EXPECT_NEAR((ink.fLeft + ink.fRight) / 2.0, 10, 2);
    SkFontMetrics m;
    KRTTextStyle{KRTSymbols, 14, 0, KRTAlignCentre}.getFont().getMetrics(&m);
    EXPECT_NEAR(ink.fBottom, 10 + m.fCapHeight / 2, 1.5);
}

TEST(ShapedText, EmulatedWidthHalvesTheAdvanceEverywhere)
{
    const std::string text = "HAMBURGEFONTS";
    KRTShapedText narrow, wide;
    // The same text is shaped in the two styles. The BoldNumbers style comes out half as wide as
    // Bold, within 2 percent, and the paragraph, measuring and glyph outlines below must match
    // that.
    narrow.shape(text, {KRTTextBoldNumbers, 30, 0xFF000000, KRTAlignLeft}, {0, 0});
    wide.shape(text, {KRTTextBold, 30, 0xFF000000, KRTAlignLeft}, {0, 0});
    EXPECT_NEAR(narrow.bounds.width() / wide.bounds.width(), 0.5, 0.02);

    KRTParagraph a, b;
    a.reset(false);
    a.append(text, {KRTTextBoldNumbers, 30, 0xFF000000, KRTAlignLeft});
    a.layout(2000);
    b.reset(false);
    b.append(text, {KRTTextBold, 30, 0xFF000000, KRTAlignLeft});
    b.layout(2000);
    ASSERT_TRUE(a.paragraph && b.paragraph);
    EXPECT_NEAR(a.paragraph->getLongestLine() / b.paragraph->getLongestLine(), 0.5, 0.02);
    EXPECT_NEAR(a.paragraph->getLongestLine(), narrow.bounds.width(), 0.5);

    // Measuring and outlines follow too.
    const SkFont nf = KRTTextStyle{KRTTextBoldNumbers, 30, 0, KRTAlignLeft}.getFont();
    const SkFont wf = KRTTextStyle{KRTTextBold, 30, 0, KRTAlignLeft}.getFont();
    EXPECT_NEAR(nf.measureText("H", 1, SkTextEncoding::kUTF8) / wf.measureText("H", 1, SkTextEncoding::kUTF8), 0.5,
                0.02);
    SkPath np, wp;
    ASSERT_TRUE(nf.getPath(nf.unicharToGlyph('H'), &np));
    ASSERT_TRUE(wf.getPath(wf.unicharToGlyph('H'), &wp));
    EXPECT_NEAR(np.getBounds().width() / wp.getBounds().width(), 0.5, 0.03);
}

TEST(ShapedText, NumbersUseTabularFiguresAndNarrowNumbersStylisticSetOne)
{
    const std::string digits = "0123456789";
    KRTShapedText numbers, narrow;
    numbers.shape(digits, {KRTNumbers, 20, 0xFF000000, KRTAlignLeft}, {0, 0});
    narrow.shape(digits, {KRTNumbersNarrow, 20, 0xFF000000, KRTAlignLeft}, {0, 0});
    const auto n = glyphs(numbers);
    const auto s = glyphs(narrow);
    ASSERT_EQ(n.size(), 10u);
    ASSERT_EQ(s.size(), 10u);
    // Tabular figures make every step between digits equal to the first one.
    const float step = n[1].pos.fX - n[0].pos.fX;
    EXPECT_GT(step, 1);
    for (size_t i = 1; i + 1 < n.size(); ++i) EXPECT_NEAR(n[i + 1].pos.fX - n[i].pos.fX, step, 1e-3) << i;
    int differing = 0;
    for (size_t i = 0; i < 10; ++i) differing += n[i].id != s[i].id;
    EXPECT_GT(differing, 0);
    // The set reaches the first 100 bytes only.
    KRTShapedText longText;
    // There are 95 spaces, then the digits at bytes 95 to 104. Digits 0 to 4 fall in the first 100
    // bytes and match the narrow glyphs. At least one of digits 5 to 9 does not.
    longText.shape(std::string(95, ' ') + digits, {KRTNumbersNarrow, 20, 0xFF000000, KRTAlignLeft}, {0, 0});
    const auto l = glyphs(longText);
    ASSERT_EQ(l.size(), 105u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(l[95 + i].id, s[i].id) << i;
    int unchanged = 0;
    for (size_t i = 5; i < 10; ++i) unchanged += l[95 + i].id != s[i].id;
    EXPECT_GT(unchanged, 0);
}

TEST(ShapedText, ArabicWithLatinRunsRightToLeft)
{
    // Arabic first: a right-to-left line; the Latin word is drawn at its left.
    const std::string text = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 abc";  // "marhaba abc"
    KRTShapedText t;
    t.shape(text, {KRTTextRegular, 20, 0xFF000000, KRTAlignLeft}, {0, 0});
    ASSERT_TRUE(t.blob);
    const auto& runs = t.blob->runs();
    ASSERT_GE(runs.size(), 2u);
    // Runs are stored in visual order, so the leftmost run is the Latin "abc" and the last run is
    // the Arabic one.
    EXPECT_EQ(std::string(runs.front()->text.begin(), runs.front()->text.end()), "abc");
    const auto& arabic = *runs.back();
    ASSERT_FALSE(arabic.glyphs.empty());
    for (SkGlyphID g : arabic.glyphs) EXPECT_NE(g, 0);
    // Drawn right to left: clusters fall along the glyphs, positions rise.
    for (size_t i = 1; i < arabic.glyphs.size(); ++i)
    {
        // In the right-to-left run, the clusters must not rise while the x positions must not
        // fall.
        EXPECT_LE(arabic.clusters[i], arabic.clusters[i - 1]);
        EXPECT_GT(arabic.positions[i].fX, arabic.positions[i - 1].fX - 1e-3f);
    }
    EXPECT_GT(arabic.positions.front().fX, runs.front()->positions.back().fX);

    // Latin first: left to right, "abc" on the left again, Arabic reversed inside.
    KRTShapedText l;
    l.shape("abc \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", {KRTTextRegular, 20, 0xFF000000, KRTAlignLeft}, {0, 0});
    ASSERT_TRUE(l.blob);
    EXPECT_EQ(l.blob->runs().front()->text.front(), 'a');
    const auto& back = *l.blob->runs().back();
    // In a left-to-right line the Arabic run is still reversed inside, so its last glyph has the
    // smaller cluster.
    EXPECT_LT(back.clusters.back(), back.clusters.front());
}

TEST(ShapedText, HangulFindsAFallbackFontWithoutMissingGlyphs)
{
    KRTShapedText t;
    // "OK " plus three Hangul syllables gives six glyphs. The Hangul starts at index 3 and takes
    // one fallback face, used for all three syllables.
    t.shape("OK \xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4", {KRTTextRegular, 20, 0xFF000000, KRTAlignLeft}, {0, 0});
    const auto g = glyphs(t);
    ASSERT_EQ(g.size(), 6u);
    for (const auto& glyph : g) EXPECT_NE(glyph.id, 0);
    EXPECT_EQ(familyOf(g[0].typeface), "Inter");
    EXPECT_NE(familyOf(g[3].typeface), "Inter");
    EXPECT_EQ(g[3].typeface, g[5].typeface);
    // The outline path needs more than 20 verbs, so real shapes were drawn rather than empty
    // boxes.
    EXPECT_GT(t.asPath({0, 0}).countVerbs(), 20);
}

TEST(ShapedText, IndicesOutsideTheBasicPlaneStayRight)
{
    // 'a', U+1D400 (4 UTF-8 bytes, 2 UTF-16 units), 'b'.
    const std::string text = "a\xF0\x9D\x90\x80" "b";
    KRTShapedText t;
    t.shape(text, {KRTTextRegular, 20, 0xFF000000, KRTAlignLeft}, {0, 0});
    const auto g = glyphs(t);
    ASSERT_EQ(g.size(), 3u);
    for (const auto& glyph : g) EXPECT_NE(glyph.id, 0);
    // Clusters are UTF-8 byte offsets relative to each run's own text.
    std::vector<uint32_t> absolute;
    size_t runStart = 0;
    for (const auto& run : t.blob->runs())
    {
        const std::string runText(run->text.begin(), run->text.end());
        // Each run's text is found in the source string after the previous run, so its relative
        // clusters can be made absolute.
        runStart = text.find(runText, runStart);
        ASSERT_NE(runStart, std::string::npos);
        for (uint32_t c : run->clusters) absolute.push_back(uint32_t(runStart) + c);
        runStart += runText.size();
    }
    EXPECT_EQ(absolute, (std::vector<uint32_t>{0, 1, 5}));

    // The paragraph counts UTF-16 units.
    KRTParagraph p;
    p.reset(false);
    p.append(text, {KRTTextRegular, 20, 0xFF000000, KRTAlignLeft});
    p.layout(500);
    auto& para = *p.paragraph;
    // UTF-16 units 1 to 3 are exactly the surrogate pair. Hit tests just inside its left and right
    // edges give 1 and 3, and a point far past the end gives 4.
    const auto boxes = para.getRectsForRange(1, 3, skia::textlayout::RectHeightStyle::kTight,
                                             skia::textlayout::RectWidthStyle::kTight);
    ASSERT_EQ(boxes.size(), 1u);
    const float mid = (boxes[0].rect.fLeft + boxes[0].rect.fRight) / 2;
    EXPECT_EQ(para.getGlyphPositionAtCoordinate(boxes[0].rect.fLeft + 0.5f, 5).position, 1);
    EXPECT_EQ(para.getGlyphPositionAtCoordinate(boxes[0].rect.fRight - 0.5f, 5).position, 3);
    EXPECT_GT(mid, 0);
    EXPECT_EQ(para.getGlyphPositionAtCoordinate(1000, 5).position, 4);
    // The whole string is one word, from unit 0 to unit 4.
    const auto word = para.getWordBoundary(3);
    EXPECT_EQ(word.start, 0u);
    EXPECT_EQ(word.end, 4u);
}

TEST(IntPow, SmallPowers)
{
    EXPECT_EQ(TLM_intPow(10, 0), 1);
    EXPECT_EQ(TLM_intPow(10, 1), 10);
    EXPECT_EQ(TLM_intPow(10, 5), 100000);
    EXPECT_EQ(TLM_intPow(2, 10), 1024);
    EXPECT_EQ(TLM_intPow(-3, 3), -27);
    EXPECT_EQ(TLM_intPow(10u, 9u), 1000000000u);
    // 2^32 does not fit in a 32-bit unsigned type, so the result wraps to 0.
    EXPECT_EQ(TLM_intPow(2u, 32u), 0u);  // wraps in the base's type
}
