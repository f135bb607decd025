/*
 * Measures blocks while treating NaN and infinite samples as silence. The guarded functions first
 * run a vector kernel over the whole block. They fall back to a scalar pass over the finite
 * samples only when the kernel result is not finite, so an all-finite block costs one kernel call.
 */
#include "dsp/TLMFiniteGuard.h"

#include "vector/vTLM_Statistics.h"

#include <cmath>

namespace
{
template <typename T>
double finiteSumSq(const T* x, unsigned n) noexcept
{
    // Summing in double keeps float squares from overflowing, since 3.4e38 squared is near 1.2e77.
    // Example: {3, NaN, 4} gives 9 + 16 = 25.
    double sum = 0.0;
    for (unsigned i = 0; i < n; ++i)
        if (std::isfinite(x[i]))
            sum += static_cast<double>(x[i]) * x[i];
    return sum;
}

template <typename T>
double finiteMaxMagnitude(const T* x, unsigned n) noexcept
{
    double largest = 0.0;
    for (unsigned i = 0; i < n; ++i)
        if (std::isfinite(x[i]) && std::fabs(x[i]) > largest)
            largest = std::fabs(x[i]);
    return largest;
}

template <typename T>
double guardedMaxMagnitude(const T* x, unsigned n) noexcept
{
    if (n == 0)
        return 0.0;
    T largest = 0;
    vTLM_maxMag(x, &largest, n);
    return std::isfinite(largest) ? largest : finiteMaxMagnitude(x, n);
}
} // namespace

double tlmFiniteSumSq(const double* x, unsigned n) noexcept { return finiteSumSq(x, n); }

double tlmFiniteSumSq(const float* x, unsigned n) noexcept { return finiteSumSq(x, n); }

double tlmFiniteMaxMagnitude(const double* x, unsigned n) noexcept { return finiteMaxMagnitude(x, n); }

void tlmZeroNonFinite(float* x, unsigned n) noexcept
{
    for (unsigned i = 0; i < n; ++i)
        if (!std::isfinite(x[i]))
            x[i] = 0.0f;
}

double tlmGuardedSumSq(const double* x, unsigned n) noexcept
{
    double sum = 0.0;
    vTLM_sumSq(x, &sum, n);
    return std::isfinite(sum) ? sum : tlmFiniteSumSq(x, n);
}

double tlmGuardedMaxMagnitude(const double* x, unsigned n) noexcept { return guardedMaxMagnitude(x, n); }

double tlmGuardedMaxMagnitude(const float* x, unsigned n) noexcept { return guardedMaxMagnitude(x, n); }

float tlmGuardFloatBlock(float* x, unsigned n) noexcept
{
    float sum = 0.0f;
    vTLM_sumSq(x, &sum, n);
    if (std::isfinite(sum))
        return sum;
    // A second kernel pass measures the zeroed block; the result stays inf only when squares of
    // finite samples overflow float.
    tlmZeroNonFinite(x, n);
    vTLM_sumSq(x, &sum, n);
    return sum;
}
