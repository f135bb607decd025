/*
 * Implements the shaping functions, mostly by forwarding to accel wrappers or to the active kernel
 * object. The fold and wrap functions need 2 nint(src / 2) while src can still be read.
 * forEachChunk therefore gives them stack arrays of at most chunkLength elements, so no heap
 * buffer is needed. Phase wrapping and the periodic shapes chain element-wise passes over dst and
 * read their input only in the first pass.
 */
#include "vector/vTLM_Shapes.h"

#include "vector/AccelerateOverloads.h"
#include "vector/vTLM_Internal.h"

using vtlm_detail::kernels;
using vtlm_detail::chunkLength;
using vtlm_detail::forEachChunk;

namespace
{

template <typename T>
constexpr T twoPi();
template <>
constexpr float twoPi<float>()
{
    return 0x1.921fb6p+2f; // 6.2831855
}
template <>
constexpr double twoPi<double>()
{
    return 6.283185307179586;
}

// Both functions below form 2 nint(src / 2) in a stack array and combine it
// with src in their last step, so dst may be the very array src.
template <typename T>
void evenMultiple(const T* src, T scale, T* dst, unsigned n) // dst = scale * nint(src / 2)
{
    // The steps are halve, round to the nearest integer (halves to even), then multiply. src 1.25
    // with scale 2 gives 0.625, then 1, then 2; src 3 gives 1.5, then 2, then 4.
    kernels().vsMul(src, T(0.5), dst, n);
    accel::nint(dst, dst, n);
    kernels().vsMul(dst, scale, dst, n);
}

template <typename T>
void clipMirror(const T* src, T* dst, unsigned n)
{
    forEachChunk(n, [&](unsigned offset, unsigned count) {
        T folded[chunkLength];
        evenMultiple(src + offset, T(2), folded, count);
        // For 1.25 this gives 2 - 1.25 = 0.75, which copysign keeps positive. For -1.25,
        // nint(-0.625) = -1, and -2 + 1.25 = -0.75; the absolute value is 0.75, and the sign of
        // src makes it -0.75.
        kernels().vSub(folded, src + offset, folded, count);
        accel::vabs(folded, folded, count);
        accel::copysign(dst + offset, folded, src + offset, count);
    });
}

template <typename T>
void clipWrapII(const T* src, T* dst, unsigned n)
{
    forEachChunk(n, [&](unsigned offset, unsigned count) {
        T periods[chunkLength];
        // Scale -2 yields -2 nint(src / 2), so the add forms src minus the even multiple: 1.25
        // gives -2 + 1.25 = -0.75.
        evenMultiple(src + offset, T(-2), periods, count);
        kernels().vAdd(periods, src + offset, dst + offset, count);
    });
}

template <typename T>
void phaseWrap(const T* src, T p, T* dst, unsigned n)
{
    // The reciprocal is formed once. For 7 by 3 the steps give 2.333..., then frac 0.333..., then
    // times 3 about 1; the result is only approximate because 1/3 is rounded.
    const T r = T(1) / p;
    kernels().vsMul(src, r, dst, n);
    accel::vfrac(dst, dst, n);
    kernels().vsMul(dst, p, dst, n);
}

template <typename T>
void wrapGreaterThan(T* x, const T* threshold, T* amount, T* scratch, unsigned n)
{
    // Threshold and amount are copied into locals first, so writing *amount part-way through does
    // not change the w used by the later add. With t = 5 and w = 2: x = 7 gives m = 7, x becomes 0
    // and scratch -5; x = 3 gives m = 5, x becomes -2 and scratch becomes (2 - 5) + (-2) = -5.
    const T t = *threshold;
    const T w = *amount;
    accel::vthr(x, t, scratch, n);         // scratch = max(x, t)
    accel::vneg(scratch, scratch, n);      // -max(x, t)
    kernels().vsAdd(scratch, w, scratch, n);
    kernels().vAdd(scratch, x, n);         // x = x - max(x, t) + w
    *amount = -w;
    kernels().vsAdd(x, -w, x, n);          // x = x - max(x, t)
    kernels().vAdd(x, scratch, n);         // scratch = x + scratch
}

template <typename T>
void squareNorm(const T* phase, T* dst, unsigned n)
{
    // 0.25 is added before frac. Phase 0.5 gives 0.75 and nint 1, phase 0.1 gives 0.35 and 0, and
    // phase 0.25 gives exactly 0.5, which rounds to even, giving 0.
    kernels().vsAdd(phase, T(0.25), dst, n);
    accel::vfrac(dst, dst, n);
    accel::nint(dst, dst, n);
}

template <typename T>
void squareNormBiased(const T* phase, T* dst, const T* bias, unsigned n)
{
    // With bias 2, phase 0.5 gives triangle 1 and output 1. Phase 0.3 gives triangle 0.6, squared
    // 0.36, so output 0. The output is 1 only where the triangle exceeds 0.5^(1/bias), about 0.707
    // for bias 2.
    kernels().vTriNorm(phase, dst, n);
    accel::pow(dst, bias, dst, n);
    accel::nint(dst, dst, n);
}

template <typename T>
void sineNorm(const T* phase, T* dst, unsigned n)
{
    kernels().vsMul(phase, twoPi<T>(), dst, n);
    accel::cos(dst, dst, n);
    // dst * -0.5 + 0.5 equals (1 - cos) / 2: phase 0.25 gives cos 0 and output 0.5.
    accel::vsmsa(dst, T(-0.5), T(0.5), dst, n);
}

} // namespace

void vTLM_vClip(const float* src, float* dst, unsigned n) { accel::vclip(src, -1.0f, 1.0f, dst, n); }
void vTLM_vClip(const double* src, double* dst, unsigned n) { accel::vclip(src, -1.0, 1.0, dst, n); }
void vTLM_vClip(const float* src, float lo, float hi, float* dst, unsigned n) { accel::vclip(src, lo, hi, dst, n); }
void vTLM_vClip(const double* src, double lo, double hi, double* dst, unsigned n) { accel::vclip(src, lo, hi, dst, n); }
void vTLM_vClipMirror(const float* src, float* dst, unsigned n) { clipMirror(src, dst, n); }
void vTLM_vClipMirror(const double* src, double* dst, unsigned n) { clipMirror(src, dst, n); }
void vTLM_vClipWrapI(const float* src, float* dst, unsigned n) { accel::vfrac(src, dst, n); }
void vTLM_vClipWrapI(const double* src, double* dst, unsigned n) { accel::vfrac(src, dst, n); }
void vTLM_vClipWrapII(const float* src, float* dst, unsigned n) { clipWrapII(src, dst, n); }
void vTLM_vClipWrapII(const double* src, double* dst, unsigned n) { clipWrapII(src, dst, n); }
void vTLM_vPhaseWrap(const float* src, float p, float* dst, unsigned n) { phaseWrap(src, p, dst, n); }
void vTLM_vPhaseWrap(const double* src, double p, double* dst, unsigned n) { phaseWrap(src, p, dst, n); }
void vTLM_vConstantMod(const float* src, float m, float* dst, unsigned n) { phaseWrap(src, m, dst, n); }
void vTLM_vConstantMod(const double* src, double m, double* dst, unsigned n) { phaseWrap(src, m, dst, n); }

void vTLM_vWrapGreaterThan(float* x, const float* threshold, float* amount, float* scratch, unsigned n)
{
    wrapGreaterThan(x, threshold, amount, scratch, n);
}

void vTLM_vWrapGreaterThan(double* x, const double* threshold, double* amount, double* scratch, unsigned n)
{
    wrapGreaterThan(x, threshold, amount, scratch, n);
}

void vTLM_vThreshold(const float* src, float threshold, float* dst, unsigned n, bool zeroBelow)
{
    // vDSP_vthres takes the threshold by address, so the address of this parameter's own copy is
    // passed.
    zeroBelow ? vDSP_vthres(src, 1, &threshold, dst, 1, n) : accel::vthr(src, threshold, dst, n);
}

void vTLM_vThreshold(const double* src, double threshold, double* dst, unsigned n, bool zeroBelow)
{
    zeroBelow ? vDSP_vthresD(src, 1, &threshold, dst, 1, n) : accel::vthr(src, threshold, dst, n);
}

void vTLM_vThreshSignedConst(const float* src, float threshold, float c, float* dst, unsigned n)
{
    vDSP_vthrsc(src, 1, &threshold, &c, dst, 1, n);
}

void vTLM_vThreshSignedConst(const double* src, double threshold, double c, double* dst, unsigned n)
{
    // The double form is computed by the kernel object, not by vDSP_vthrsc as the float form is.
    kernels().vThreshSignedConst(src, threshold, c, dst, n);
}

void vTLM_vTri(const float* src, float s1, float s2, float* dst, unsigned n) { kernels().vTri(src, s1, s2, dst, n); }
void vTLM_vTri(const double* src, double s1, double s2, double* dst, unsigned n) { kernels().vTri(src, s1, s2, dst, n); }
void vTLM_vTriNorm(const float* src, float* dst, unsigned n) { kernels().vTriNorm(src, dst, n); }
void vTLM_vTriNorm(const double* src, double* dst, unsigned n) { kernels().vTriNorm(src, dst, n); }
void vTLM_vSquareNorm(const float* phase, float* dst, unsigned n) { squareNorm(phase, dst, n); }
void vTLM_vSquareNorm(const double* phase, double* dst, unsigned n) { squareNorm(phase, dst, n); }

void vTLM_vSquareNormBiased(const float* phase, float* dst, const float* bias, unsigned n)
{
    squareNormBiased(phase, dst, bias, n);
}

void vTLM_vSquareNormBiased(const double* phase, double* dst, const double* bias, unsigned n)
{
    squareNormBiased(phase, dst, bias, n);
}

void vTLM_vSineNorm(const float* phase, float* dst, unsigned n) { sineNorm(phase, dst, n); }
void vTLM_vSineNorm(const double* phase, double* dst, unsigned n) { sineNorm(phase, dst, n); }
