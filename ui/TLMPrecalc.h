#pragma once

#include <cmath>

namespace precalc
{
/**
 * e^x by its power series in single precision, for coefficients that are
 * computed once (animation easing, display smoothing). Negative arguments
 * divide by e one step of 1 at a time, so the result for a whole number is
 * the same on every machine, whatever its exp() does.
 *
 * `x` is a finite constant. Any thread; no allocation.
 */
inline float TLM_exp (float x)
{
    constexpr float epsilon = 1.1920929e-7f;
    if (x < 0.0f)
        return TLM_exp (x + 1.0f) / 2.7182817f;

    float sum = 1.0f + x;
    if (std::fabs (1.0f - sum) <= epsilon)
        return 1.0f;

    float power = x;
    float factorial = 1.0f;
    for (int k = 2;; ++k)
    {
        power *= x;
        factorial *= (float) k;
        const float term = power / factorial;
        if (std::fabs ((sum + term) - sum) <= epsilon)
            return sum;
        sum += term;
    }
}
} // namespace precalc
