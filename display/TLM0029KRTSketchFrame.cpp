// The product display's running behaviour: the per-frame step, the theme
// change, its two meter sinks, meter colours and readout texts.

#include "TLM0029KRTSketch.h"
#include "TLMColourHSL.h"

#include "QZParameter.h"
#include "QZProductTables.h"

#include "dsp/MeterData.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace
{
// Indices into the frame's `currentChanged` and `currentRaw`. The four targets sit at 1 to 4 in
// meter-type order, which `targetOf` and the target loop in `prepareForDrawing` rely on.
enum Parameter : unsigned
{
    targetLUFS = 1,
    meterType = 5,
    gainRange = 6,
    timeRange = 7,
    timeDirection = 8,
    trimGain = 9,
    measurementWindow = 10,
    balanceRange = 29,
    meteringUnits = 36,
};

constexpr float infinity = std::numeric_limits<float>::infinity();

// A table indexed by a parameter value truncated; outside it, the fallback.
template <typename Table>
float lookUp (const Table& table, float value, float fallback)
{
    // The negated test also sends NaN to the fallback. Otherwise the value is truncated: 2.7 picks
    // entry 2, while −0.5 and 5.0 fall back for a five-entry table.
    if (! (value >= 0.0f && value < (float) std::size (table)))
        return fallback;
    return table[(size_t) value];
}

float secondsOfTimeRange (float value) { return lookUp (TLM0029KRTSketch::timeRangeSeconds, value, 5.0f); }

float spanOfGainRange (float value)
{
    static const float span[] = { 24.0f, 36.0f, 48.0f, 96.0f, 120.0f };
    return lookUp (span, value, 48.0f);
}

float rangeOfBalanceRange (float value)
{
    // Entry 0 has no limit; an infinite range is passed on as it stands.
    static const float range[] = { infinity, 24.0f, 12.0f, 6.0f };
    return lookUp (range, value, infinity);
}

// "Target RMS", "Target Peak" or "Target True Peak" for those meter types,
// "Target LUFS" for every other.
unsigned targetOf (float type)
{
    const int m = (int) type;
    // For example, meter type 2 (Peak) gives parameter 3, and types 0, 4 or any other give "Target
    // LUFS" at 1.
    return (m >= 1 && m <= 3) ? (unsigned) m + 1u : targetLUFS;
}

const juce::String dash = juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93"));

std::uint32_t mix (std::uint32_t from, std::uint32_t to, float t)
{
    return TLMColourHSL::mix (juce::Colour (from), juce::Colour (to), t).getARGB();
}

std::uint32_t bandColour (juce::Colour named, float towardsWhite, std::uint8_t alpha)
{
    return named.interpolatedWith (juce::Colours::white, towardsWhite).withAlpha (alpha).getARGB();
}

// Only a positive value gets a "+"; a negative one keeps the minus that juce::String writes.
juce::String signedText (double v, int decimals) { return (v > 0.0 ? "+" : "") + juce::String (v, decimals); }
} // namespace

float TLM0029KRTSketch::trimPosition (float g) noexcept
{
    // There are two pieces that meet at −24 dB, where both give about 0.333. Above it the mapping
    // is linear: 0 dB gives 0.6665 (the members' starting value) and +24 dB gives 1.
    if (g < -24.0f)
        return (0.059214108f - std::pow (10.0f, (g + 24.0f) / 58.65223f)) * -0.35395938f;
    return (g + 47.96402f) / 71.96402f;
}

juce::Colour TLM0029KRTSketch::lighten (juce::Colour c)
{
    TLMColourHSL hsl = TLMColourHSL::fromColour (c);
    // Saturation is halved and lightness moves halfway to 1, so a lightness of 0.4 becomes 0.7.
    hsl.saturation *= 0.5f;
    hsl.lightness = (hsl.lightness + 1.0f) * 0.5f;
    return hsl.toColour().withAlpha (c.getAlpha());
}

std::uint32_t TLM0029KRTSketch::getMeterColor (float value, float target, int type, bool blend, float alpha)
{
    // Either infinity gives transparent white, as does the target −1.
    if (std::isinf (value) || target == -1.0f)
        return 0x00FFFFFFu;
    // NaN or anything up to 0 gives 0, 1 and above give 255, and 0.5 gives 128 (127.5 rounded to
    // even).
    const std::uint8_t a = ! (alpha > 0.0f) ? 0 : alpha >= 1.0f ? 255 : (std::uint8_t) std::nearbyint (255.0f * alpha);
    const std::uint32_t c0 = bandColour (juce::Colours::mediumseagreen, 0.15f, a);
    const std::uint32_t c1 = bandColour (juce::Colours::orange, 0.2f, a);
    const std::uint32_t c2 = bandColour (juce::Colours::crimson, 0.3f, a);

    // LUFS and RMS use the absolute distance with bands at 2, 4 and 12: −20 against −23 is 3 away,
    // halfway from green to orange. The other types use the signed distance with bands at −6 and
    // 0: −3 is halfway to orange, and 0 or above is crimson. A NaN distance fails every test and
    // also ends as crimson.
    const float d = value - target;
    const bool level = type == 0 || type == 1;
    const float distance = level ? std::abs (d) : d;
    const float lo = level ? 2.0f : -6.0f, mid = level ? 4.0f : 0.0f, hi = level ? 12.0f : 0.0f;
    if (distance < lo)
        return c0;
    if (distance >= lo && distance < mid)
        return blend ? mix (c0, c1, (distance - lo) / (mid - lo)) : c1;
    if (distance >= mid && distance < hi)
        return blend ? mix (c1, c2, (distance - mid) / (hi - mid)) : c2;
    return c2;
}

juce::String TLM0029KRTSketch::getStringForMeterValue (float value, float reference, int type, MeterReadoutType readout)
{
    const bool levelType = type >= 1 && type <= 3;
    // Level types show "-Inf" or "Inf" as plain or relative values. NaN is not below zero, so it
    // shows "Inf"; every other non-finite case gets the dash.
    if (! std::isfinite (value))
    {
        if (levelType && (readout == Value || readout == RelativeValue))
            return value < 0.0f ? "-Inf" : "Inf";
        return dash;
    }
    const int decimals = (levelType || type == 4 || readout == DeltaDecibels) ? 2 : 1;
    if (readout == SignedDecibels)
        return signedText (value == 0.0f ? 0.0 : (double) value, decimals) + " dB";

    // Half away from zero, in single precision.
    const float step = decimals == 2 ? 0.01f : 0.1f;
    // Adding just under a half before truncating rounds halves away from zero. With one decimal,
    // 1.25 scales to 12.5, the sum rounds to 13.0 in float and gives 1.3, and −1.25 gives −1.3.
    const float scaled = value / step;
    float v = std::trunc (scaled + (scaled < 0.0f ? -0.49999997f : 0.49999997f)) * step;
    // With two decimals, −0.004 truncates to −0. Replacing it with +0 keeps the text from showing
    // a minus sign.
    if (v == 0.0f)
        v = 0.0f;
    switch (readout)
    {
        case Value: return juce::String ((double) v, decimals);
        // The reference is subtracted from the already rounded value.
        case RelativeValue: return signedText ((double) (v - reference), decimals);
        case DeltaDecibels: return v == 0.0f ? dash : signedText ((double) v, decimals) + " dB";
        case SignedDecibels: break;
    }
    // Reached only for a readout number outside the enum.
    return dash;
}

void TLM0029KRTSketch::prepareForDrawing (float)
{
    const auto changed = [this] (unsigned index) { return currentChanged[index]; };
    const auto value = [this] (unsigned index) { return currentRaw[index]; };

    // Each history is reset after its direction changes and its fill corners are placed again. The
    // background redraws its time ticks only when the direction really differs.
    if (changed (timeDirection))
    {
        const std::int32_t direction = (int) value (timeDirection) != 0 ? 1 : 0;
        for (const auto& history : { history0, history1 })
        {
            history->direction = direction;
            history->placeFillCorners();
            history->reset();
        }
        if (direction != loudnessBackground->timeDirection)
        {
            loudnessBackground->timeDirection = direction;
            loudnessBackground->timeTicks.reset();
            loudnessBackground->markForRedraw();
        }
    }

    // The target parameter follows the meter type. It is worked out every frame because both the
    // focus test and the target updates use it.
    const unsigned target = targetOf (value (meterType));
    // The histories and the loudness histogram drop what they hold when the meter type or the time
    // range changes.
    if (changed (meterType) || changed (timeRange))
        for (const std::shared_ptr<TLMSketch>& sketch : std::initializer_list<std::shared_ptr<TLMSketch>> { history0, history1, loudnessHistogram })
            sketch->reset();

    if (changed (timeRange))
    {
        const float s = secondsOfTimeRange (value (timeRange));
        if (s != loudnessBackground->timeRange)
        {
            loudnessBackground->timeRange = s;
            loudnessBackground->timeTicks.reset();
            loudnessBackground->markForRedraw();
        }
        for (const auto& history : { history0, history1 })
            history->timeSpan = s; // reset above with the histogram
        // A band falls to a tenth over the range's seconds at 60 frames a second. For 5 s the
        // factor is exp(−ln 10 / 300) = defaultDecay; both entries get it.
        loudnessHistogram->decay.fill (std::exp (-2.3025849f / (60.0f * s)));
    }

    if (changed (gainRange))
    {
        const float r = spanOfGainRange (value (gainRange));
        if (r != targetLine->gainRange)
        {
            targetLine->gainRange = r;
            targetLine->markForRedraw();
        }
        if (r != loudnessBackground->gainRange)
        {
            // The marks sit at the same heights for every range; only the
            // right-hand ones are drawn afresh.
            loudnessBackground->gainRange = r;
            loudnessBackground->rightTicks.reset();
            loudnessBackground->markForRedraw();
        }
        loudnessHistogram->gainRange = r;
        // A target that is already valid is set again once the new range is in place, and then the
        // bands are emptied.
        if (loudnessHistogram->targetValid)
            loudnessHistogram->setTargetValue (loudnessHistogram->target, true);
        loudnessHistogram->reset();
        // The target slider's track places 0 dB at its top and −R at its
        // bottom: the histories use the same scale over their full height.
        const float height = QZ_Sketches.at (1).bounds.getHeight();
        const auto& track = QZ_Parameters[targetLUFS].hitArea;
        for (const auto& history : { history0, history1 })
        {
            // The bounds are scaled so the history's full height matches the slider track. For
            // example, a track starting 10 units down and 80 units tall in a 100-unit history with
            // r = 48 gives −54 … +6 dB.
            history->lowerBound = -r * (height - track.getY()) / track.getHeight();
            history->upperBound = r * track.getY() / track.getHeight();
        }
    }

    if (changed (balanceRange))
    {
        const float v = rangeOfBalanceRange (value (balanceRange));
        if (v != balanceBackground->balanceRange)
        {
            balanceBackground->balanceRange = v;
            balanceBackground->ticks.reset();
            balanceBackground->markForRedraw();
        }
        balanceHistogram->balanceRange = v;
        balanceHistogram->reset();
        // The marks sit where −v lies on a scale without limit.
        goniometer->balanceMarkOffset
            = TLM0029BalanceBackground::balancePosition (-v, infinity, QZ_Sketches.at (11).bounds.getWidth());
    }

    // The focused control is compared with the target parameter's index. A change of focus alone
    // still redraws the target line, even when its value is unchanged.
    const bool focused = focus == (std::int32_t) target;
    const bool focusChanged = focused != targetFocused;
    targetFocused = focused;

    if (changed (meteringUnits))
    {
        const bool absolute = value (meteringUnits) == 0.0f;
        loudnessSummary->setAbsoluteUnits (absolute);
        summaryControls->setAbsoluteUnits (absolute);
        if (absolute != loudnessMeters->absoluteUnits)
        {
            loudnessMeters->absoluteUnits = absolute;
            loudnessMeters->markForRedraw();
        }
        if (absolute != sidebarMeter->absoluteUnits)
        {
            sidebarMeter->absoluteUnits = absolute;
            sidebarMeter->markForRedraw();
        }
    }

    if (changed (target) || changed (meterType) || changed (trimGain) || focusChanged)
    {
        const float t = value (target);
        if (t != targetLine->target || focusChanged)
        {
            targetLine->target = t;
            targetLine->markForRedraw();
        }
        if (t != loudnessMeters->target)
        {
            loudnessMeters->target = t;
            loudnessMeters->markForRedraw();
        }
        loudnessHistogram->setTargetValue (t, false);
    }

    if (changed (target) || changed (meterType) || changed (trimGain) || changed (measurementWindow))
    {
        loudnessDelta->trimGain = value (trimGain);
        loudnessDelta->markForRedraw();
    }

    // All four targets go to the summary; only "Target LUFS" also goes to the summary controls.
    for (unsigned i = 0; i < 4; ++i)
        if (changed (targetLUFS + i))
        {
            const float t = value (targetLUFS + i);
            loudnessSummary->setTarget (i, t);
            if (i == 0)
                summaryControls->setTargetLUFS (t);
        }
    if (changed (targetLUFS) && value (targetLUFS) != sidebarMeter->targetLUFS)
    {
        sidebarMeter->targetLUFS = value (targetLUFS);
        sidebarMeter->markForRedraw();
    }

    // Hover highlights of what the pointer is over, read once a frame from
    // the message thread's mouse handling.
    loudnessBackground->setHover (historyControls->hoverGainScale.load(), historyControls->hoverTimeAxis.load());
    balanceBackground->setHover (balanceControls->hoverBalanceRange.load());
    summaryBackground->setHoverCopyButton (summaryControls->hoverCopyButton.load());
    // The latch: a click between two frames sets and clears `pressed`
    // before this frame could see it, and would copy without confirming.
    const bool clicked = summaryControls->pressLatch.exchange (false);
    summaryBackground->followPressed (summaryControls->pressed.load() || clicked);

    // The previous position moves only when the trim really moves. The band spans from the old
    // position to the new one: from 0 dB (0.6665) to +24 dB (1.0) gives centre 0.83325 and
    // half-width 0.16675.
    if (changed (trimGain))
    {
        const float n = trimPosition (value (trimGain));
        if (n != trimPositionValue)
        {
            previousTrimPosition = trimPositionValue;
            trimPositionValue = n;
        }
        modIndicator->halfWidth = std::abs (trimPositionValue - previousTrimPosition) * 0.5f;
        modIndicator->centre = (trimPositionValue + previousTrimPosition) * 0.5f;
    }

    // The band shows while the live gain sits more than 0.01 away from the trim. The fade starts
    // only when that target flips.
    const float visible = std::abs (trimPositionValue - liveGainPosition) > 0.01f ? 1.0f : 0.0f;
    if (visible != modIndicator->visibilityTarget)
    {
        modIndicator->visibilityTarget = visible;
        modIndicator->fade.start();
    }

    // Readouts refresh at most once a second, counted from the last time they were armed.
    if (std::chrono::steady_clock::now() - lastReadoutRefresh > std::chrono::seconds (1))
        armReadoutRefresh();
}

void TLM0029KRTSketch::onSetDarkMode()
{
    const QZSketch& row = QZ_Sketches.at (11);
    // The sketch row gives the dark or the light colour, whichever matches the goniometer's
    // current theme.
    const TLMRGBColor& c = goniometer->darkMode ? row.colorDark : row.color;
    const juce::Colour colour = juce::Colour::fromFloatRGBA (c.red, c.green, c.blue, 1.0f);
    goniometer->fillColour = juce::Colours::black.withAlpha (0.03f);
    goniometer->setColor (lighten (colour).withAlpha (goniometer->darkMode ? 0.05f : 0.2f));
    goniometer->pointColour = colour;
    goniometer->markForRedraw();
}

void TLM0029KRTSketch::updateModIndicator (const MeterData& record)
{
    // A reference dynamic_cast, so any other record type throws std::bad_cast.
    const float x = dynamic_cast<const SharedMeterTypes::DataPoint<float>&> (record).mValue;
    // The factor 20 / ln 10 turns the linear gain into dB: a gain of 1 gives 0 dB and position
    // 0.6665. A gain of 0 gives −∞ dB, which the lower piece maps to a finite position just below
    // 0.
    const float n = trimPosition (std::log (x) * 8.685889f);
    // A gain the DSP cannot apply (negative, NaN, infinite) gives no position:
    // the indicator keeps the last one until a real gain arrives.
    if (! std::isfinite (n))
        return;
    liveGainPosition = n;
    modIndicator->livePosition = n;
}

void TLM0029KRTSketch::updateSummaryData (const MeterData& record)
{
    const auto& array = dynamic_cast<const SharedMeterTypes::DataArray<float>&> (record);
    // The whole record in one piece: a short one keeps the values it lacks.
    TLM0029LoudnessSummary::Values values = loudnessSummary->summaryValues.value;
    const std::size_t count = std::min<std::size_t> (array.mValues.size(), values.size());
    std::copy_n (array.mValues.data(), count, values.begin());
    loudnessSummary->summaryValues.set (values);
    summaryControls->setSummaryValues (values.data(), values.size());
}
