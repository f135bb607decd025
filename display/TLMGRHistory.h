#pragma once

#include "TLMArrivalQueue.h"
#include "TLMFrameTimer.h"
#include "TLMOffscreenSurface.h"
#include "TLMSketch.h"

#include "vector/TLMTypes.h"

#include "include/core/SkRRect.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class MeterData;

/**
 * A scrolling history: receives one value at a time, glides towards each new
 * value along a smooth curve, and draws the recent past as a line (optionally
 * filled) that scrolls across its rectangle at a fixed time span per width,
 * with optional grid and frame lines and an automatic lower bound. Each
 * value turns the curve where it came in the stream, however late the frame
 * that draws it: the records of one drain share the time since the drain
 * before, in their order, silence and readings not yet defined among them.
 * The curve sinks to the floor value 0.25 s after the last value, as far as
 * the drains have seen. The glide and the scrolling both follow the time
 * that passed, so the picture does not depend on the frame rate.
 *
 * Render thread only (the sink runs there during the drain). The point store
 * is reserved up front (`reserveFor`) and never grows: when frames come
 * faster than it was reserved for, points closer together than the store
 * allows are thinned out. The curve is drawn into a layer of its own, made on
 * the first drawing and dropped by `releaseResources`.
 */
class TLMGRHistory : public TLMSketch
{
public:
    /** A glide from the current value to a destination along a cubic that
        keeps the velocity of the glide it replaces and ends at rest, stepped
        by the seconds that passed. Values stay within the span of the values
        that formed the glide. */
    struct SplineSmooth
    {
        /** Starts a glide to `destination` over `duration` seconds. Ignored
            when the destination is the current destination or value, or is
            not finite. Never allocates. */
        void setDest (float destination, float duration) noexcept;
        /** Moves the glide on by `seconds`; the new value. */
        float step (float seconds) noexcept;

        float value = 0.0f;
        float duration = 0.0f;      ///< seconds
        float destination = 0.0f;
        float t = 1.0f;             ///< 0 to 1 along the glide; 1 at rest
        float a = 0.0f, b = 0.0f, c = 0.0f, x0 = 0.0f;
        float min = 0.0f, max = 0.0f;
        bool valid = false;
    };

    /** One point of the curve: x in sketch units, the value. */
    struct Point
    {
        float x, value;
    };

    /** Points a second the store keeps at the longest time span it is
        reserved for: a quarter above 60 frames a second, so that uneven
        frames at 60 a second never thin the curve. */
    static constexpr float pointsPerSecond = 75.0f;

    /** A history on row `sketchId` showing `range` (lo at the bottom edge,
        hi at the top). Reserves two points per unit of width; ends with
        `reset`. */
    TLMGRHistory (std::int32_t sketchId, TLMRange<float> range);

    /** Reserves the point store for time spans up to `longestTimeSpan`
        seconds at `pointsPerSecond` (never less than the constructor's).
        Allocates; call before the first frame. */
    void reserveFor (float longestTimeSpan);

    /** Sink of a `DataPoint<float>` key: queues the record for the next
        prepared frame, as one of the drain under way. A value that is not
        finite (silence, a reading not yet defined) takes its share of the
        drain's time and draws nothing. Render thread, during the drain;
        never allocates. */
    void processMeterData (const MeterData& record);

    /** Drain listener of the meter channel: a drain has ended, with or
        without records of this key, now on the clock; the records since
        the previous one share the time in between. Without it, the records
        that came before a frame count as one drain that ended then. Render
        thread; never allocates. */
    void drained() noexcept;

    /** Advances the glide and scrolls the points by the real time since the
        previous frame (or the reset), in steps of about 1/60 s (a point
        each), and maps the points into the rectangle. The records of a
        drain share the time since the drain before, in their order, each
        at the end of its share; a value turns the glide at the start of
        the step it lies in (at 60 frames a second, a frame's values at the
        frame's start), or at the first step when it lies before the frame
        (a frame prepared long after its drain has drawn that time
        already). The curve starts to sink at the first step 0.25 s past
        the last value, once the records or the drains show no value in
        that time: the next record of the frame comes later or is not a
        value, or, with none left, the last drain heard since the previous
        frame (else the frame itself) comes later. Never allocates. */
    void prepareForDrawing (float) override;
    /** The curve, its fill and the grid and frame lines, drawn into the
        history layer and composited within the clip area, outside the
        cut-out. */
    void updateSkiaBackground (SkCanvas* canvas) override;
    /** Drops the history layer, then the backing's objects. */
    void releaseResources() override;
    /** Back to the floor value with no points. Settings stay. */
    void reset() override;

    /** Sets the fill mode (0 none, 1 to the top edge, 2 to the bottom edge)
        and places the fill corners for it. */
    void setFillMode (std::int32_t mode) noexcept;
    /** Places the fill corners again for the current fill mode. */
    void placeFillCorners() noexcept;
    std::int32_t getFillMode() const noexcept { return fillMode; }

    /** The most points the store holds. */
    std::size_t pointCapacity() const noexcept { return capacity; }

    // Settings, written by the owner between frames.
    float timeSpan = 1.5f;          ///< seconds across the width
    bool topMargin = true;          ///< keep the curve one line width below the top edge
    bool fastWhenFalling = true;    ///< falling values glide fast (else rising ones)
    std::int32_t direction = 0;     ///< 0 newest at the left edge; 1 newest at the right edge
    bool frameLines = true;         ///< lines along the top and bottom edges
    bool automaticRange = true;     ///< the lower bound follows the values
    bool grid = false;              ///< a line every 12 units below the upper bound
    bool hidden = false;            ///< draw nothing
    float lineWidth = 2.0f;         ///< 0 draws no line
    float lowerBound, upperBound;   ///< values at the bottom and top edges
    float floorValue = 0.0f;        ///< where the curve sinks without values, and after `reset`
    SkRRect cutOut;                 ///< when not empty, nothing shows inside it (sketch units)

    // State.
    float currentValue = 0.0f;
    float lastValue = 0.0f;         ///< the last finite value a drain brought
    double lastValueAt = 0.0;       ///< clock seconds the last value drawn stands for
    double lastFrameTime = 0.0;     ///< clock seconds of the previous frame, or of the reset
    struct Corner
    {
        float x, y;
    };
    Corner fillCorners[2] {};       ///< the fill polygon's closing edge, sketch units
    std::vector<Point> points;      ///< newest first
    std::vector<float> drawList;    ///< x, y pairs in sketch units, newest first
    SplineSmooth spline;
    TLMOffscreenSurface historySurface;  ///< the layer the curve is drawn into

    /** The clock, in seconds (steady clock; tests replace it). */
    double (*clock)() = TLMFrameTimer::steadySeconds;

private:
    /** Starts the glide to `value`: fast in the fast direction, else over
        the time the curve needs to scroll 12 units. */
    void glideTowards (float value) noexcept;
    void scroll (float seconds);
    void drawCurve (SkCanvas* canvas) const;

    /** A record queued for the next frame: the `ordinal`-th of the `count`
        its drain brought (`count` 0 while the drain is under way), which
        share the time from `from` to `to`, each at the end of its share.
        The value before it in the stream is its drain's `previous`-th
        record, or, when that is below 0, came at `previousAt`. */
    struct Arrival
    {
        float value;
        std::uint32_t ordinal, count;
        std::int32_t previous;
        double from, to, previousAt;

        /** Clock seconds `share` records into its drain's time. */
        double at (double share) const noexcept;
        /** Clock seconds where it turns the curve. */
        double time() const noexcept;
        /** Clock seconds of the value before it (−infinity: none). */
        double valueBefore() const noexcept;
    };
    /** Gives the records of the drain under way their count and `now` as
        their end, and takes `now` as the last drain's time. */
    void endDrain (double now) noexcept;

    std::int32_t fillMode = 0;
    std::size_t capacity = 0;
    TLMArrivalQueue<Arrival> arrivals;
    double drainFrom = 0.0;         ///< where the drain under way's records start
    double lastDrain = 0.0;         ///< clock seconds the last drain ended, or of the reset
    std::uint32_t drainRecords = 0; ///< records of the drain under way so far
    bool drainOpen = false;
    std::int32_t lastValueOrdinal = -1;  ///< the drain under way's last value, −1: none yet
    double lastDrainedValueAt = 0.0;     ///< clock seconds of the last value of the drains that ended
};
