// The product display's construction: its 21 children in their layout and
// draw order, and the sinks of the meter channel.

#include "TLM0029KRTSketch.h"

#include "QZProductTables.h"

#include "dsp/MeterMessaging.h"

namespace
{
using Point = SharedMeterTypes::DataPoint<float>;
using Array = SharedMeterTypes::DataArray<float>;
using Block = SharedMeterTypes::TLMAudioBufferMeter<float>;

constexpr std::int32_t background = -10, foreground = 10;

std::shared_ptr<TLMPlaceholderSketch> child (std::int32_t sketchId, std::int32_t order = 0)
{
    return std::make_shared<TLMPlaceholderSketch> (sketchId, order);
}
} // namespace

TLM0029KRTSketch::TLM0029KRTSketch (const TLMSketch::VisualParams& visual, const TLMSketch::AudioParams& audio,
                                    MeterMessaging* channel)
    : KRTSketchAbstract (visual), lastReadoutRefresh (std::chrono::steady_clock::now())
{
    goniometer = child (11);
    statusLED = child (3);
    levelMeter = child (5);
    levelIndicator = child (5);
    modIndicator = child (5);
    targetLine = std::make_shared<TLM0029LoudnessTargetLine>();
    historyControls = child (1);
    balanceControls = child (11);
    summaryControls = child (13);
    loudnessMeters = std::make_shared<TLM0029LoudnessMeters>();
    loudnessBackground = std::make_shared<TLM0029LoudnessBackground>();
    balanceBackground = child (11, background);
    summaryBackground = child (13, background);
    loudnessDelta = std::make_shared<TLM0029LoudnessDelta>();
    balanceDelta = child (12, foreground);
    loudnessHistogram = child (2);
    balanceHistogram = child (10);
    loudnessSummary = child (13);
    sidebarMeter = std::make_shared<TLM0029SidebarMeter>();

    for (const std::shared_ptr<TLMSketch>& sketch : std::initializer_list<std::shared_ptr<TLMSketch>> { goniometer, statusLED, levelMeter, levelIndicator, modIndicator, targetLine, historyControls,
                                balanceControls, summaryControls, loudnessMeters, loudnessBackground, balanceBackground,
                                summaryBackground, loudnessDelta, balanceDelta, loudnessHistogram, balanceHistogram,
                                loudnessSummary, sidebarMeter })
        addSketch (sketch);
    settings.goniometerTrace = lighten (juce::Colour::fromFloatRGBA (QZ_Sketches.at (11).color.red, QZ_Sketches.at (11).color.green,
                                                                     QZ_Sketches.at (11).color.blue, 1.0f))
                                   .withAlpha (0.2f);

    history0 = child (1);
    history0->reset();
    addSketch (history0);
    if (channel != nullptr)
        channel->AddMeterSink<Point> (1, 0, &TLMPlaceholderSketch::takePoint, history0);
    history1 = child (1);
    history1->reset();
    addSketch (history1);
    if (channel != nullptr)
        channel->AddMeterSink<Point> (1, 1, &TLMPlaceholderSketch::takePoint, history1);

    if (channel != nullptr)
    {
        // A record's storage is fixed here, sized from the audio settings, so
        // the audio thread only ever copies into it.
        channel->AddMeterSink<Block> (11, 0, [g = goniometer] (const MeterData& r) { g->takeBlock (r); }, audio.numOutputs,
                                      audio.blockSize);
        channel->AddMeterSink<Point> (3, 0, &TLMPlaceholderSketch::takePoint, statusLED);
        channel->AddMeterSink<Block> (5, 0, [m = levelMeter] (const MeterData& r) { m->takeBlock (r); }, audio.numInputs,
                                      audio.blockSize);
        channel->AddMeterSink<Array> (5, 1, [i = levelIndicator] (const MeterData& r) { i->takeArray (r); }, 2);
        channel->AddMeterSink<Point> (5, 2, [this] (const MeterData& r) { updateModIndicator (r); });
        channel->AddMeterSink<Array> (4, 0, [m = loudnessMeters] (const MeterData& r) { m->processMeterData (r); }, 4);
        channel->AddMeterSink<Point> (6, 0, &TLM0029LoudnessDelta::processMeterData, loudnessDelta);
        channel->AddMeterSink<Array> (12, 0, [d = balanceDelta] (const MeterData& r) { d->takeArray (r); }, 2);
        channel->AddMeterSink<Array> (2, 0, [h = loudnessHistogram] (const MeterData& r) { h->takeArray (r); }, 3);
        channel->AddMeterSink<Array> (10, 0, [h = balanceHistogram] (const MeterData& r) { h->takeArray (r); }, 3);
        channel->AddMeterSink<Array> (13, 0, [this] (const MeterData& r) { updateSummaryData (r); }, 18);
        channel->AddMeterSink<Array> (8, 0, [s = sidebarMeter] (const MeterData& r) { s->processMeterData (r); }, 2);
    }
    armReadoutRefresh();
}

TLM0029KRTSketch::~TLM0029KRTSketch()
{
    const auto drop = [] (auto&... children) { (children.reset(), ...); };
    drop (sidebarMeter, loudnessSummary, balanceHistogram, loudnessHistogram, balanceDelta, loudnessDelta, summaryBackground,
          balanceBackground, loudnessBackground, loudnessMeters, summaryControls, balanceControls, historyControls, targetLine,
          history1, history0, modIndicator, levelIndicator, levelMeter, statusLED, goniometer);
}

void TLM0029KRTSketch::armReadoutRefresh()
{
    for (const std::shared_ptr<TLMSketch>& sketch : std::initializer_list<std::shared_ptr<TLMSketch>> { loudnessMeters, loudnessDelta, balanceDelta, loudnessSummary, sidebarMeter })
        sketch->refreshDue = true;
    lastReadoutRefresh = std::chrono::steady_clock::now();
}
