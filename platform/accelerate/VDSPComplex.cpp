// vDSP conversions between interleaved and split complex vectors, complex
// products and magnitudes.
#include "platform/accelerate/AccelerateInternal.h"

#include <emmintrin.h>
#include <xmmintrin.h>

using tlm_accelerate::at;

namespace
{

// Interleaved strides count real values; a complex value spans two.
inline std::ptrdiff_t interleavedAt(vDSP_Length i, vDSP_Stride stride)
{
    // The Complex array is indexed by struct, so a stride counted in reals is halved. An
    // interleaved stride of 2 steps one complex value at a time.
    return at(i, stride / 2);
}

// Consecutive values (interleaved stride 2, split stride 1), the layout of
// every FFT pass through the work buffer: whole registers, then the rest.
// They return how many values they converted.
vDSP_Length interleaveContiguous(const float* re, const float* im, float* c, vDSP_Length n)
{
    // Each step loads four reals and four imaginaries. unpacklo writes r0 m0 r1 m1 and unpackhi
    // writes r2 m2 r3 m3. The returned count is the largest multiple of 4 not above n, so n = 10
    // returns 8 and the caller's scalar loop converts the last two.
    vDSP_Length i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 r = _mm_loadu_ps(re + i), m = _mm_loadu_ps(im + i);
        _mm_storeu_ps(c + 2 * i, _mm_unpacklo_ps(r, m));
        _mm_storeu_ps(c + 2 * i + 4, _mm_unpackhi_ps(r, m));
    }
    return i;
}

vDSP_Length interleaveContiguous(const double* re, const double* im, double* c, vDSP_Length n)
{
    // A 128-bit register holds two doubles, so pairs are processed and n = 5 returns 4.
    vDSP_Length i = 0;
    for (; i + 2 <= n; i += 2)
    {
        const __m128d r = _mm_loadu_pd(re + i), m = _mm_loadu_pd(im + i);
        _mm_storeu_pd(c + 2 * i, _mm_unpacklo_pd(r, m));
        _mm_storeu_pd(c + 2 * i + 2, _mm_unpackhi_pd(r, m));
    }
    return i;
}

vDSP_Length deinterleaveContiguous(const float* c, float* re, float* im, vDSP_Length n)
{
    // a holds r0 i0 r1 i1 and b holds r2 i2 r3 i3. Shuffle (2,0,2,0) takes the even lanes of both,
    // giving the reals, and (3,1,3,1) takes the odd lanes, giving the imaginaries.
    vDSP_Length i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 a = _mm_loadu_ps(c + 2 * i), b = _mm_loadu_ps(c + 2 * i + 4);
        _mm_storeu_ps(re + i, _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm_storeu_ps(im + i, _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    return i;
}

vDSP_Length deinterleaveContiguous(const double* c, double* re, double* im, vDSP_Length n)
{
    vDSP_Length i = 0;
    for (; i + 2 <= n; i += 2)
    {
        // unpacklo of (r0, i0) and (r1, i1) gives (r0, r1), and unpackhi gives (i0, i1).
        const __m128d a = _mm_loadu_pd(c + 2 * i), b = _mm_loadu_pd(c + 2 * i + 2);
        _mm_storeu_pd(re + i, _mm_unpacklo_pd(a, b));
        _mm_storeu_pd(im + i, _mm_unpackhi_pd(a, b));
    }
    return i;
}

template <typename Complex, typename Split>
void splitToInterleaved(const Split* Z, vDSP_Stride IZ, Complex* C, vDSP_Stride IC, vDSP_Length N)
{
    // The register path runs only for split stride 1 with interleaved stride 2. Here &C->real is
    // treated as a flat real array. The scalar loop resumes at the returned count, or covers every
    // element for other strides.
    vDSP_Length i = 0;
    if (IZ == 1 && IC == 2)
        i = interleaveContiguous(Z->realp, Z->imagp, &C->real, N);
    for (; i < N; ++i)
    {
        Complex& c = C[interleavedAt(i, IC)];
        c.real = Z->realp[at(i, IZ)];
        c.imag = Z->imagp[at(i, IZ)];
    }
}

template <typename Complex, typename Split>
void interleavedToSplit(const Complex* C, vDSP_Stride IC, const Split* Z, vDSP_Stride IZ, vDSP_Length N)
{
    // Z is a pointer to const, but the arrays it points to are written. The vector fast path and
    // the scalar tail share the same start index.
    vDSP_Length i = 0;
    if (IZ == 1 && IC == 2)
        i = deinterleaveContiguous(&C->real, Z->realp, Z->imagp, N);
    for (; i < N; ++i)
    {
        const Complex& c = C[interleavedAt(i, IC)];
        Z->realp[at(i, IZ)] = c.real;
        Z->imagp[at(i, IZ)] = c.imag;
    }
}

template <typename Split>
void multiply(const Split* A, vDSP_Stride IA, const Split* B, vDSP_Stride IB, const Split* C, vDSP_Stride IC,
              vDSP_Length N, int conjugate)
{
    // Only a Conjugate value of exactly -1 negates A's imaginary part; any other value gives the
    // plain product. For A = 1+2i and B = 3+4i, the plain product is -5+10i and the conjugated one
    // is 11-2i.
    const auto sign = conjugate == -1 ? -1 : 1;
    for (vDSP_Length i = 0; i < N; ++i)
    {
        // All four inputs of element i are read before C is written, so C may be A or B with the
        // same stride.
        const auto ar = A->realp[at(i, IA)];
        const auto ai = sign * A->imagp[at(i, IA)];
        const auto br = B->realp[at(i, IB)];
        const auto bi = B->imagp[at(i, IB)];
        C->realp[at(i, IC)] = ar * br - ai * bi;
        C->imagp[at(i, IC)] = ar * bi + ai * br;
    }
}

template <typename Split, typename T>
void magnitude(const Split* A, vDSP_Stride IA, T* C, vDSP_Stride IC, vDSP_Length N)
{
    for (vDSP_Length i = 0; i < N; ++i)
    {
        const T re = A->realp[at(i, IA)];
        const T im = A->imagp[at(i, IA)];
        // Computes the magnitude without scaling, so re = 3 and im = 4 give 5.
        C[at(i, IC)] = std::sqrt(re * re + im * im);
    }
}

} // namespace

void vDSP_ztoc(const DSPSplitComplex* Z, vDSP_Stride IZ, DSPComplex* C, vDSP_Stride IC, vDSP_Length N)
{
    splitToInterleaved(Z, IZ, C, IC, N);
}

void vDSP_ztocD(const DSPDoubleSplitComplex* Z, vDSP_Stride IZ, DSPDoubleComplex* C, vDSP_Stride IC,
                vDSP_Length N)
{
    splitToInterleaved(Z, IZ, C, IC, N);
}

void vDSP_ctoz(const DSPComplex* C, vDSP_Stride IC, const DSPSplitComplex* Z, vDSP_Stride IZ, vDSP_Length N)
{
    interleavedToSplit(C, IC, Z, IZ, N);
}

void vDSP_ctozD(const DSPDoubleComplex* C, vDSP_Stride IC, const DSPDoubleSplitComplex* Z, vDSP_Stride IZ,
                vDSP_Length N)
{
    interleavedToSplit(C, IC, Z, IZ, N);
}

void vDSP_zvmul(const DSPSplitComplex* A, vDSP_Stride IA, const DSPSplitComplex* B, vDSP_Stride IB,
                const DSPSplitComplex* C, vDSP_Stride IC, vDSP_Length N, int Conjugate)
{
    multiply(A, IA, B, IB, C, IC, N, Conjugate);
}

void vDSP_zvmulD(const DSPDoubleSplitComplex* A, vDSP_Stride IA, const DSPDoubleSplitComplex* B,
                 vDSP_Stride IB, const DSPDoubleSplitComplex* C, vDSP_Stride IC, vDSP_Length N, int Conjugate)
{
    multiply(A, IA, B, IB, C, IC, N, Conjugate);
}

void vDSP_zvabs(const DSPSplitComplex* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N)
{
    magnitude(A, IA, C, IC, N);
}

void vDSP_zvabsD(const DSPDoubleSplitComplex* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N)
{
    magnitude(A, IA, C, IC, N);
}
