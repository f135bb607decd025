// The product DSP's corrections and meter keys: the gain to target of the
// selected meter type, the balance correction, the Apply triggers that turn
// them into trims, and the meter values pushed to the display.

#include "dsp/TLM0029DSP.h"

#include "dsp/MeterMessaging.h"
#include "dsp/TLM0029Units.h"

#include "model/KRTMetaParameter.h"
#include "model/TLM0029ParameterConversions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

using namespace TLM0029Units;
using SharedMeterTypes::DataArray;
using SharedMeterTypes::DataPoint;
using SharedMeterTypes::TLMAudioBufferMeter;

namespace
{
// The metric that a "Measurement Window" value selects.
TLM0029Metric windowMetric(float window) noexcept
{
    switch (static_cast<int>(window))
    {
    case 0:
        return TLM0029Metric::Momentary;
    case 2:
        return TLM0029Metric::LongTerm;
    default:
        return TLM0029Metric::ShortTerm;
    }
}

// The gain to target as a trim value on the 0.1 dB grid, -0 as +0, within
// the trim's range -96..24 dB (a NaN ends at -96). An infinite gain (nothing
// measured yet) keeps the present trim.
//
// Targets and loudness readings are themselves on the grid, but only up to
// the rounding of their float values, so their difference can land an ulp
// below a grid step. A difference within the rounding of its operands
// (magnitude: the sum of their magnitudes) of a step is that step; any other
// difference floors to the step below, so the trim never overshoots the
// target by more than that rounding.
float trimFromDelta(float delta, float operandMagnitude, float presentTrim) noexcept
{
    if (std::isinf(delta))
        return presentTrim;
    const float steps = delta / 0.1f;
    const float nearest = std::nearbyint(steps);
    const float rounding = (operandMagnitude + std::fabs(delta)) * 4.0f * std::numeric_limits<float>::epsilon() / 0.1f;
    float h = (std::fabs(steps - nearest) <= rounding ? nearest : std::floor(steps)) * 0.1f;
    if (h == 0.0f)
        h = 0.0f;
    if (!(h > -96.0f))
        h = -96.0f;
    if (h >= 24.0f)
        h = 24.0f;
    return h;
}
} // namespace

void TLM0029DSP::process_loudness_meter(LoudnessResult result, float target, unsigned n) noexcept
{
    const float g = trimDestinationDb();
    const float window = value(MeasurementWindow);
    const int w = static_cast<int>(window);
    const float measured = result.withOffset(windowMetric(window));
    const float d = target - measured;
    // Momentary and short term are measured before the trim, so d is already
    // the trim that reaches the target; the long-term value is measured after
    // it, so the present trim is added back.
    const float dPrime = window == 2.0f ? d + g : d;
    const float magnitude = std::fabs(target) + std::fabs(measured) + (window == 2.0f ? std::fabs(g) : 0.0f);
    mGainToTarget.publish({trimFromDelta(dPrime, magnitude, g), window});

    if (!live())
        return;
    const float momentary = result.withOffset(Metric::Momentary) + g;
    const float shortTerm = result.withOffset(Metric::ShortTerm) + g;
    const float longTerm = result.withOffset(Metric::LongTerm);
    pushMeter<DataPoint<float>>(1, 0, momentary);
    pushMeter<DataPoint<float>>(1, 1, shortTerm);
    pushMeter<DataArray<float>>(4, 0, std::array<float, 4>{momentary, shortTerm, longTerm, value(MeterType)},
                                            4u);
    pushMeter<DataArray<float>>(
        2, 0, std::array<float, 3>{momentary, longTerm, static_cast<float>(n / mSampleRate)}, 3u);
    pushMeter<DataPoint<float>>(6, 0, w == 2 ? d : d - g);
    pushGainToTarget(dPrime, n);
}

void TLM0029DSP::pushGainToTarget(float dPrime, unsigned n) noexcept
{
    // Not finite: nothing measured; it carries no time, so the backlog waits
    // for the next measured block.
    if (!std::isfinite(dPrime))
    {
        pushMeter<DataArray<float>>(5, 1, std::array<float, 2>{dPrime, static_cast<float>(n)}, 2u);
        return;
    }
    float value = dPrime;
    float frames = static_cast<float>(n);
    if (mIndicatorBacklogFrames > 0.0f && mIndicatorBacklogFrames <= static_cast<float>(mSampleRate))
    {
        value = (mIndicatorBacklogMean * mIndicatorBacklogFrames + dPrime * frames) / (mIndicatorBacklogFrames + frames);
        frames += mIndicatorBacklogFrames;
    }
    const bool stored = pushMeter<DataArray<float>>(5, 1, std::array<float, 2>{value, frames}, 2u);
    mIndicatorBacklogMean = stored ? 0.0f : value;
    mIndicatorBacklogFrames = stored ? 0.0f : frames;
}

void TLM0029DSP::balanceCorrection(unsigned n) noexcept
{
    const float b0 = mBalanceResult.at(Metric::Momentary);
    const float window = value(BalanceWindow);
    const double b = mBalanceResult.at(window == 0.0f ? Metric::ShortTerm : Metric::LongTerm);

    // Each channel's trim in dB from the magnitude of its gain: an inverted
    // channel has the trim of its level, a silenced one -inf.
    double mx = -std::numeric_limits<double>::infinity();
    for (std::size_t c = 0; c < mChannelGains.size(); ++c)
    {
        mChannelGainsDb[c] = mChannelGainDb[c].of(std::fabs(mChannelGains[c]->mDestination));
        if (!std::isnan(mChannelGainsDb[c]))
            mx = std::max(mx, mChannelGainsDb[c]);
    }
    mBalanceTargetsDb = mChannelGainsDb;
    const double g0 = mChannelGainsDb[0];
    const double g1 = mChannelGainsDb[1];
    auto capped = [mx](double x) { return std::isnan(x) ? mx : std::min(x, mx); };

    double t0, t1;
    if (!std::isfinite(b) || !std::isfinite(g0) || !std::isfinite(g1))
    {
        // No usable difference (nothing measured, a silent or silenced
        // channel): the correction is the trims as they are.
        t0 = value(LeftTrim);
        t1 = value(RightTrim);
    }
    else if (b > 0.0)
    {
        // The quieter channel is raised as far as the highest trim in use;
        // the rest is taken off the louder one.
        t0 = capped(b + g0);
        t1 = capped(t0 - (b + g0) + g1);
    }
    else
    {
        t1 = capped(g1 - b);
        t0 = capped(t1 - (g1 - b) + g0);
    }
    mBalanceTargetsDb[0] = t0;
    mBalanceTargetsDb[1] = t1;
    mBalanceCorrection.publish({static_cast<float>(t0), static_cast<float>(t1), window});

    if (!live())
        return;
    const bool usable = std::isfinite(g0) && std::isfinite(g1);
    const float delta0 = usable ? static_cast<float>(t0 - g0) : 0.0f;
    const float delta1 = usable ? static_cast<float>(t1 - g1) : 0.0f;
    pushMeter<DataArray<float>>(12, 0, std::array<float, 2>{delta0, delta1}, 2u);
    pushMeter<DataArray<float>>(
        10, 0,
        std::array<float, 3>{std::isnan(b0) ? 0.0f : b0, std::isnan(b) ? 0.0f : static_cast<float>(b),
                             static_cast<float>(n / mSampleRate)},
        3u);
}

void TLM0029DSP::handleMetaParameterChange(KRTMetaParameter* target, const KRTMetaParameter* source)
{
    if (target == nullptr || source == nullptr)
        return;
    const unsigned trigger = source->metaId;
    const KRTMetaParameter::Change change = source->lastChange.load();
    if (!(change.value != 0.0f && change.replaced == 0.0f))
        return;

    switch (trigger)
    {
    case ApplyBalanceShortTerm:
    case ApplyBalanceLongTerm:
    {
        BalanceCorrection::Record r;
        if (!mBalanceCorrection.read(r))
            return;
        if (r[2] != (trigger == ApplyBalanceLongTerm ? 1.0f : 0.0f))
            return;
        if (target->metaId == LeftTrim || target->metaId == RightTrim)
        {
            const float v = target->metaId == LeftTrim ? r[0] : r[1];
            target->setMetaValue(TLM0029ParameterFloatValueToPercentage(target->metaId, v), true);
        }
        return;
    }
    case ApplyMomentary:
    case ApplyShortTerm:
    case ApplyLongTerm:
    {
        GainToTarget::Record r;
        if (!mGainToTarget.read(r))
            return;
        if (r[1] != static_cast<float>(trigger - ApplyMomentary))
            return;
        target->setMetaValue(TLM0029ParameterFloatValueToPercentage(TrimGain, r[0]), true);
        return;
    }
    default:
        return;
    }
}

// ---------------------------------------------------------------------------
// Meter keys sent from the block

void TLM0029DSP::pushSummary() noexcept
{
    const float g = trimDestinationDb();
    const float off = mMeteringOffset;
    auto shown = [off](const LoudnessResult& r, Metric m) { return r.at(m) + off; };
    const std::array<float, 18> summary{
        shown(mLufsResult, Metric::Momentary) + g,
        shown(mLufsResult, Metric::ShortTerm) + g,
        shown(mLufsResult, Metric::LongTerm),
        shown(mRmsResult, Metric::Momentary) + g,
        shown(mRmsResult, Metric::ShortTerm) + g,
        shown(mRmsResult, Metric::LongTerm),
        shown(mPeakResult, Metric::Momentary) + g,
        shown(mPeakResult, Metric::ShortTerm) + g,
        shown(mPeakResult, Metric::LongTerm),
        shown(mTruePeakResult, Metric::Momentary) + g,
        shown(mTruePeakResult, Metric::ShortTerm) + g,
        shown(mTruePeakResult, Metric::LongTerm),
        mCrestFactorResult.at(Metric::Momentary),
        mCrestFactorResult.at(Metric::ShortTerm),
        mCrestFactorResult.at(Metric::LongTerm),
        shown(mLufsResult, Metric::MaxMomentary) + g,
        shown(mLufsResult, Metric::MaxShortTerm) + g,
        mLoudnessRange};
    pushMeter<DataArray<float>>(13, 0, summary, 18u);
}

void TLM0029DSP::pushMeterMode() noexcept
{
    if (!live())
        return;
    const float mode = value(MeterMode);
    float shown;
    switch (static_cast<int>(mode))
    {
    case 0:
        shown = mPeakResult.withOffset(Metric::LongTerm);
        break;
    case 2:
        shown = mLufsResult.withOffset(Metric::MaxMomentary) + trimDestinationDb();
        break;
    case 3:
        shown = mLufsResult.withOffset(Metric::MaxShortTerm) + trimDestinationDb();
        break;
    case 4:
        shown = mLoudnessRange;
        break;
    default:
        shown = mTruePeakResult.withOffset(Metric::LongTerm);
        break;
    }
    pushMeter<DataArray<float>>(8, 0, std::array<float, 2>{shown, mode}, 2u);
}

void TLM0029DSP::pushAudioMeters(const TLMAudioBuffer<float>& output, unsigned n) noexcept
{
    if (!live())
        return;
    pushMeter<DataPoint<float>>(3, 0, mTruePeakOver ? 1.0f : 0.0f);
    pushMeter<TLMAudioBufferMeter<float>>(5, 0, &output, n);
    pushMeter<TLMAudioBufferMeter<float>>(11, 0, &output, n);
}
