#pragma once

#include "KRTSketchAbstract.h"
#include "TLMGRHistory.h"
#include "TLMLevelIndicator.h"
#include "TLMLevelMeter.h"
#include "TLMModIndicator.h"
#include "TLMStatusLED.h"
#include "TLM0029BalanceBackground.h"
#include "TLM0029BalanceDelta.h"
#include "TLM0029BalanceHistogram.h"
#include "TLM0029LoudnessHistogram.h"
#include "TLMGoniometer.h"
#include "TLM0029LoudnessControls.h"
#include "TLM0029LoudnessSummary.h"
#include "TLM0029SummaryBackground.h"
#include "TLMSketch.h"
#include "TLM0029LoudnessBackground.h"
#include "TLM0029LoudnessDelta.h"
#include "TLM0029LoudnessMeters.h"
#include "TLM0029LoudnessTargetLine.h"
#include "TLM0029SidebarMeter.h"


#include <juce_graphics/juce_graphics.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>

class MeterData;
class MeterMessaging;

/**
 * The product's display: builds the 21 child sketches of the metering window
 * in their layout and draw order, registers the 14 sinks of the meter channel
 * (children and two of its own), and each frame turns the parameter values
 * that changed into settings of its children, arms the readout refresh and
 * feeds the modulation indicator. Also colours a meter value against its
 * target and formats every readout of the display.
 *
 * Built, prepared and destroyed on the OpenGL render thread; the sinks run
 * there during the meter drain. The two static functions may run anywhere.
 */
class TLM0029KRTSketch : public KRTSketchAbstract
{
public:
    /** The kind of readout text. */
    enum MeterReadoutType : std::int32_t
    {
        Value = 0,           ///< the value
        RelativeValue = 1,   ///< the value less a reference
        SignedDecibels = 2,  ///< signed dB
        DeltaDecibels = 3,   ///< signed dB, a dash for zero
    };

    /** Builds the whole display; with a `channel`, registers its 14 sinks
        (none without). Render thread; allocates. */
    TLM0029KRTSketch (const TLMSketch::VisualParams& visual, const TLMSketch::AudioParams& audio, MeterMessaging* channel);
    ~TLM0029KRTSketch() override;

    /** The base keeps the sketch controls; then the history, balance and
        summary controls take over theirs. Render thread, once. */
    void addSketchComponents (std::vector<std::shared_ptr<KRTComponent>> components) override;

    /** Applies the parameters that changed this frame and arms the readout
        refresh at most once a second. Render thread; never allocates. */
    void prepareForDrawing (float frameSeconds) override;
    /** Recolours the goniometer for the new theme. */
    void onSetDarkMode() override;

    /** Sink of the gain the processor applies (linear): the modulation
        indicator's live position. A record that gives no finite position
        is ignored. Render thread. */
    void updateModIndicator (const MeterData& record);
    /** Sink of the 18 summary values: the summary table and the summary
        controls' copy take them. Render thread; no allocation. */
    void updateSummaryData (const MeterData& record);

    /** The ARGB colour of `value` against `target` for `meterType` (0 LUFS,
        1 RMS, 2 Peak, 3 True Peak, 4 crest factor, −1 none), mixed in HSL
        between the three bands with `blend`, at `alpha` (0..1). Transparent
        white for an infinite value or a target of −1. Any thread. */
    static std::uint32_t getMeterColor (float value, float target, int meterType, bool blend, float alpha);

    /** The readout text of `value` (against `reference` for relative
        readouts) for `meterType` and readout `type`. Any thread; allocates. */
    static juce::String getStringForMeterValue (float value, float reference, int meterType, MeterReadoutType type);

    /** The normalised position (0..1) of a "Trim Gain" of `gainDb`. */
    static float trimPosition (float gainDb) noexcept;
    /** The midpoint in HSL between `colour` and white of the same hue. */
    static juce::Colour lighten (juce::Colour colour);

    /** The seconds across the loudness history for each "Time Range" value. */
    static constexpr std::array<float, 5> timeRangeSeconds { 2.5f, 5.0f, 10.0f, 15.0f, 30.0f };

    std::chrono::steady_clock::time_point lastReadoutRefresh;
    std::shared_ptr<TLMGoniometer> goniometer;
    std::shared_ptr<TLMStatusLED> statusLED;
    std::shared_ptr<TLMLevelMeter> levelMeter;
    std::shared_ptr<TLMLevelIndicator> levelIndicator;
    std::shared_ptr<TLMModIndicator> modIndicator;
    std::shared_ptr<TLMGRHistory> history0;
    std::shared_ptr<TLMGRHistory> history1;
    std::shared_ptr<TLM0029LoudnessTargetLine> targetLine;
    std::shared_ptr<TLM0029LoudnessControls> historyControls;
    std::shared_ptr<TLM0029LoudnessControls> balanceControls;
    std::shared_ptr<TLM0029LoudnessControls> summaryControls;
    std::shared_ptr<TLM0029LoudnessMeters> loudnessMeters;
    std::shared_ptr<TLM0029LoudnessBackground> loudnessBackground;
    std::shared_ptr<TLM0029BalanceBackground> balanceBackground;
    std::shared_ptr<TLM0029SummaryBackground> summaryBackground;
    std::shared_ptr<TLM0029LoudnessDelta> loudnessDelta;
    std::shared_ptr<TLM0029BalanceDelta> balanceDelta;
    std::shared_ptr<TLM0029LoudnessHistogram> loudnessHistogram;
    std::shared_ptr<TLM0029BalanceHistogram> balanceHistogram;
    std::shared_ptr<TLM0029LoudnessSummary> loudnessSummary;
    std::shared_ptr<TLM0029SidebarMeter> sidebarMeter;
    bool targetFocused = false;
    float trimPositionValue = 0.66650003f;
    float previousTrimPosition = 0.66650003f;
    float liveGainPosition = 0.66650003f;

private:
    void armReadoutRefresh();
};
