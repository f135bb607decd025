/*
 * Performs complex arithmetic on arrays in three layouts: interleaved TLMComplex, TLMSplitComplex
 * pairs, and bare real and imaginary arrays. Each public overload reduces its operands to pointer
 * pairs and hands them to the shared kernels() table, to the accel wrappers or to vDSP. The
 * file-local templates do the work around those calls. They apply the packed element-0 rule of the
 * multiply-accumulates, fall back to a scalar loop in cartesian-to-polar, and run the polar and
 * exponential conversions in chunks whose results are formed in stack arrays. No state is kept
 * between calls, and each function touches only the buffers it is given.
 */
#include "vector/vTLM_Complex.h"

#include "vector/AccelerateOverloads.h"
#include "vector/vTLM_Internal.h"

#include <cmath>
#include <cstring>

using vtlm_detail::kernels;
using vtlm_detail::chunkLength;
using vtlm_detail::forEachChunk;

namespace
{

// Pairs re[i] with im[i] into dst[i] through the accel ztoc wrapper, after wrapping the two inputs
// and the output in the split and interleaved descriptors it expects.
template <typename T>
void realToComplex(const T* re, const T* im, TLMComplex<T>* dst, unsigned n)
{
    accel::ztoc(accel::split(re, im), accel::interleaved(dst), n);
}

// Element 0 of a packed spectrum holds two reals. Its product is formed from
// the inputs before the kernel runs (dst may be a or b), and written over the
// kernel's complex product afterwards; adding the real products to the old
// values directly loses nothing to cancellation.
template <typename T>
struct PackedElement
{
    T re;
    T im;
};

// Reads only index 0 of each array. Example: with a = (2, 4), b = (3, 5) and dst = (1, 0) it
// returns (1 + 2*3, 0 + 4*5) = (7, 20), whereas the complex product would have added (-14, 22).
template <typename T>
PackedElement<T> packedProduct(const T* aRe, const T* aIm, const T* bRe, const T* bIm, const T* dstRe,
                               const T* dstIm)
{
    return {dstRe[0] + aRe[0] * bRe[0], dstIm[0] + aIm[0] * bIm[0]};
}

template <typename T>
void mulAdd(const T* aRe, const T* aIm, const T* bRe, const T* bIm, T* dstRe, T* dstIm, unsigned n, bool packed)
{
    // Without packing, the kernel handles every element on its own. The n == 0 test also keeps
    // packedProduct and the stores below from touching index 0 of empty arrays.
    if (!packed || n == 0)
    {
        kernels().zvMulAdd(aRe, aIm, bRe, bIm, dstRe, dstIm, n);
        return;
    }
    const PackedElement<T> first = packedProduct(aRe, aIm, bRe, bIm, dstRe, dstIm);
    // The kernel still runs over element 0, but its complex result there is replaced by the two
    // stores that follow.
    kernels().zvMulAdd(aRe, aIm, bRe, bIm, dstRe, dstIm, n);
    dstRe[0] = first.re;
    dstIm[0] = first.im;
}

template <typename T>
void mulAdd2(const T* aRe, const T* aIm, const T* bRe, const T* bIm, const T* xRe, const T* xIm, T* dst1Re,
             T* dst1Im, T* dst2Re, T* dst2Im, unsigned n, bool packed)
{
    if (!packed || n == 0)
    {
        kernels().zvMulAdd2(aRe, aIm, bRe, bIm, xRe, xIm, dst1Re, dst1Im, dst2Re, dst2Im, n);
        return;
    }
    // Each output gets its own packed product with its own accumulator, both taken from the
    // untouched inputs. Both are then stored over the kernel's element-0 results.
    const PackedElement<T> first1 = packedProduct(aRe, aIm, xRe, xIm, dst1Re, dst1Im);
    const PackedElement<T> first2 = packedProduct(bRe, bIm, xRe, xIm, dst2Re, dst2Im);
    kernels().zvMulAdd2(aRe, aIm, bRe, bIm, xRe, xIm, dst1Re, dst1Im, dst2Re, dst2Im, n);
    dst1Re[0] = first1.re;
    dst1Im[0] = first1.im;
    dst2Re[0] = first2.re;
    dst2Im[0] = first2.im;
}

template <typename T>
void cartToPolar(const T* x, const T* y, T* mag, T* phase, unsigned n)
{
    // The vector path writes all of mag before atan2 reads x and y, so it is taken only when mag
    // is a separate array. Otherwise the scalar loop reads both inputs of an element before
    // storing either result.
    if (mag != x && mag != y)
    {
        accel::vdist(x, y, mag, n);
        accel::atan2(phase, y, x, n);
        return;
    }
    for (unsigned i = 0; i < n; ++i)
    {
        const T xi = x[i], yi = y[i];
        const T m = std::sqrt(xi * xi + yi * yi);
        // At the origin this path gives phase 0: (0, 0) gives mag 0 and phase 0, while (-1, 0)
        // gives mag 1 and phase pi.
        phase[i] = (xi == T(0) && yi == T(0)) ? T(0) : std::atan2(yi, xi);
        mag[i] = m;
    }
}

template <typename T>
void copyTo(T* dst, const T* src, unsigned n)
{
    // Copies results out of the lambdas' stack arrays. memcpy fits here because a stack array can
    // never overlap a caller's array.
    std::memcpy(dst, src, std::size_t(n) * sizeof(T));
}

// The products are formed in stack arrays and copied out last, so x or y may
// be the very array mag or phase.
template <typename T>
void polarToCart(const T* mag, const T* phase, T* x, T* y, unsigned n)
{
    // forEachChunk hands out an offset and count for each piece of the n elements. The stack
    // arrays hold chunkLength values, so each count must fit them, and no heap buffer is needed.
    forEachChunk(n, [&](unsigned offset, unsigned count) {
        T sine[chunkLength], cosine[chunkLength];
        // Example: mag 2 and phase pi/2 give cosine near 0 and sine 1, so x comes out near 0 and y
        // as 2.
        accel::sincos(sine, cosine, phase + offset, count);
        kernels().vMul(mag + offset, cosine, count);
        kernels().vMul(mag + offset, sine, count);
        copyTo(x + offset, cosine, count);
        copyTo(y + offset, sine, count);
    });
}

// Computes e^re * (cos im + i sin im) chunk by chunk. magnitude holds e^re and is copied out as
// expRe, while the cosine and sine arrays are scaled by it to form the two parts. Every read of re
// and im comes before the three copies, so an output may be the very array re or im. Example: re 0
// and im pi give expRe 1 and out (-1, near 0).
template <typename T>
void expComplex(const T* re, const T* im, T* expRe, T* outRe, T* outIm, unsigned n)
{
    forEachChunk(n, [&](unsigned offset, unsigned count) {
        T magnitude[chunkLength], sine[chunkLength], cosine[chunkLength];
        accel::exp(magnitude, re + offset, count);
        accel::sincos(sine, cosine, im + offset, count);
        kernels().vMul(magnitude, cosine, count);
        kernels().vMul(magnitude, sine, count);
        copyTo(expRe + offset, magnitude, count);
        copyTo(outRe + offset, cosine, count);
        copyTo(outIm + offset, sine, count);
    });
}

} // namespace

void vTLM_vComplexToReal(const float* src, float* re, float* im, unsigned n) { kernels().vComplexToReal(src, re, im, n); }
void vTLM_vComplexToReal(const double* src, double* re, double* im, unsigned n) { kernels().vComplexToReal(src, re, im, n); }

void vTLM_vComplexToReal(const TLMComplex<float>* src, float* re, float* im, unsigned n)
{
    kernels().vComplexToReal(src, re, im, n);
}

void vTLM_vComplexToReal(const TLMComplex<double>* src, double* re, double* im, unsigned n)
{
    kernels().vComplexToReal(src, re, im, n);
}

void vTLM_vComplexToReal(const TLMComplex<float>* src, TLMSplitComplex<float>* dst, unsigned n)
{
    // The parts go into the two arrays dst names; dst itself is only read for its pointers.
    kernels().vComplexToReal(src, dst->realp, dst->imagp, n);
}

void vTLM_vComplexToReal(const TLMComplex<double>* src, TLMSplitComplex<double>* dst, unsigned n)
{
    kernels().vComplexToReal(src, dst->realp, dst->imagp, n);
}

void vTLM_vRealToComplex(const float* re, const float* im, TLMComplex<float>* dst, unsigned n) { realToComplex(re, im, dst, n); }
void vTLM_vRealToComplex(const double* re, const double* im, TLMComplex<double>* dst, unsigned n) { realToComplex(re, im, dst, n); }

void vTLM_zvAdd(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* dstRe, float* dstIm,
                unsigned n)
{
    kernels().zvAdd(aRe, aIm, bRe, bIm, dstRe, dstIm, n);
}

void vTLM_zvAdd(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* dstRe,
                double* dstIm, unsigned n)
{
    kernels().zvAdd(aRe, aIm, bRe, bIm, dstRe, dstIm, n);
}

void vTLM_zvMul(const TLMComplex<float>* a, const TLMComplex<float>* b, TLMComplex<float>* dst, unsigned n)
{
    kernels().zvMul(a, b, dst, n);
}

void vTLM_zvMul(const TLMComplex<double>* a, const TLMComplex<double>* b, TLMComplex<double>* dst, unsigned n)
{
    kernels().zvMul(a, b, dst, n);
}

// The float form goes through vDSP_zvmul with its documented "plain product"
// flag (1); the double form through the kernel. Both compute dst = a * b.
void vTLM_zvMul(const TLMSplitComplex<float>* a, const TLMSplitComplex<float>* b, const TLMSplitComplex<float>* dst,
                unsigned n)
{
    // Forwards to the pointer-array overload further down, where the vDSP call is made.
    vTLM_zvMul(a->realp, a->imagp, b->realp, b->imagp, dst->realp, dst->imagp, n);
}

// dst is const only as a pair of pointers; the arrays it names are written.
void vTLM_zvMul(const TLMSplitComplex<double>* a, const TLMSplitComplex<double>* b,
                const TLMSplitComplex<double>* dst, unsigned n)
{
    kernels().zvMul(a, b, dst, n);
}

void vTLM_zvMul(TLMSplitComplex<float>* srcDst, const TLMSplitComplex<float>* src, unsigned n)
{
    kernels().zvMul(srcDst, src, n);
}

void vTLM_zvMul(TLMSplitComplex<double>* srcDst, const TLMSplitComplex<double>* src, unsigned n)
{
    kernels().zvMul(srcDst, src, n);
}

void vTLM_zvMul(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* dstRe, float* dstIm,
                unsigned n)
{
    // accel::split wraps each pointer pair as a DSPSplitComplex, and every stride passed is 1, so
    // all arrays are walked contiguously.
    const DSPSplitComplex a = accel::split(aRe, aIm), b = accel::split(bRe, bIm), dst = accel::split(dstRe, dstIm);
    vDSP_zvmul(&a, 1, &b, 1, &dst, 1, n, 1);
}

void vTLM_zvMul(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* dstRe,
                double* dstIm, unsigned n)
{
    // TLMSplitComplex holds non-const pointers, so the read-only inputs are cast only to fill the
    // pairs, and they are passed as the a and b operands.
    const TLMSplitComplex<double> a{const_cast<double*>(aRe), const_cast<double*>(aIm)};
    const TLMSplitComplex<double> b{const_cast<double*>(bRe), const_cast<double*>(bIm)};
    const TLMSplitComplex<double> dst{dstRe, dstIm};
    kernels().zvMul(&a, &b, &dst, n);
}

void vTLM_zvMulAdd(const TLMComplex<float>* a, const TLMComplex<float>* b, TLMComplex<float>* dst, unsigned n)
{
    kernels().zvMulAdd(a, b, dst, n);
}

void vTLM_zvMulAdd(const TLMComplex<double>* a, const TLMComplex<double>* b, TLMComplex<double>* dst, unsigned n)
{
    kernels().zvMulAdd(a, b, dst, n);
}

void vTLM_zvMulAdd(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* dstRe,
                   float* dstIm, unsigned n, bool packed)
{
    mulAdd(aRe, aIm, bRe, bIm, dstRe, dstIm, n, packed);
}

void vTLM_zvMulAdd(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* dstRe,
                   double* dstIm, unsigned n, bool packed)
{
    mulAdd(aRe, aIm, bRe, bIm, dstRe, dstIm, n, packed);
}

void vTLM_zvMulAdd(const TLMSplitComplex<float>* a, const TLMSplitComplex<float>* b, TLMSplitComplex<float>* dst,
                   unsigned n, bool packed)
{
    // The explicit type argument fixes T for all the pointers taken from the pairs.
    mulAdd<float>(a->realp, a->imagp, b->realp, b->imagp, dst->realp, dst->imagp, n, packed);
}

void vTLM_zvMulAdd(const TLMSplitComplex<double>* a, const TLMSplitComplex<double>* b,
                   TLMSplitComplex<double>* dst, unsigned n, bool packed)
{
    mulAdd<double>(a->realp, a->imagp, b->realp, b->imagp, dst->realp, dst->imagp, n, packed);
}

void vTLM_zvMulAdd2(const float* aRe, const float* aIm, const float* bRe, const float* bIm, const float* xRe,
                    const float* xIm, float* dst1Re, float* dst1Im, float* dst2Re, float* dst2Im, unsigned n,
                    bool packed)
{
    mulAdd2(aRe, aIm, bRe, bIm, xRe, xIm, dst1Re, dst1Im, dst2Re, dst2Im, n, packed);
}

void vTLM_zvMulAdd2(const double* aRe, const double* aIm, const double* bRe, const double* bIm, const double* xRe,
                    const double* xIm, double* dst1Re, double* dst1Im, double* dst2Re, double* dst2Im, unsigned n,
                    bool packed)
{
    mulAdd2(aRe, aIm, bRe, bIm, xRe, xIm, dst1Re, dst1Im, dst2Re, dst2Im, n, packed);
}

// accel::split pairs the two arrays so the magnitude is taken per split element; (3, 4) gives 5.
void vTLM_zvAbs(const float* re, const float* im, float* dst, unsigned n) { accel::zvabs(accel::split(re, im), dst, n); }
void vTLM_zvAbs(const double* re, const double* im, double* dst, unsigned n) { accel::zvabs(accel::split(re, im), dst, n); }
void vTLM_vDist(const float* a, const float* b, float* dst, unsigned n) { accel::vdist(a, b, dst, n); }
void vTLM_vDist(const double* a, const double* b, double* dst, unsigned n) { accel::vdist(a, b, dst, n); }

void vTLM_vCartToPolar(const float* x, const float* y, float* mag, float* phase, unsigned n) { cartToPolar(x, y, mag, phase, n); }
void vTLM_vCartToPolar(const double* x, const double* y, double* mag, double* phase, unsigned n) { cartToPolar(x, y, mag, phase, n); }
void vTLM_vPolarToCart(const float* mag, const float* phase, float* x, float* y, unsigned n) { polarToCart(mag, phase, x, y, n); }
void vTLM_vPolarToCart(const double* mag, const double* phase, double* x, double* y, unsigned n) { polarToCart(mag, phase, x, y, n); }
void vTLM_vRect(const float* mag, const float* phase, float* x, float* y, unsigned n) { polarToCart(mag, phase, x, y, n); }
void vTLM_vRect(const double* mag, const double* phase, double* x, double* y, unsigned n) { polarToCart(mag, phase, x, y, n); }

void vTLM_vExpComplex(const float* re, const float* im, float* expRe, float* outRe, float* outIm, unsigned n)
{
    expComplex(re, im, expRe, outRe, outIm, n);
}

void vTLM_vExpComplex(const double* re, const double* im, double* expRe, double* outRe, double* outIm, unsigned n)
{
    expComplex(re, im, expRe, outRe, outIm, n);
}
