/*
 * Drives a peak bar from audio blocks. processMeterData sets target to the block's peak, in dB
 * when decibels is on, clamped to minimum..maximum. prepareForDrawing glides level towards target
 * with attack and release time constants, eases the overload tint and the fade, and maps level to
 * a 0..1 position. barColour and updateSkiaBackground then draw from position, overload and
 * fadeAlpha.
 */
#include "TLMLevelMeter.h"
#include "TLMColourHSL.h"

#include "TLM0029ParameterConversions.h"

#include "dsp/MeterData.h"
#include "dsp/TLMAudioBuffer.h"

#include "platform/accelerate/VDSP.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkPaint.h"
#include "include/core/SkPath.h"

#include <algorithm>
#include <cmath>

namespace
{
// Without a parameter the range is 0..1; an index beyond the table gives 0 for both ends.
float rangeEnd (const QZSketch& row, bool maximum)
{
    if (! row.parameter.present)
        return maximum ? 1.0f : 0.0f;
    if (row.parameter.index >= QZ_Parameters.size())
        return 0.0f;
    const QZParameter& p = QZ_Parameters[row.parameter.index];
    return maximum ? p.maximum : p.minimum;
}

// A round cap on the centre line yc at the bar end xe, bulging towards dir
// (+1 right, −1 left), cut to `depth` of its radius r.
void addCap (SkPath& path, float xe, float yc, float r, float dir, float depth, int points)
{
    for (int i = 0; i < points; ++i)
    {
        // Points run from −π/2 to π/2, a half circle, and each x offset is cut at depth, so a cap
        // shallower than r has a flat end.
        const float theta = -juce::MathConstants<float>::halfPi + juce::MathConstants<float>::pi * (float) i / (float) (points - 1);
        const SkPoint p { xe + dir * std::min (r * std::cos (theta), depth), yc + r * std::sin (theta) };
        i == 0 ? path.moveTo (p) : path.lineTo (p);
    }
    path.close();
}
} // namespace

TLMLevelMeter::TLMLevelMeter (std::int32_t sketchId)
    : TLMSketch (sketchId), minimum (rangeEnd (*description, false)), maximum (rangeEnd (*description, true)), target (minimum),
      level (minimum), track (TLMTrackGeometry::of (*description))
{
}

std::uint32_t TLMLevelMeter::processMeterData (const MeterData& record)
{
    const auto& block = dynamic_cast<const SharedMeterTypes::TLMAudioBufferMeter<float>&> (record);
    const TLMAudioBuffer<float>& buffer = *block.mBuffer;
    float peak = 0.0f;
    bool nan = false;
    for (unsigned c = 0; c < buffer.mNumChannels; ++c)
    {
        float m = 0.0f;
        vDSP_maxmgv (buffer.mChannels[c], 1, &m, block.mFrames);
        // Kept apart because std::max keeps its first argument when the second is NaN, which would
        // hide a bad channel.
        nan = nan || std::isnan (m);
        peak = std::max (peak, m);
    }
    if (decibels)
        peak = std::log (peak) * 8.685889f;
    if (! nan && ! std::isnan (peak))
        target = std::clamp (peak, minimum, maximum);
    return block.mFrames;
}

void TLMLevelMeter::prepareForDrawing (float dt)
{
    if (ballistics)
    {
        // Rising means moving towards the bar's far end, which inverted flips; at 60 frames a
        // second the 10 ms attack closes about 81% of the gap per frame.
        const bool rising = inverted != 0 ? target < level : level < target;
        level = (level - target) * std::exp (-1000.0f / (rising ? attackMs : releaseMs) * dt) + target;
        if (overloadTint)
            overload = target >= 0.0f ? (overload - 1.0f) * std::exp (-100.0f * dt) + 1.0f : overload * std::exp (-dt);
    }
    else
        level = target;

    float p = level;
    // The mapper takes precedence over the parameter mapping; with neither, the level itself is
    // the position.
    if (valueMapper)
        p = valueMapper (level);
    else if (description->parameter.present && ! skipParameterMapping)
        p = TLM0029ParameterFloatValueToPercentage (description->parameter.index, level);
    if (clampPosition)
        p = p >= 1.0f ? 1.0f : p > 0.0f ? p : 0.0f;
    position = p;

    if (fadeAlpha != fadeTarget)
    {
        fadeAlpha = (fadeAlpha - fadeTarget) * std::exp (-4.0f * dt) + fadeTarget;
        // The ease never lands exactly on its target; the snap lets hidden become true once the
        // fade reaches 0.
        if (std::abs (fadeAlpha - fadeTarget) < 0.01f)
            fadeAlpha = fadeTarget;
        hidden = fadeAlpha == 0.0f;
    }
    markForRedraw();
}

juce::Colour TLMLevelMeter::barColour() const noexcept
{
    const float p = inverted != 0 ? 1.0f - position : position;
    const juce::Colour low = darkMode ? darkLow : lightLow, high = darkMode ? darkHigh : lightHigh;
    const juce::Colour over = darkMode ? darkOverload : lightOverload;
    // HSL blend from low to high by position, then towards the overload colour by the tint amount.
    TLMColourHSL c = TLMColourHSL::mix (TLMColourHSL::mix (TLMColourHSL::fromColour (low), TLMColourHSL::fromColour (high), p),
                                        TLMColourHSL::fromColour (over), overload);
    c.alpha *= fadeAlpha;
    return c.toColour();
}

void TLMLevelMeter::updateSkiaBackground (SkCanvas* canvas)
{
    if (hidden)
        return;
    const float p = inverted != 0 ? 1.0f - position : position;
    SkPaint paint;
    paint.setColor (barColour().getARGB());
    const bool round = roundedEnds != 0;
    paint.setAntiAlias (round);

    const float hs = description->bounds.getHeight();
    const bool horizontal = orientation == 1;
    const float tl = track.left, tt = track.top, tw = track.width, th = track.height;
    // Round ends add one thickness so the half caps fit: on a 100-unit track with thickness 8 at p
    // = 0.5, L is 54 and the straight part J is 50.
    const float L = ((horizontal ? tw : th) + (round ? thickness : 0.0f)) * p;
    const float J = round ? L - thickness * 0.5f : L;
    float b = hs - tt - th + offsetY;
    float x0 = tl + offsetX;
    const bool centred = track.controlKind != 6;

    if (horizontal)
    {
        const float length = std::min (J, tw);
        if (inverted != 0)
            x0 += tw - length;
        if (centred)
            b += (th - thickness) * 0.5f;
        // A negative length, possible with clampPosition off, is drawn backwards only for square
        // ends.
        if (length > 0.0f)
            canvas->drawRect (SkRect::MakeLTRB (x0, hs - thickness - b, x0 + length, hs - b), paint);
        else if (length < 0.0f && ! round)
            canvas->drawRect (SkRect::MakeLTRB (x0 + length, hs - thickness - b, x0, hs - b), paint);

        if (round && L > 0.0f)
        {
            const float r = thickness * 0.5f, yc = hs - b - r;
            const int points = (int) std::ceil (thickness) + 1;
            const float left = tl + offsetX, right = left + tw;
            SkPath caps;
            addCap (caps, inverted != 0 ? right : left, yc, r, inverted != 0 ? 1.0f : -1.0f, std::min (L, r), points);
            // On that example track the far cap appears only past p = 104/108, and at p = 1 it is
            // a full half circle.
            if (L - tw - r > 0.0f)
                addCap (caps, inverted != 0 ? left : right, yc, r, inverted != 0 ? -1.0f : 1.0f, std::min (L - tw - r, r), points);
            canvas->drawPath (caps, paint);
        }
    }
    else
    {
        const float length = std::min (J, th);
        if (inverted != 0)
            b += th - length;
        if (centred)
            x0 += (tw - thickness) * 0.5f;
        if (length > 0.0f)
            canvas->drawRect (SkRect::MakeLTRB (x0, hs - length - b, x0 + thickness, hs - b), paint);
        else if (length < 0.0f && ! round)
            canvas->drawRect (SkRect::MakeLTRB (x0, hs - b, x0 + thickness, hs - b - length), paint);
    }
}

// Inverted bars start at maximum, which gives an empty bar since they draw 1 − position.
void TLMLevelMeter::reset() { target = level = inverted != 0 ? maximum : minimum; }
