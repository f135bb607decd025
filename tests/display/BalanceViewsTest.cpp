// The balance scale (positions, labels, tick marks, colours, hover
// highlight) and the two balance delta readouts.
#include "DisplaySupport.h"
#include "TLM0029BalanceBackground.h"
#include "TLM0029BalanceDelta.h"
#include "TLM0029KRTSketch.h"

#include "dsp/MeterData.h"

#include "skia/RasterFixture.h"
#include "ui/PngDump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Stands for a scale without limit and for values beyond any limit, so one constant serves as both
// a value and a range in the cases below.
constexpr float infinite = std::numeric_limits<float>::infinity();

// balancePosition maps a dB value on a ±range scale to an x across a 270-unit width. The centre
// value 0 lands at 135, and −range and +range land at the ends. Infinities land at the ends as
// well. With an infinite range the mapping is not linear: 3 dB sits 23.1 units right of centre at
// 158.1, while −24 dB still sits 16 units in from the left end.
TEST (BalanceScale, PositionsAndGoniometerMarkOffsets)
{
    struct Case { float value, range, x; };
    const Case cases[] = {
        { 0, infinite, 135 }, { 0, 24, 135 }, { -24, 24, 0 }, { 24, 24, 270 }, { -6, 6, 0 },
        { -infinite, infinite, 0 }, { infinite, infinite, 270 }, { 3, infinite, 158.1f },
        // The goniometer's marks: −v on a scale without limit.
        { -24, infinite, 16.0f }, { -12, infinite, 54.2f }, { -6, infinite, 90.1f },
    };
    // Streaming the value and the range names the failing case, since the expected x alone does
    // not identify it.
    for (const Case& c : cases)
        EXPECT_NEAR (TLM0029BalanceBackground::balancePosition (c.value, c.range, 270), c.x, 0.05f) << c.value << " of " << c.range;
}

// Holds the expected scale of one range for the right half only; the left half is checked as a
// mirror of it.
struct Scale
{
    float range;
    // Each label is a text and an expected x right of centre; its left twin is expected as "-"
    // plus the text at 270 minus that x.
    std::vector<std::pair<const char*, float>> labels;  // right side
    // dB values of the long marks that carry no label, checked against balancePosition rather than
    // against fixed x values.
    std::vector<float> unlabelled;                      // values
};

TEST (BalanceScale, LabelsAndTicksOfEachRange)
{
    // The labelled values differ per range: steps of 3 dB up to 18 for the infinite and 24 dB
    // ranges, of 2 dB for 12, and of 1 dB for 6. Only the infinite and 24 dB scales add unlabelled
    // marks.
    const Scale scales[] = {
        { infinite, { { "3", 158 }, { "6", 180 }, { "9", 199 }, { "12", 216 }, { "18", 240 } }, { 15, 21, 24, 27, 30, 33, 36, 39 } },
        { 24, { { "3", 161 }, { "6", 186 }, { "9", 208 }, { "12", 227 }, { "18", 254 } }, { 15, 21 } },
        { 12, { { "2", 161 }, { "4", 186 }, { "6", 210 }, { "8", 232 }, { "10", 252 } }, {} },
        { 6, { { "1", 158 }, { "2", 182 }, { "3", 204 }, { "4", 227 }, { "5", 249 } }, {} },
    };
    for (const Scale& s : scales)
        for (const int scale : { 1, 2 })
        {
            SCOPED_TRACE (juce::String (s.range) + " dB at x" + juce::String (scale));
            TLM0029BalanceBackground b (11);
            b.balanceRange = s.range;
            Raster r (270, 135, scale);
            b.updateSkiaBackground (r.canvas);

            // ASSERT rather than EXPECT, because element 0 is read on the next line.
            ASSERT_FALSE (b.drawnLabels.empty());
            EXPECT_EQ (b.drawnLabels[0].text, juce::String (juce::CharPointer_UTF8 ("\xee\xa0\x83")));
            EXPECT_EQ (b.drawnLabels[0].x, 135.0f);
            std::vector<std::pair<juce::String, float>> right, left;
            // Starting at 1 skips the centre label. Any other label at exactly 135 would fall into
            // `left`, so the size checks would catch it.
            for (size_t i = 1; i < b.drawnLabels.size(); ++i)
                (b.drawnLabels[i].x > 135 ? right : left).push_back ({ b.drawnLabels[i].text, b.drawnLabels[i].x });
            ASSERT_EQ (right.size(), s.labels.size());
            ASSERT_EQ (left.size(), s.labels.size());
            // right[i] and left[i] are paired by index, so the left labels must be drawn in the
            // same order as the right ones, from the centre outward.
            for (size_t i = 0; i < right.size(); ++i)
            {
                EXPECT_EQ (right[i].first, s.labels[i].first);
                EXPECT_NEAR (right[i].second, s.labels[i].second, 0.5f);
                EXPECT_EQ (left[i].first, "-" + juce::String (s.labels[i].first));
                // Example: on the infinite scale "3" at 158 expects "-3" at 112.
                EXPECT_NEAR (left[i].second, 270 - s.labels[i].second, 0.5f);
            }

            // Marks: (x, 4)–(x, 0) under a label, (x, 7)–(x, 0) without.
            std::vector<float> short_, long_;
            const auto& points = b.ticks.points();
            // An odd count would leave a mark without its end point and break the pairwise walk
            // below.
            ASSERT_EQ (points.size() % 2, 0u);
            for (size_t i = 0; i < points.size(); i += 2)
            {
                EXPECT_EQ (points[i].fX, points[i + 1].fX);
                EXPECT_EQ (points[i + 1].fY, 0.0f);
                // Only the right half is sorted. Any start height other than 4 counts as a long
                // mark.
                if (points[i].fX > 135)
                    (points[i].fY == 4.0f ? short_ : long_).push_back (points[i].fX);
            }
            EXPECT_EQ (short_.size(), s.labels.size());
            ASSERT_EQ (long_.size(), s.unlabelled.size());
            // The long marks are compared by index with the unlabelled values, so they must be
            // emitted in order of increasing value.
            for (size_t i = 0; i < long_.size(); ++i)
                EXPECT_NEAR (long_[i], TLM0029BalanceBackground::balancePosition (s.unlabelled[i], s.range, 270), 0.5f);

            // Drawing again (theme, hover) draws the same labels over the cached marks.
            const size_t marks = points.size();
            b.setDarkMode (true);
            b.updateSkiaBackground (r.canvas);
            EXPECT_EQ (b.ticks.points().size(), marks);
            // Exactly 2n+1 labels, for example 11 for five labels a side: the redraw replaces the
            // label list rather than appending to it.
            EXPECT_EQ (b.drawnLabels.size(), 2 * s.labels.size() + 1);
        }
}

// On a scale without limit the outermost marks stand three units in from
// the ends of the goniometer's rectangle, where the window's artwork draws
// the border line of the balance panel: they run up to the line and leave
// it alone.
TEST (BalanceScale, InTheDisplayKeepsTheOutermostMarksInsideThePanelsBorderLine)
{
    TLM0029KRTSketch d ({}, settings(), nullptr);
    // `true` tells the display that the values changed, so the new range is applied in this frame.
    d.updateParameterViews (normalisedWith ({ { 29, 0.0f } }), true);  // "Balance Range" ±Inf dB
    d.prepareForDrawing (1.0f / 60);
    TLM0029BalanceBackground& marks = *d.balanceBackground;
    // Precondition: the outermost marks checked below exist only on the scale without limit.
    ASSERT_EQ (marks.balanceRange, infinite);
    const SkRRect panel = panelOf (marks, "bg-adv");
    // An empty panel means the artwork has no outlined item around the sketch's centre. The
    // comparisons below would then mean nothing.
    ASSERT_FALSE (panel.isEmpty());
    for (const bool dark : { false, true })
        for (const int scale : { 1, 2 })
        {
            SCOPED_TRACE ((dark ? "dark x" : "light x") + std::to_string (scale));
            d.setDarkMode (dark ? KRTUserPrefs::DarkMode::On : KRTUserPrefs::DarkMode::Off);
            const ArtworkChanges changes = sketchOverArtwork (marks, "bg-adv", dark, scale, panel, "balance-scale-in-panel");
            // outsideX stays −1 only when every changed pixel reaches into the panel's inside.
            EXPECT_EQ (changes.outsideX, -1) << "drawn over the border line at " << changes.outsideX << ", " << changes.outsideY;
            // reachOf compares the bounds of all changed pixels with the panel's device-pixel
            // bounds, so true left and right mean the marks touch both inside edges.
            const Reach reach = reachOf (changes, panel, scale);
            EXPECT_TRUE (reach.left && reach.right) << "the outermost marks up to the border line";
        }
}

TEST (BalanceScale, ColoursOfBothThemes)
{
    TLM0029BalanceBackground b (11);
    auto c = b.colours();
    EXPECT_EQ (c.tick, juce::Colour (148, 148, 148));
    EXPECT_EQ (c.label, juce::Colour (140, 140, 140));
    EXPECT_EQ (c.highlight, juce::Colour (87, 64, 106));
    b.setDarkMode (true);
    c = b.colours();
    EXPECT_EQ (c.tick, juce::Colour (107, 107, 107));
    EXPECT_EQ (c.label, juce::Colour (112, 112, 112));
    EXPECT_EQ (c.highlight, juce::Colour (134, 110, 154));
}

// setHover must request a redraw at once. Each 1/60 s step then eases the highlight without ever
// falling. The loop stops at the first frame that asks for no redraw: 29 to 33 frames is about
// 0.48 to 0.55 s. The highlight must end at exactly 1. The limit of 40 makes an endless animation
// fail instead of looping.
TEST (BalanceScale, HoverEasesTheHighlightInAboutHalfASecond)
{
    TLM0029BalanceBackground b (11);
    b.balanceRange = 24;
    Raster r (270, 135);
    b.updateSkiaBackground (r.canvas);
    // Cleared so that the next check sees only what setHover set.
    b.needsRedraw = false;
    b.setHover (true);
    EXPECT_TRUE (b.needsRedraw);
    int frames = 0;
    float last = b.highlight;
    for (; frames < 40; ++frames)
    {
        // Cleared on every step so that the flag reflects only this step's preparation.
        b.needsRedraw = false;
        b.prepareForDrawing (1.0f / 60.0f);
        if (! b.needsRedraw)
            break;
        b.updateSkiaBackground (r.canvas);
        EXPECT_GE (b.highlight, last);
        last = b.highlight;
    }
    EXPECT_GE (frames, 29);
    EXPECT_LE (frames, 33);
    EXPECT_EQ (b.highlight, 1.0f);
}

// Builds a two-value record with its count set, as processMeterData reads it: element 0 feeds the
// left text and element 1 the right one.
SharedMeterTypes::DataArray<float> deltaRecord (float left, float right)
{
    SharedMeterTypes::DataArray<float> a (2);
    a.mValues.data()[0] = left;
    a.mValues.data()[1] = right;
    a.mCount = 2;
    return a;
}

// Zero, NaN and infinity show the `dash` text. So does 0.004, which rounds to 0.00 at two
// decimals, while −0.006 rounds to −0.01 and is shown. Other values are signed, have two decimals
// and end in " dB", so 6.5 becomes "+6.50 dB".
TEST (BalanceDelta, TextsOfBothValues)
{
    struct Case { float left, right; const char* leftText; const char* rightText; };
    const char* dash = "\xe2\x80\x93";
    const Case cases[] = {
        { 0, 0, dash, dash },
        { 1.26f, -1.26f, "+1.26 dB", "-1.26 dB" },
        { 0.004f, -0.006f, dash, "-0.01 dB" },
        { -3.04f, 6.5f, "-3.04 dB", "+6.50 dB" },
        { NAN, infinite, dash, dash },
    };
    for (const Case& c : cases)
    {
        TLM0029BalanceDelta d (12);
        d.processMeterData (deltaRecord (c.left, c.right));
        d.prepareForDrawing (1.0f / 60.0f);
        Raster r (270, 40);
        d.updateSkiaBackground (r.canvas);
        EXPECT_EQ (d.drawnTexts[0], juce::String (juce::CharPointer_UTF8 (c.leftText))) << c.left;
        EXPECT_EQ (d.drawnTexts[1], juce::String (juce::CharPointer_UTF8 (c.rightText))) << c.right;
        // Checks that the pixels show something, not only that the texts were recorded.
        EXPECT_FALSE (r.blank());
    }
}

// A redraw happens only when a refresh is due and the record differs from the shown one, and
// prepareForDrawing consumes the due refresh. In the sequence below, (1,2) is drawn at once, (1,3)
// waits for the next refresh, and a repeated (1,3) draws nothing.
TEST (BalanceDelta, RepaintsOnlyOnARefreshAndOnlyForNewValues)
{
    TLM0029BalanceDelta d (12);
    d.refreshDue = true;
    d.processMeterData (deltaRecord (1, 2));
    d.prepareForDrawing (1.0f / 60.0f);
    EXPECT_TRUE (d.needsRedraw);
    EXPECT_FALSE (d.refreshDue);

    d.needsRedraw = false;
    d.processMeterData (deltaRecord (1, 3));
    d.prepareForDrawing (1.0f / 60.0f);
    EXPECT_FALSE (d.needsRedraw) << "no refresh due";
    d.refreshDue = true;
    d.prepareForDrawing (1.0f / 60.0f);
    EXPECT_TRUE (d.needsRedraw) << "the change waited for the refresh";

    d.needsRedraw = false;
    d.processMeterData (deltaRecord (1, 3));
    d.refreshDue = true;
    d.prepareForDrawing (1.0f / 60.0f);
    EXPECT_FALSE (d.needsRedraw) << "an equal record";
}

TEST (BalanceViews, Pictures)
{
    for (const bool dark : { false, true })
        for (const int scale : { 1, 2 })
        {
            const std::string suffix = std::string (dark ? "-dark" : "-light") + "-x" + std::to_string (scale);
            TLM0029BalanceBackground b (11);
            // Set directly instead of through setDarkMode, so the first drawing already uses the
            // theme.
            b.darkMode = dark;
            b.balanceRange = 12;
            Raster r (270, 135, scale);
            b.updateSkiaBackground (r.canvas);
            writePng (r, "balance-background" + suffix);
            // Sums the alpha over the 12×12-unit square at the top centre, from x 129 to 141
            // around 135, where the first label is drawn.
            double symbol = 0;
            for (int y = 0; y < 12 * scale; ++y)
                for (int x = 129 * scale; x < 141 * scale; ++x)
                    symbol += r.alpha (x, y);
            EXPECT_GT (symbol, 0.0) << "the dB symbol";

            TLM0029BalanceDelta d (12);
            d.darkMode = dark;
            d.processMeterData (deltaRecord (-1.5f, 1.5f));
            Raster t (270, 40, scale);
            d.updateSkiaBackground (t.canvas);
            writePng (t, "balance-delta" + suffix);
            double leftInk = 0, rightInk = 0;
            // The band runs from y 13 to 27 units and is split at half the width, so each
            // readout's text must leave ink in its own half.
            for (int y = 13 * scale; y < 27 * scale; ++y)
                for (int x = 0; x < t.w; ++x)
                    (x < t.w / 2 ? leftInk : rightInk) += t.alpha (x, y);
            EXPECT_GT (leftInk, 0.0);
            EXPECT_GT (rightInk, 0.0);
            // A total within 1 of the band's sum means almost nothing was drawn outside the band.
            EXPECT_NEAR (t.totalAlpha(), leftInk + rightInk, 1.0) << "texts stay in their rectangles";
        }
}
} // namespace
