// The product display: its children in draw order, its sinks on the meter
// channel (exactly the 14 keys, only with a channel), sinks fed values a DSP
// must never send, and the per-frame preparation from the parameter views.
#include "TLM0029KRTSketch.h"

#include "ParameterValues.h"

#include "QZParameter.h"
#include "TLM0029ParameterConversions.h"

#include "dsp/MeterMessaging.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace
{
using Point = SharedMeterTypes::DataPoint<float>;
using Array = SharedMeterTypes::DataArray<float>;
using Block = SharedMeterTypes::TLMAudioBufferMeter<float>;

TLMSketch::AudioParams settings (unsigned inputs = 2, unsigned outputs = 2)
{
    TLMSketch::AudioParams p;
    p.blockSize = p.processingBlockSize = 64;
    p.sampleRate = p.processingSampleRate = 48000.0;
    p.numInputs = inputs;
    p.numOutputs = outputs;
    return p;
}

// One frame as the render callback runs it: drain, views, preparation.
void frame (TLM0029KRTSketch& display, MeterMessaging* channel, const std::array<float, 40>& values, bool changed = true)
{
    if (channel != nullptr)
        channel->Drain();
    display.updateParameterViews (values, changed);
    display.prepareForDrawing (1.0f / 60.0f);
}

// Publishes `value` on each of the 14 keys (and on the unregistered 7 and 9).
void publishEverywhere (MeterMessaging& channel, float value, const TLMAudioBuffer<float>& block)
{
    std::array<float, 18> values;
    values.fill (value);
    for (const auto& [id, sub] : { std::pair { 1, 0 }, { 1, 1 }, { 3, 0 }, { 5, 2 }, { 6, 0 }, { 7, 0 }, { 9, 0 } })
        channel.SourceMeterDSP<Point> (id, sub, value);
    for (const auto& [id, sub] : { std::pair { 5, 1 }, { 4, 0 }, { 12, 0 }, { 2, 0 }, { 10, 0 }, { 13, 0 }, { 8, 0 } })
        channel.SourceMeterDSP<Array> (id, sub, values, 18u);
    for (const auto& [id, sub] : { std::pair { 11, 0 }, { 5, 0 } })
        channel.SourceMeterDSP<Block> (id, sub, &block, 64u);
}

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
    EXPECT_GE (d.visibleSketches.capacity(), 21u);
    EXPECT_TRUE (d.sidebarMeter->inSidebar);
    EXPECT_FALSE (d.goniometer->inSidebar);
    for (const std::shared_ptr<TLMSketch>& s : std::initializer_list<std::shared_ptr<TLMSketch>> { d.loudnessMeters, d.loudnessDelta, d.balanceDelta, d.loudnessSummary, d.sidebarMeter })
        EXPECT_TRUE (s->refreshDue);
}

TEST (Display, SinksOnExactlyTheFourteenKeysAndOnlyWithAChannel)
{
    MeterMessaging channel;
    TLMAudioBuffer<float> block (2, 64);
    {
        TLM0029KRTSketch provisional ({}, settings(), nullptr);
        EXPECT_FALSE (channel.isLive());
    }
    TLM0029KRTSketch d ({}, settings(), &channel);
    EXPECT_TRUE (channel.isLive());
    publishEverywhere (channel, 0.5f, block);
    frame (d, &channel, normalisedWith ({}));

    for (const auto& s : { d.history0, d.history1, d.goniometer, d.statusLED, d.levelMeter, d.levelIndicator,
                           d.balanceDelta, d.loudnessHistogram, d.balanceHistogram })
        EXPECT_EQ (s->records, 1u) << s->sketchId;
    EXPECT_EQ (d.loudnessMeters->values[0].value, 0.5f);
    EXPECT_EQ (d.loudnessDelta->delta.value, 0.5f);
    EXPECT_EQ (d.sidebarMeter->value.value, 0.5f);
    for (const auto& s : { d.modIndicator, d.historyControls, d.balanceControls, d.summaryControls,
                           d.balanceBackground, d.summaryBackground, d.loudnessSummary })
        EXPECT_EQ (s->records, 0u) << s->sketchId;
    EXPECT_NEAR (d.liveGainPosition, TLM0029KRTSketch::trimPosition (20.0f * std::log10 (0.5f)), 1e-6f);
    EXPECT_EQ (d.settings.summaryValues[17], 0.5f);

    // A second display on the same channel, after disconnecting: only its sinks.
    channel.DisconnectAllSinks();
    EXPECT_FALSE (channel.isLive());
    TLM0029KRTSketch next ({}, settings (1, 2), &channel);
    publishEverywhere (channel, 0.25f, block);
    frame (next, &channel, normalisedWith ({}));
    EXPECT_EQ (d.history0->records, 1u);
    EXPECT_EQ (next.history0->records, 1u);
    EXPECT_EQ (next.levelMeter->records, 1u) << "a mono input still takes the block";
    EXPECT_EQ (next.settings.summaryValues[0], 0.25f);
    channel.DisconnectAllSinks();
}

TEST (Display, SinksFedImpossibleValuesStayFiniteAndRecover)
{
    const float bad[] = { NAN, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 40.0f,
                          100.0f, -1e30f, FLT_MAX, 0.0f };
    MeterMessaging channel;
    TLMAudioBuffer<float> block (2, 64);
    TLM0029KRTSketch d ({}, settings(), &channel);
    const auto values = normalisedWith ({ { 9, -6.0f } });
    for (const float b : bad)
    {
        publishEverywhere (channel, b, block);
        frame (d, &channel, values);
        EXPECT_TRUE (std::isfinite (d.liveGainPosition)) << b;
        EXPECT_TRUE (std::isfinite (d.settings.modLivePosition)) << b;
        EXPECT_TRUE (std::isfinite (d.settings.modSpanCentre) && std::isfinite (d.settings.modSpanHalfWidth)) << b;

        const float gain = std::pow (10.0f, -6.0f / 20.0f);
        int frames = 0;
        do
        {
            publishEverywhere (channel, gain, block);
            frame (d, &channel, values, false);
        } while (++frames < 60 && d.settings.modVisibleTarget != 0.0f);
        EXPECT_EQ (d.settings.modVisibleTarget, 0.0f) << "recovered after " << b;
        EXPECT_NEAR (d.liveGainPosition, TLM0029KRTSketch::trimPosition (-6.0f), 1e-5f);
        for (const float v : d.settings.summaryValues)
            ASSERT_EQ (v, gain) << b;
    }
    channel.DisconnectAllSinks();
}

TEST (Display, MeterTypeChangeResetsAndRetargets)
{
    TLM0029KRTSketch d ({}, settings(), nullptr);
    frame (d, nullptr, normalisedWith ({ { 5, 0.0f }, { 1, -23.0f }, { 4, -1.0f } }));
    EXPECT_EQ (d.settings.target, -23.0f);
    const auto resets = [&d] { return std::vector<std::uint32_t> { d.history0->resets, d.history1->resets, d.loudnessHistogram->resets }; };
    const auto before = resets();
    d.loudnessDelta->needsRedraw = d.targetLine->needsRedraw = false;

    frame (d, nullptr, normalisedWith ({ { 5, 3.0f }, { 1, -23.0f }, { 4, -1.0f } }));
    const auto after = resets();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ (after[i], before[i] + 1) << i;
    EXPECT_EQ (d.settings.target, -1.0f);
    EXPECT_TRUE (d.targetLine->needsRedraw);
    EXPECT_TRUE (d.loudnessDelta->needsRedraw);

    // An idle frame changes nothing.
    d.targetLine->needsRedraw = false;
    frame (d, nullptr, normalisedWith ({ { 5, 3.0f }, { 1, -23.0f }, { 4, -1.0f } }), false);
    EXPECT_EQ (resets(), after);
    EXPECT_FALSE (d.targetLine->needsRedraw);
}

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
        EXPECT_NEAR (d.settings.historyLower, c.lower, 2e-3f) << c.gainIndex;
        EXPECT_NEAR (d.settings.historyUpper, c.upper, 2e-3f) << c.gainIndex;
        EXPECT_NEAR (d.settings.balanceMarkOffset, c.markOffset, 0.05f) << c.balanceIndex;
        EXPECT_EQ (d.settings.timeRangeSeconds, c.seconds);
        EXPECT_NEAR (std::pow (d.settings.histogramDecay, 60.0f * c.seconds), 0.1f, 1e-4f);
    }
}

TEST (Display, TrimChangeShowsTheModulationIndicatorUntilTheGainArrives)
{
    MeterMessaging channel;
    TLM0029KRTSketch d ({}, settings(), &channel);
    frame (d, &channel, normalisedWith ({ { 9, 0.0f } }));
    EXPECT_EQ (d.settings.modVisibleTarget, 0.0f);

    frame (d, &channel, normalisedWith ({ { 9, -12.0f } }));
    EXPECT_EQ (d.settings.modVisibleTarget, 1.0f);
    EXPECT_NEAR (d.settings.modSpanCentre, (0.6665f + TLM0029KRTSketch::trimPosition (-12.0f)) / 2, 1e-6f);
    EXPECT_NEAR (d.settings.modSpanHalfWidth, (0.6665f - TLM0029KRTSketch::trimPosition (-12.0f)) / 2, 1e-6f);

    channel.SourceMeterDSP<Point> (5, 2, std::pow (10.0f, -6.0f / 20.0f));
    frame (d, &channel, normalisedWith ({ { 9, -12.0f } }), false);
    EXPECT_EQ (d.settings.modVisibleTarget, 1.0f) << "still gliding";
    channel.SourceMeterDSP<Point> (5, 2, std::pow (10.0f, -12.0f / 20.0f));
    frame (d, &channel, normalisedWith ({ { 9, -12.0f } }), false);
    EXPECT_EQ (d.settings.modVisibleTarget, 0.0f);
    EXPECT_EQ (d.settings.modFadeRestarts, 2u);
    channel.DisconnectAllSinks();
}

TEST (Display, ReadoutsRefreshAtMostOnceASecond)
{
    TLM0029KRTSketch d ({}, settings(), nullptr);
    d.loudnessMeters->refreshDue = false;
    frame (d, nullptr, normalisedWith ({}));
    EXPECT_FALSE (d.loudnessMeters->refreshDue);
    d.lastReadoutRefresh -= std::chrono::milliseconds (1001);
    frame (d, nullptr, normalisedWith ({}), false);
    EXPECT_TRUE (d.loudnessMeters->refreshDue);
    d.loudnessMeters->refreshDue = false;
    frame (d, nullptr, normalisedWith ({}), false);
    EXPECT_FALSE (d.loudnessMeters->refreshDue);
}

TEST (Display, ThemeRecolorsTheGoniometer)
{
    TLM0029KRTSketch d ({}, settings(), nullptr);
    d.setDarkMode (KRTUserPrefs::DarkMode::On);
    EXPECT_EQ (d.settings.goniometerPoint, juce::Colour (156, 128, 179));
    EXPECT_NEAR (d.settings.goniometerTrace.getFloatAlpha(), 0.05f, 0.003f);
    d.setDarkMode (KRTUserPrefs::DarkMode::Off);
    EXPECT_EQ (d.settings.goniometerPoint, juce::Colour (105, 77, 128));
    EXPECT_NEAR (d.settings.goniometerTrace.getFloatAlpha(), 0.2f, 0.003f);
    EXPECT_NEAR (d.settings.goniometerTrace.getRed(), 180, 1);
    EXPECT_NEAR (d.settings.goniometerFill.getFloatAlpha(), 0.03f, 0.003f);
}
} // namespace
