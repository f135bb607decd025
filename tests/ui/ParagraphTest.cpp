// Paragraphs: when they rebuild, ellipsis, alignment, and the first-in,
// first-out paragraph dictionary.
#include "TextRaster.h"

#include "ui/KRTParagraph.h"
#include "ui/KRTParagraphDictionary.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// A shared text style: opaque black and left aligned. It also forms the style half of the
// dictionary keys.
const KRTTextStyle kStyle{KRTTextRegular, 14, 0xFF000000, KRTAlignLeft};

std::set<std::string> keys(const KRTParagraphDictionary& d)
{
    // Collects the string half of each key. Along the way it checks that grafs and order hold the
    // same number of entries, which must stay in step.
    std::set<std::string> out;
    for (const auto& entry : d.grafs) out.insert(entry.first.first);
    EXPECT_EQ(d.grafs.size(), d.order.size());
    return out;
}
} // namespace

TEST(Paragraph, RebuildsOnlyWhenTheWidthChangesOrTextIsAdded)
{
    KRTParagraph p;
    p.layout(200);  // never reset: nothing happens
    EXPECT_FALSE(p.paragraph);
    p.reset(false);
    p.layout(200);  // empty: nothing happens
    EXPECT_FALSE(p.paragraph);

    p.append("Some text", kStyle);
    p.layout(200);
    const auto* first = p.paragraph.get();
    ASSERT_TRUE(first);
    p.layout(200);
    EXPECT_EQ(p.paragraph.get(), first);
    // A new width rebuilds the paragraph and records the width in lastWidth. Appending text clears
    // laidOut, so the next layout rebuilds even at an unchanged width.
    p.layout(250);
    const auto* second = p.paragraph.get();
    EXPECT_NE(second, first);
    EXPECT_EQ(p.lastWidth, 250);
    p.append(" more", kStyle);
    EXPECT_FALSE(p.laidOut);
    p.layout(250);
    EXPECT_NE(p.paragraph.get(), second);
}

TEST(Paragraph, WrapsAtTheWidthOrEndsInAnEllipsisOnOneLine)
{
    const std::string text = "The quick brown fox jumps over the lazy dog again and again";
    KRTParagraph wrapped;
    wrapped.reset(false);
    wrapped.append(text, kStyle);
    wrapped.layout(120);
    ASSERT_TRUE(wrapped.paragraph);
    EXPECT_GT(wrapped.paragraph->lineNumber(), 2u);
    EXPECT_LE(wrapped.paragraph->getLongestLine(), 120);

    // reset(true) keeps the text on one line, ending in an ellipsis. It fits within 120 px but is
    // wider than 80, and is under half the height of the wrapped version, which runs to more than
    // two lines.
    KRTParagraph cut;
    cut.reset(true);
    cut.append(text, kStyle);
    cut.layout(120);
    ASSERT_TRUE(cut.paragraph);
    EXPECT_EQ(cut.paragraph->lineNumber(), 1u);
    EXPECT_LE(cut.paragraph->getLongestLine(), 120);
    EXPECT_GT(cut.paragraph->getLongestLine(), 80);
    EXPECT_LT(cut.paragraph->getHeight(), wrapped.paragraph->getHeight() / 2);
}

TEST(Paragraph, TwoStylesOnOneLineTakeTheLastRunsAlignment)
{
    KRTParagraph p;
    p.reset(false);
    p.append("Label ", {KRTTextBold, 17, 0xFFFFFFFF, KRTAlignLeft});
    p.append("value", {KRTTextRegular, 17, 0xFFFFFFFF, KRTAlignRight});
    // The paragraph takes its alignment from the last appended run, so right wins over left.
    EXPECT_EQ(p.align, KRTAlignRight);
    p.layout(280);
    ASSERT_TRUE(p.paragraph);
    EXPECT_EQ(p.paragraph->lineNumber(), 1u);
    // Right-aligned: the text ends at the right edge.
    const auto boxes = p.paragraph->getRectsForRange(0, 11, skia::textlayout::RectHeightStyle::kTight,
                                                     skia::textlayout::RectWidthStyle::kTight);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NEAR(boxes.back().rect.fRight, 280, 0.5);
    EXPECT_NEAR(boxes.front().rect.fLeft, 280 - p.paragraph->getLongestLine(), 0.5);

    TextRaster r(300, 40);
    p.paragraph->paint(r.canvas, 0, 0);
    // The painted ink agrees with the boxes to within 2 px on the right and starts past x = 100.
    const SkIRect ink = r.ink();
    EXPECT_NEAR(ink.fRight, 280, 2);
    EXPECT_GT(ink.fLeft, 100);
}

TEST(ParagraphDictionary, EvictsTheOldestInsertionEvenWhenItWasJustHit)
{
    KRTParagraphDictionary d(2);
    d.getGrafForString("k1", kStyle);
    d.getGrafForString("k2", kStyle);
    // Looking up k1 again returns the stored entry but does not move it in the queue. Because k1
    // was inserted first, adding k3 at capacity 2 evicts k1. Reinserting k1 then evicts k2, and
    // each new entry comes back laid out at width 300.
    KRTParagraph& hit = d.getGrafForString("k1", kStyle);
    EXPECT_EQ(&hit, &d.grafs.at({"k1", kStyle}));
    d.getGrafForString("k3", kStyle);
    EXPECT_EQ(keys(d), (std::set<std::string>{"k2", "k3"}));
    KRTParagraph& again = d.getGrafForString("k1", kStyle);
    EXPECT_EQ(keys(d), (std::set<std::string>{"k3", "k1"}));
    ASSERT_TRUE(again.paragraph);
    EXPECT_EQ(again.lastWidth, 300);
    EXPECT_TRUE(again.laidOut);
}

TEST(ParagraphDictionary, StylesDifferingOnlyInColourAreTwoEntries)
{
    KRTParagraphDictionary d(20);
    KRTTextStyle other = kStyle;
    other.colour = 0xFFFF0000;
    // Colour is part of the key, so the same text in two colours gives two paragraphs and two
    // queue entries.
    KRTParagraph& a = d.getGrafForString("same", kStyle);
    KRTParagraph& b = d.getGrafForString("same", other);
    EXPECT_NE(&a, &b);
    EXPECT_EQ(d.grafs.size(), 2u);
    EXPECT_EQ(d.order.size(), 2u);
}

TEST(ParagraphDictionary, CapacityZeroKeepsOnlyTheNewestEntry)
{
    // At capacity 0 the older entry is dropped, but the newest one is kept and laid out.
    KRTParagraphDictionary d(0);
    d.getGrafForString("a", kStyle);
    KRTParagraph& b = d.getGrafForString("b", kStyle);
    EXPECT_EQ(keys(d), (std::set<std::string>{"b"}));
    EXPECT_TRUE(b.laidOut);
}
