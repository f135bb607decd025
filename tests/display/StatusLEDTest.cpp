// The status lamp (state from the value, colours blended the short way round
// the hue circle, the ring in the light colour in both themes) and the
// modulation indicator (the fade's timing, a span clamped to the track).
#include "TLMColourHSL.h"
#include "TLMModIndicator.h"
#include "TLMStatusLED.h"

#include "dsp/MeterData.h"

#include "skia/RasterFixture.h"
#include "ui/PngDump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr std::int32_t clippingMeter = 3, trimSketch = 5;

TLMColourHSL pixelHSL (const Raster& r, int x, int y)
{
    const auto b = r.bytes (x, y);
    const float a = b[3] / 255.0f;
    return TLMColourHSL::fromRGB (b[2] / 255.0f / a, b[1] / 255.0f / a, b[0] / 255.0f / a, a);
}

TEST (StatusLED, StateFollowsTheValue)
{
    struct Case { float value, state; };
    const Case cases[] = { { 0.0f, 0.0f }, { 1.0f, 1.0f }, { 0.25f, 0.25f }, { 7.0f, 1.0f }, { -2.0f, 0.0f },
                           { std::numeric_limits<float>::quiet_NaN(), 0.0f } };
    TLMStatusLED led (clippingMeter);
    for (const auto& c : cases)
    {
        SharedMeterTypes::DataPoint<float> record;
        record.publish (c.value);
        led.processMeterData (record);
        led.needsRedraw = false;
        const float before = led.state;
        led.prepareForDrawing (1.0f / 60.0f);
        EXPECT_EQ (led.state, c.state) << c.value;
        EXPECT_EQ (led.needsRedraw, before != c.state) << "redraws only when the state changes";
    }
}

TEST (StatusLED, BlendsTheShortWayRoundAndKeepsItsRingLight)
{
    const juce::Colour off = juce::Colours::mediumseagreen.withAlpha (0.75f), on = juce::Colours::crimson.withAlpha (0.75f);
    struct Case { float state; float hue; };
    // Seagreen near 147 degrees, crimson near 348: half way the short way
    // round is near 67 (through yellow), not 248 (through blue).
    const Case cases[] = { { 0.0f, TLMColourHSL::fromColour (off).hue }, { 1.0f, TLMColourHSL::fromColour (on).hue }, { 0.5f, 67.4f } };
    for (const bool dark : { false, true })
        for (const int scale : { 1, 2 })
            for (const auto& c : cases)
            {
                TLMStatusLED led (clippingMeter);
                led.offColour = off;
                led.onColour = on;
                led.setDarkMode (dark);
                led.value = c.state;
                led.prepareForDrawing (1.0f / 60.0f);
                Raster r (15, 15, scale);
                led.updateSkiaBackground (r.canvas);
                if (c.state == 0.5f)
                    writePng (r, std::string ("status-led-") + (dark ? "dark" : "light") + "-" + std::to_string (scale));

                const TLMColourHSL lamp = pixelHSL (r, (int) (7.5f * scale), (int) (7.5f * scale));
                EXPECT_NEAR (lamp.hue, c.hue, 2.0f) << c.state;
                EXPECT_NEAR (lamp.alpha, 0.75f, 0.01f);
                // The ring at radius 4.5 in the row's light colour, opaque.
                const auto ring = r.bytes ((int) ((7.5f + 4.5f) * scale), (int) (7.5f * scale));
                EXPECT_GT (ring[3], 100) << dark;
                const TLMColourHSL ringHSL = pixelHSL (r, (int) ((7.5f + 4.5f) * scale), (int) (7.5f * scale));
                EXPECT_NEAR (ringHSL.hue, TLMColourHSL::fromRGB (105 / 255.0f, 77 / 255.0f, 128 / 255.0f, 1).hue, 6.0f);
            }
}

TEST (ModIndicator, FadeOutTakesSixtyFramesThenSnaps)
{
    TLMModIndicator m (trimSketch);
    m.on = true;
    m.alpha = 1.0f;
    m.visibilityTarget = 0.0f;
    m.fade.start();
    for (int i = 0; i < 60; ++i)
        m.prepareForDrawing (1.0f / 60.0f);
    EXPECT_NEAR (m.alpha, 0.0067f, 0.0003f);
    // The run ends once its progress reaches 1 (sixty steps of 1/60 in single
    // precision may fall short by one); the frame after, the alpha snaps.
    for (int i = 0; i < 2 && m.alpha != 0.0f; ++i)
        m.prepareForDrawing (1.0f / 60.0f);
    EXPECT_EQ (m.alpha, 0.0f);
    m.needsRedraw = false;
    m.prepareForDrawing (1.0f / 60.0f);
    EXPECT_FALSE (m.needsRedraw) << "no redraws once faded out";

    m.on = false;
    m.alpha = 0.5f;
    m.prepareForDrawing (1.0f / 60.0f);
    EXPECT_EQ (m.alpha, 0.5f) << "off and idle: nothing moves";
}

TEST (ModIndicator, SpanIsClampedToTheTrack)
{
    // The trim track: y 18 (position 1) to 246 (position 0).
    for (const bool dark : { false, true })
        for (const int scale : { 1, 2 })
        {
            TLMModIndicator m (trimSketch);
            m.on = true;
            m.setDarkMode (dark);
            m.centre = 0.9f;
            m.halfWidth = 0.3f;
            m.livePosition = 0.8f;
            Raster r (90, 272, scale);
            m.updateSkiaBackground (r.canvas);
            writePng (r, std::string ("mod-indicator-") + (dark ? "dark" : "light") + "-" + std::to_string (scale));

            EXPECT_EQ (r.alpha (20 * scale, 16 * scale), 0) << "nothing above the track's top";
            EXPECT_GT (r.alpha (20 * scale, 20 * scale), 0);
            EXPECT_EQ (r.alpha (20 * scale, (int) ((18.0f + 0.4f * 228.0f + 4.0f) * scale)), 0) << "below the span";
            const int lineY = (int) ((18.0f + 0.2f * 228.0f) * scale);
            EXPECT_GE (r.alpha (5 * scale, lineY), 153) << "the line at 0.6 alpha over the band";
        }
}
} // namespace
