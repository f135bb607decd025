#pragma once
// Level conversions of the product DSP. dB to linear is exp(dB * ln 10 / 20)
// and linear to dB is ln(x) * 20 / ln 10, in the precision each value is
// kept in; a linear 0 is -inf dB. Any thread; pure functions.

#include <cmath>
#include <limits>

namespace TLM0029Units
{
/** ln 10 / 20 in single precision: linear = exp(dB * kDbToLinearF). */
constexpr float kDbToLinearF = 0.115129255f;
/** 20 / ln 10 in single precision. */
constexpr float kLinearToDbF = 8.68588924f;
/** 20 / ln 10 in double precision. */
constexpr double kLinearToDbD = 8.6858896380650368;

/** Linear to dB in single precision (ln * 8.68588924). */
inline float dbF(float linear) noexcept
{
    return std::log(linear) * kLinearToDbF;
}

/** Linear to dB in double precision (ln * 8.6858896380650368). */
inline double dbD(double linear) noexcept
{
    return std::log(linear) * kLinearToDbD;
}

/** v in single precision, held inside float's range: a level beyond it
    (samples near the float maximum, over a window) reads as the largest
    float of its sign instead of an infinity. NaN stays NaN. */
inline float finiteF(double v) noexcept
{
    constexpr double top = std::numeric_limits<float>::max();
    return static_cast<float>(v > top ? top : v < -top ? -top : v);
}
} // namespace TLM0029Units
