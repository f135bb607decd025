/*
 * Turns [value, block length] meter records into a pointer position. Blocks fold into a running
 * interval value according to the current mode. Each interval of intervalSeconds joins a window of
 * the last keptIntervals, whose statistic is rounded to the parameter's finest step and mapped to
 * 0..1. processMeterData only sets targetPosition and active; prepareForDrawing glides position
 * and alpha each frame, and updateSkiaBackground draws from them.
 */
#include "TLMLevelIndicator.h"

#include "TLM0029ParameterConversions.h"

#include "dsp/MeterData.h"

#include "platform/accelerate/VDSP.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkPaint.h"
#include "include/core/SkPath.h"

#include <cfloat>
#include <cmath>

namespace
{
TLMChecked<std::uint32_t> parameterOf (const QZSketch& row)
{
    return row.parameter.present ? TLMChecked<std::uint32_t> (row.parameter.index) : TLMChecked<std::uint32_t>();
}
} // namespace

TLMLevelIndicator::TLMLevelIndicator (std::int32_t sketchId, const TLMSketch::AudioParams& audioSettings)
    : TLMSketch (sketchId), audio (audioSettings), intervalValue (-FLT_MAX), shownValue (neutralValue),
      parameter (parameterOf (*description)), track (TLMTrackGeometry::of (*description))
{
    // Reserved up front so the pushes in processMeterData never reallocate.
    intervalValues.reserve (keptIntervals + 1);
    if (parameter.isValid())
        targetPosition = position = positionOf (neutralValue);
}

float TLMLevelIndicator::resetValue() const noexcept { return mode == Minimum ? FLT_MAX : -FLT_MAX; }

float TLMLevelIndicator::positionOf (float value) const
{
    const float p = TLM0029ParameterFloatValueToPercentage (parameter.get(), value);
    return p >= 1.0f ? 1.0f : p > 0.0f ? p : 0.0f;  // NaN gives 0
}

float TLMLevelIndicator::rounded (float v) const
{
    const QZStepRatio step = TLM0029CoercionStep (parameter.get(), v, TLMGranularityFine);
    const float n = (float) step.numerator, d = (float) step.denominator;
    // Snaps v to a multiple of numerator/denominator: with a step of 1/10, 0.37 gives round(3.7) =
    // 4, so 0.4.
    return n * std::round (v * d / n) / d;
}

void TLMLevelIndicator::processMeterData (const MeterData& record)
{
    const auto& array = dynamic_cast<const SharedMeterTypes::DataArray<float>&> (record);
    // Missing entries read as 0, so a one-entry record has no length and adds nothing.
    const float v = array.mCount > 0 ? array.mValues.data()[0] : 0.0f;
    const float samples = array.mCount > 1 ? array.mValues.data()[1] : 0.0f;
    // A NaN is "nothing measured" as much as an infinity: taken into the mean
    // it would stay there until the interval closes and then for 12 more.
    if (! std::isfinite (v))
    {
        active = 0.0f;
        return;
    }
    // Set before the length check, so even an empty block shows a hidden pointer again.
    active = 1.0f;
    // 480 samples at 48000 Hz give 0.01 s, so such blocks close an interval on the 13th (0.13 ≥
    // 0.125).
    const float s = samples / (float) audio.sampleRate;
    if (! (s > 0.0f) || ! std::isfinite (s))
        return;
    intervalElapsed += s;

    switch (mode)
    {
        // The new block weighs s / intervalElapsed: blocks of 2 and 4, 0.01 s each, give 3. The
        // first block weighs 1, which drops the −FLT_MAX start value.
        case Mean: intervalValue = (float) ((intervalValue - v) * (1.0 - s / intervalElapsed) + v); break;
        case Minimum: intervalValue = std::min (intervalValue, v); break;
        default: intervalValue = std::max (intervalValue, v); break;
    }
    if (intervalElapsed < intervalSeconds)
        return;

    if (intervalValues.size() == keptIntervals)
        intervalValues.erase (intervalValues.begin());
    intervalValues.push_back (intervalValue);
    intervalValue = resetValue();
    intervalElapsed = 0.0;

    float shown = 0.0f;
    const auto count = (vDSP_Length) intervalValues.size();
    switch (mode)
    {
        // Each kept interval counts equally, however many blocks it held.
        case Mean: vDSP_meanv (intervalValues.data(), 1, &shown, count); break;
        case Minimum: vDSP_minv (intervalValues.data(), 1, &shown, count); break;
        default: vDSP_maxv (intervalValues.data(), 1, &shown, count); break;
    }
    shownValue = rounded (shown);
    targetPosition = positionOf (shownValue);
}

void TLMLevelIndicator::prepareForDrawing (float dt)
{
    // Time constant positionTimeMs: at 60 frames a second and 250 ms, each frame closes about 6.5%
    // of the remaining gap.
    position = (position - targetPosition) * std::exp (-1000.0f / positionTimeMs * dt) + targetPosition;
    const float desired = visible ? baseAlpha * (dimmed ? 0.25f : 1.0f) : 0.0f;
    alpha = drawnOnce ? desired + (alpha - desired) * std::exp (-4.0f * dt) : desired;
    // A source reporting nothing zeroes the alpha at once; the ease above then fades it in from 0.
    alpha *= active;
    markForRedraw();
}

void TLMLevelIndicator::updateSkiaBackground (SkCanvas* canvas)
{
    drawnOnce = true;
    if (alpha < 0.001f)
        return;
    // k = s/√2 is the half-width of the base, and the tip lies s from that base.
    const float s = size, k = 0.70710677f * s;
    SkPath pointer;
    if (vertical)
    {
        const float y = track.top + track.height * (1.0f - position);
        // Non-zero puts the base on the sketch's left edge with the tip pointing right; otherwise
        // the base sits on the track's right edge with the tip pointing left.
        if (markerSide != 0)
            pointer.moveTo (0.0f, y - k).lineTo (s, y).lineTo (0.0f, y + k);
        else
        {
            const float xr = track.left + track.width;
            pointer.moveTo (xr, y - k).lineTo (xr - s, y).lineTo (xr, y + k);
        }
    }
    else
    {
        const float x = track.left + track.width * position;
        if (markerSide == 3)
            pointer.moveTo (x - k, 0.0f).lineTo (x, s).lineTo (x + k, 0.0f);
        else
        {
            const float yb = track.top + track.height;
            pointer.moveTo (x - k, yb).lineTo (x, yb - s).lineTo (x + k, yb);
        }
    }
    pointer.close();
    SkPaint paint;
    paint.setAntiAlias (true);
    paint.setColor (colour.withMultipliedAlpha (alpha).getARGB());
    canvas->drawPath (pointer, paint);
}

void TLMLevelIndicator::reset()
{
    intervalValue = resetValue();
    intervalElapsed = 0.0;
    shownValue = neutralValue;
    targetPosition = position = positionOf (neutralValue);
    baseAlpha = 1.0f;
    alpha = 0.0f;
}

bool TLMLevelIndicator::shouldDraw (Layer) { return meteringEnabled; }
