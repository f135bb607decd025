// The focus ring: its record's equality, the dash fitting that puts a
// whole number of dashes around the shape, the ring's outline per shape,
// what the painter draws, and that a focused slider's ring leaves the
// window's texts around it clear.
#include "KRTFocusRingParent.h"

#include "KRTAudioParameter.h"
#include "KRTAudioProcessor.h"
#include "KRTSlider.h"
#include "QZDrawingData.h"
#include "QZDrawingJSON.h"
#include "QZParameter.h"
#include "QZProductTables.h"
#include "TLM0029ParameterConversions.h"

#include "ui/TextRaster.h"

#include "include/core/SkPath.h"
#include "include/core/SkPathMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

TEST (FocusRing, RecordsCompareFieldByField)
{
    KRTFocusRingParent::Data a;
    a.red = 0.2f;
    a.blue = 0.5f;
    KRTFocusRingParent::Data b = a;
    EXPECT_TRUE (a == b);
    b.blue = 0.50001f;
    EXPECT_FALSE (a == b) << "only the blue component differs";
    b = a;
    b.transform[5] = 1.0f;
    EXPECT_FALSE (a == b);
    b = a;
    b.x = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE (b == b) << "NaN is never equal";
}

TEST (FocusRing, DashesFitAWholeNumberOfPeriods)
{
    struct Case
    {
        float length, on, off;
        float wantOn, wantOff;
    };
    const Case cases[] = {
        { 35.0f, 4.0f, 3.0f, 4.0f, 3.0f },            // exactly five periods
        { 37.45f, 4.0f, 3.0f, 4.28f, 3.21f },         // 5.35 periods: five, stretched
        { 38.5f, 4.0f, 3.0f, 3.6666667f, 2.75f },     // 5.5 periods round up to six
        { 3.4f, 4.0f, 3.0f, 3.4f, 0.0f },             // under half a period: solid
        { 0.0f, 4.0f, 3.0f, 0.0f, 0.0f },             // nothing to draw
        { 10.0f, 0.0f, 0.0f, 10.0f, 0.0f },           // no pattern: solid
    };
    for (const Case& c : cases)
    {
        const auto d = KRTFocusRingParent::fitDashes (c.length, c.on, c.off);
        EXPECT_NEAR (d[0], c.wantOn, 1.0e-4f) << c.length;
        EXPECT_NEAR (d[1], c.wantOff, 1.0e-4f) << c.length;
        if (d[1] > 0.0f)
        {
            const float periods = c.length / (d[0] + d[1]);
            EXPECT_NEAR (periods, std::round (periods), 1.0e-4f) << c.length;
        }
    }
}

TEST (FocusRing, OutlinePerShape)
{
    KRTFocusRingParent::Data ring;
    ring.x = 10.0f;
    ring.y = 20.0f;
    ring.width = 30.0f;
    ring.height = 10.0f;
    ring.outset = 2.0f;
    ring.cornerRadius = 0.0f;

    ring.shape = 0; // the rectangle grown by the outset on every side
    auto bounds = KRTFocusRingParent::ringPath (ring).getBounds();
    EXPECT_EQ (bounds, SkRect::MakeLTRB (8.0f, 18.0f, 42.0f, 32.0f));
    EXPECT_NEAR (SkPathMeasure (KRTFocusRingParent::ringPath (ring), false).getLength(), 2.0f * (34.0f + 14.0f), 0.01f);

    ring.shape = 1; // a straight line across the shape
    EXPECT_NEAR (SkPathMeasure (KRTFocusRingParent::ringPath (ring), false).getLength(), std::hypot (30.0f, 10.0f), 0.01f);
    ring.shape = 9; // unknown shapes draw as the line
    EXPECT_NEAR (SkPathMeasure (KRTFocusRingParent::ringPath (ring), false).getLength(), std::hypot (30.0f, 10.0f), 0.01f);

    ring.shape = 2; // the tab: open on the left, reaching the outset on the other three sides
    bounds = KRTFocusRingParent::ringPath (ring).getBounds();
    EXPECT_EQ (bounds, SkRect::MakeLTRB (10.0f, 18.0f, 42.0f, 32.0f));
    EXPECT_NEAR (SkPathMeasure (KRTFocusRingParent::ringPath (ring), false).getLength(), 32.0f + 14.0f + 32.0f, 0.01f);
}

namespace
{
// Runs of opaque pixels along row `y`.
int runsAlong (const TextRaster& raster, int y)
{
    int runs = 0;
    bool inside = false;
    for (int x = 0; x < raster.w; ++x)
    {
        const bool ink = raster.alpha (x, y) > 100;
        runs += ink && ! inside ? 1 : 0;
        inside = ink;
    }
    return runs;
}
} // namespace

TEST (FocusRing, AnExactFivePeriodRingShowsFiveWholeDashes)
{
    juce::ScopedJuceInitialiser_GUI gui;
    KRTFocusRingParent layer;
    KRTFocusRingParent::Data ring;
    ring.visible = true;
    ring.alpha = 1.0f;
    ring.shape = 1;
    ring.x = -4.0f; // the painter shifts by the layer's margin of 8
    ring.y = 10.5f;
    ring.width = 5.0f * 7.0f * 1.07f; // stretched dashes, still five periods
    ring.height = 0.0f;
    ring.dashOn = 4.0f;
    ring.dashOff = 3.0f;
    ring.strokeWidth = 1.0f;

    for (const float width : { 35.0f, 5.0f * 7.0f * 1.07f })
    {
        ring.width = width;
        layer.setRing (std::make_shared<const KRTFocusRingParent::Data> (ring));
        TextRaster raster (64, 32);
        layer.painter->skPaint (raster.canvas);
        EXPECT_EQ (runsAlong (raster, 18), 5) << width;
        EXPECT_EQ (raster.ink().fTop, 18);
        EXPECT_EQ (raster.ink().fBottom, 19);
    }

    // Nothing for no ring or an invisible one.
    for (const bool present : { false, true })
    {
        ring.visible = false;
        layer.setRing (present ? std::make_shared<const KRTFocusRingParent::Data> (ring) : nullptr);
        TextRaster raster (64, 32);
        layer.painter->skPaint (raster.canvas);
        EXPECT_EQ (raster.maxAlpha(), 0);
    }
}

TEST (FocusRing, PhaseCrawlsOncePerNinetyFramesAndTheLayerRepaintsWhileShown)
{
    juce::ScopedJuceInitialiser_GUI gui;
    KRTFocusRingParent layer;
    EXPECT_FALSE (layer.update (false)) << "no ring, nothing changed";
    EXPECT_TRUE (layer.update (true));

    KRTFocusRingParent::Data ring;
    ring.visible = true;
    ring.width = ring.height = 10.0f;
    layer.setRing (std::make_shared<const KRTFocusRingParent::Data> (ring));
    TextRaster raster (32, 32);
    for (int frame = 1; frame <= 90; ++frame)
    {
        EXPECT_TRUE (layer.update (false)) << "redrawn every frame while a ring shows";
        layer.painter->skPaint (raster.canvas);
        EXPECT_GT (layer.painter->getPhase(), -1.0f);
        EXPECT_LE (layer.painter->getPhase(), 0.0f);
        if (frame == 1)
        {
            EXPECT_FLOAT_EQ (layer.painter->getPhase(), -1.0f / 90.0f);
        }
    }
    layer.painter->skPaint (raster.canvas);
    EXPECT_NEAR (layer.painter->getPhase(), -1.0f / 90.0f, 1.0e-4f) << "a new round after 90 frames";

    layer.setRing (nullptr);
    EXPECT_TRUE (layer.update (false)) << "once more to clear the ring";
    EXPECT_FALSE (layer.update (false));
}

TEST (FocusRing, LinesFallOnWholePixelsAtEveryScale)
{
    // A ring whose edges come out on pixel boundaries (the page selector's
    // tabs at 100 %) is drawn on whole pixels: its lines are sharp, not
    // each smeared over two half-bright rows, which in dashes read as two
    // nested rings.
    juce::ScopedJuceInitialiser_GUI gui;
    KRTFocusRingParent layer;
    KRTFocusRingParent::Data ring;
    ring.visible = true;
    ring.alpha = 1.0f;
    ring.x = 4.0f;
    ring.y = 4.0f;
    ring.width = 24.0f;
    ring.height = 12.0f;
    ring.outset = 3.0f;
    ring.cornerRadius = 1.0f;
    ring.strokeWidth = 1.0f;
    layer.setRing (std::make_shared<const KRTFocusRingParent::Data> (ring));
    for (const float scale : { 1.0f, 2.0f, 1.5f })
    {
        TextRaster raster (80, 60);
        raster.canvas->scale (scale, scale);
        layer.painter->skPaint (raster.canvas);
        const auto brightestIn = [&] (int x0, int y0, int x1, int y1) {
            int brightest = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    brightest = std::max (brightest, (int) raster.alpha (x, y));
            return brightest;
        };
        // The ring's colour at 65 %: a whole pixel of line has alpha 166.
        EXPECT_GE (brightestIn (0, (int) (12 * scale), raster.w, (int) (20 * scale)), 160) << "the side lines at scale " << scale;
        EXPECT_GE (brightestIn ((int) (16 * scale), 0, (int) (24 * scale), raster.h), 160) << "the top and bottom lines at scale " << scale;
    }
}

namespace
{
/** A text of the window's artwork: what it reads and its ink (window units). */
struct Text
{
    std::string what;
    SkRect ink;
};

/** The texts of a drawing-document list (its items with a text size),
    moved by `origin` into window units. */
std::vector<Text> textsOf (const nlohmann::json& items, juce::Point<float> origin)
{
    std::vector<Text> texts;
    for (const auto& item : items)
        if (item.contains ("text-size"))
        {
            const auto drawn = QZDrawingData::getDrawableComposite (nlohmann::json::array ({ item }), "default");
            texts.push_back ({ item.value ("tag", std::string()),
                               drawn.items.front().path.computeTightBounds().makeOffset (origin.x, origin.y) });
        }
    return texts;
}
} // namespace

TEST (FocusRing, AFocusedSlidersRingLeavesTheTextsAroundItClear)
{
    // A slider's thumb can stand beside each number of its scale and at
    // either end of its track, just over the caption under it. Its dashed
    // ring, two units around the thumb, must not run through any of them:
    // at every value of its scale, in every phase of its dashes, at 100 %
    // and 200 %, with every language's captions.
    juce::ScopedJuceInitialiser_GUI gui;
    KRTAudioProcessor processor;
    static juce::SharedResourcePointer<QZDrawingJSON> drawing;
    const auto& doc = *drawing->document();
    std::vector<Text> captions;
    for (const auto language : QZ_LanguageSupport)
        for (const Text& caption : textsOf (QZDrawingJSON::child (QZDrawingJSON::child (doc, "clump-labels"), KRTLanguage::code (language)), {}))
            captions.push_back ({ std::string (KRTLanguage::code (language)) + " caption " + caption.what, caption.ink });

    for (const int index : { 1, 9 })  // Target LUFS (the targets share its scale) and Trim Gain
    {
        const QZParameter& row = QZ_Parameters[(size_t) index];
        auto& parameter = *dynamic_cast<KRTAudioParameter*> (processor.getParameters()[index]);
        std::vector<Text> texts = textsOf (QZDrawingJSON::child (QZDrawingJSON::child (doc, "param-bgs"), std::to_string (index)),
                                           row.bounds.getPosition());
        ASSERT_GE (texts.size(), 5u) << "the scale's numbers";
        std::vector<float> values { row.minimum, row.maximum };
        for (const Text& number : texts)
        {
            const juce::String digits = juce::String::fromUTF8 (number.what.c_str()).replace (juce::String::charToString (0x2212), "-");
            values.push_back (digits.getFloatValue());
        }
        texts.insert (texts.end(), captions.begin(), captions.end());

        for (const float value : values)
        {
            parameter.setValueNotifyingHost (TLM0029ParameterFloatValueToPercentage ((std::uint32_t) index, value));
            KRTSlider slider (parameter, (unsigned) index, KRTSlider::Single, (unsigned) row.controlExtent);
            slider.setBounds (row.bounds.toNearestInt());
            slider.update (true);
            KRTFocusRingParent layer;
            layer.setRing (KRTFocusRingParent::ringFor (slider, juce::AffineTransform::translation (row.bounds.getPosition())));
            for (const int scale : { 1, 2 })
            {
                SCOPED_TRACE (std::string (row.name) + " at " + std::to_string (value) + ", x" + std::to_string (scale));
                // The layer lies a margin up and left of the window's origin.
                TextRaster window (600 * scale, 372 * scale);
                window.canvas->scale ((float) scale, (float) scale);
                window.canvas->translate (-(float) KRTFocusRingParent::margin, -(float) KRTFocusRingParent::margin);
                for (int frame = 0; frame < 90; ++frame)
                    layer.painter->skPaint (window.canvas);
                ASSERT_GT (window.maxAlpha(), 100) << "a ring";
                for (const Text& text : texts)
                {
                    const SkIRect pixels = SkRect::MakeLTRB (text.ink.left() * (float) scale, text.ink.top() * (float) scale,
                                                             text.ink.right() * (float) scale, text.ink.bottom() * (float) scale)
                                               .roundOut();
                    int ring = 0;
                    for (int y = std::max (pixels.fTop, 0); y < std::min (pixels.fBottom, window.h); ++y)
                        for (int x = std::max (pixels.fLeft, 0); x < std::min (pixels.fRight, window.w); ++x)
                            ring = std::max (ring, (int) window.alpha (x, y));
                    EXPECT_EQ (ring, 0) << "the ring runs through " << text.what << " at (" << text.ink.left() << ", " << text.ink.top()
                                        << ") - (" << text.ink.right() << ", " << text.ink.bottom() << ")";
                }
            }
        }
    }
}
