// The scrolling history: glide timing in the fast and the slow direction,
// a new destination during a glide, values that are not finite, frames that
// come late (no sinking while values come, each value drawn where it came,
// a full queue thinned evenly), sinking to the floor when values stop,
// scrolling in both directions, the
// automatic lower bound, a point store that holds the longest span at any
// frame rate, and its drawing through a layer of its own.
#include "DisplaySupport.h"
#include "TLMGRHistory.h"

#include "QZProductTables.h"
#include "TLMRGBColor.h"

#include "dsp/MeterData.h"

#include "skia/RasterFixture.h"
#include "ui/PngDump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
double fakeNow = 1000.0;
double fakeClock() { return fakeNow; }

constexpr float frameSeconds = 1.0f / 60.0f;

struct History : TLMGRHistory
{
    History() : TLMGRHistory (1, { -32.0f, 0.0f })
    {
        clock = fakeClock;
        reset();
    }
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

// The product's settings: a 5 s span, the slow glide falling, the floor
// below the lower bound.
void asTheProductHasIt (History& h)
{
    h.timeSpan = 5.0f;
    h.lowerBound = -51.661f;
    h.upperBound = 3.661f;
    h.topMargin = false;
    h.floorValue = -144.0f;
    h.reset();
    h.fastWhenFalling = false;
}

constexpr double nominal = 1.0 / 60.0;
constexpr double block512 = 512.0 / 48000.0, block64 = 64.0 / 48000.0;  // seconds
constexpr float silence = -std::numeric_limits<float>::infinity();
constexpr float undefined = std::numeric_limits<float>::quiet_NaN();

// A host's blocks bring `signal` (of the time, seconds) every `period`
// seconds until `stopAt`; a drain hands the history those that came by
// then, and a frame is prepared when the test says (at once when on time).
struct Blocks
{
    History& h;
    std::function<float (double)> signal;
    double period = block512;
    double next = fakeNow + period;
    double stopAt = std::numeric_limits<double>::infinity();

    // The number of values the drain brought; the channel tells the
    // history when each drain ends.
    int drain (double at)
    {
        int n = 0;
        fakeNow = at;
        for (; next <= at && next < stopAt; next += period, ++n)
            h.feed (signal (next));
        h.drained();
        return n;
    }
    void prepare (double at)
    {
        fakeNow = at;
        h.prepareForDrawing (frameSeconds);
    }
    int frame (double drainAt, double preparedAt)
    {
        const int n = drain (drainAt);
        prepare (preparedAt);
        return n;
    }
    // Frames on time, `seconds` long each, for `span` seconds.
    void frames (double seconds, double span)
    {
        for (const double end = fakeNow + span - 1e-9; fakeNow < end;)
            frame (fakeNow + seconds, fakeNow + seconds);
    }
};

// Where (clock seconds) `h`'s curve first leaves the value it had at
// `from`, looking towards now; NaN when it never does.
double leaves (const History& h, double from)
{
    const float held = valueAgo (h, fakeNow - from);
    for (double at = from; at <= fakeNow; at += 0.002)
        if (valueAgo (h, fakeNow - at) != held)
            return at;
    return std::numeric_limits<double>::quiet_NaN();
}

TEST (History, AFramePreparedLateAfterItsDrainDoesNotSink)
{
    // The drain brings values; the frame is prepared 0.36 s later (a new
    // scale's images uploaded in between), the next one right after it.
    History h;
    asTheProductHasIt (h);
    Blocks blocks { h, [] (double) { return -23.0f; } };
    blocks.frames (frameSeconds, 1.0);
    ASSERT_GT (blocks.frame (fakeNow + 0.03, fakeNow + 0.03 + 0.36), 0);
    EXPECT_EQ (h.currentValue, -23.0f) << "values came in this very frame";
    EXPECT_GT (blocks.frame (fakeNow + frameSeconds, fakeNow + frameSeconds), 30);
    blocks.frames (frameSeconds, 0.5);
    for (double ago = 0.0; ago < 1.6; ago += 0.01)
        ASSERT_EQ (valueAgo (h, ago), -23.0f) << ago << " s ago";
}

// How the frames after a second on time come: one frame 1.36 s long, or 3 s
// of frames that drain 60 times a second and are not prepared before the
// last (a new scale on a busy machine).
enum class Late
{
    oneLongFrame,
    drainsNotPrepared
};

double lateFrames (Blocks& blocks, Late late)
{
    if (late == Late::oneLongFrame)
    {
        blocks.frame (fakeNow + 1.36, fakeNow + 1.36);
        return 1.36;
    }
    const double start = fakeNow;
    while (fakeNow < start + 3.0 - 1e-9)
        blocks.drain (fakeNow + nominal);
    blocks.prepare (fakeNow);
    return 3.0;
}

TEST (History, ALateFrameDrawsWhatFramesAtSixtyASecondDraw)
{
    // A slow wave; the same blocks drawn by frames on time and late ones,
    // with 512-sample blocks, and with 64-sample ones whose values the
    // history's queue has to thin.
    struct Case { const char* name; Late late; double period; };
    const Case cases[] = {
        { "a 1.36 s frame", Late::oneLongFrame, block512 },
        { "a 1.36 s frame of small blocks", Late::oneLongFrame, block64 },
        { "3 s of drains", Late::drainsNotPrepared, block512 },
        { "3 s of drains of small blocks", Late::drainsNotPrepared, block64 },
    };
    const auto wave = [] (double t) { return -23.0f + 6.0f * (float) std::sin (t * 4.6); };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        History late, onTime;
        const double start = fakeNow;
        double span = 0.0;
        for (History* h : { &late, &onTime })
        {
            fakeNow = start;
            asTheProductHasIt (*h);
            Blocks blocks { *h, wave, c.period };
            blocks.frames (frameSeconds, 1.0);
            if (h == &late)
                span = lateFrames (blocks, c.late);
            else
                blocks.frames (frameSeconds, span);
        }
        for (double ago = 0.05; ago < span; ago += 0.05)
            EXPECT_NEAR (valueAgo (late, ago), valueAgo (onTime, ago), 0.75f) << ago << " s ago";
    }
}

TEST (History, AStartAStepAndAStopInsideLateFramesAreDrawnWhereTheyCame)
{
    // After a second on time, the signal changes 1.0 s into late frames
    // (0.5 s for the stop, whose curve sinks a quarter of a second later).
    // The curve moves within a nominal frame of that time: a value turns
    // it from the start of the frame it came in, at 60 frames a second too.
    struct Case { const char* name; Late late; float before, after; double change, moves; };
    const Case cases[] = {
        { "a start after silence", Late::oneLongFrame, silence, -23.0f, 1.0, 1.0 },
        { "a start after a reading not yet defined", Late::oneLongFrame, undefined, -23.0f, 1.0, 1.0 },
        { "a step", Late::oneLongFrame, -30.0f, -15.0f, 1.0, 1.0 },
        { "a step in drains not prepared", Late::drainsNotPrepared, -30.0f, -15.0f, 1.0, 1.0 },
        { "a stop into silence", Late::oneLongFrame, -23.0f, silence, 0.5, 0.75 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        History h;
        asTheProductHasIt (h);
        double changeAt = std::numeric_limits<double>::infinity();
        Blocks blocks { h, [&] (double t) { return t < changeAt ? c.before : c.after; } };
        blocks.frames (frameSeconds, 1.0);
        const double start = fakeNow;
        changeAt = start + c.change;
        lateFrames (blocks, c.late);
        blocks.frames (frameSeconds, 0.5);
        const double moved = leaves (h, start) - start;
        EXPECT_GE (moved, c.moves - nominal - 0.002);
        EXPECT_LE (moved, c.moves + nominal + 0.002);
    }
}

TEST (History, AStopBeforeALongFrameSinksAQuarterOfASecondAfterTheLastValue)
{
    // Values stop at a frame's drain, and the next frame comes 1.36 s later,
    // with silence in its drain or with no block at all; or the frame's own
    // second drain, 1 s after its first (new images uploaded in between),
    // brings no block.
    enum Stop { intoSilence, noBlock, noBlockInTheSecondDrain };
    for (const Stop stopping : { intoSilence, noBlock, noBlockInTheSecondDrain })
    {
        SCOPED_TRACE (stopping);
        History h;
        asTheProductHasIt (h);
        double stop = std::numeric_limits<double>::infinity();
        Blocks blocks { h, [&] (double t) { return t < stop ? -23.0f : silence; } };
        blocks.frames (frameSeconds, 1.0);
        if (stopping == noBlockInTheSecondDrain)
            blocks.drain (fakeNow + nominal);
        (stopping == intoSilence ? stop : blocks.stopAt) = fakeNow;
        const double lastValue = fakeNow;  // the drain that brought it
        if (stopping == noBlockInTheSecondDrain)
            blocks.frame (fakeNow + 1.0, fakeNow + 1.0);
        else
            blocks.frame (fakeNow + 1.36, fakeNow + 1.36);
        blocks.frames (frameSeconds, 0.2);
        const double held = leaves (h, lastValue - 0.1) - lastValue;
        EXPECT_GT (held, 0.25 - 0.002);
        EXPECT_LE (held, 0.25 + nominal + 0.002) << "sank within a step";
        EXPECT_EQ (h.currentValue, -144.0f);
    }
}

TEST (History, ValuesStillComingNeverSink)
{
    // Blocks longer than a frame with frames 0.3 s apart (a drain may bring
    // one value, drawn at its end); and minutes of drains that no frame
    // takes up (a dialog in front) on a 30 s span, which the queue thins,
    // of a steady value and of one with 50 ms of silence every 2 s.
    struct Case { const char* name; double period, frames, seconds; float span; bool briefSilences; };
    const Case cases[] = {
        { "8192-sample blocks, frames 0.3 s apart", 8192.0 / 44100.0, 0.3, 20.0, 5.0f, false },
        { "two minutes of drains not prepared", block512, 0.0, 140.0, 30.0f, false },
        { "two minutes of drains not prepared, brief silences", block512, 0.0, 140.0, 30.0f, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        History h;
        asTheProductHasIt (h);
        h.timeSpan = c.span;
        h.reserveFor (c.span);
        const auto value = [&] (double t) { return c.briefSilences && std::fmod (t, 2.0) < 0.05 ? silence : -20.0f; };
        Blocks blocks { h, value, c.period };
        blocks.frames (frameSeconds, 2.0);
        if (c.frames > 0.0)
            blocks.frames (c.frames, c.seconds);
        else
        {
            for (const double end = fakeNow + c.seconds; fakeNow < end;)
                blocks.drain (fakeNow + nominal);
            blocks.prepare (fakeNow);
        }
        for (double ago = 0.3; ago < c.span - 0.1; ago += 0.01)
            ASSERT_GE (valueAgo (h, ago), -20.0f) << ago << " s ago";
    }
}

TEST (History, APauseOfTheBlocksInsideALateFrameSinks)
{
    // The host sends no block for 1.5 s, then sends them again, all before
    // a frame takes them up: inside 3 s of drains no frame prepares, and
    // between a frame's two drains (its first, 0.6 s after the last value,
    // brings nothing; its second brings the values again).
    for (const bool drainsBetween : { true, false })
    {
        SCOPED_TRACE (drainsBetween ? "drains not prepared" : "a frame's two drains");
        History h;
        asTheProductHasIt (h);
        Blocks blocks { h, [] (double) { return -20.0f; } };
        blocks.frames (frameSeconds, 1.0);
        const double last = fakeNow;
        if (drainsBetween)
        {
            blocks.next = last + 2.0;
            while (fakeNow < last + 3.0 - 1e-9)
                blocks.drain (fakeNow + nominal);
            blocks.prepare (fakeNow);
        }
        else
        {
            blocks.next = last + 0.9;
            blocks.drain (last + 0.6);
            blocks.frame (last + 1.0, last + 1.0);
        }
        blocks.frames (frameSeconds, 0.2);
        const double held = leaves (h, last - 0.1) - last;
        EXPECT_GT (held, 0.25 - 0.002);
        EXPECT_LE (held, 0.25 + nominal + 0.002) << "sank within a step";
    }
}

TEST (History, ADrainIsOneHoweverLongItTakes)
{
    // The render thread is held up 2 ms in the middle of a drain of 1050
    // values: they still share the 1.4 s since the drain before, and a step
    // 0.7 s in is drawn where it came.
    History h;
    asTheProductHasIt (h);
    double change = std::numeric_limits<double>::infinity();
    Blocks blocks { h, [&] (double t) { return t < change ? -30.0f : -15.0f; }, block64 };
    blocks.frames (frameSeconds, 1.0);
    const double start = fakeNow;
    change = start + 0.7;
    fakeNow = start + 1.4;
    for (int n = 0; blocks.next <= start + 1.4; blocks.next += blocks.period, ++n)
    {
        if (n == 50)
            fakeNow += 0.002;
        h.feed (blocks.signal (blocks.next));
    }
    h.drained();
    blocks.prepare (fakeNow);
    blocks.frames (frameSeconds, 0.5);
    EXPECT_NEAR (leaves (h, start) - change, 0.0, nominal + 0.002);
}

TEST (History, ValuesThatStopSinkToTheFloorAfterAQuarterOfASecond)
{
    // Frames on time at 60 and 15 a second, and late ones: the curve holds
    // for 0.25 s after the drain of the last value, sinks within a step
    // after that and reaches the floor, on the bottom edge, 0.25 s later.
    for (const double seconds : { 1.0 / 60.0, 1.0 / 15.0, 0.4 })
    {
        SCOPED_TRACE (seconds);
        History h;
        asTheProductHasIt (h);
        Blocks blocks { h, [] (double) { return -23.0f; } };
        blocks.frames (seconds, 1.2);
        blocks.stopAt = fakeNow;
        const double lastValue = fakeNow;  // the drain that brought it
        blocks.frames (seconds, 1.2);
        EXPECT_EQ (h.currentValue, -144.0f);
        EXPECT_EQ (h.drawList[1], 272.0f) << "below the lower bound: on the bottom edge";

        // Where the curve left the value and where it reached the floor.
        constexpr double scan = 0.002;
        double left = 0.0, floor = 0.0;
        for (double at = lastValue - 0.5; at < fakeNow; at += scan)
        {
            const float v = valueAgo (h, fakeNow - at);
            if (left == 0.0 && v != -23.0f)
                left = at;
            if (floor == 0.0 && v == -144.0f)
                floor = at;
        }
        EXPECT_GT (left - lastValue, 0.25 - scan) << "the curve held";
        EXPECT_LE (left - lastValue, 0.25 + nominal + scan) << "then sank within a step";
        EXPECT_NEAR (floor - left, 0.25, 0.02) << "to the floor";
    }
}

TEST (ArrivalQueue, AFullQueueKeepsEverySecondAndTheNewest)
{
    // Room for 8: what stays of 0 … n−1 pushed.
    struct Case { int pushed; std::vector<int> kept; };
    const Case cases[] = {
        { 8, { 0, 1, 2, 3, 4, 5, 6, 7 } },
        { 9, { 0, 2, 4, 6, 8 } },
        { 10, { 0, 2, 4, 6, 8, 9 } },
        { 16, { 0, 4, 8, 12, 15 } },
        { 17, { 0, 4, 8, 12, 16 } },
        { 40, { 0, 8, 16, 24, 32, 39 } },
    };
    TLMArrivalQueue<int> q (8);
    for (const Case& c : cases)
    {
        q.clear();
        for (int i = 0; i < c.pushed; ++i)
            q.push (i);
        EXPECT_EQ (std::vector<int> (q.begin(), q.end()), c.kept) << c.pushed << " pushed";
    }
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
