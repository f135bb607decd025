#pragma once
// Helpers shared by the stand-in's translation units; not part of its interface.

#include "platform/accelerate/VDSP.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace tlm_accelerate
{

/// Offset of element i of a vector with element stride s.
inline std::ptrdiff_t at(vDSP_Length i, vDSP_Stride s)
{
    return static_cast<std::ptrdiff_t>(i) * s;
}

/// C[i] = f(A[i]) over strided vectors.
template <typename In, typename Out, typename F>
void unary(const In* A, vDSP_Stride IA, Out* C, vDSP_Stride IC, vDSP_Length N, F f)
{
    if (IA == 1 && IC == 1)
    {
        for (vDSP_Length i = 0; i < N; ++i)
            C[i] = f(A[i]);
        return;
    }
    for (vDSP_Length i = 0; i < N; ++i)
        C[at(i, IC)] = f(A[at(i, IA)]);
}

/// C[i] = f(A[i], B[i]) over strided vectors.
template <typename T, typename F>
void binary(const T* A, vDSP_Stride IA, const T* B, vDSP_Stride IB, T* C, vDSP_Stride IC, vDSP_Length N, F f)
{
    if (IA == 1 && IB == 1 && IC == 1)
    {
        for (vDSP_Length i = 0; i < N; ++i)
            C[i] = f(A[i], B[i]);
        return;
    }
    for (vDSP_Length i = 0; i < N; ++i)
        C[at(i, IC)] = f(A[at(i, IA)], B[at(i, IB)]);
}

/// Nearest integer with halfway cases to even, independent of the thread's
/// rounding mode. NaN and infinities pass through.
template <typename T>
T roundHalfEven(T x)
{
    const T away = std::round(x);
    if (std::fabs(x - std::trunc(x)) == T(0.5))
        return T(2) * std::round(x / T(2));
    return away;
}

/// v converted to the integer type Int: truncated toward zero (or rounded to
/// nearest, halfway to even, when nearest is true), saturating at the type's
/// limits; NaN gives 0. Never undefined behaviour.
template <typename Int, typename Real>
Int saturatingConvert(Real v, bool nearest)
{
    if (std::isnan(v))
        return 0;
    const Real r = nearest ? roundHalfEven(v) : std::trunc(v);
    // Both limits are powers of two, exact in float and double.
    const Real lowest = static_cast<Real>(std::numeric_limits<Int>::min());
    if (r < lowest)
        return std::numeric_limits<Int>::min();
    if (r >= -lowest)
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(r);
}

/// cos and sin of 2 pi k / n, computed in long double after folding the angle
/// into the first octant, so that multiples of a quarter turn are exact
/// (cos(pi/2) is exactly 0) and symmetric angles give symmetric values.
/// n must be at least 1.
void unitRoot(std::uint64_t k, std::uint64_t n, long double& c, long double& s);

} // namespace tlm_accelerate
