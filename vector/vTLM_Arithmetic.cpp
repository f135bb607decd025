/*
 * Implements the vTLM_ arithmetic declarations by sending each overload to one of three back ends:
 * the active kernel set reached through kernels(), the accel:: wrappers, or vDSP_ calls with unit
 * or caller-given strides. The file keeps no state of its own. Because kernels() is called anew on
 * every call, a kernel object replaced by the test hooks serves the next call. The compound
 * operations without a single back-end call (one-minus product, scalar minimum, range mapping) are
 * built in the anonymous namespace, either as two passes that end in place on dst or as a plain
 * loop.
 */
#include "vector/vTLM_Arithmetic.h"

#include "vector/AccelerateOverloads.h"
#include "vector/vTLM_Internal.h"

using vtlm_detail::kernels;

namespace
{

// Builds a * (1 - b) from two passes over dst. The first pass writes a * b - a, and the second
// negates dst in place. Example: a = 4, b = 0.25 gives 1 - 4 = -3, then 3, which is 4 * 0.75.
template <typename T>
void mulOneMinus(const T* a, const T* b, T* dst, unsigned n)
{
    accel::vmsb(a, b, a, dst, n); // a * b - a
    accel::vneg(dst, dst, n);     // a - a * b
}

// Plain element loop. When src[i] equals s, or when src[i] is NaN, the comparison is false and s
// is written, so {1, 5, NaN} with s = 3 gives {1, 3, 3}. When n is 0, nothing is written.
template <typename T>
void smallerOrScalar(const T* src, T s, T* dst, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        dst[i] = src[i] < s ? src[i] : s;
}

// Two passes: first shift by -in.lo into dst, then multiply by the span ratio and add out.lo in
// place on dst. Example: src 15, in (0, 10), out (-1, 1) gives 15, then 15 * 0.2 - 1 = 2.
template <typename T>
void scale(const T* src, TLMRange<T> in, T* dst, TLMRange<T> out, unsigned n)
{
    kernels().vsAdd(src, -in.lo, dst, n);
    // The ratio is computed once as a scalar. A reversed in range flips the direction: with in
    // (10, 0) and out (0, 1), the factor is -0.1, so 10 maps to 0 and 0 maps to 1.
    const T factor = (out.hi - out.lo) / (in.hi - in.lo);
    accel::vsmsa(dst, factor, out.lo, dst, n);
}

} // namespace

void vTLM_vAdd(const float* src, float* srcDst, unsigned n) { kernels().vAdd(src, srcDst, n); }
void vTLM_vAdd(const double* src, double* srcDst, unsigned n) { kernels().vAdd(src, srcDst, n); }
void vTLM_vAdd(const float* a, const float* b, float* dst, unsigned n) { kernels().vAdd(a, b, dst, n); }
void vTLM_vAdd(const double* a, const double* b, double* dst, unsigned n) { kernels().vAdd(a, b, dst, n); }
// The int sum goes to vDSP with unit strides rather than to the kernel set, so the kernel choice
// does not affect it.
void vTLM_vAdd(const int* a, const int* b, int* dst, unsigned n) { vDSP_vaddi(a, 1, b, 1, dst, 1, n); }

// The strides are passed to vDSP unchanged and count elements, not bytes. n is the number of
// results: with strideA 2 and n 4, the function reads a[0], a[2], a[4] and a[6].
void vTLM_vAdd(const float* a, int strideA, const float* b, int strideB, float* dst, int strideDst, unsigned n)
{
    vDSP_vadd(a, strideA, b, strideB, dst, strideDst, n);
}

void vTLM_vAdd(const double* a, int strideA, const double* b, int strideB, double* dst, int strideDst, unsigned n)
{
    vDSP_vaddD(a, strideA, b, strideB, dst, strideDst, n);
}

void vTLM_vSub(const float* a, const float* b, float* dst, unsigned n) { kernels().vSub(a, b, dst, n); }
void vTLM_vSub(const double* a, const double* b, double* dst, unsigned n) { kernels().vSub(a, b, dst, n); }

void vTLM_vMul(const float* src, float* srcDst, unsigned n) { kernels().vMul(src, srcDst, n); }
void vTLM_vMul(const double* src, double* srcDst, unsigned n) { kernels().vMul(src, srcDst, n); }
void vTLM_vMul(const float* a, const float* b, float* dst, unsigned n) { kernels().vMul(a, b, dst, n); }
void vTLM_vMul(const double* a, const double* b, double* dst, unsigned n) { kernels().vMul(a, b, dst, n); }
// Mixed int-by-real products go to the kernel set, which forms the product in the real type and
// converts back toward zero.
void vTLM_vMul(const int* a, const float* b, int* dst, unsigned n) { kernels().vMul(a, b, dst, n); }
void vTLM_vMul(const int* a, const double* b, int* dst, unsigned n) { kernels().vMul(a, b, dst, n); }

// b is passed before a so that the result is a / b, in line with the contract in
// vTLM_Arithmetic.h; swapping the two would give b / a.
void vTLM_vDiv(const float* a, const float* b, float* dst, unsigned n) { accel::vdiv(b, a, dst, n); }
void vTLM_vDiv(const double* a, const double* b, double* dst, unsigned n) { accel::vdiv(b, a, dst, n); }
void vTLM_svDiv(float s, const float* src, float* dst, unsigned n) { kernels().svDiv(s, src, dst, n); }
void vTLM_svDiv(double s, const double* src, double* dst, unsigned n) { kernels().svDiv(s, src, dst, n); }
void vTLM_vsAdd(const float* src, float s, float* dst, unsigned n) { kernels().vsAdd(src, s, dst, n); }
void vTLM_vsAdd(const double* src, double s, double* dst, unsigned n) { kernels().vsAdd(src, s, dst, n); }
void vTLM_vsAdd(const int* src, int s, int* dst, unsigned n) { kernels().vsAdd(src, s, dst, n); }
void vTLM_vsMul(const float* src, float s, float* dst, unsigned n) { kernels().vsMul(src, s, dst, n); }
void vTLM_vsMul(const double* src, double s, double* dst, unsigned n) { kernels().vsMul(src, s, dst, n); }
void vTLM_vsMul(const int* src, int s, int* dst, unsigned n) { kernels().vsMul(src, s, dst, n); }
// Division by a scalar goes through accel rather than the kernel set; only the scalar-by-vector
// form svDiv uses the kernels.
void vTLM_vsDiv(const float* src, float s, float* dst, unsigned n) { accel::vsdiv(src, s, dst, n); }
void vTLM_vsDiv(const double* src, double s, double* dst, unsigned n) { accel::vsdiv(src, s, dst, n); }

void vTLM_vsMulAdd(const float* a, float s, const float* b, float* dst, unsigned n)
{
    kernels().vsMulAdd(a, s, b, dst, n);
}

void vTLM_vsMulAdd(const double* a, double s, const double* b, double* dst, unsigned n)
{
    kernels().vsMulAdd(a, s, b, dst, n);
}

// accel::vsmsa multiplies by its first scalar, then adds its second. The same call also serves
// vOneMinus and the second pass of scale.
void vTLM_vsMulsAdd(const float* src, float s1, float s2, float* dst, unsigned n) { accel::vsmsa(src, s1, s2, dst, n); }
void vTLM_vsMulsAdd(const double* src, double s1, double s2, double* dst, unsigned n) { accel::vsmsa(src, s1, s2, dst, n); }

void vTLM_vsMulsMulAdd(const float* a, float s1, const float* b, float s2, float* dst, unsigned n)
{
    kernels().vsMulsMulAdd(a, s1, b, s2, dst, n);
}

void vTLM_vsMulsMulAdd(const double* a, double s1, const double* b, double s2, double* dst, unsigned n)
{
    kernels().vsMulsMulAdd(a, s1, b, s2, dst, n);
}

void vTLM_vAddMul(const float* a, const float* b, const float* c, float* dst, unsigned n)
{
    kernels().vAddMul(a, b, c, dst, n);
}

void vTLM_vAddMul(const double* a, const double* b, const double* c, double* dst, unsigned n)
{
    kernels().vAddMul(a, b, c, dst, n);
}

void vTLM_vAddsMul(const float* a, const float* b, float s, float* dst, unsigned n)
{
    // vDSP takes the scalar by address, so the address of the parameter copy s is passed. All
    // strides are 1.
    vDSP_vasm(a, 1, b, 1, &s, dst, 1, n);
}

void vTLM_vAddsMul(const double* a, const double* b, double s, double* dst, unsigned n)
{
    vDSP_vasmD(a, 1, b, 1, &s, dst, 1, n);
}

void vTLM_vSubMul(const float* a, const float* b, const float* c, float* dst, unsigned n)
{
    kernels().vSubMul(a, b, c, dst, n);
}

void vTLM_vSubMul(const double* a, const double* b, const double* c, double* dst, unsigned n)
{
    kernels().vSubMul(a, b, c, dst, n);
}

void vTLM_vSubsMul(const float* a, const float* b, float s, float* dst, unsigned n)
{
    kernels().vSubsMul(a, b, s, dst, n);
}

void vTLM_vSubsMul(const double* a, const double* b, double s, double* dst, unsigned n)
{
    kernels().vSubsMul(a, b, s, dst, n);
}

void vTLM_vMulAdd(const float* a, const float* b, const float* c, float* dst, unsigned n)
{
    kernels().vMulAdd(a, b, c, dst, n);
}

void vTLM_vMulAdd(const double* a, const double* b, const double* c, double* dst, unsigned n)
{
    kernels().vMulAdd(a, b, c, dst, n);
}

void vTLM_vMulSub(const float* a, const float* b, const float* c, float* dst, unsigned n)
{
    kernels().vMulSub(a, b, c, dst, n);
}

void vTLM_vMulSub(const double* a, const double* b, const double* c, double* dst, unsigned n)
{
    kernels().vMulSub(a, b, c, dst, n);
}

void vTLM_vMulMul(const float* a, const float* b, const float* c, float* dst, unsigned n)
{
    kernels().vMulMul(a, b, c, dst, n);
}

void vTLM_vMulMul(const double* a, const double* b, const double* c, double* dst, unsigned n)
{
    kernels().vMulMul(a, b, c, dst, n);
}

void vTLM_vMulMulAdd(const float* a, const float* b, const float* c, const float* d, float* dst, unsigned n)
{
    kernels().vMulMulAdd(a, b, c, d, dst, n);
}

void vTLM_vMulMulAdd(const double* a, const double* b, const double* c, const double* d, double* dst, unsigned n)
{
    kernels().vMulMulAdd(a, b, c, d, dst, n);
}

void vTLM_vMulMulSub(const float* a, const float* b, const float* c, const float* d, float* dst, unsigned n)
{
    kernels().vMulMulSub(a, b, c, d, dst, n);
}

void vTLM_vMulMulSub(const double* a, const double* b, const double* c, const double* d, double* dst, unsigned n)
{
    kernels().vMulMulSub(a, b, c, d, dst, n);
}

void vTLM_vMulOneMinus(const float* a, const float* b, float* dst, unsigned n) { mulOneMinus(a, b, dst, n); }
void vTLM_vMulOneMinus(const double* a, const double* b, double* dst, unsigned n) { mulOneMinus(a, b, dst, n); }
// One minus src, formed as src * -1 + 1: 0.25 gives 0.75.
void vTLM_vOneMinus(const float* src, float* dst, unsigned n) { accel::vsmsa(src, -1.0f, 1.0f, dst, n); }
void vTLM_vOneMinus(const double* src, double* dst, unsigned n) { accel::vsmsa(src, -1.0, 1.0, dst, n); }

void vTLM_vNeg(const float* src, float* dst, unsigned n) { accel::vneg(src, dst, n); }
void vTLM_vNeg(const double* src, double* dst, unsigned n) { accel::vneg(src, dst, n); }
void vTLM_vAbs(const float* src, float* dst, unsigned n) { accel::vabs(src, dst, n); }
void vTLM_vAbs(const double* src, double* dst, unsigned n) { accel::vabs(src, dst, n); }
// The in-place overloads read and write the same array, and the kernel set has separate entry
// points for them.
void vTLM_vSq(float* srcDst, unsigned n) { kernels().vSq(srcDst, n); }
void vTLM_vSq(double* srcDst, unsigned n) { kernels().vSq(srcDst, n); }
void vTLM_vSq(const float* src, float* dst, unsigned n) { kernels().vSq(src, dst, n); }
void vTLM_vSq(const double* src, double* dst, unsigned n) { kernels().vSq(src, dst, n); }

// accel::sqrt and accel::rsqrt take the destination first, the reverse of the vTLM_ order, so dst
// and src are swapped here.
void vTLM_vSqrt(const float* src, float* dst, unsigned n) { accel::sqrt(dst, src, n); }
void vTLM_vSqrt(const double* src, double* dst, unsigned n) { accel::sqrt(dst, src, n); }
void vTLM_vInvSqrt(const float* src, float* dst, unsigned n) { accel::rsqrt(dst, src, n); }
void vTLM_vInvSqrt(const double* src, double* dst, unsigned n) { accel::rsqrt(dst, src, n); }
void vTLM_vRec(const float* src, float* dst, unsigned n) { kernels().vRec(src, dst, n); }
void vTLM_vRec(const double* src, double* dst, unsigned n) { kernels().vRec(src, dst, n); }

void vTLM_vCrossfade(const float* a, const float* b, const float* fade, float* dst, unsigned n)
{
    kernels().vCrossfade(a, b, fade, dst, n);
}

void vTLM_vCrossfade(const double* a, const double* b, const double* fade, double* dst, unsigned n)
{
    kernels().vCrossfade(a, b, fade, dst, n);
}

// vDSP_vintb interpolates from its first vector towards its second: b first.
void vTLM_vsCrossfade(const float* a, const float* b, float fade, float* dst, unsigned n)
{
    // Example: fade 0.25, a 8, b 0 gives 0 + 0.25 * (8 - 0) = 2.
    vDSP_vintb(b, 1, a, 1, &fade, dst, 1, n);
}

void vTLM_vsCrossfade(const double* a, const double* b, double fade, double* dst, unsigned n)
{
    vDSP_vintbD(b, 1, a, 1, &fade, dst, 1, n);
}

// Element-wise extremes go straight to vDSP with unit strides and do not depend on the kernel set.
void vTLM_vMax(const float* a, const float* b, float* dst, unsigned n) { vDSP_vmax(a, 1, b, 1, dst, 1, n); }
void vTLM_vMax(const double* a, const double* b, double* dst, unsigned n) { vDSP_vmaxD(a, 1, b, 1, dst, 1, n); }
void vTLM_vMin(const float* a, const float* b, float* dst, unsigned n) { vDSP_vmin(a, 1, b, 1, dst, 1, n); }
void vTLM_vMin(const double* a, const double* b, double* dst, unsigned n) { vDSP_vminD(a, 1, b, 1, dst, 1, n); }
// The magnitude maximum has no vDSP form here and uses the kernel set.
void vTLM_vMaxMag(const float* a, const float* b, float* dst, unsigned n) { kernels().vMaxMag(a, b, dst, n); }
void vTLM_vMaxMag(const double* a, const double* b, double* dst, unsigned n) { kernels().vMaxMag(a, b, dst, n); }
// accel::vthr thresholds: elements below s become s, and the others pass through.
void vTLM_vsMax(const float* src, float s, float* dst, unsigned n) { accel::vthr(src, s, dst, n); }
void vTLM_vsMax(const double* src, double s, double* dst, unsigned n) { accel::vthr(src, s, dst, n); }
// The scalar minimum uses the local loop, so its NaN handling follows smallerOrScalar and not a
// library routine.
void vTLM_vsMin(const float* src, float s, float* dst, unsigned n) { smallerOrScalar(src, s, dst, n); }
void vTLM_vsMin(const double* src, double s, double* dst, unsigned n) { smallerOrScalar(src, s, dst, n); }

// accel::copysign takes the destination first: magnitudes come from a, and signs come from b.
void vTLM_vCopySign(const float* a, const float* b, float* dst, unsigned n) { accel::copysign(dst, a, b, n); }
void vTLM_vCopySign(const double* a, const double* b, double* dst, unsigned n) { accel::copysign(dst, a, b, n); }

// The flag is passed through to the kernel set, which chooses between the negated and the
// unchanged negative values for dst2.
void vTLM_vSignSplit(const float* src, float* dst1, float* dst2, unsigned n, bool flag)
{
    kernels().vSignSplit(src, dst1, dst2, n, flag);
}

void vTLM_vSignSplit(const double* src, double* dst1, double* dst2, unsigned n, bool flag)
{
    kernels().vSignSplit(src, dst1, dst2, n, flag);
}

// Both precisions share the scale template, so the two-pass order and its zero-width behaviour are
// the same for float and double.
void vTLM_vScale(const float* src, TLMRange<float> in, float* dst, TLMRange<float> out, unsigned n)
{
    scale(src, in, dst, out, n);
}

void vTLM_vScale(const double* src, TLMRange<double> in, double* dst, TLMRange<double> out, unsigned n)
{
    scale(src, in, dst, out, n);
}
