// The scales behind the loudness history and the target line: positions
// (target heights, time labels), label texts for every range, the colour
// table of both themes, the hover fade, cached marks that keep their weight,
// and how the display root hands its settings to these children.
#include "TLM0029KRTSketch.h"
#include "TLM0029LoudnessBackground.h"
#include "TLM0029LoudnessTargetLine.h"
#include "TLM0029SidebarMeter.h"
#include "TLM0029LoudnessDelta.h"
#include "TLM0029LoudnessMeters.h"

#include "DisplaySupport.h"

#include "SketchRaster.h"
#include "ui/PngDump.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
const juce::String dBGlyph = juce::String::charToString (0xE803);
const juce::String sGlyph = juce::String::charToString (0xE805);

TEST (TargetLine, HeightsOnBothScales)
{
    struct Case
    {
        float target, range, history, slider;
    };
    const Case cases[] = {
        { -23, 48, 131.08f, 131.08f },
        { -23, 24, 244.17f, 131.08f },
        { 0, 48, 18.0f, 18.0f },
        { -48, 48, 254.0f, 254.0f },
        { -24, 120, 65.2f, 136.0f },
        { -23, 0, 18.0f, 131.08f },   // no range written yet: the top, not a NaN
        { NAN, 48, 18.0f, 18.0f },
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR (TLM0029LoudnessTargetLine::historyY (c.target, c.range), c.history, 0.01f) << c.target << " " << c.range;
        EXPECT_NEAR (TLM0029LoudnessTargetLine::sliderY (c.target), c.slider, 0.01f) << c.target;
    }
}

TEST (TargetLine, LineAndTintAtTheirHeights)
{
    for (const int scale : { 1, 2 })
        for (const float range : { 48.0f, 24.0f })
        {
            TLM0029LoudnessTargetLine t;
            t.gainRange = range;
            t.target = -23;
            const auto r = paintSketch (t, scale);
            writePng (*r, "target-line-" + std::to_string ((int) range) + "-x" + std::to_string (scale));
            const float y = TLM0029LoudnessTargetLine::historyY (-23, range);
            // The dashed line across the history, 2 on 2 off: some pixel of
            // any four in a row is lit.
            EXPECT_GT (maxAlphaIn (*r, 200, y - 1, 204, y + 1, scale), 100u) << range;
            EXPECT_GT (maxAlphaIn (*r, 440, y - 1, 444, y + 1, scale), 100u) << "past the histogram";
            // The part on the slider stays at the slider's height (on the pixel row
            // holding it), left of the knee at 79.
            EXPECT_GT (maxAlphaIn (*r, 50, 130.5f, 54, 132.0f, scale), 100u) << range;
            EXPECT_EQ (maxAlphaIn (*r, 0, 0, 44, 272, scale), 0u) << "the line starts at 45";
            // Tinted below the line over the history only.
            const std::uint32_t tint = pixelAt (*r, 300, std::min (y + 8, 271.0f), scale);
            EXPECT_EQ (tint >> 24, 0x26u) << range;
            EXPECT_NEAR ((int) (tint & 0xFF), 154, 3) << "the line's grey, 1.2 times as light";
            EXPECT_EQ (pixelAt (*r, 300, y - 8, scale), 0u);
            EXPECT_EQ (pixelAt (*r, 440, std::min (y + 8, 271.0f), scale), 0u) << "not over the histogram";
        }
}

TEST (TargetLine, AtZeroDecibelsTheLineStaysOutOfTheBandAbove)
{
    // The history hatches the band above 0 dB (y 0 to 18); a target at 0 dB
    // draws its line in the first row of pixels under the band, whole and
    // sharp, at every scale.
    for (const int scale : { 1, 2 })
    {
        TLM0029LoudnessTargetLine t;
        t.gainRange = 48;
        t.target = 0;
        const auto r = paintSketch (t, scale);
        EXPECT_EQ (maxAlphaIn (*r, 100, 0, 430, 18, scale), 0u) << "in the band, x" << scale;
        EXPECT_GT (maxAlphaIn (*r, 100, 18, 430, 18.0f + 1.0f / (float) scale, scale), 200u) << "under the band, x" << scale;
    }
}

TEST (TargetLine, FocusShortensTheLineOnTheSlider)
{
    TLM0029LoudnessTargetLine t;
    t.gainRange = 48;
    t.target = -23;
    t.setFocus (1);
    const auto r = paintSketch (t, 1);
    EXPECT_EQ (maxAlphaIn (*r, 0, 125, 74, 137, 1), 0u);
    EXPECT_GT (maxAlphaIn (*r, 75, 130.5f, 79, 132.0f, 1), 100u);
}

// In the product display the line passes the gain scale's unit label by a
// pixel at the targets near 0 dB (the peak meters' usual ones), and both the
// line and the tint stay inside the border line of the history's panel: the
// line crosses it only where it comes in from the slider, and ends at it on
// the right.
TEST (TargetLine, InTheDisplayPassesTheUnitLabelAndStaysInThePanel)
{
    struct Case
    {
        const char* name;
        std::initializer_list<std::pair<unsigned, float>> parameters;  // meter type and its target
    };
    const Case cases[] = {
        { "Peak at 0 dBFS", { { 5, 2 }, { 3, 0 } } },
        { "True Peak at -1 dBTP", { { 5, 3 }, { 4, -1 } } },
        { "True Peak at -0.5 dBTP", { { 5, 3 }, { 4, -0.5f } } },
        { "LUFS at -23", { { 5, 0 }, { 1, -23 } } },
    };
    // Inside the border line of the history's panel, as the window's artwork
    // draws it (window units).
    const auto& history = QZ_Sketches.at (1).bounds;
    const SkRRect panel = panelInside ("bg", { history.getCentreX(), history.getCentreY() });
    ASSERT_FALSE (panel.isEmpty());
    const SkRRect labelArea = TLM0029LoudnessBackground::unitCutOut (18.0f);
    for (const Case& c : cases)
        for (const int scale : { 1, 2 })
        {
            SCOPED_TRACE (std::string (c.name) + " x" + std::to_string (scale));
            TLM0029KRTSketch d ({}, settings(), nullptr);
            d.updateParameterViews (normalisedWith (c.parameters), true);
            d.prepareForDrawing (1.0f / 60);
            const auto line = paintSketch (*d.targetLine, scale);

            // The label's ink, found in the scale as drawn: inside its cut-out
            // the scale draws nothing else. Nothing of the line's shows there
            // (the history lies 90 units right of the line's origin).
            const auto scaleOnly = paintSketch (*d.loudnessBackground, scale);
            const int shift = 90 * scale;
            int left = scaleOnly->w, right = -1, top = scaleOnly->h, bottom = -1;
            for (int y = 0; y < 30 * scale; ++y)
                for (int x = 320 * scale; x < scaleOnly->w; ++x)
                {
                    const float beyond = outside (labelArea, ((float) x + 0.5f) / (float) scale, ((float) y + 0.5f) / (float) scale);
                    if (beyond < -1.0f / (float) scale)
                    {
                        ASSERT_EQ (line->alpha (x + shift, y), 0) << "over the label's cut-out at " << x << ", " << y;
                    }
                    if (beyond < 0.0f && scaleOnly->alpha (x, y) > 0)
                    {
                        left = std::min (left, x);
                        right = std::max (right, x);
                        top = std::min (top, y);
                        bottom = std::max (bottom, y);
                    }
                }
            ASSERT_GE (right, left) << "the label's ink";
            // No dash comes within a pixel of the ink: only the faint tint
            // (alpha 0x26) may reach the corners of its box.
            for (int y = top - 1; y <= bottom + 1; ++y)
                for (int x = left - 1; x <= right + 1; ++x)
                {
                    ASSERT_LE (line->alpha (x + shift, y), 0x26) << "a dash at the label at " << x << ", " << y;
                }
            // Left of the label and over the histogram, the line is there.
            const float y = TLM0029LoudnessTargetLine::historyY (d.targetLine->target, d.targetLine->gainRange);
            EXPECT_GT (maxAlphaIn (*line, 300, y - 1, 304, y + 1, scale), 100u);
            EXPECT_GT (maxAlphaIn (*line, 436, y - 1, 440, y + 1, scale), 100u);

            const auto changes = changesOverArtwork ("bg", false, scale, 600, panel, { 92, 0, 356, 272 }, [&] (SkCanvas* canvas) {
                d.targetLine->updateSkiaBackground (canvas);
            });
            const SkIRect inside = devicePixels (panel, scale);
            const auto s = (float) scale;
            const SkIRect& over = changes.over;
            EXPECT_TRUE (over.isEmpty()
                         || (over.fRight <= inside.fLeft && over.fTop >= (int) std::floor ((y - 1.0f) * s)
                             && over.fBottom <= (int) std::ceil ((y + 1.0f) * s)))
                << "drawn over the border line beyond the line's way in, first at " << changes.outsideX << ", " << changes.outsideY;
            EXPECT_GT (changes.inside, 300 * scale * scale) << "the line and the tint";
            EXPECT_EQ (changes.changed.fRight, inside.fRight) << "the line up to the border line";
        }
}

// In the window the scales stand in the history's panel, which begins two
// units inside their rectangle on the left, the top and the bottom: the
// hatch above 0 dB, the grid, the left marks and the time axis's marks run
// up to the panel's border line and leave the line, its rounded corners and
// the background around the panel alone.
TEST (LoudnessBackground, InTheDisplayStaysInsideThePanelsBorderLine)
{
    TLM0029KRTSketch d ({}, settings(), nullptr);
    d.updateParameterViews (normalisedWith ({}), true);
    d.prepareForDrawing (1.0f / 60);
    TLM0029LoudnessBackground& scales = *d.loudnessBackground;
    ASSERT_GT (scales.timeRange, 0.0f) << "the time axis has marks";
    const SkRRect panel = panelOf (scales, "bg");
    ASSERT_FALSE (panel.isEmpty());
    for (const bool dark : { false, true })
        for (const int scale : { 1, 2 })
        {
            SCOPED_TRACE ((dark ? "dark x" : "light x") + std::to_string (scale));
            d.setDarkMode (dark ? KRTUserPrefs::DarkMode::On : KRTUserPrefs::DarkMode::Off);
            const ArtworkChanges changes = sketchOverArtwork (scales, "bg", dark, scale, panel, "loudness-scales-in-panel");
            EXPECT_EQ (changes.outsideX, -1) << "drawn over the border line at " << changes.outsideX << ", " << changes.outsideY;
            const Reach reach = reachOf (changes, panel, scale);
            EXPECT_TRUE (reach.left && reach.top && reach.bottom) << "the marks, the grid and the hatch up to the border line";
        }
}

TEST (LoudnessBackground, ColourTable)
{
    const auto light = TLM0029LoudnessBackground::coloursFor (false), dark = TLM0029LoudnessBackground::coloursFor (true);
    const std::uint32_t expected[2][5] = {
        { 0xFF949494u, 0xFF8C8C8Cu, 0xFF57406Au, 0x40949494u, 0x26000000u },
        { 0xFF6B6B6Bu, 0xFF707070u, 0xFFA697B2u, 0x406B6B6Bu, 0x59FFFFFFu },
    };
    for (int theme = 0; theme < 2; ++theme)
    {
        const auto& c = theme == 0 ? light : dark;
        const std::uint32_t got[] = { c.ticks, c.labels, c.highlight, c.grid, c.hatch };
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (got[i], expected[theme][i]) << theme << " " << i;
    }
}

TEST (LoudnessBackground, TimeSteps)
{
    struct Case
    {
        float seconds, tick, label;
    };
    for (const Case c : { Case { 2.5f, 0.25f, 0.5f }, Case { 5, 0.5f, 1 }, Case { 10, 1, 2 }, Case { 15, 1, 2 }, Case { 30, 1, 5 },
                          Case { 60, 1, 10 }, Case { 300, 1, 50 } })
    {
        const auto s = TLM0029LoudnessBackground::timeSteps (c.seconds);
        EXPECT_EQ (s.tick, c.tick) << c.seconds;
        EXPECT_EQ (s.label, c.label) << c.seconds;
    }
}

TEST (LoudnessBackground, LabelsForEveryRange)
{
    struct Case
    {
        float gain, seconds;
        std::vector<const char*> gainLabels, timeLabels;
    };
    const Case cases[] = {
        { 24, 2.5f, { "-4", "-8", "-12", "-16", "-20", "-24" }, { "0.5", "1", "1.5", "2" } },
        { 36, 5, { "-6", "-12", "-18", "-24", "-30", "-36" }, { "1", "2", "3", "4" } },
        { 48, 10, { "-8", "-16", "-24", "-32", "-40", "-48" }, { "2", "4", "6", "8" } },
        { 96, 15, { "-16", "-32", "-48", "-64", "-80", "-96" }, { "2", "4", "6", "8", "10", "12", "14" } },
        { 120, 30, { "-20", "-40", "-60", "-80", "-100", "-120" }, { "5", "10", "15", "20", "25" } },
    };
    std::vector<float> heights;
    for (const auto& c : cases)
    {
        TLM0029LoudnessBackground b;
        b.gainRange = c.gain;
        b.timeRange = c.seconds;
        paintSketch (b, 1);
        std::vector<juce::String> expected { dBGlyph };
        for (const char* g : c.gainLabels)
            expected.push_back (g);
        for (const char* t : c.timeLabels)
            expected.push_back (juce::String (t) + sGlyph);
        EXPECT_EQ (textsOf (b.drawn), expected) << c.gain;
        std::vector<float> h;
        for (size_t i = 1; i <= 6; ++i)
            h.push_back (b.drawn.texts[i].box.centerY());
        if (heights.empty())
            heights = h;
        EXPECT_EQ (h, heights) << "the labels keep their heights for every range";
    }
}

TEST (LoudnessBackground, TimeLabelPositions)
{
    struct Case
    {
        std::int32_t direction;
        int scale;
        float x;
    };
    for (const Case c : { Case { 1, 1, 287 }, Case { 0, 1, 57 }, Case { 1, 2, 286.5f }, Case { 0, 2, 57.5f } })
    {
        TLM0029LoudnessBackground b;
        b.gainRange = 48;
        b.timeRange = 30;
        b.timeDirection = c.direction;
        const auto r = paintSketch (b, c.scale);
        const auto* five = b.drawn.find ("5" + sGlyph);
        ASSERT_NE (five, nullptr);
        EXPECT_EQ (five->box.left() + 5.5f, c.x) << c.direction << " x" << c.scale;
        // Its mark runs 3 units up from the bottom edge.
        EXPECT_GT (maxAlphaIn (*r, c.x - 0.5f, 270, c.x + 0.5f, 272, c.scale), 60u);
    }
}

TEST (LoudnessBackground, PixelsAndCachedMarksKeepTheirWeight)
{
    for (const bool dark : { false, true })
        for (const int scale : { 1, 2 })
        {
            TLM0029LoudnessBackground b;
            b.setDarkMode (dark);
            b.gainRange = 48;
            b.timeRange = 10;
            const auto first = paintSketch (b, scale);
            writePng (*first, std::string ("loudness-background-") + (dark ? "dark" : "light") + "-x" + std::to_string (scale));
            const auto colours = TLM0029LoudnessBackground::coloursFor (dark);
            // Hatch above 0 dB, none below the scale's top.
            EXPECT_GT (maxAlphaIn (*first, 100, 2, 108, 10, scale), 0u);
            EXPECT_EQ (maxAlphaIn (*first, 100, 30, 108, 36, scale), 0u);
            // Left mark at the first odd step (18 + 236/12 = 37.67, snapped).
            const float y1 = std::round (37.666f * scale) / scale;
            EXPECT_GT (maxAlphaIn (*first, 1, y1 - 0.5f, 5, y1 + 0.5f, scale), 100u);
            // Labels in the label grey.
            EXPECT_EQ (b.drawn.texts[1].colour, colours.labels);

            for (int i = 0; i < 3; ++i)
                b.setDarkMode (dark);
            const auto again = paintSketch (b, scale);
            EXPECT_EQ (again->pixels, first->pixels) << "the cached marks are not added twice";
        }
}

TEST (LoudnessBackground, HoverFadesTheLabelsToTheHighlight)
{
    TLM0029LoudnessBackground b;
    b.gainRange = 48;
    b.timeRange = 10;
    paintSketch (b, 1);
    b.prepareForDrawing (1.0f / 60);
    EXPECT_FALSE (b.needsRedraw);

    b.setHover (true, false);
    EXPECT_TRUE (b.needsRedraw);
    paintSketch (b, 1);
    EXPECT_NEAR (b.gainHighlight, 1.0f - 0.8465f, 1e-3f) << "one frame of the 500 ms fade";
    EXPECT_EQ (b.timeHighlight, 0.0f);
    int frames = 1;
    for (;; ++frames)
    {
        b.prepareForDrawing (1.0f / 60);
        if (! b.needsRedraw)
            break;
        paintSketch (b, 1);
        ASSERT_LT (frames, 40);
    }
    EXPECT_NEAR (frames, 31, 1);
    EXPECT_EQ (b.gainHighlight, 1.0f);
    const auto colours = TLM0029LoudnessBackground::coloursFor (false);
    EXPECT_EQ (b.drawn.texts[1].colour, colours.highlight);
    EXPECT_EQ (b.drawn.find ("2" + sGlyph)->colour, colours.labels) << "the time axis stays";

    b.setHover (false, false);
    paintSketch (b, 1);
    EXPECT_NEAR (b.gainHighlight, 0.8465f, 1e-3f);
}

TEST (LoudnessView, DisplayRootFeedsItsChildren)
{
    TLMSketch::AudioParams audio;
    audio.blockSize = 64;
    audio.sampleRate = 48000;
    audio.numInputs = audio.numOutputs = 2;
    TLM0029KRTSketch d ({}, audio, nullptr);
    // Gain Range 24 dB, Time Range 30 s right to left, LUFS at −23,
    // relative units, trim −6.
    d.updateParameterViews (normalisedWith ({ { 6, 0 }, { 7, 4 }, { 8, 1 }, { 5, 0 }, { 1, -23 }, { 36, 1 }, { 9, -6 } }), true);
    d.prepareForDrawing (1.0f / 60);
    EXPECT_EQ (d.targetLine->gainRange, 24.0f);
    EXPECT_EQ (d.targetLine->target, -23.0f);
    EXPECT_EQ (d.loudnessBackground->gainRange, 24.0f);
    EXPECT_EQ (d.loudnessBackground->timeRange, 30.0f);
    EXPECT_EQ (d.loudnessBackground->timeDirection, 1);
    EXPECT_EQ (d.loudnessMeters->target, -23.0f);
    EXPECT_FALSE (d.loudnessMeters->absoluteUnits);
    EXPECT_FALSE (d.sidebarMeter->absoluteUnits);
    EXPECT_EQ (d.sidebarMeter->targetLUFS, -23.0f);
    EXPECT_EQ (d.loudnessDelta->trimGain, -6.0f);

    // A changed time range empties the cached time marks and redraws.
    d.loudnessBackground->timeTicks.moveTo (0, 0);
    d.loudnessBackground->needsRedraw = false;
    d.updateParameterViews (normalisedWith ({ { 6, 0 }, { 7, 1 }, { 8, 1 }, { 5, 0 }, { 1, -23 }, { 36, 1 }, { 9, -6 } }), true);
    d.prepareForDrawing (1.0f / 60);
    EXPECT_TRUE (d.loudnessBackground->timeTicks.isEmpty());
    EXPECT_TRUE (d.loudnessBackground->needsRedraw);
    EXPECT_EQ (d.loudnessBackground->timeRange, 5.0f);

    // Meter type True Peak: the line and the meters move to its target.
    d.updateParameterViews (normalisedWith ({ { 6, 0 }, { 5, 3 }, { 4, -1 } }), true);
    d.prepareForDrawing (1.0f / 60);
    EXPECT_EQ (d.targetLine->target, -1.0f);
    EXPECT_EQ (d.loudnessMeters->target, -1.0f);
}
} // namespace

namespace
{
// The children of the loudness view composited in draw order at their window
// places over the theme's window colour, as the window shows them.
TEST (LoudnessView, ComposedInTheWindow)
{
    for (const bool dark : { false, true })
        for (const int scale : { 1, 2 })
        {
            TLM0029LoudnessBackground background;
            TLM0029LoudnessTargetLine line;
            TLM0029LoudnessMeters meters;
            TLM0029LoudnessDelta delta;
            TLM0029SidebarMeter sidebar;
            background.gainRange = line.gainRange = 48;
            background.timeRange = 30;
            background.timeDirection = 1;
            line.target = meters.target = -23;
            SharedMeterTypes::DataArray<float> values (4), statistic (2);
            const float v[] = { -23.0f, -22.96f, -23.04f, 0 };
            std::copy (v, v + 4, values.mValues.data());
            statistic.mValues.data()[0] = -23.0f;
            statistic.mValues.data()[1] = 1;
            meters.processMeterData (values);
            sidebar.processMeterData (statistic);
            SharedMeterTypes::DataPoint<float> gain;
            gain.mValue = 0.04f;
            delta.processMeterData (gain);

            Raster window (600, 372, scale);
            window.canvas->clear (dark ? 0xFF2B2830u : 0xFFF4F2F6u);
            SkPaint sidebarFill;
            sidebarFill.setColor (0xFF694D80u);
            window.canvas->drawRect (SkRect::MakeXYWH (538, 0, 62, 350), sidebarFill);
            for (TLMSketch* s : std::initializer_list<TLMSketch*> { &background, &line, &meters, &delta, &sidebar })
            {
                s->setDarkMode (dark && ! s->inSidebar);
                const auto& b = s->description->bounds;
                window.canvas->save();
                window.canvas->translate (b.getX(), b.getY());
                window.canvas->clipRect (SkRect::MakeWH (b.getWidth(), b.getHeight()));
                s->updateSkiaBackground (window.canvas);
                window.canvas->restore();
            }
            writePng (window, std::string ("loudness-view-") + (dark ? "dark" : "light") + "-x" + std::to_string (scale));
            EXPECT_EQ (meters.swatches, (std::array<std::uint32_t, 3> { 0xFF58BE86u, 0xFF58BE86u, 0xFF58BE86u }));
            EXPECT_EQ (meters.drawn.texts[0].text, "-23.0");
            EXPECT_EQ (meters.drawn.texts[2].text, "-23.0");
            EXPECT_EQ (meters.drawn.texts[4].text, "-23.0");
            EXPECT_EQ (delta.drawn.texts[1].text, "0.0 dB");
            EXPECT_EQ (sidebar.drawn.texts[0].text, "-23.00");
            // The first meter's swatch at its window place.
            EXPECT_EQ (pixelAt (window, 90 + 85, 272 + 15, scale), 0xFF58BE86u);
        }
}
} // namespace
