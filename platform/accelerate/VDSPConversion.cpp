// vDSP conversions, clears, fills and reversal.
#include "platform/accelerate/AccelerateInternal.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <utility>

using tlm_accelerate::at;
using tlm_accelerate::saturatingConvert;
using tlm_accelerate::unary;

namespace
{

// The vfixr wrappers pass nearest as true and the vfix wrappers pass false. Range handling is left
// to saturatingConvert.
template <typename Int, typename Real>
void toInteger(const Real* A, vDSP_Stride IA, Int* C, vDSP_Stride IC, vDSP_Length N, bool nearest)
{
    unary(A, IA, C, IC, N, [nearest](Real v) { return saturatingConvert<Int>(v, nearest); });
}

template <typename T>
void clear(T* C, vDSP_Stride IC, vDSP_Length N)
{
    // Only the strided positions are zeroed; elements between them are left untouched.
    for (vDSP_Length i = 0; i < N; ++i)
        C[at(i, IC)] = T(0);
}

template <typename T>
void reverse(T* C, vDSP_Stride IC, vDSP_Length N)
{
    // Indices move in from both ends and stop when they meet. N = 0 or 1 swaps nothing, and N = 5
    // swaps (0, 4) and (1, 3), leaving the middle element in place.
    for (vDSP_Length i = 0, j = N; i + 1 < j; ++i)
    {
        --j;
        std::swap(C[at(i, IC)], C[at(j, IC)]);
    }
}

} // namespace

void vDSP_vflt32(const int* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N)
{
    // Integers beyond 2^24 may round: 16777217 becomes 16777216.
    unary(A, IA, C, IC, N, [](int v) { return static_cast<float>(v); });
}

void vDSP_vflt32D(const int* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N)
{
    unary(A, IA, C, IC, N, [](int v) { return static_cast<double>(v); });
}

void vDSP_vfix32(const float* A, vDSP_Stride IA, int* C, vDSP_Stride IC, vDSP_Length N)
{
    toInteger(A, IA, C, IC, N, false);
}

void vDSP_vfix32D(const double* A, vDSP_Stride IA, int* C, vDSP_Stride IC, vDSP_Length N)
{
    toInteger(A, IA, C, IC, N, false);
}

void vDSP_vfixr32(const float* A, vDSP_Stride IA, int* C, vDSP_Stride IC, vDSP_Length N)
{
    toInteger(A, IA, C, IC, N, true);
}

void vDSP_vfixr32D(const double* A, vDSP_Stride IA, int* C, vDSP_Stride IC, vDSP_Length N)
{
    toInteger(A, IA, C, IC, N, true);
}

void vDSP_vfix16(const float* A, vDSP_Stride IA, short* C, vDSP_Stride IC, vDSP_Length N)
{
    toInteger(A, IA, C, IC, N, false);
}

void vDSP_vfix16D(const double* A, vDSP_Stride IA, short* C, vDSP_Stride IC, vDSP_Length N)
{
    toInteger(A, IA, C, IC, N, false);
}

void vDSP_vfixr16(const float* A, vDSP_Stride IA, short* C, vDSP_Stride IC, vDSP_Length N)
{
    toInteger(A, IA, C, IC, N, true);
}

void vDSP_vfixr16D(const double* A, vDSP_Stride IA, short* C, vDSP_Stride IC, vDSP_Length N)
{
    toInteger(A, IA, C, IC, N, true);
}

// Unit-stride conversions run four elements per step; the instructions round
// as the scalar conversion does (by the control word), so the results agree.
void vDSP_vdpsp(const double* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N)
{
    vDSP_Length i = 0;
#if defined(__SSE2__)
    // Each _mm_cvtpd_ps fills the low two floats, and _mm_movelh_ps joins two such halves into
    // four results.
    if (IA == 1 && IC == 1)
        for (; i + 4 <= N; i += 4)
            _mm_storeu_ps(C + i, _mm_movelh_ps(_mm_cvtpd_ps(_mm_loadu_pd(A + i)), _mm_cvtpd_ps(_mm_loadu_pd(A + i + 2))));
#endif
    // The scalar pass starts at the first element not yet converted. When the SIMD loop did not
    // run, i is 0 and the whole vector goes through unary.
    unary(A + at(i, IA), IA, C + at(i, IC), IC, N - i, [](double v) { return static_cast<float>(v); });
}

void vDSP_vspdp(const float* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N)
{
    vDSP_Length i = 0;
#if defined(__SSE2__)
    if (IA == 1 && IC == 1)
        for (; i + 4 <= N; i += 4)
        {
            const __m128 v = _mm_loadu_ps(A + i);
            _mm_storeu_pd(C + i, _mm_cvtps_pd(v));
            // _mm_cvtps_pd converts only the low two floats, so _mm_movehl_ps first moves the
            // upper pair down.
            _mm_storeu_pd(C + i + 2, _mm_cvtps_pd(_mm_movehl_ps(v, v)));
        }
#endif
    unary(A + at(i, IA), IA, C + at(i, IC), IC, N - i, [](float v) { return static_cast<double>(v); });
}

void vDSP_vclr(float* C, vDSP_Stride IC, vDSP_Length N)
{
    clear(C, IC, N);
}

void vDSP_vclrD(double* C, vDSP_Stride IC, vDSP_Length N)
{
    clear(C, IC, N);
}

void vDSP_vfilli(const int* A, int* C, vDSP_Stride IC, vDSP_Length N)
{
    // The fill value is read once, so writes through C cannot change the value used for later
    // elements.
    const int value = *A;
    for (vDSP_Length i = 0; i < N; ++i)
        C[at(i, IC)] = value;
}

void vDSP_vrvrs(float* C, vDSP_Stride IC, vDSP_Length N)
{
    reverse(C, IC, N);
}

void vDSP_vrvrsD(double* C, vDSP_Stride IC, vDSP_Length N)
{
    reverse(C, IC, N);
}
