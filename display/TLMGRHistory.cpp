#include "TLMGRHistory.h"

#include "QZProductTables.h"

#include "dsp/MeterData.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkPaint.h"
#include "include/core/SkPath.h"
#include "include/core/SkSurface.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double silenceSeconds = 0.25;

// A value's time and a step's start, made by different sums, agree to
// well within this.
constexpr double timeTolerance = 1e-6;

// Frame times that add up to a glide's duration can fall short of it by
// rounding; a glide this close to its end is at its end.
constexpr float glideEndTolerance = 1e-6f;

// Clamped into [lo, hi]; NaN gives `nan`, so it never reaches a coordinate.
float clampOr (float v, float lo, float hi, float nan) { return std::isnan (v) ? nan : std::clamp (v, lo, hi); }
} // namespace

void TLMGRHistory::SplineSmooth::setDest (float to, float d) noexcept
{
    if (to == destination || to == value || ! std::isfinite (to))
        return;
    const bool running = t < 1.0f;
    const float v = running ? ((3.0f * a * t + 2.0f * b) * t + c) / duration : 0.0f;
    // A value that is not finite would shape every later glide: start afresh.
    const float x = std::isfinite (value) ? value : to;
    const float velocity = std::isfinite (v) ? v : 0.0f;
    value = x0 = x;
    duration = d;
    const float previous = destination;
    destination = to;

    const float h = to - 2.0f * velocity * d;
    a = (3.0f * (x - to) - h + x) * 0.5f;
    b = 2.0f * to + h - 3.0f * x;
    c = (to - h) * 0.5f;

    float lo = std::min ({ x, to, previous }), hi = std::max ({ x, to, previous });
    if (running && valid)
    {
        lo = std::min (lo, min);
        hi = std::max (hi, max);
    }
    min = lo;
    max = hi;
    valid = true;
    t = 0.0f;
}

float TLMGRHistory::SplineSmooth::step (float seconds) noexcept
{
    if (t < 1.0f && seconds > 0.0f)
    {
        t += seconds / duration;
        if (t >= 1.0f - glideEndTolerance)
        {
            t = std::max (t, 1.0f);
            value = destination;
            valid = false;
        }
        else
            value = std::clamp (x0 + ((a * t + b) * t + c) * t, min, max);
    }
    return value;
}

TLMGRHistory::TLMGRHistory (std::int32_t sketchId, TLMRange<float> range)
    : TLMSketch (sketchId), lowerBound (range.lo), upperBound (range.hi), arrivals (TLMArrivalQueue<Arrival>::frameCapacity)
{
    const auto n = (std::size_t) std::lround (description->bounds.getWidth());
    capacity = 2 * n;
    points.reserve (capacity);
    drawList.reserve (2 * capacity);
    reset();
}

void TLMGRHistory::reserveFor (float longestTimeSpan)
{
    // One point more than the span's frames stays beyond the far edge, and
    // the thinning's bound needs two more.
    capacity = std::max (capacity, (std::size_t) std::ceil (longestTimeSpan * pointsPerSecond) + 3);
    points.reserve (capacity);
    drawList.reserve (2 * capacity);
}

void TLMGRHistory::processMeterData (const MeterData& record)
{
    const float v = dynamic_cast<const SharedMeterTypes::DataPoint<float>&> (record).mValue;
    if (! drainOpen)
    {
        drainFrom = lastDrain;
        drainRecords = 0;
        drainOpen = true;
    }
    arrivals.push ({ v, drainRecords, 0, lastValueOrdinal, drainFrom, 0.0, lastDrainedValueAt });
    if (std::isfinite (v))
    {
        lastValue = v;
        lastValueOrdinal = (std::int32_t) drainRecords;
    }
    ++drainRecords;
}

void TLMGRHistory::drained() noexcept { endDrain (clock()); }

void TLMGRHistory::endDrain (double now) noexcept
{
    if (drainOpen)
    {
        for (Arrival* a = arrivals.end(); a != arrivals.begin() && a[-1].count == 0; --a)
        {
            a[-1].count = drainRecords;
            a[-1].to = now;
        }
        if (lastValueOrdinal >= 0)
            lastDrainedValueAt = drainFrom + (now - drainFrom) * (lastValueOrdinal + 1) / drainRecords;
    }
    drainOpen = false;
    lastValueOrdinal = -1;
    lastDrain = now;
}

double TLMGRHistory::Arrival::at (double share) const noexcept { return from + (to - from) * share / count; }
double TLMGRHistory::Arrival::time() const noexcept { return at (ordinal + 1.0); }
double TLMGRHistory::Arrival::valueBefore() const noexcept { return previous >= 0 ? at (previous + 1.0) : previousAt; }

void TLMGRHistory::prepareForDrawing (float)
{
    const float hr = description->bounds.getHeight();
    const double now = clock();
    const double start = std::min (lastFrameTime, now);
    const double f = now - start;
    lastFrameTime = now;

    // How far the drains have seen: to the last one since the previous
    // frame (records no drain closed came in one that ends now), or, when
    // none was heard, to this frame.
    if (drainOpen)
        endDrain (now);
    const double seen = lastDrain > start ? lastDrain : now;

    // A frame longer than a nominal one is walked in steps of about one, so
    // that the curve is the same whatever the frame rate; a frame longer
    // than the whole span needs no finer steps than the span shows.
    const double nominal = 1.0 / TLMFrameTimer::nominalFramesPerSecond;
    const double finest = std::ceil ((double) timeSpan / nominal) + 1.0;
    const int steps = (int) std::clamp (std::round (f / nominal), 1.0, std::max (finest, 1.0));
    const double step = f / steps;
    const Arrival* next = arrivals.begin();
    for (int i = 0; i < steps; ++i)
    {
        const double stepStart = start + step * i;
        const double stepEnd = i + 1 == steps ? std::numeric_limits<double>::infinity() : stepStart + step - timeTolerance;
        for (; next != arrivals.end() && next->time() < stepEnd; ++next)
        {
            lastValueAt = std::max (lastValueAt, next->valueBefore());
            if (std::isfinite (next->value))
            {
                glideTowards (next->value);
                lastValueAt = next->time();
            }
        }
        // Values have stopped when none came for 0.25 s, as far as the
        // records and the drains say: up to the earliest the next value of
        // this frame can have come (a record that is not a value says
        // they stopped), or, when no record is left, up to the last drain
        // heard. Each record knows when the value before it came, so that
        // values the queue thinned out still count.
        double lastKnown = lastValueAt, quietUntil = seen;
        if (next != arrivals.end())
        {
            lastKnown = std::max (lastKnown, next->valueBefore());
            quietUntil = std::isfinite (next->value) ? next->at (next->ordinal) : std::numeric_limits<double>::infinity();
        }
        const double silentFrom = lastKnown + silenceSeconds;
        if (silentFrom <= stepStart + timeTolerance && silentFrom <= quietUntil)
            spline.setDest (floorValue, 0.25f);
        currentValue = spline.step ((float) step);
        scroll ((float) step);
    }
    arrivals.clear();

    if (automaticRange)
    {
        float m = points.front().value;
        for (const Point& p : points)
            m = std::min (m, p.value);
        const float towards = m - 3.0f;
        lowerBound = clampOr ((lowerBound - towards) * std::exp (-0.5f * (float) f) + towards, -48.0f, -12.0f, -48.0f);
    }

    const float top = topMargin ? lineWidth : 0.0f;
    drawList.clear();
    for (const Point& p : points)
    {
        drawList.push_back (p.x);
        drawList.push_back (clampOr ((p.value - lowerBound) * (top - hr) / (upperBound - lowerBound) + hr, top, hr, hr));
    }
    fillCorners[0].x = points.back().x;
    fillCorners[1].x = points.front().x;
    markForRedraw();
}

void TLMGRHistory::glideTowards (float v) noexcept
{
    const float from = spline.value;
    const bool fast = fastWhenFalling ? v < from : v > from;
    spline.setDest (v, fast ? 0.083333336f : timeSpan * 12.0f / description->bounds.getWidth());
}

void TLMGRHistory::scroll (float seconds)
{
    const float w = description->bounds.getWidth();
    const float edge = direction == 0 ? 0.0f : w;
    const float shift = seconds / timeSpan * w * (direction == 0 ? 1.0f : -1.0f);
    for (Point& p : points)
        p.x += shift;
    const auto beyond = std::find_if (points.begin(), points.end(),
                                      [&] (const Point& p) { return direction == 0 ? p.x > w : p.x < 0.0f; });
    if (beyond != points.end())
        points.erase (beyond + 1, points.end());

    // Frames faster than the store was reserved for: the newest point goes
    // while the one before it is still within `spacing` of the edge. Every
    // point then lies at least `spacing` beyond the one two places newer, so
    // no more than the capacity fit across the width.
    const float spacing = 2.0f * w / (float) (capacity - 3);
    if (points.size() >= 2 && std::abs (points[1].x - edge) < spacing)
        points.erase (points.begin());
    if (points.size() >= capacity)
        points.pop_back();
    points.insert (points.begin(), Point { edge, currentValue });
}

void TLMGRHistory::updateSkiaBackground (SkCanvas* canvas)
{
    if (hidden)
        return;
    SkSurface* surface = historySurface.surfaceFor (canvas, backing.get());
    if (surface == nullptr)
        return;
    SkCanvas* layer = surface->getCanvas();
    layer->save();
    layer->clear (SK_ColorTRANSPARENT);
    layer->setMatrix (canvas->getLocalToDevice());
    drawCurve (layer);

    canvas->save();
    clipToArea (canvas);
    if (! cutOut.isEmpty())
        canvas->clipRRect (cutOut, SkClipOp::kDifference, true);
    canvas->resetMatrix();
    surface->draw (canvas, 0.0f, 0.0f);
    canvas->restore();
    layer->restore();
}

void TLMGRHistory::drawCurve (SkCanvas* canvas) const
{
    const float w = description->bounds.getWidth(), hr = description->bounds.getHeight();
    const TLMRGBColor& c = darkMode ? description->colorDark : description->color;
    const juce::Colour colour = juce::Colour::fromFloatRGBA (c.red, c.green, c.blue, 1.0f);

    SkPaint paint;
    paint.setAntiAlias (true);
    paint.setStyle (SkPaint::kStroke_Style);
    paint.setStrokeWidth (0.5f);
    paint.setColor (colour.withAlpha (0.4f).getARGB());
    if (grid)
        for (int i = 1; i <= (int) std::floor (lowerBound / -12.0f); ++i)
        {
            const float y = (float) i * 12.0f / -lowerBound * hr;
            canvas->drawLine (0.0f, y, w, y, paint);
        }
    if (frameLines)
    {
        canvas->drawLine (0.0f, hr - 0.5f, w, hr - 0.5f, paint);
        canvas->drawLine (0.0f, 0.5f, w, 0.5f, paint);
    }

    if (drawList.empty())
        return;
    paint.setStrokeJoin (SkPaint::kRound_Join);
    SkPath curve;
    curve.moveTo (drawList[0], drawList[1]);
    for (size_t i = 2; i + 1 < drawList.size(); i += 2)
        curve.lineTo (drawList[i], drawList[i + 1]);

    if (fillMode != 0)
    {
        SkPath fill;
        fill.moveTo (fillCorners[0].x, fillCorners[0].y).lineTo (fillCorners[1].x, fillCorners[1].y);
        for (size_t i = 0; i + 1 < drawList.size(); i += 2)
            fill.lineTo (drawList[i], drawList[i + 1]);
        fill.close();
        SkPaint fillPaint;
        fillPaint.setAntiAlias (true);
        fillPaint.setColor (colour.withAlpha (0.3f).getARGB());
        canvas->drawPath (fill, fillPaint);
    }
    if (lineWidth > 0.0f)
    {
        paint.setStrokeWidth (lineWidth);
        paint.setColor (colour.getARGB());
        canvas->drawPath (curve, paint);
    }
}

void TLMGRHistory::releaseResources()
{
    historySurface.release();
    TLMSketch::releaseResources();
}

void TLMGRHistory::reset()
{
    currentValue = floorValue;
    lastFrameTime = lastDrain = clock();
    lastValueAt = lastDrainedValueAt = -std::numeric_limits<double>::infinity();
    lastValueOrdinal = -1;
    drainOpen = false;
    arrivals.clear();
    points.clear();
    drawList.clear();
    spline.value = spline.destination = floorValue;
    spline.duration = 0.0f;
    spline.t = 1.0f;
    spline.valid = false;
}

void TLMGRHistory::setFillMode (std::int32_t mode) noexcept
{
    fillMode = mode;
    placeFillCorners();
}

void TLMGRHistory::placeFillCorners() noexcept
{
    const float w = description->bounds.getWidth(), hr = description->bounds.getHeight();
    if (fillMode == 1)
    {
        fillCorners[0] = { w, 0.0f };
        fillCorners[1] = { 0.0f, 0.0f };
    }
    else if (fillMode == 2)
    {
        fillCorners[0] = { w, hr };
        fillCorners[1] = { 0.0f, hr };
    }
}
