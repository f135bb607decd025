/*
 * Sums ((x/2)^k / k!)^2 for k = 0 to 32, each term built from the last.
 */
#include "dsp/TLMBesselI0.h"

long double tlmBesselI0(long double x) noexcept
{
    const long double half = x / 2.0L;
    long double term = 1.0L; // (x/2)^k / k!
    long double sum = 1.0L;
    for (int k = 1; k <= 32; ++k)
    {
        term *= half / static_cast<long double>(k);
        sum += term * term;
    }
    return sum;
}
