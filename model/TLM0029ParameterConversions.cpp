#include "TLM0029ParameterConversions.h"

#include <cmath>

namespace
{
// Beyond this magnitude every raw value lies far outside every parameter's
// range, so coercion answers with the nearer limit instead of rounding: that
// keeps the grid arithmetic inside 32-bit integers (no undefined conversion of
// a huge float to int) while giving the same result the rounding would.
constexpr float kCoercionSaturation = 16777216.0f; // 2^24

constexpr bool tableFitsIntegerGrid()
{
    for (const auto& p : TLM0029KRTDSP_Parameters)
    {
        const bool limitsSmall = p.minimum > -1048576.0f && p.minimum < 1048576.0f
                              && p.maximum > -1048576.0f && p.maximum < 1048576.0f;
        const bool stepsSmall = p.fineStep.numerator >= 1 && p.fineStep.numerator <= 100
                             && p.fineStep.denominator >= 1 && p.fineStep.denominator <= 100
                             && p.standardStep.numerator >= 1 && p.standardStep.numerator <= 100
                             && p.standardStep.denominator >= 1 && p.standardStep.denominator <= 100
                             && p.coarseStep.numerator >= 1 && p.coarseStep.numerator <= 100
                             && p.coarseStep.denominator >= 1 && p.coarseStep.denominator <= 100;
        if (! limitsSmall || ! stepsSmall)
            return false;
    }
    return true;
}

// With limits below 2^20, steps of at most 100/1 and denominators of at most 100,
// every grid index below the saturation magnitude (100 * 2^24 < 2^31) and every
// decade factor (at most 10^5) fits a signed 32-bit integer.
static_assert (tableFitsIntegerGrid(), "the coercion grid arithmetic needs small limits and steps");

bool isIndex (std::uint32_t index) { return index < QZParameterCount; }

// Trim Gain joins a logarithmic lower part to a linear upper part at -24 dB.
float trimGainRawFromNormalised (float n)
{
    if (n < 0.333f)
        return log10f (n * 2.825183f + 0.059214108f) * 58.65223f - 24.0f;
    return (n - 0.333f) * 71.96402f - 24.0f;
}

float trimGainNormalisedFromRaw (float x)
{
    if (x < -24.0f)
        return (0.059214108f - exp10f ((x + 24.0f) / 58.65223f)) * -0.35395938f;
    return (x + 47.96402f) / 71.96402f;
}

bool refinedStepIsFineEnough (QZStepRatio pair, QZStepRatio fine)
{
    const double refined = (double) pair.numerator / (10.0 * (double) pair.denominator);
    return ! (refined < (double) fine.numerator / (double) fine.denominator);
}

// A tenth of the step, but never below the fine step.
QZStepRatio refine (QZStepRatio pair, QZStepRatio fine)
{
    if (refinedStepIsFineEnough (pair, fine))
        pair.denominator *= 10;
    return pair;
}
} // namespace

float TLM0029PercentageToRawParameterFloatValue (std::uint32_t index, float n)
{
    switch (index)
    {
        case 1: case 2: case 3: case 4:  return n * 48.0f - 48.0f;
        case 5: case 29:                 return n * 3.0f;
        case 6: case 7: case 15:         return n * 4.0f;
        case 9:                          return trimGainRawFromNormalised (n);
        case 10: case 39:                return n + n;
        case 24: case 25:                return n * 72.0f - 48.0f;
        case 35:                         return n * 48.0f - 24.0f;
        case 37: case 38:                return powf (n, 3.3349843f) * 9990.0f + 10.0f;
        default:                         return isIndex (index) ? n : 0.0f;
    }
}

float TLM0029ParameterFloatValueToPercentage (std::uint32_t index, float x)
{
    switch (index)
    {
        case 1: case 2: case 3: case 4:  return (x + 48.0f) / 48.0f;
        case 5: case 29:                 return x / 3.0f;
        case 6: case 7: case 15:         return x * 0.25f;
        case 9:                          return trimGainNormalisedFromRaw (x);
        case 10: case 39:                return x * 0.5f;
        case 24: case 25:                return (x + 48.0f) / 72.0f;
        case 35:                         return (x + 24.0f) / 48.0f;
        case 37: case 38:                return powf ((x - 10.0f) / 9990.0f, 0.29985148f);
        default:                         return isIndex (index) ? x : 0.0f;
    }
}

float TLM0029PercentageToParameterFloatValue (std::uint32_t index, float normalised)
{
    return TLM0029CoerceValueWithGranularity (
        index, TLM0029PercentageToRawParameterFloatValue (index, normalised), TLMGranularityFine);
}

float TLM0029CoerceValue (std::uint32_t index, float raw)
{
    return TLM0029CoerceValueWithGranularity (index, raw, TLMGranularityFine);
}

float TLM0029LimitValue (std::uint32_t index, float raw)
{
    if (! isIndex (index))
        return 0.0f;
    const QZDSPParameter& p = TLM0029KRTDSP_Parameters[index];
    if (std::isnan (raw) || raw < p.minimum)
        return p.minimum;
    return raw > p.maximum ? p.maximum : raw;
}

QZStepRatio TLM0029CoercionStep (std::uint32_t index, float x, std::int32_t g)
{
    const QZDSPParameter& p = TLM0029KRTDSP_Parameters[index];
    QZStepRatio pair = g == TLMGranularityFine     ? p.fineStep
                     : g == TLMGranularityCoarse   ? p.coarseStep
                                                   : p.standardStep;

    if (p.decadeStepFlag1 != 0 || p.decadeStepFlag2 != 0)
    {
        const double coarse = (double) p.coarseStep.numerator / (double) p.coarseStep.denominator;
        if (g == TLMGranularityCoarse && coarse > (double) std::fabs (x))
            return refine (pair, p.fineStep);

        // 1 below 1000, 10 from 1000, 100 from 10000 ...; zero, negative and
        // not-a-number give 1 (fmaxf drops the NaN of log10f).
        const float decade = fmaxf (floorf (log10f (x)) - 2.0f, 0.0f);
        const float m = roundf (exp10f (decade));
        // Coercion saturates above 2^24, so m stays below 10^5 there; the clamp
        // only keeps a direct caller with a huge value defined.
        pair.numerator *= (std::int32_t) fminf (m, 100000.0f);
        return pair;
    }
    if (p.finerBelowTenFlag != 0 && g != TLMGranularityCoarse)
    {
        if (std::fabs (x) < 10.0f)
            pair.denominator *= 10;
        return pair;
    }
    if ((p.finerBelowOneFlag1 != 0 || p.finerBelowOneFlag2 != 0) && g != TLMGranularityFine)
    {
        if (std::fabs (x) < 1.0f)
            return refine (pair, p.fineStep);
    }
    return pair;
}

float TLM0029CoerceValueWithGranularity (std::uint32_t index, float x, std::int32_t g)
{
    if (! isIndex (index))
        return 0.0f;

    const QZDSPParameter& p = TLM0029KRTDSP_Parameters[index];
    float lo = p.minimum;
    float hi = p.maximum;
    if (p.rangeDivisor > 0.0f)
    {
        lo = std::fmax (lo, lo / p.rangeDivisor);
        hi = std::fmin (hi, hi / p.rangeDivisor);
    }
    const float lower = std::fmin (lo, hi);
    const float upper = std::fmax (lo, hi);

    if (std::isnan (x))
        return lower;
    if (! (std::fabs (x) < kCoercionSaturation))
        return x > 0.0f ? upper : lower;

    // Round half away from zero on the grid, then limit: a value inside the
    // range moves by at most half a step.
    const QZStepRatio step = TLM0029CoercionStep (index, x, g);
    const float v = (float) step.denominator * x / (float) step.numerator;
    const std::int32_t k = (std::int32_t) (v + std::copysign (0.49999997f, v));
    const float r = (float) (k * step.numerator) / (float) step.denominator;

    if (r <= lower || std::isnan (r))
        return lower;
    if (r >= upper)
        return upper;
    return r;
}
