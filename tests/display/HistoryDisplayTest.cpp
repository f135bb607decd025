// The loudness history as the product display builds and feeds it: drawn
// over the window's artwork it stays inside its panel and off the 0 dB unit
// label, silence draws no curve, its frames allocate nothing once built,
// frames that come late or not at all (a new scale on a busy machine) leave
// both curves whole, and the same meter values give the same history,
// histograms and modulation fade whether frames come 15 or 60 times a
// second (the frames' length from the frame timer).
#include "DisplaySupport.h"
#include "SketchRaster.h"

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

constexpr unsigned trimGain = 9, timeRange = 7;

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
        prepare (seconds);
    }
    // The rest of a frame after its drain.
    void prepare (float seconds)
    {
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

// The two curves drawn as the display composites them, on `canvas` in the
// history's own units.
void drawHistories (Product& p, SkCanvas* canvas)
{
    for (const auto& h : { p.display.history1, p.display.history0 })
    {
        canvas->save();
        h->updateSkiaBackground (canvas);
        canvas->restore();
    }
}

TEST (FrameTimer, TimeBetweenFramesFromANominalFirstOne)
{
    TLMFrameTimer timer;
    struct Step { double now; float seconds; };
    const Step steps[] = { { 100.0, 1.0f / 60.0f }, { 100.25, 0.25f }, { 100.25, 0.0f }, { 100.0, 0.0f },
                           { std::numeric_limits<double>::quiet_NaN(), 0.0f }, { 100.5, 0.5f } };
    for (const Step& s : steps)
        EXPECT_FLOAT_EQ (timer.next (s.now), s.seconds) << "at " << s.now;
}

TEST (ProductHistory, StaysInsideItsPanelInTheWindowsArtwork)
{
    // The inside of the panel's border line, as the window's artwork draws it.
    const auto& b = QZ_Sketches.at (1).bounds;  // the history's rectangle
    const SkRRect panel = panelInside ("bg", { b.getCentreX(), b.getCentreY() });
    ASSERT_FALSE (panel.isEmpty());
    for (const bool dark : { false, true })
        for (const int scale : { 1, 2 })
        {
            SCOPED_TRACE ((dark ? "dark x" : "light x") + std::to_string (scale));
            Product p (normalisedWith ({}));
            p.display.setDarkMode (dark ? KRTUserPrefs::DarkMode::On : KRTUserPrefs::DarkMode::Off);
            // Loud enough that the filled curve covers the whole rectangle.
            p.run (60, 6, [&p] (int) { p.loudness (6.0f, 6.0f); });

            const auto changes = changesOverArtwork ("bg", dark, scale, 600, panel, b, [&] (SkCanvas* canvas) {
                canvas->translate (b.getX(), b.getY());
                drawHistories (p, canvas);
            });
            EXPECT_EQ (changes.outsideX, -1) << "outline or wash drawn over at " << changes.outsideX << ", " << changes.outsideY;
            EXPECT_GT (changes.inside, 300 * 250 * scale * scale) << "the fill covers the panel's inside";
            const SkIRect inside = devicePixels (panel, scale);
            EXPECT_EQ (changes.changed.fLeft, inside.fLeft) << "the fill up to the border line";
            EXPECT_EQ (changes.changed.fTop, inside.fTop);
            EXPECT_EQ (changes.changed.fBottom, inside.fBottom);
        }
}

TEST (ProductHistory, LeavesTheUnitLabelAtZeroDecibelsClear)
{
    for (const int scale : { 1, 2 })
    {
        Product p (normalisedWith ({}));
        p.run (60, 6, [&p] (int) { p.loudness (0.0f, 0.0f); });
        Raster r (344, 272, scale);
        p.display.loudnessBackground->updateSkiaBackground (r.canvas);
        const std::vector<std::uint32_t> scaleOnly = r.pixels;
        drawHistories (p, r.canvas);

        const SkRRect label = TLM0029LoudnessBackground::unitCutOut (18.0f);
        for (int y = 0; y < 30 * scale; ++y)
            for (int x = 320 * scale; x < 344 * scale; ++x)
                if (outside (label, ((float) x + 0.5f) / (float) scale, ((float) y + 0.5f) / (float) scale) < -1.0f / (float) scale)
                {
                    ASSERT_EQ (r.pixels[(size_t) (y * r.w + x)], scaleOnly[(size_t) (y * r.w + x)]) << x << ", " << y;
                }
        EXPECT_GT (maxAlphaIn (r, 20, 17, 100, 19, scale), 200u) << "the 0 dB line left of the label";
    }
}

TEST (ProductHistory, SilenceDrawsNoCurve)
{
    constexpr float silence = -std::numeric_limits<float>::infinity();
    for (const int scale : { 1, 2 })
    {
        Product p (normalisedWith ({}));
        p.run (60, 1, [&p] (int) { p.loudness (-23.0f, -23.0f); });
        p.run (60, 6, [&p] (int) { p.loudness (silence, silence); });
        EXPECT_EQ (p.display.history0->currentValue, -144.0f);
        Raster r (344, 272, scale);
        drawHistories (p, r.canvas);
        EXPECT_TRUE (r.blank()) << "the curve sank below the panel, out of sight";
    }
}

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

TEST (ProductHistory, ANewScalesLateFramesLeaveBothCurvesWholeAndAlike)
{
    // Loudness every 30 ms while the window goes to a new scale on a busy
    // machine: 1.5 s of frames that drain and return before they prepare,
    // one prepared 0.5 s after its drain (the new images uploaded
    // meanwhile), then a stall of 1.6 s that the histories' rings hold.
    // Both curves run back unbroken over the time the values came.
    Product p (normalisedWith ({ { timeRange, 2.0f } }));  // 10 s across
    const double start = productNow;
    double next = start;
    const auto blocksUntil = [&] (double t) {
        for (; next <= t; next += 0.03)
            p.loudness (-23.0f, -20.0f);
        productNow = t;
    };
    const auto drain = [&] (double at) {
        blocksUntil (at);
        p.channel.Drain();
    };
    const auto frames = [&] (double seconds) {
        for (const double end = productNow + seconds - 1e-9; productNow < end;)
        {
            drain (productNow + 1.0 / 60.0);
            p.prepare (1.0f / 60.0f);
        }
    };
    frames (1.0);
    for (int i = 0; i < 90; ++i)  // not prepared
        drain (productNow + 1.0 / 60.0);
    drain (productNow + 1.0 / 60.0);  // prepared late
    blocksUntil (productNow + 0.5);
    p.prepare (0.5f);
    blocksUntil (productNow + 1.6);  // the stall
    EXPECT_FALSE (p.channel.hasOverflowed());
    p.channel.Drain();
    p.prepare (1.6f);
    frames (1.0);

    const auto& a = *p.display.history0, &b = *p.display.history1;
    EXPECT_EQ (a.points.size(), b.points.size());
    for (double ago = 0.0; ago < productNow - start - 0.2; ago += 0.01)
    {
        ASSERT_EQ (valueAgo (a, ago), -23.0f) << ago << " s ago";
        ASSERT_EQ (valueAgo (b, ago), -20.0f) << ago << " s ago";
    }
}

TEST (ProductHistory, AStallOfSecondsKeepsEveryValueOfTheKeysDrawnOverTime)
{
    // The display's blocks (64 samples at 48 kHz) bring 750 loudness and
    // histogram records a second; a frame 2 s late still gets every one of
    // them, and both curves step where the loudness stepped.
    Product p (normalisedWith ({ { timeRange, 2.0f } }));
    const auto publish = [&p] (float loudness)
    {
        p.loudness (loudness, loudness);
        p.channel.SourceMeterDSP<Array> (2, 0, std::array<float, 3> { loudness, loudness, 64.0f / 48000.0f }, 3u);
        p.channel.SourceMeterDSP<Array> (10, 0, std::array<float, 3> { 0.0f, 0.0f, 64.0f / 48000.0f }, 3u);
    };
    p.run (60, 1, [&] (int) { for (int i = 0; i < 12; ++i) publish (-30.0f); });
    const double start = productNow;
    for (int block = 1; block <= 1500; ++block)
        publish (block <= 750 ? -30.0f : -15.0f);
    EXPECT_FALSE (p.channel.hasOverflowed());
    productNow = start + 2.0;
    p.frame (2.0f);
    p.run (60, 1, [&] (int) { for (int i = 0; i < 12; ++i) publish (-15.0f); });

    for (const auto& h : { p.display.history0, p.display.history1 })
    {
        EXPECT_EQ (valueAgo (*h, productNow - (start + 0.9)), -30.0f);
        EXPECT_EQ (valueAgo (*h, productNow - (start + 1.2)), -15.0f);
    }
}

TEST (ProductHistory, SameMeterValuesGiveTheSamePictureAtFifteenAndSixtyFrames)
{
    // Both displays get the same records at the same moments, 15 times a
    // second, each just before a frame both of them draw: a rising and
    // falling loudness, silence, the histograms' records, and a trim change
    // whose gain arrives later (the modulation band fades in, then out).
    Product fast (normalisedWith ({})), slow (normalisedWith ({}));
    const auto publish = [] (Product& p, int tick)
    {
        const float t = (float) tick / 15.0f;
        const bool silent = t > 4.0f && t < 5.0f;
        const float m = silent ? -std::numeric_limits<float>::infinity() : (t < 2.0f ? -30.0f + 8.0f * t : -14.0f - 6.0f * (t - 2.0f));
        p.loudness (m, m + 2.0f);
        p.channel.SourceMeterDSP<Array> (2, 0, std::array<float, 3> { m, -20.0f, 512.0f / 48000.0f }, 3u);
        p.channel.SourceMeterDSP<Array> (10, 0, std::array<float, 3> { std::sin (t), 0.0f, 512.0f / 48000.0f }, 3u);
        p.channel.SourceMeterDSP<Point> (5, 2, std::pow (10.0f, (t < 3.0f ? 0.0f : -12.0f) / 20.0f));
        if (tick == 15)
            p.setParameter (trimGain, -12.0f);
    };

    // A first frame takes every parameter (and resets the histories).
    const double start = productNow += 1.0 / 60.0;
    fast.frame (1.0f / 60.0f);
    slow.frame (1.0f / 60.0f);
    for (int tick = 0; tick < 6 * 15; ++tick)
    {
        const double tickStart = start + tick / 15.0;
        for (int i = 1; i <= 4; ++i)
        {
            if (i == 4)
                publish (fast, tick);
            productNow = tickStart + i / 60.0;
            fast.frame (1.0f / 60.0f);
        }
        publish (slow, tick);
        productNow = tickStart + 1 / 15.0;
        slow.frame (1.0f / 15.0f);

        SCOPED_TRACE ("after " + std::to_string ((tick + 1) / 15.0) + " s");
        const TLM0029KRTSketch &a = fast.display, &b = slow.display;
        for (const auto& [h, g] : { std::pair { a.history0, b.history0 }, std::pair { a.history1, b.history1 } })
        {
            ASSERT_NEAR (h->currentValue, g->currentValue, 0.01f);
            for (float x = 3.0f; x < 340.0f; x += 11.0f)
                if (! std::isnan (curveAt (*g, x)))
                {
                    ASSERT_NEAR (curveAt (*h, x), curveAt (*g, x), 0.05f) << "x " << x;
                }
        }
        for (const auto& [h, g] : { std::pair<const TLM0029Histogram*, const TLM0029Histogram*> { a.loudnessHistogram.get(), b.loudnessHistogram.get() },
                                    { a.balanceHistogram.get(), b.balanceHistogram.get() } })
            for (std::uint32_t i = 0; i < h->bandCount; ++i)
                ASSERT_NEAR (h->bins.data()[i], g->bins.data()[i], 2e-3f) << "band " << i;
        ASSERT_NEAR (a.modIndicator->alpha, b.modIndicator->alpha, 2e-3f);
    }
    EXPECT_GT (fast.display.modIndicator->fade.progress.load(), 0.0f);
}
} // namespace
