// The product display's construction: its 21 children in their layout and
// draw order, and the sinks of the meter channel.

#include "TLM0029KRTSketch.h"

#include "QZParameter.h"
#include "QZProductTables.h"

#include "dsp/MeterMessaging.h"

#include "include/core/SkRRect.h"

#include <algorithm>

namespace
{
using Point = SharedMeterTypes::DataPoint<float>;
using Array = SharedMeterTypes::DataArray<float>;
using Block = SharedMeterTypes::TLMAudioBufferMeter<float>;

// A list of children of different types, walked as plain sketches.
using Children = std::initializer_list<std::shared_ptr<TLMSketch>>;

// Rounded panels the window's artwork draws (window units): around the
// loudness history and its histogram, and around the balance view with its
// histogram on the advanced pane. Their border line is 1 unit wide and runs
// half a unit inside the panel's edge, round corners of radius 4, so it
// covers the panel's outermost unit.
constexpr SkRect historyPanel = SkRect::MakeXYWH (92.0f, 2.0f, 354.0f, 268.0f);
constexpr SkRect balancePanel = SkRect::MakeXYWH (602.0f, 72.0f, 266.0f, 244.0f);
constexpr float borderCorner = 4.0f, borderInset = 0.5f, borderWidth = 1.0f;
// "Target LUFS", whose track places 0 dB on the history's gain scale.
constexpr unsigned gainScaleParameter = 1;

// The rings of the keys drawn over time (the histories and the histograms)
// hold 8 s of blocks of 47 samples at 48 kHz, whatever the host announced
// (it may send smaller blocks than its largest), so that frames seconds
// apart on a busy machine still get every value; memory stays bounded.
constexpr unsigned timelineRing = 8192;

// `area` moved by (dx, dy); its corners keep their radii.
SkRRect moved (const SkRRect& area, float dx, float dy)
{
    const SkVector r = area.radii (SkRRect::kUpperLeft_Corner);
    return SkRRect::MakeRectXY (area.rect().makeOffset (dx, dy), r.fX, r.fY);
}

// A panel's inside, within the inner edge of its border line, in the units
// of a sketch drawn in it: what the sketch draws leaves the border line and
// its rounded corners alone, even where its rectangle reaches past them.
SkRRect insidePanel (const SkRect& panel, const QZSketch& sketch)
{
    const float inset = borderInset + 0.5f * borderWidth, corner = borderCorner - 0.5f * borderWidth;
    const SkRect own = panel.makeOffset (-sketch.bounds.getX(), -sketch.bounds.getY());
    return SkRRect::MakeRectXY (own.makeInset (inset, inset), corner, corner);
}
} // namespace

TLM0029KRTSketch::TLM0029KRTSketch (const TLMSketch::VisualParams& visual, const TLMSketch::AudioParams& audio,
                                    MeterMessaging* channel)
    : KRTSketchAbstract (visual), lastReadoutRefresh (std::chrono::steady_clock::now())
{
    goniometer = std::make_shared<TLMGoniometer> (11, audio);
    goniometer->setColor (lighten (juce::Colour::fromFloatRGBA (QZ_Sketches.at (11).color.red, QZ_Sketches.at (11).color.green,
                                                                QZ_Sketches.at (11).color.blue, 1.0f))
                              .withAlpha (0.2f));
    statusLED = std::make_shared<TLMStatusLED> (3);
    levelMeter = std::make_shared<TLMLevelMeter> (5);
    levelIndicator = std::make_shared<TLMLevelIndicator> (5, audio);
    modIndicator = std::make_shared<TLMModIndicator> (5);
    targetLine = std::make_shared<TLM0029LoudnessTargetLine>();
    historyControls = std::make_shared<TLM0029LoudnessControls> (1);
    balanceControls = std::make_shared<TLM0029LoudnessControls> (11);
    summaryControls = std::make_shared<TLM0029LoudnessControls> (13);
    loudnessMeters = std::make_shared<TLM0029LoudnessMeters>();
    loudnessBackground = std::make_shared<TLM0029LoudnessBackground>();
    balanceBackground = std::make_shared<TLM0029BalanceBackground> (11);
    summaryBackground = std::make_shared<TLM0029SummaryBackground>();
    loudnessDelta = std::make_shared<TLM0029LoudnessDelta>();
    balanceDelta = std::make_shared<TLM0029BalanceDelta> (12);
    loudnessHistogram = std::make_shared<TLM0029LoudnessHistogram> (2, currentView);
    balanceHistogram = std::make_shared<TLM0029BalanceHistogram> (10);
    // The strips, the scales and the goniometer have rectangles that reach
    // over the border lines of the panels they stand in, or past them: each
    // shows only inside its panel.
    for (TLMSketch* sketch : std::initializer_list<TLMSketch*> { loudnessHistogram.get(), loudnessBackground.get() })
        sketch->setClipArea (insidePanel (historyPanel, *sketch->description));
    for (TLMSketch* sketch : std::initializer_list<TLMSketch*> { balanceHistogram.get(), balanceBackground.get(), goniometer.get() })
        sketch->setClipArea (insidePanel (balancePanel, *sketch->description));
    // The target's tint and line stay in the history's panel and off the
    // 0 dB unit label, where the peak meters' targets lie.
    const auto& lineRow = *targetLine->description;
    const auto& historyRow = QZ_Sketches.at (1);
    targetLine->historyArea = insidePanel (historyPanel, lineRow);
    targetLine->unitLabel = moved (TLM0029LoudnessBackground::unitCutOut (QZ_Parameters[gainScaleParameter].hitArea.getY()),
                                   historyRow.bounds.getX() - lineRow.bounds.getX(), historyRow.bounds.getY() - lineRow.bounds.getY());
    loudnessSummary = std::make_shared<TLM0029LoudnessSummary>();
    sidebarMeter = std::make_shared<TLM0029SidebarMeter>();

    using Children = std::initializer_list<std::shared_ptr<TLMSketch>>;
    for (const std::shared_ptr<TLMSketch>& sketch : Children { goniometer, statusLED, levelMeter, levelIndicator, modIndicator,
                                targetLine, historyControls, balanceControls, summaryControls, loudnessMeters,
                                loudnessBackground, balanceBackground, summaryBackground, loudnessDelta, balanceDelta,
                                loudnessHistogram, balanceHistogram, loudnessSummary, sidebarMeter })
        addSketch (sketch);
    statusLED->offColour = juce::Colours::mediumseagreen.withAlpha (0.75f);
    statusLED->onColour = juce::Colours::crimson.withAlpha (0.75f);
    statusLED->value = 0.0f;
    levelMeter->lightOverload = levelMeter->darkOverload
        = juce::Colours::crimson.interpolatedWith (juce::Colours::white, 0.3f).withAlpha (1.0f);
    levelIndicator->mode = TLMLevelIndicator::Mean;
    levelIndicator->markerSide = 0;
    levelIndicator->vertical = true;
    if (! modIndicator->on)
        modIndicator->markForRedraw();
    modIndicator->on = true;
    // The trim and the applied gain start equal: the band starts faded out
    // rather than flashing its line for a second when the window opens.
    modIndicator->visibilityTarget = modIndicator->alpha = 0.0f;

    goniometer->displayStyle = TLMGoniometer::HalfDisc;
    goniometer->balanceRangeMarks = true;
    goniometer->outlineArc = true;
    goniometer->pointSize = 1.5f;

    // The curves sink out of sight below the scale when the values stop, and
    // follow rising values quickly.
    const auto history = [this, channel] (int sub)
    {
        auto h = std::make_shared<TLMGRHistory> (1, TLMRange<float> { -32.0f, 0.0f });
        h->topMargin = false;
        h->frameLines = false;
        h->automaticRange = false;
        h->floorValue = -144.0f;
        h->reset();
        h->fastWhenFalling = false;
        h->reserveFor (*std::max_element (timeRangeSeconds.begin(), timeRangeSeconds.end()));
        h->setClipArea (insidePanel (historyPanel, *h->description));
        // The 0 dB unit label of the gain scale stays readable over the curves.
        h->cutOut = TLM0029LoudnessBackground::unitCutOut (QZ_Parameters[gainScaleParameter].hitArea.getY());
        addSketch (h);
        if (channel != nullptr)
        {
            channel->AddMeterSinkWithRing<Point> (1, sub, timelineRing, [h] (const MeterData& r) { h->processMeterData (r); });
            channel->AddDrainListener ([h] { h->drained(); });
        }
        return h;
    };
    history0 = history (0);
    history1 = history (1);
    history1->lineWidth = 0.5f;
    if (history1->getFillMode() != 2)
        history1->setFillMode (2);

    if (channel != nullptr)
    {
        // A record's storage is fixed here, sized from the audio settings, so
        // the audio thread only ever copies into it.
        channel->AddMeterSink<Block> (11, 0, [g = goniometer] (const MeterData& r) { g->processMeterData (r); }, audio.numOutputs,
                                      audio.blockSize);
        channel->AddMeterSink<Point> (3, 0, &TLMStatusLED::processMeterData, statusLED);
        channel->AddMeterSink<Block> (5, 0, [m = levelMeter] (const MeterData& r) { m->processMeterData (r); }, audio.numInputs,
                                      audio.blockSize);
        channel->AddMeterSink<Array> (5, 1, [i = levelIndicator] (const MeterData& r) { i->processMeterData (r); }, 2);
        channel->AddMeterSink<Point> (5, 2, [this] (const MeterData& r) { updateModIndicator (r); });
        channel->AddMeterSink<Array> (4, 0, [m = loudnessMeters] (const MeterData& r) { m->processMeterData (r); }, 4);
        channel->AddMeterSink<Point> (6, 0, &TLM0029LoudnessDelta::processMeterData, loudnessDelta);
        channel->AddMeterSink<Array> (12, 0, [d = balanceDelta] (const MeterData& r) { d->processMeterData (r); }, 2);
        channel->AddMeterSinkWithRing<Array> (2, 0, timelineRing,
                                              [h = loudnessHistogram] (const MeterData& r) { h->updateLongTerm (r); }, 3);
        channel->AddMeterSinkWithRing<Array> (10, 0, timelineRing,
                                              [h = balanceHistogram] (const MeterData& r) { h->updateShortOrLongTerm (r); }, 3);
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

void TLM0029KRTSketch::addSketchComponents (std::vector<std::shared_ptr<KRTComponent>> components)
{
    KRTSketchAbstract::addSketchComponents (components);
    for (const auto& controls : { historyControls, balanceControls, summaryControls })
        controls->addSketchComponents (components);
}

void TLM0029KRTSketch::armReadoutRefresh()
{
    for (const std::shared_ptr<TLMSketch>& sketch : std::initializer_list<std::shared_ptr<TLMSketch>> { loudnessMeters, loudnessDelta, balanceDelta, loudnessSummary, sidebarMeter })
        sketch->refreshDue = true;
    lastReadoutRefresh = std::chrono::steady_clock::now();
}
