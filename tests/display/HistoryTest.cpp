// The scrolling history: glide timing in the fast and the slow direction,
// a new destination during a glide, values that are not finite, sinking to
// the floor when values stop, scrolling in both directions, the automatic
// lower bound, a point store that holds the longest span at any frame rate,
// and its drawing through a layer of its own.
#include "DisplaySupport.h"
#include "TLMGRHistory.h"

#include "QZProductTables.h"
#include "TLMRGBColor.h"

#include "dsp/MeterData.h"

#include "skia/RasterFixture.h"
#include "ui/PngDump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
double fakeNow = 1000.0;
double fakeClock() { return fakeNow; }

constexpr float frameSeconds = 1.0f / 60.0f;

struct History : TLMGRHistory
{
    History() : TLMGRHistory (1, { -32.0f, 0.0f }) { clock = fakeClock; }
    void feed (float v)
    {
        SharedMeterTypes::DataPoint<float> record;
        record.publish (v);
        processMeterData (record);
    }
    // One frame 1/60 s after the previous.
    void frame()
    {
        fakeNow += frameSeconds;
        prepareForDrawing (frameSeconds);
    }
    // Frames until the curve reaches `v`, feeding `v` every frame.
    int framesTo (float v)
    {
        for (int n = 1; n <= 600; ++n)
        {
            feed (v);
            frame();
            if (currentValue == v)
                return n;
        }
        return -1;
    }
};

TEST (History, RisingAndFallingGlideTimes)
{
    // 1/12 s is five frames; the slow glide takes the time the curve needs to
    // scroll 12 units: 2.5 s × 12 / 344 = 0.0872 s, six frames.
    struct Case { bool fastWhenFalling; float from, to; int frames; };
    const Case cases[] = {
        { false, -40.0f, -20.0f, 5 },
        { false, -20.0f, -40.0f, 6 },
        { true, -20.0f, -40.0f, 5 },
        { true, -40.0f, -20.0f, 6 },
    };
    for (const auto& c : cases)
    {
        History h;
        h.timeSpan = 2.5f;
        h.floorValue = c.from;
        h.reset();
        h.fastWhenFalling = c.fastWhenFalling;
        h.frame();
        EXPECT_EQ (h.framesTo (c.to), c.frames) << c.from << " to " << c.to;
    }
}

TEST (History, NewDestinationDuringAGlideKeepsItsSlopeAndStaysInRange)
{
    TLMGRHistory::SplineSmooth s;
    s.setDest (-10.0f, 0.25f);
    for (int i = 0; i < 5; ++i)
        s.step (frameSeconds);
    const float before = s.value;
    const float slope = ((3.0f * s.a * s.t + 2.0f * s.b) * s.t + s.c) / s.duration;
    s.setDest (-30.0f, 0.25f);
    EXPECT_EQ (s.value, before);
    EXPECT_NEAR (s.c / s.duration, slope, 1e-3f) << "the new glide starts with the old velocity";
    float last = s.value;
    for (int i = 0; i < 20; ++i)
    {
        const float v = s.step (frameSeconds);
        EXPECT_GE (v, -30.0f);
        EXPECT_LE (v, std::max (before, -10.0f));
        last = v;
    }
    EXPECT_EQ (last, -30.0f);

    // The same destination again neither restarts nor moves anything.
    s.setDest (-30.0f, 0.25f);
    EXPECT_EQ (s.t, 1.0f);
}

TEST (History, ValuesThatAreNotFiniteNeverStick)
{
    History h;
    h.floorValue = -144.0f;
    h.reset();
    h.fastWhenFalling = false;
    h.framesTo (-20.0f);
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() })
    {
        h.feed (bad);
        h.frame();
        EXPECT_EQ (h.currentValue, -20.0f) << bad;
    }

    // A spline whose value went bad recovers with the next destination.
    TLMGRHistory::SplineSmooth s;
    s.setDest (std::numeric_limits<float>::quiet_NaN(), 0.1f);
    EXPECT_EQ (s.t, 1.0f) << "a NaN destination is ignored";
    s.value = std::numeric_limits<float>::quiet_NaN();
    s.setDest (-20.0f, 0.1f);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE (std::isfinite (s.step (frameSeconds)));
    EXPECT_EQ (s.value, -20.0f);

    // No drawn coordinate is ever NaN.
    h.spline.value = std::numeric_limits<float>::quiet_NaN();
    h.spline.t = 0.5f;
    h.frame();
    for (const float v : h.drawList)
        ASSERT_TRUE (std::isfinite (v));
}

TEST (History, ValuesStoppingSinkToTheFloorOnTheBottomEdge)
{
    History h;
    h.lowerBound = -51.661f;
    h.upperBound = 3.661f;
    h.topMargin = false;
    h.floorValue = -144.0f;
    h.reset();
    h.fastWhenFalling = false;
    h.framesTo (-23.0f);
    int frames = 0;
    while (h.currentValue == -23.0f && frames < 60)
    {
        h.frame();
        ++frames;
    }
    // The value came in the frame before the first of these: the 14th is
    // the first more than 0.25 s later.
    EXPECT_EQ (frames, 14) << "the floor glide starts once 0.25 s passed without a value";
    for (int i = 0; i < 15; ++i)
        h.frame();
    EXPECT_EQ (h.currentValue, -144.0f);
    EXPECT_EQ (h.drawList[1], 272.0f) << "below the lower bound: on the bottom edge";
}

TEST (History, ScrollsAndDropsPointsInBothDirections)
{
    for (const int direction : { 0, 1 })
    {
        History h;
        h.timeSpan = 2.5f;
        h.direction = direction;
        h.setFillMode (2);
        h.reset();
        for (int i = 0; i < 200; ++i)
        {
            h.feed (-10.0f - (float) (i % 7));
            h.frame();
        }
        // 2.5 s across 344 units: 150 frames fill the width, one more point
        // stays beyond the far edge so that the curve reaches it.
        EXPECT_EQ (h.points.size(), 151u) << direction;
        const float newest = direction == 0 ? 0.0f : 344.0f;
        EXPECT_EQ (h.points.front().x, newest);
        EXPECT_TRUE (direction == 0 ? h.points.back().x > 344.0f : h.points.back().x < 0.0f);
        EXPECT_EQ (h.fillCorners[1].x, newest);
        EXPECT_EQ (h.fillCorners[0].x, h.points.back().x);
        EXPECT_EQ (h.fillCorners[0].y, 272.0f);
    }
}

TEST (History, AutomaticLowerBoundFollowsTheValues)
{
    struct Case { float value, lower; };
    for (const Case c : { Case { -20.0f, -23.0f }, Case { -60.0f, -48.0f }, Case { -5.0f, -12.0f } })
    {
        History h;
        h.floorValue = c.value;
        h.reset();
        for (int i = 0; i < 60 * 20; ++i)
        {
            h.feed (c.value);
            h.frame();
        }
        EXPECT_NEAR (h.lowerBound, c.lower, 1e-3f) << c.value;
    }
}

TEST (History, DrawsTheCurveAndItsFill)
{
    for (const bool dark : { false, true })
        for (const int scale : { 1, 2 })
        {
            History h;
            h.timeSpan = 2.5f;
            h.lowerBound = -51.661f;
            h.upperBound = 3.661f;
            h.topMargin = h.frameLines = h.automaticRange = false;
            h.floorValue = -144.0f;
            h.reset();
            h.fastWhenFalling = false;
            h.setDarkMode (dark);
            h.setFillMode (2);
            h.lineWidth = 0.5f;
            for (int i = 0; i < 160; ++i)
            {
                h.feed (-23.0f + 6.0f * std::sin ((float) i * 0.1f));
                h.frame();
            }
            Raster r (344, 272, scale);
            h.updateSkiaBackground (r.canvas);
            writePng (r, std::string ("history-") + (dark ? "dark" : "light") + "-" + std::to_string (scale));

            // Under the curve the fill at alpha 0.3, above it nothing.
            const int x = 100 * scale;
            EXPECT_NEAR (r.alpha (x, 260 * scale), 77, 2);
            EXPECT_EQ (r.alpha (x, 40 * scale), 0);
            const TLMRGBColor& c = dark ? h.description->colorDark : h.description->color;
            const auto b = r.bytes (x, 260 * scale);
            EXPECT_NEAR (b[2], c.red * 77.0f, 2.0f) << "premultiplied red";
        }
}

// The product's 30 s history with its fill over `seconds` of frames at
// `fps`, fed a slow wave 15 times a second (on frames of every rate here).
void runFilled (History& h, int fps, int seconds)
{
    h.timeSpan = 30.0f;
    h.automaticRange = false;
    h.setFillMode (2);
    h.reset();
    for (int k = 0; k < fps * seconds; ++k)
    {
        if (k * 15 % fps == 0)
            h.feed (-20.0f + 6.0f * std::sin ((float) k / (float) fps));
        fakeNow += 1.0 / fps;
        h.prepareForDrawing (1.0f / (float) fps);
    }
}

TEST (History, PointStoreHoldsTheLongestSpanAtAnyFrameRate)
{
    // Reserved for 30 s: a point per frame at up to 75 frames a second. At 60
    // nothing is thinned; at 240 the curve is thinned but still spans the
    // width and keeps its shape; the store never grows.
    History reference;
    reference.reserveFor (30.0f);
    runFilled (reference, 60, 35);
    EXPECT_GE (reference.points.size(), 1801u) << "every frame's point across the width";

    for (const int fps : { 60, 75, 120, 240, 600 })
    {
        History h;
        h.reserveFor (30.0f);
        const size_t capacity = h.points.capacity(), listCapacity = h.drawList.capacity();
        EXPECT_EQ (h.pointCapacity(), capacity);
        runFilled (h, fps, 35);
        EXPECT_EQ (h.points.capacity(), capacity) << fps;
        EXPECT_EQ (h.drawList.capacity(), listCapacity) << fps;
        EXPECT_GT (h.points.back().x, 344.0f) << "the curve reaches the far edge at " << fps;
        for (float x = 4.0f; x < 340.0f; x += 16.0f)
            EXPECT_NEAR (curveAt (h, x), curveAt (reference, x), 0.5f) << "x " << x << " at " << fps;
    }
}

TEST (History, DrawsThroughALayerOfItsOwnThatReleaseDrops)
{
    History h;
    h.timeSpan = 2.5f;
    h.setFillMode (2);
    h.reset();
    for (int i = 0; i < 120; ++i)
    {
        h.feed (-12.0f + 4.0f * std::sin ((float) i * 0.2f));
        h.frame();
    }
    EXPECT_FALSE (h.historySurface.exists()) << "made on the first drawing";
    Raster first (344, 272, 2);
    h.updateSkiaBackground (first.canvas);
    EXPECT_TRUE (h.historySurface.exists());
    EXPECT_FALSE (first.blank());

    h.releaseResources();
    EXPECT_FALSE (h.historySurface.exists());

    // Made again, at the size of the canvas it now draws on.
    Raster again (344, 272, 2);
    h.updateSkiaBackground (again.canvas);
    EXPECT_EQ (again.pixels, first.pixels);
    Raster small (344, 272, 1);
    h.updateSkiaBackground (small.canvas);
    EXPECT_NEAR (small.alpha (100, 268), first.alpha (200, 536), 8) << "the fill, at either scale";
}
} // namespace
