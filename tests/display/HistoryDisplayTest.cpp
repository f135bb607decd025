// The loudness history as the product display builds and feeds it: its
// frames allocate nothing once built.
#include "DisplaySupport.h"

#include "common/TestCounters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using Point = SharedMeterTypes::DataPoint<float>;
using Array = SharedMeterTypes::DataArray<float>;

constexpr unsigned timeRange = 7;

double productNow = 5000.0;
double productClock() { return productNow; }

// The product display on a meter channel, run frame by frame as the render
// callback runs it: drain, parameter views, the display's step, then every
// child's, each with the frame's length.
struct Product
{
    explicit Product (std::array<float, 40> v) : values (v)
    {
        for (const auto& h : { display.history0, display.history1 })
            h->clock = productClock;
    }
    ~Product() { channel.DisconnectAllSinks(); }

    void frame (float seconds)
    {
        channel.Drain();
        display.updateParameterViews (values, changed);
        changed = false;
        display.prepareForDrawing (seconds);
        for (const auto& sketch : display.sketches)
            sketch->prepareForDrawing (seconds);
    }
    void setParameter (unsigned index, float raw)
    {
        values[index] = TLM0029ParameterFloatValueToPercentage (index, raw);
        changed = true;
    }
    // `seconds` of frames at `fps`, each preceded by `publish` (frame number).
    void run (int fps, int seconds, const std::function<void (int)>& publish)
    {
        for (int k = 0; k < fps * seconds; ++k)
        {
            publish (k);
            productNow += 1.0 / fps;
            frame (1.0f / (float) fps);
        }
    }
    void loudness (float momentary, float shortTerm)
    {
        channel.SourceMeterDSP<Point> (1, 0, momentary);
        channel.SourceMeterDSP<Point> (1, 1, shortTerm);
    }

    MeterMessaging channel;
    TLM0029KRTSketch display { {}, settings(), &channel };
    std::array<float, 40> values;
    bool changed = true;
};

TEST (ProductHistory, FramesAllocateNothingOnceBuilt)
{
    // The longest time range at 60 frames a second, then faster and slower
    // frames than the store was sized for.
    Product p (normalisedWith ({ { timeRange, 4.0f } }));
    const auto wave = [&p] (int k) { p.loudness (-20.0f + 8.0f * std::sin ((float) k * 0.01f), -21.0f); };
    p.run (60, 1, wave);
    const long before = tlm_test::audioThreadAllocations();
    {
        const tlm_test::AudioThreadScope renderThread;
        p.run (60, 35, wave);
        EXPECT_GE (p.display.history0->points.size(), 1801u) << "30 s at 60 frames a second";
        p.run (240, 10, wave);
        p.run (15, 10, wave);
    }
    EXPECT_EQ (tlm_test::audioThreadAllocations(), before);
    EXPECT_GT (p.display.history0->points.back().x, 344.0f) << "the curve still reaches the far edge";
}

} // namespace
