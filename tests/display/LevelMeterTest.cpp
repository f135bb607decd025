// The level meter (peak ballistics, overload tint, reset, bad samples) and
// the level indicator (interval length from the block lengths, the mean of
// the kept intervals, rounding, hiding while nothing is measured, NaN), and
// their drawing on the trim slider's track.
#include "TLMLevelIndicator.h"
#include "TLMLevelMeter.h"

#include "TLM0029ParameterConversions.h"

#include "dsp/MeterData.h"
#include "dsp/TLMAudioBuffer.h"

#include "skia/RasterFixture.h"
#include "ui/PngDump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// One frame at 60 frames a second. Each prepareForDrawing step below advances the ballistics and
// fades by this much time.
constexpr float frameTime = 1.0f / 60.0f;
// Every meter and indicator below is built with this number. WithoutAParameterTheSinkThrows shows
// that 3 instead makes processMeterData and reset throw.
constexpr std::int32_t trimMeter = 5;

// A block of `frames` frames on two channels, every sample `value`.
struct SampleBlock
{
    // Both channels are filled with `value`, and all `frames` frames are published into `record`.
    // That record is the one the tests hand to processMeterData.
    SampleBlock (float value, unsigned frames = 64) : record (2, frames)
    {
        TLMAudioBuffer<float> samples (2, frames);
        for (unsigned c = 0; c < 2; ++c)
            for (unsigned i = 0; i < frames; ++i)
                samples.mChannels[c][i] = value;
        record.publish (&samples, frames);
    }
    SharedMeterTypes::TLMAudioBufferMeter<float> record;
};

// Only the rate varies between tests; the block size stays at 64.
TLMSketch::AudioParams audioAt (double rate)
{
    TLMSketch::AudioParams p;
    p.sampleRate = rate;
    p.blockSize = 64;
    return p;
}

// The record holds two values: the level first, then how many samples the block covers. The tests
// pass 64 for a normal block and 0 for an empty one.
void feed (TLMLevelIndicator& indicator, float value, float samples)
{
    SharedMeterTypes::DataArray<float> record (2);
    record.publish (std::array<float, 2> { value, samples }, 2u);
    indicator.processMeterData (record);
}

TEST (LevelMeter, OverloadTintRisesFastAndFadesInASecond)
{
    TLMLevelMeter m (trimMeter);
    // Samples of 1.0 in every frame are full scale, so the target is exactly 0 dB.
    m.processMeterData (SampleBlock (1.0f).record);
    EXPECT_EQ (m.target, 0.0f) << "0 dBFS";
    // One 10 ms step against a 10 ms time constant takes the tint from 0 to 1 − e^−1 ≈ 0.632.
    m.prepareForDrawing (0.01f);
    EXPECT_NEAR (m.overload, 1.0f - std::exp (-1.0f), 1e-6f) << "10 ms time constant";
    // Ten more frames push the tint further towards 1 before the release is measured.
    for (int i = 0; i < 10; ++i)
        m.prepareForDrawing (frameTime);
    const float lit = m.overload;
    // A block at 0.1 (−20 dBFS) ends the overload. A 1 s step against the 1 s release then leaves
    // lit · e^−1.
    m.processMeterData (SampleBlock (0.1f).record);
    m.prepareForDrawing (1.0f);
    EXPECT_NEAR (m.overload, lit * std::exp (-1.0f), 1e-6f) << "falls with 1 s";
}

TEST (LevelMeter, AttackAndReleaseSwapWhenInverted)
{
    struct Case { int inverted; float from, to, timeMs; };
    // Rising levels use the 10 ms constant and falling ones 250 ms; inverted swaps them. The level
    // is set directly, and the block carries the destination.
    const Case cases[] = {
        { 0, -40.0f, -6.0f, 10.0f }, { 0, -6.0f, -40.0f, 250.0f },
        { 1, -40.0f, -6.0f, 250.0f }, { 1, -6.0f, -40.0f, 10.0f },
    };
    for (const auto& c : cases)
    {
        TLMLevelMeter m (trimMeter);
        m.inverted = c.inverted;
        m.level = c.from;
        // The dB destination is turned into a sample value as 10^(to/20), e.g. −6 dB gives about
        // 0.501.
        m.processMeterData (SampleBlock (std::pow (10.0f, c.to / 20.0f)).record);
        m.prepareForDrawing (frameTime);
        // One one-pole step. For the first case, exp(−1000/10 · 1/60) ≈ 0.189, and −34 · 0.189 − 6
        // ≈ −12.42 dB.
        const float expected = (c.from - c.to) * std::exp (-1000.0f / c.timeMs * frameTime) + c.to;
        EXPECT_NEAR (m.level, expected, 1e-3f) << c.inverted << " " << c.from;
    }
}

TEST (LevelMeter, SilenceGoesToTheMinimumAndNaNSamplesAreIgnored)
{
    TLMLevelMeter m (trimMeter);
    m.processMeterData (SampleBlock (0.5f).record);
    // The target for samples of 0.5, about −6.02 dB, kept to prove below that a NaN block leaves
    // nothing behind.
    const float half = m.target;
    m.processMeterData (SampleBlock (std::numeric_limits<float>::quiet_NaN()).record);
    EXPECT_TRUE (std::isfinite (m.target));
    for (int i = 0; i < 5; ++i)
        m.prepareForDrawing (frameTime);
    EXPECT_TRUE (std::isfinite (m.level));
    // Once a NaN block has passed, the same samples give exactly the same target again.
    m.processMeterData (SampleBlock (0.5f).record);
    EXPECT_EQ (m.target, half);
    // Silence gives the finite minimum, not −∞ dB.
    m.processMeterData (SampleBlock (0.0f).record);
    EXPECT_EQ (m.target, m.minimum);
    m.processMeterData (SampleBlock (std::numeric_limits<float>::infinity()).record);
    EXPECT_EQ (m.target, m.maximum);

    // With inverted set, reset starts both the level and the target at the maximum.
    m.inverted = 1;
    m.reset();
    EXPECT_EQ (m.level, m.maximum);
    EXPECT_EQ (m.target, m.maximum);
}

TEST (LevelMeter, HorizontalRoundedEndsCapTheTrackEnds)
{
    // Laid along the trim track's 90-unit width, shifted 5 right: the track
    // runs from x 5 to 95, the 8-unit bar is centred on y 132.
    // The start cap grows out of the track's left end first (up to half the
    // thickness), then the bar; the end cap appears once the bar is full.
    struct Case { float position; bool endCap; int barEnd; };  // barEnd 0: no bar yet
    // Bar ends: 1.0 gives 5 + 90 = 95, and 0.5 gives 5 + 45 = 50. At 0.02 the run is 0.02 · 90 =
    // 1.8 units, below the 4-unit half thickness, so only the start cap shows.
    for (const Case c : { Case { 1.0f, true, 95 }, Case { 0.5f, false, 50 }, Case { 0.02f, false, 0 } })
    {
        TLMLevelMeter m (trimMeter);
        m.orientation = 1;
        m.roundedEnds = 1;
        m.offsetX = 5.0f;
        // With the parameter mapping skipped and the range 0 to 1, the target is the fraction of
        // the 90-unit track. Ballistics off lets one frame reach it.
        m.skipParameterMapping = true;
        m.minimum = 0.0f;
        m.maximum = 1.0f;
        m.ballistics = false;
        m.target = c.position;
        m.prepareForDrawing (frameTime);
        Raster r (100, 272);
        m.updateSkiaBackground (r.canvas);
        // Pixel x 4 lies left of the track's start at 5, so it is lit only by the start cap, which
        // every case expects.
        EXPECT_GT (r.alpha (4, 132), 0) << c.position;
        EXPECT_EQ (r.alpha (97, 132) > 0, c.endCap) << c.position;
        if (c.barEnd != 0)
        {
            EXPECT_GT (r.alpha (c.barEnd - 2, 132), 0) << c.position;
        }
        if (! c.endCap)
        {
            // The probe sits 2 units past the bar's end. With no bar it sits at x 7, right of the
            // start cap.
            EXPECT_EQ (r.alpha (c.barEnd != 0 ? c.barEnd + 2 : 7, 132), 0) << c.position;
        }
        // Pixel y 126 is 6 units above the centre at 132, beyond the bar's half thickness of 4.
        EXPECT_EQ (r.alpha (50, 126), 0) << "8 units across";
    }
}

TEST (LevelIndicator, IntervalClosesAfterItsShareOfBlocks)
{
    // 0.125 s of samples, counted in single precision block by block.
    struct Case { double rate; float blockLength; int blocks; };
    // An interval closes on the block that passes 0.125 s. At 48000, 6000 / 64 = 93.75 gives 94
    // blocks. At 44100, 5512.5 / 64 gives 87. 6000 / 512 gives 12, and 12000 / 90 gives 134.
    const Case cases[] = { { 48000.0, 64.0f, 94 }, { 44100.0, 64.0f, 87 }, { 48000.0, 512.0f, 12 }, { 96000.0, 90.0f, 134 } };
    for (const auto& c : cases)
    {
        TLMLevelIndicator indicator (trimMeter, audioAt (c.rate));
        indicator.mode = TLMLevelIndicator::Mean;
        int blocks = 0;
        // The loop stops when the first interval is kept; the cap of 1000 ends it if none ever is.
        while (indicator.intervalValues.empty() && blocks < 1000)
        {
            feed (indicator, -6.0f, c.blockLength);
            ++blocks;
        }
        EXPECT_EQ (blocks, c.blocks) << c.rate << " " << c.blockLength;
    }
}

TEST (LevelIndicator, ShowsTheRoundedMeanOfTheKeptIntervals)
{
    TLMLevelIndicator indicator (trimMeter, audioAt (48000.0));
    indicator.mode = TLMLevelIndicator::Mean;
    // One interval: 47 blocks at -3 and 47 at -6 give -4.5.
    for (int i = 0; i < 94; ++i)
        feed (indicator, i < 47 ? -3.0f : -6.0f, 64.0f);
    ASSERT_EQ (indicator.intervalValues.size(), 1u);
    EXPECT_NEAR (indicator.intervalValues[0], -4.5f, 1e-4f);
    EXPECT_EQ (indicator.shownValue, -4.5f) << "fewer than 12 intervals: the mean of those present";

    // The indicator keeps 12 intervals, so 13 more at −1.04 push the −4.5 interval out. The shown
    // mean −1.04 is rounded to −1.0.
    for (int k = 0; k < 13; ++k)
        for (int i = 0; i < 94; ++i)
            feed (indicator, -1.04f, 64.0f);
    EXPECT_EQ (indicator.intervalValues.size(), 12u);
    EXPECT_FLOAT_EQ (indicator.shownValue, -1.0f) << "rounded to the finest step of the trim";
    // The target position is the percentage of −1.0 under the conversion for parameter 9.
    EXPECT_NEAR (indicator.targetPosition, TLM0029ParameterFloatValueToPercentage (9, -1.0f), 1e-6f);
}

TEST (LevelIndicator, NothingMeasuredHidesAtOnceAndNaNNeverSticks)
{
    TLMLevelIndicator indicator (trimMeter, audioAt (48000.0));
    indicator.mode = TLMLevelIndicator::Mean;
    indicator.reset();
    for (int i = 0; i < 30; ++i)
    {
        feed (indicator, -6.0f, 64.0f);
        indicator.prepareForDrawing (frameTime);
        // This is set after each frame, so the later frames run on an indicator marked as drawn.
        indicator.drawnOnce = true;
    }
    // Fading in at rate 4 per second, 30 frames (0.5 s) give 1 − e^−2 ≈ 0.86.
    EXPECT_GT (indicator.alpha, 0.5f);

    // An infinite level means nothing is measured, and the indicator hides in the same frame
    // instead of fading out.
    feed (indicator, -std::numeric_limits<float>::infinity(), 64.0f);
    indicator.prepareForDrawing (frameTime);
    EXPECT_EQ (indicator.alpha, 0.0f);
    feed (indicator, -6.0f, 64.0f);
    indicator.prepareForDrawing (frameTime);
    // The fade starts again from zero: 1 − e^(−4/60) ≈ 0.064 after one frame.
    EXPECT_NEAR (indicator.alpha, 1.0f - std::exp (-4.0f * frameTime), 1e-6f) << "fades in again";

    // NaN: nothing measured, like an infinity; the mean goes on without it.
    const double before = indicator.intervalElapsed;
    // A NaN level clears `active` and adds no time to the open interval.
    feed (indicator, std::numeric_limits<float>::quiet_NaN(), 64.0f);
    EXPECT_EQ (indicator.active, 0.0f);
    EXPECT_EQ (indicator.intervalElapsed, before);
    for (int i = 0; i < 94 * 2; ++i)
        feed (indicator, -6.0f, 64.0f);
    EXPECT_EQ (indicator.shownValue, -6.0f);
    for (const float v : indicator.intervalValues)
        EXPECT_TRUE (std::isfinite (v));
    // A block that covers zero samples must not divide the interval's sum into a NaN.
    feed (indicator, -6.0f, 0.0f);
    EXPECT_TRUE (std::isfinite (indicator.intervalValue)) << "a block without samples adds nothing";
}

TEST (LevelIndicator, WithoutAParameterTheSinkThrows)
{
    TLMLevelIndicator indicator (3, audioAt (48000.0));
    SharedMeterTypes::DataArray<float> record (2);
    record.publish (std::array<float, 2> { -6.0f, 6000.0f }, 2u);
    EXPECT_THROW (indicator.processMeterData (record), std::runtime_error);
    EXPECT_THROW (indicator.reset(), std::runtime_error);
}

TEST (LevelMeter, DrawsTheBarAndThePointerOnTheTrimTrack)
{
    // The trim track: x 0 to 90, y 18 to 246 of the sketch.
    for (const bool dark : { false, true })
        for (const int scale : { 1, 2 })
        {
            TLMLevelMeter m (trimMeter);
            m.setDarkMode (dark);
            m.ballistics = false;
            // A block at −12 dBFS. With ballistics off, one frame puts the bar there.
            m.processMeterData (SampleBlock (std::pow (10.0f, -12.0f / 20.0f)).record);
            m.prepareForDrawing (frameTime);
            TLMLevelIndicator indicator (trimMeter, audioAt (48000.0));
            indicator.markerSide = 0;
            // The position is set along with the target, so the pointer stands half way without
            // moving towards it.
            indicator.targetPosition = indicator.position = 0.5f;
            indicator.prepareForDrawing (frameTime);

            Raster r (90, 272, scale);
            m.updateSkiaBackground (r.canvas);
            indicator.updateSkiaBackground (r.canvas);
            writePng (r, std::string ("trim-meter-") + (dark ? "dark" : "light") + "-" + std::to_string (scale));

            const float p = TLM0029ParameterFloatValueToPercentage (9, -12.0f);
            // The track runs 228 units from y 246 up to 18, so the bar's top is 246 − 228 · p,
            // rounded up to a whole pixel.
            const int top = (int) std::ceil (246.0f - 228.0f * p);
            EXPECT_GT (r.alpha (45 * scale, (top + 2) * scale), 100) << "bar, centred on the track";
            EXPECT_EQ (r.alpha (45 * scale, (top - 2) * scale), 0) << "above the bar";
            // Pixel x 40 is 5 units left of the track's centre at 45, outside the 8-unit bar.
            EXPECT_EQ (r.alpha (40 * scale, 240 * scale), 0) << "the bar is 8 units wide";
            // Half way up the track is 246 − 228 · 0.5 = 132.
            EXPECT_EQ (r.alpha (88 * scale, 132 * scale), 255) << "pointer at the track's right edge, half way";
            EXPECT_EQ (r.alpha (88 * scale, 100 * scale), 0);
        }
}
} // namespace
