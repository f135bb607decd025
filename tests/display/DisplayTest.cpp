// The product display: its children in draw order, its sinks on the meter
// channel (exactly the 14 keys, only with a channel), sinks fed values a DSP
// must never send, and the per-frame preparation from the parameter views.
#include "DisplaySupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace
{
using Point = SharedMeterTypes::DataPoint<float>;
using Array = SharedMeterTypes::DataArray<float>;
using Block = SharedMeterTypes::TLMAudioBufferMeter<float>;

// Publishes `value` on each of the 14 keys (and on the unregistered 7 and 9).
void publishEverywhere (MeterMessaging& channel, float value, const TLMAudioBuffer<float>& block)
{
    // Eighteen values, so the array keys carry enough entries for the summary, whose element 17 is
    // checked.
    std::array<float, 18> values;
    values.fill (value);
    // Seven point keys, seven array keys and two block keys: the 14 registered keys plus the
    // unregistered 7 and 9.
    for (const auto& [id, sub] : { std::pair { 1, 0 }, { 1, 1 }, { 3, 0 }, { 5, 2 }, { 6, 0 }, { 7, 0 }, { 9, 0 } })
        channel.SourceMeterDSP<Point> (id, sub, value);
    for (const auto& [id, sub] : { std::pair { 5, 1 }, { 4, 0 }, { 12, 0 }, { 2, 0 }, { 10, 0 }, { 13, 0 }, { 8, 0 } })
        channel.SourceMeterDSP<Array> (id, sub, values, 18u);
    for (const auto& [id, sub] : { std::pair { 11, 0 }, { 5, 0 } })
        channel.SourceMeterDSP<Block> (id, sub, &block, 64u);
}

// The children are compared by pointer identity in draw order, then by sketchId. The readouts
// listed last must start with a refresh due, so the first frame draws them.
TEST (Display, TwentyOneChildrenInDrawOrder)
{
    TLM0029KRTSketch d ({}, settings(), nullptr);
    const std::vector<std::shared_ptr<TLMSketch>> expected {
        d.loudnessBackground, d.balanceBackground, d.summaryBackground, d.goniometer, d.statusLED, d.levelMeter,
        d.levelIndicator, d.modIndicator, d.historyControls, d.balanceControls, d.summaryControls, d.loudnessHistogram,
        d.balanceHistogram, d.loudnessSummary, d.sidebarMeter, d.history0, d.history1, d.targetLine, d.loudnessMeters,
        d.loudnessDelta, d.balanceDelta
    };
    ASSERT_EQ (d.sketches.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (d.sketches[i], expected[i]) << i;
    const std::vector<std::int32_t> ids { 1, 11, 13, 11, 3, 5, 5, 5, 1, 11, 13, 2, 10, 13, 8, 1, 1, 0, 4, 6, 12 };
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ (d.sketches[i]->sketchId, ids[i]) << i;
    // A capacity of at least 21 leaves room for every child without growing the list during a
    // frame.
    EXPECT_GE (d.visibleSketches.capacity(), 21u);
    EXPECT_TRUE (d.sidebarMeter->inSidebar);
    EXPECT_FALSE (d.goniometer->inSidebar);
    for (const std::shared_ptr<TLMSketch>& s :
         std::initializer_list<std::shared_ptr<TLMSketch>> { d.loudnessMeters, d.loudnessDelta, d.balanceDelta, d.loudnessSummary, d.sidebarMeter })
        EXPECT_TRUE (s->refreshDue);
}

TEST (Display, WidgetsConfiguredAndTimeDirectionReachesTheHistories)
{
    TLM0029KRTSketch d ({}, settings(), nullptr);
    EXPECT_EQ (d.statusLED->offColour, juce::Colour (60, 179, 113).withAlpha (0.75f));
    EXPECT_EQ (d.statusLED->onColour, juce::Colour (220, 20, 60).withAlpha (0.75f));
    EXPECT_EQ (d.levelMeter->lightOverload, juce::Colour (230, 89, 117));
    EXPECT_EQ (d.levelMeter->darkOverload, juce::Colour (230, 89, 117));
    EXPECT_EQ (d.levelIndicator->mode, TLMLevelIndicator::Mean);
    EXPECT_EQ (d.levelIndicator->markerSide, 0);
    EXPECT_TRUE (d.modIndicator->on);
    // Both histories start with the floor and current value at −144 and with the range and frame
    // options off.
    for (const auto& h : { d.history0, d.history1 })
    {
        EXPECT_FALSE (h->topMargin || h->frameLines || h->automaticRange || h->fastWhenFalling);
        EXPECT_EQ (h->floorValue, -144.0f);
        EXPECT_EQ (h->currentValue, -144.0f);
    }
    EXPECT_EQ (d.history0->lineWidth, 2.0f);
    EXPECT_EQ (d.history0->getFillMode(), 0);
    EXPECT_EQ (d.history1->lineWidth, 0.5f);
    EXPECT_EQ (d.history1->getFillMode(), 2);
    EXPECT_EQ (d.history1->fillCorners[0].x, 344.0f);
    EXPECT_EQ (d.history1->fillCorners[1].y, 272.0f);

    // Parameter 8 carries the time direction. Each change must reach both histories, reset
    // history1's points and place its fill corners again.
    for (const float direction : { 1.0f, 0.0f })
    {
        // Preparing first lets the empty points after the frame show the reset, not an untouched
        // history.
        d.history1->prepareForDrawing (1.0f / 60.0f);
        frame (d, nullptr, normalisedWith ({ { 8, direction } }));
        EXPECT_EQ (d.history0->direction, (int) direction);
        EXPECT_EQ (d.history1->direction, (int) direction);
        EXPECT_TRUE (d.history1->points.empty()) << "reset";
        EXPECT_EQ (d.history1->fillCorners[0].x, 344.0f) << "corners placed again";
        EXPECT_EQ (d.history1->fillCorners[1].x, 0.0f);
    }
}

// A display without a channel must leave the channel not live. One with a channel registers sinks
// that a single drain feeds. The block is 0.5 in both channels, so the level meter's target is
// 20·log10(0.5) ≈ −6.02 dB.
TEST (Display, SinksOnExactlyTheFourteenKeysAndOnlyWithAChannel)
{
    MeterMessaging channel;
    TLMAudioBuffer<float> block (2, 64);
    for (float* channelSamples : block.mChannels)
        std::fill (channelSamples, channelSamples + 64, 0.5f);
    {
        TLM0029KRTSketch provisional ({}, settings(), nullptr);
        // Checked while the provisional display still exists, so its construction is what is being
        // tested.
        EXPECT_FALSE (channel.isLive());
    }
    TLM0029KRTSketch d ({}, settings(), &channel);
    EXPECT_TRUE (channel.isLive());
    std::fill_n (block.mChannels[0], 64, 0.5f);
    d.loudnessHistogram->gainRange = 48.0f;  // the histograms count only once they have a scale
    d.balanceHistogram->balanceRange = 24.0f;
    publishEverywhere (channel, 0.5f, block);
    frame (d, &channel, normalisedWith ({}));

    EXPECT_EQ (d.history0->lastValue, 0.5f);
    EXPECT_EQ (d.history1->lastValue, 0.5f);
    EXPECT_EQ (d.statusLED->value, 0.5f);
    EXPECT_NEAR (d.levelMeter->target, 20.0f * std::log10 (0.5f), 1e-4f);
    EXPECT_GT (d.levelIndicator->intervalElapsed, 0.0);
    d.goniometer->prepareForDrawing (1.0f);  // the whole window: the block is its newest frames
    EXPECT_GT (d.goniometer->vertical.data()[d.goniometer->pointCount - 1], 0.0f);
    EXPECT_EQ (d.balanceDelta->delta.value[0], 0.5f);
    EXPECT_EQ (d.loudnessHistogram->markerValue, 0.5f);
    EXPECT_EQ (d.balanceHistogram->markerValue, 0.5f);
    EXPECT_EQ (d.loudnessMeters->values[0].value, 0.5f);
    EXPECT_EQ (d.loudnessDelta->delta.value, 0.5f);
    EXPECT_EQ (d.sidebarMeter->value.value, 0.5f);
    // The point value 0.5 is taken as a linear gain and placed by trimPosition at about −6.02 dB.
    EXPECT_NEAR (d.liveGainPosition, TLM0029KRTSketch::trimPosition (20.0f * std::log10 (0.5f)), 1e-6f);
    EXPECT_EQ (d.loudnessSummary->summaryValues.value[17], 0.5f);

    // A second display on the same channel, after disconnecting: only its sinks.
    channel.DisconnectAllSinks();
    // After disconnecting, the channel is no longer live until the next display registers.
    EXPECT_FALSE (channel.isLive());
    TLM0029KRTSketch next ({}, settings (1, 2), &channel);
    publishEverywhere (channel, 0.25f, block);
    frame (next, &channel, normalisedWith ({}));
    // d keeps 0.5: its sinks are gone, so only `next` receives 0.25.
    EXPECT_EQ (d.history0->lastValue, 0.5f);
    EXPECT_EQ (next.history0->lastValue, 0.25f);
    EXPECT_NEAR (next.levelMeter->target, 20.0f * std::log10 (0.5f), 1e-4f) << "a mono input still takes the block";
    EXPECT_EQ (next.loudnessSummary->summaryValues.value[0], 0.25f);
    channel.DisconnectAllSinks();
}

// Each impossible value is published on every key. The derived positions must stay finite after
// one frame. Feeding the −6 dB gain for up to 60 frames must then hide the modulation band and
// bring every view back to that gain.
TEST (Display, SinksFedImpossibleValuesStayFiniteAndRecover)
{
    const float bad[] = { NAN, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 40.0f,
                          100.0f, -1e30f, FLT_MAX, 0.0f };
    MeterMessaging channel;
    TLMAudioBuffer<float> block (2, 64);
    TLM0029KRTSketch d ({}, settings(), &channel);
    // A trim of −6 dB matches the gain fed during recovery, so the band can return to hidden.
    const auto values = normalisedWith ({ { 9, -6.0f } });
    for (const float b : bad)
    {
        publishEverywhere (channel, b, block);
        frame (d, &channel, values);
        EXPECT_TRUE (std::isfinite (d.liveGainPosition)) << b;
        EXPECT_TRUE (std::isfinite (d.modIndicator->livePosition)) << b;
        EXPECT_TRUE (std::isfinite (d.modIndicator->centre) && std::isfinite (d.modIndicator->halfWidth)) << b;

        // 10^(−6/20) ≈ 0.501, the linear gain of −6 dB.
        const float gain = std::pow (10.0f, -6.0f / 20.0f);
        int frames = 0;
        do
        {
            publishEverywhere (channel, gain, block);
            // `false` keeps the parameters unchanged, so only meter data drives these frames.
            frame (d, &channel, values, false);
            // The extra preparation runs the children's own animations, which the display's frame
            // does not advance in the loop.
            for (const auto& sketch : d.sketches)
                sketch->prepareForDrawing (1.0f / 60.0f);
        } while (++frames < 60 && d.modIndicator->visibilityTarget != 0.0f);
        EXPECT_EQ (d.modIndicator->visibilityTarget, 0.0f) << "recovered after " << b;
        EXPECT_EQ (d.history0->lastValue, gain) << b;
        EXPECT_TRUE (std::isfinite (d.history0->currentValue)) << b;
        EXPECT_TRUE (std::isfinite (d.levelMeter->level)) << b;
        EXPECT_TRUE (std::isfinite (d.levelIndicator->intervalValue) && std::isfinite (d.levelIndicator->position)) << b;
        EXPECT_EQ (d.statusLED->state, gain) << b;
        EXPECT_NEAR (d.liveGainPosition, TLM0029KRTSketch::trimPosition (-6.0f), 1e-5f);
        for (const float v : d.loudnessSummary->summaryValues.value)
            ASSERT_EQ (v, gain) << b;
    }
    channel.DisconnectAllSinks();
}

TEST (Display, SmallBlocksAtHighRatesStillFillTheIndicatorsInterval)
{
    // 64-frame blocks at 192 kHz: 50 blocks per frame. The audio-block rings
    // overflow every frame; the indicator's records (folded by the DSP to fit
    // its ring) must all count, so an interval still closes after 0.125 s of
    // audio (375 blocks, the ninth frame of 45), not after some 6 s.
    MeterMessaging channel;
    auto audio = settings();
    audio.sampleRate = audio.processingSampleRate = 192000.0;
    TLM0029KRTSketch d ({}, audio, &channel);
    TLMAudioBuffer<float> block (2, 64);
    int frames = 0;
    // The limit of 400 frames stops the loop if intervals never close.
    while (d.levelIndicator->intervalValues.empty() && frames < 400)
    {
        for (int i = 0; i < 50; ++i)
            channel.SourceMeterDSP<Block> (5, 0, &block, 64u);
        for (int i = 0; i < 45; ++i)
            channel.SourceMeterDSP<Array> (5, 1, std::array<float, 2> { -6.0f, 64.0f }, 2u);
        EXPECT_TRUE (channel.hasOverflowed());
        channel.Drain();
        ++frames;
    }
    // This runs past the 375 blocks of 0.125 s: after eight frames 400 blocks have arrived.
    EXPECT_EQ (frames, 9);
    // The shown value comes from the records' first entry, −6.
    EXPECT_EQ (d.levelIndicator->shownValue, -6.0f);
    channel.DisconnectAllSinks();
}

// Parameter 5 switching from 0 to 3 must reset both histories and the histogram marker, and move
// the target from parameter 1 (−23) to parameter 4 (−1). A later frame with changed set to false
// must touch nothing.
TEST (Display, MeterTypeChangeResetsAndRetargets)
{
    TLM0029KRTSketch d ({}, settings(), nullptr);
    frame (d, nullptr, normalisedWith ({ { 5, 0.0f }, { 1, -23.0f }, { 4, -1.0f } }));
    EXPECT_EQ (d.targetLine->target, -23.0f);
    // Sets up state that only a reset or retarget would undo: a valid marker, cleared redraw flags
    // and prepared histories.
    d.loudnessHistogram->markerValid = true;
    d.loudnessDelta->needsRedraw = d.targetLine->needsRedraw = false;
    d.history0->prepareForDrawing (1.0f / 60.0f);
    d.history1->prepareForDrawing (1.0f / 60.0f);

    frame (d, nullptr, normalisedWith ({ { 5, 3.0f }, { 1, -23.0f }, { 4, -1.0f } }));
    EXPECT_TRUE (d.history0->points.empty() && d.history1->points.empty()) << "the histories were reset";
    EXPECT_FALSE (d.loudnessHistogram->markerValid) << "reset";
    EXPECT_EQ (d.loudnessHistogram->target, -1.0f);
    EXPECT_EQ (d.targetLine->target, -1.0f);
    EXPECT_TRUE (d.targetLine->needsRedraw);
    EXPECT_TRUE (d.loudnessDelta->needsRedraw);

    // An idle frame changes nothing.
    d.targetLine->needsRedraw = false;
    d.loudnessHistogram->markerValid = true;
    frame (d, nullptr, normalisedWith ({ { 5, 3.0f }, { 1, -23.0f }, { 4, -1.0f } }), false);
    EXPECT_TRUE (d.loudnessHistogram->markerValid);
    EXPECT_FALSE (d.targetLine->needsRedraw);
}

// Parameter 6 selects the history bounds: the span is 27.662 at index 0 and 55.322 at index 2.
// Parameter 29's mark offsets equal balancePosition of −24, −12 and −6 on the infinite scale.
// Parameter 7 gives the seconds.
TEST (Display, RangesFromTheLookupTables)
{
    struct Case { float gainIndex, lower, upper; float balanceIndex, markOffset; float timeIndex, seconds; };
    const Case cases[] = {
        { 2, -51.661f, 3.661f, 1, 16.0f, 1, 5.0f },
        { 4, -129.153f, 9.153f, 2, 54.2f, 4, 30.0f },
        { 0, -25.831f, 1.831f, 3, 90.1f, 0, 2.5f },
        { 3, -103.322f, 7.322f, 0, 0.0f, 2, 10.0f },
    };
    TLM0029KRTSketch d ({}, settings(), nullptr);
    for (const auto& c : cases)
    {
        frame (d, nullptr, normalisedWith ({ { 6, c.gainIndex }, { 29, c.balanceIndex }, { 7, c.timeIndex } }));
        for (const auto& history : { d.history0, d.history1 })
        {
            EXPECT_NEAR (history->lowerBound, c.lower, 2e-3f) << c.gainIndex;
            EXPECT_NEAR (history->upperBound, c.upper, 2e-3f) << c.gainIndex;
            EXPECT_EQ (history->timeSpan, c.seconds);
        }
        EXPECT_NEAR (d.goniometer->balanceMarkOffset, c.markOffset, 0.05f) << c.balanceIndex;
        EXPECT_EQ (d.loudnessBackground->timeRange, c.seconds);
        // The decay reaches a tenth over the time span at 60 frames per second. For 5 s it is
        // 0.1^(1/300) ≈ 0.99235, the value checked later.
        EXPECT_NEAR (std::pow (d.loudnessHistogram->decay[1], 60.0f * c.seconds), 0.1f, 1e-4f);
    }
}

// A trim change shows the band from 0.6665 to trimPosition(−12), taking the midpoint as centre and
// half the distance as halfWidth, and restarts the fade. The band stays while the live gain point
// (key 5, 2) is −6 dB. It hides once −12 dB arrives.
TEST (Display, TrimChangeShowsTheModulationIndicatorUntilTheGainArrives)
{
    MeterMessaging channel;
    TLM0029KRTSketch d ({}, settings(), &channel);
    const auto& mod = *d.modIndicator;
    EXPECT_TRUE (mod.on);
    frame (d, &channel, normalisedWith ({ { 9, 0.0f } }));
    EXPECT_EQ (mod.visibilityTarget, 0.0f);
    EXPECT_EQ (mod.alpha, 0.0f);
    EXPECT_FALSE (mod.fade.running) << "a new display starts with the band hidden";

    frame (d, &channel, normalisedWith ({ { 9, -12.0f } }));
    EXPECT_EQ (mod.visibilityTarget, 1.0f);
    EXPECT_TRUE (mod.fade.running && mod.fade.progress == 0.0f) << "the fade restarts";
    EXPECT_NEAR (mod.centre, (0.6665f + TLM0029KRTSketch::trimPosition (-12.0f)) / 2, 1e-6f);
    EXPECT_NEAR (mod.halfWidth, (0.6665f - TLM0029KRTSketch::trimPosition (-12.0f)) / 2, 1e-6f);

    channel.SourceMeterDSP<Point> (5, 2, std::pow (10.0f, -6.0f / 20.0f));
    frame (d, &channel, normalisedWith ({ { 9, -12.0f } }), false);
    EXPECT_EQ (mod.visibilityTarget, 1.0f) << "still gliding";
    EXPECT_NEAR (mod.livePosition, TLM0029KRTSketch::trimPosition (-6.0f), 1e-6f);
    channel.SourceMeterDSP<Point> (5, 2, std::pow (10.0f, -12.0f / 20.0f));
    frame (d, &channel, normalisedWith ({ { 9, -12.0f } }), false);
    EXPECT_EQ (mod.visibilityTarget, 0.0f);
    channel.DisconnectAllSinks();
}

TEST (Display, ReadoutsRefreshAtMostOnceASecond)
{
    TLM0029KRTSketch d ({}, settings(), nullptr);
    d.loudnessMeters->refreshDue = false;
    frame (d, nullptr, normalisedWith ({}));
    EXPECT_FALSE (d.loudnessMeters->refreshDue);
    // Moving the last refresh back by just over a second stands in for waiting.
    d.lastReadoutRefresh -= std::chrono::milliseconds (1001);
    frame (d, nullptr, normalisedWith ({}), false);
    EXPECT_TRUE (d.loudnessMeters->refreshDue);
    d.loudnessMeters->refreshDue = false;
    // The next frame, right after a refresh, must not set it again.
    frame (d, nullptr, normalisedWith ({}), false);
    EXPECT_FALSE (d.loudnessMeters->refreshDue);
}

TEST (Display, ThemeRecolorsTheGoniometer)
{
    TLM0029KRTSketch d ({}, settings(), nullptr);
    d.setDarkMode (KRTUserPrefs::DarkMode::On);
    EXPECT_EQ (d.goniometer->pointColour, juce::Colour (156, 128, 179));
    EXPECT_NEAR (d.goniometer->traceColour.getFloatAlpha(), 0.05f, 0.003f);
    d.setDarkMode (KRTUserPrefs::DarkMode::Off);
    EXPECT_EQ (d.goniometer->pointColour, juce::Colour (105, 77, 128));
    EXPECT_NEAR (d.goniometer->traceColour.getFloatAlpha(), 0.2f, 0.003f);
    EXPECT_NEAR (d.goniometer->traceColour.getRed(), 180, 1);
    EXPECT_NEAR (d.goniometer->fillColour.getFloatAlpha(), 0.03f, 0.003f);
}
} // namespace

namespace
{
TEST (Display, HistogramsAndBalanceViewsFollowTheirParameters)
{
    struct Case { float timeIndex, decay, balanceIndex, balanceRange; };
    const Case cases[] = { { 0, 0.98477f, 1, 24 }, { 1, 0.99235f, 0, std::numeric_limits<float>::infinity() }, { 4, 0.99872f, 3, 6 } };
    MeterMessaging channel;
    TLM0029KRTSketch d ({}, settings(), &channel);
    for (const Case& c : cases)
    {
        // Puts a point into the marks, so empty marks after the frame prove that the new range
        // rebuilt them.
        d.balanceBackground->ticks.moveTo (1, 1);
        frame (d, &channel, normalisedWith ({ { 7, c.timeIndex }, { 29, c.balanceIndex }, { 6, 2 }, { 1, -23 } }));
        EXPECT_NEAR (d.loudnessHistogram->decay[0], c.decay, 5e-6f);
        EXPECT_NEAR (d.loudnessHistogram->decay[1], c.decay, 5e-6f);
        EXPECT_EQ (d.balanceHistogram->balanceRange, c.balanceRange);
        EXPECT_EQ (d.balanceBackground->balanceRange, c.balanceRange);
        EXPECT_TRUE (d.balanceBackground->ticks.isEmpty()) << "a new range rebuilds the marks";
    }
    EXPECT_EQ (d.loudnessHistogram->gainRange, 48.0f);
    EXPECT_EQ (d.loudnessHistogram->target, -23.0f);
    // Masked to RGB so the alpha channel does not matter.
    EXPECT_EQ (d.loudnessHistogram->bandColours[13] & 0xFFFFFFu, 0x58BE86u) << "the target's band is green";

    // A −23 LUFS momentary value at 48 dB lands in band 13; a balanced signal in the centre band.
    channel.SourceMeterDSP<Array> (2, 0, std::array<float, 3> { -23.0f, -23.0f, 512.0f / 48000.0f }, 3u);
    channel.SourceMeterDSP<Array> (10, 0, std::array<float, 3> { 0.0f, 0.0f, 512.0f / 48000.0f }, 3u);
    frame (d, &channel, normalisedWith ({ { 7, 4 }, { 29, 3 }, { 6, 2 }, { 1, -23 } }), false);
    // pendingBin holds the counted band before the histogram shows it.
    EXPECT_EQ (d.loudnessHistogram->pendingBin, 13u);
    // Band 14 is the centre band that a balance of 0 must land in.
    EXPECT_EQ (d.balanceHistogram->pendingBin, 14u);
    channel.DisconnectAllSinks();
}
} // namespace
