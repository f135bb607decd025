#pragma once
// vTLM_ element-wise arithmetic: sums, differences, products and quotients of
// vectors and scalars, their fused forms, negation, magnitude, squares, roots,
// reciprocals, crossfades, element-wise extremes, sign handling and range
// mapping. The conventions of vTLM_DataMovement.h hold; in the comments
// "dst = a + b" stands for dst[i] = a[i] + b[i], i = 0 .. n-1. Results of the
// kernel-backed functions agree between kernel sets up to rounding (the float
// divisions of the SSE4.1 set use a refined reciprocal estimate).

#include "vector/TLMTypes.h"

/** srcDst = srcDst + src. */
void vTLM_vAdd(const float* src, float* srcDst, unsigned n);
void vTLM_vAdd(const double* src, double* srcDst, unsigned n);
/** dst = a + b (int: wraps around on overflow). */
void vTLM_vAdd(const float* a, const float* b, float* dst, unsigned n);
void vTLM_vAdd(const double* a, const double* b, double* dst, unsigned n);
void vTLM_vAdd(const int* a, const int* b, int* dst, unsigned n);
/** dst[i * strideDst] = a[i * strideA] + b[i * strideB]. */
void vTLM_vAdd(const float* a, int strideA, const float* b, int strideB, float* dst, int strideDst, unsigned n);
void vTLM_vAdd(const double* a, int strideA, const double* b, int strideB, double* dst, int strideDst,
               unsigned n);

/** dst = a - b. */
void vTLM_vSub(const float* a, const float* b, float* dst, unsigned n);
void vTLM_vSub(const double* a, const double* b, double* dst, unsigned n);

/** srcDst = srcDst * src. */
void vTLM_vMul(const float* src, float* srcDst, unsigned n);
void vTLM_vMul(const double* src, double* srcDst, unsigned n);
/** dst = a * b. */
void vTLM_vMul(const float* a, const float* b, float* dst, unsigned n);
void vTLM_vMul(const double* a, const double* b, double* dst, unsigned n);
/** dst = a * b formed in the real type and converted back toward zero (7 * 0.5 gives 3, -7 * 0.5 gives -3). */
void vTLM_vMul(const int* a, const float* b, int* dst, unsigned n);
void vTLM_vMul(const int* a, const double* b, int* dst, unsigned n);

/** dst = a / b. */
void vTLM_vDiv(const float* a, const float* b, float* dst, unsigned n);
void vTLM_vDiv(const double* a, const double* b, double* dst, unsigned n);
/** dst = s / src. */
void vTLM_svDiv(float s, const float* src, float* dst, unsigned n);
void vTLM_svDiv(double s, const double* src, double* dst, unsigned n);
/** dst = src + s (int: wraps around). */
void vTLM_vsAdd(const float* src, float s, float* dst, unsigned n);
void vTLM_vsAdd(const double* src, double s, double* dst, unsigned n);
void vTLM_vsAdd(const int* src, int s, int* dst, unsigned n);
/** dst = src * s (int: the low 32 bits of the product). Also the scaling pass of the FFT. */
void vTLM_vsMul(const float* src, float s, float* dst, unsigned n);
void vTLM_vsMul(const double* src, double s, double* dst, unsigned n);
void vTLM_vsMul(const int* src, int s, int* dst, unsigned n);
/** dst = src / s. */
void vTLM_vsDiv(const float* src, float s, float* dst, unsigned n);
void vTLM_vsDiv(const double* src, double s, double* dst, unsigned n);

/** dst = a * s + b. */
void vTLM_vsMulAdd(const float* a, float s, const float* b, float* dst, unsigned n);
void vTLM_vsMulAdd(const double* a, double s, const double* b, double* dst, unsigned n);
/** dst = src * s1 + s2. */
void vTLM_vsMulsAdd(const float* src, float s1, float s2, float* dst, unsigned n);
void vTLM_vsMulsAdd(const double* src, double s1, double s2, double* dst, unsigned n);
/** dst = a * s1 + b * s2. */
void vTLM_vsMulsMulAdd(const float* a, float s1, const float* b, float s2, float* dst, unsigned n);
void vTLM_vsMulsMulAdd(const double* a, double s1, const double* b, double s2, double* dst, unsigned n);
/** dst = (a + b) * c. */
void vTLM_vAddMul(const float* a, const float* b, const float* c, float* dst, unsigned n);
void vTLM_vAddMul(const double* a, const double* b, const double* c, double* dst, unsigned n);
/** dst = (a + b) * s. */
void vTLM_vAddsMul(const float* a, const float* b, float s, float* dst, unsigned n);
void vTLM_vAddsMul(const double* a, const double* b, double s, double* dst, unsigned n);
/** dst = (a - b) * c. */
void vTLM_vSubMul(const float* a, const float* b, const float* c, float* dst, unsigned n);
void vTLM_vSubMul(const double* a, const double* b, const double* c, double* dst, unsigned n);
/** dst = (a - b) * s. */
void vTLM_vSubsMul(const float* a, const float* b, float s, float* dst, unsigned n);
void vTLM_vSubsMul(const double* a, const double* b, double s, double* dst, unsigned n);
/** dst = a * b + c. */
void vTLM_vMulAdd(const float* a, const float* b, const float* c, float* dst, unsigned n);
void vTLM_vMulAdd(const double* a, const double* b, const double* c, double* dst, unsigned n);
/** dst = a * b - c. */
void vTLM_vMulSub(const float* a, const float* b, const float* c, float* dst, unsigned n);
void vTLM_vMulSub(const double* a, const double* b, const double* c, double* dst, unsigned n);
/** dst = a * b * c. */
void vTLM_vMulMul(const float* a, const float* b, const float* c, float* dst, unsigned n);
void vTLM_vMulMul(const double* a, const double* b, const double* c, double* dst, unsigned n);
/** dst = a * b + c * d. */
void vTLM_vMulMulAdd(const float* a, const float* b, const float* c, const float* d, float* dst, unsigned n);
void vTLM_vMulMulAdd(const double* a, const double* b, const double* c, const double* d, double* dst,
                     unsigned n);
/** dst = a * b - c * d. */
void vTLM_vMulMulSub(const float* a, const float* b, const float* c, const float* d, float* dst, unsigned n);
void vTLM_vMulMulSub(const double* a, const double* b, const double* c, const double* d, double* dst,
                     unsigned n);
/** dst = a * (1 - b), computed as -(a * b - a): b = 1 gives 0 for any finite a. */
void vTLM_vMulOneMinus(const float* a, const float* b, float* dst, unsigned n);
void vTLM_vMulOneMinus(const double* a, const double* b, double* dst, unsigned n);
/** dst = 1 - src. */
void vTLM_vOneMinus(const float* src, float* dst, unsigned n);
void vTLM_vOneMinus(const double* src, double* dst, unsigned n);

/** dst = -src. */
void vTLM_vNeg(const float* src, float* dst, unsigned n);
void vTLM_vNeg(const double* src, double* dst, unsigned n);
/** dst = |src|. */
void vTLM_vAbs(const float* src, float* dst, unsigned n);
void vTLM_vAbs(const double* src, double* dst, unsigned n);
/** srcDst = srcDst^2. */
void vTLM_vSq(float* srcDst, unsigned n);
void vTLM_vSq(double* srcDst, unsigned n);
/** dst = src^2. */
void vTLM_vSq(const float* src, float* dst, unsigned n);
void vTLM_vSq(const double* src, double* dst, unsigned n);
/** dst = sqrt(src) (NaN below 0). */
void vTLM_vSqrt(const float* src, float* dst, unsigned n);
void vTLM_vSqrt(const double* src, double* dst, unsigned n);
/** dst = 1 / sqrt(src). */
void vTLM_vInvSqrt(const float* src, float* dst, unsigned n);
void vTLM_vInvSqrt(const double* src, double* dst, unsigned n);
/** dst = 1 / src. */
void vTLM_vRec(const float* src, float* dst, unsigned n);
void vTLM_vRec(const double* src, double* dst, unsigned n);

/** dst = b + fade * (a - b), fade per element: 1 gives a, 0 gives b. */
void vTLM_vCrossfade(const float* a, const float* b, const float* fade, float* dst, unsigned n);
void vTLM_vCrossfade(const double* a, const double* b, const double* fade, double* dst, unsigned n);
/** dst = b + fade * (a - b) with one fade for all elements: 1 gives a, 0 gives b. */
void vTLM_vsCrossfade(const float* a, const float* b, float fade, float* dst, unsigned n);
void vTLM_vsCrossfade(const double* a, const double* b, double fade, double* dst, unsigned n);

/** dst = the larger of a and b. */
void vTLM_vMax(const float* a, const float* b, float* dst, unsigned n);
void vTLM_vMax(const double* a, const double* b, double* dst, unsigned n);
/** dst = the smaller of a and b. */
void vTLM_vMin(const float* a, const float* b, float* dst, unsigned n);
void vTLM_vMin(const double* a, const double* b, double* dst, unsigned n);
/** dst = the larger of |a| and |b|. */
void vTLM_vMaxMag(const float* a, const float* b, float* dst, unsigned n);
void vTLM_vMaxMag(const double* a, const double* b, double* dst, unsigned n);
/** dst = src where src >= s, else s. */
void vTLM_vsMax(const float* src, float s, float* dst, unsigned n);
void vTLM_vsMax(const double* src, double s, double* dst, unsigned n);
/** dst = src where src < s, else s. */
void vTLM_vsMin(const float* src, float s, float* dst, unsigned n);
void vTLM_vsMin(const double* src, double s, double* dst, unsigned n);

/** dst = |a| with the sign of b. */
void vTLM_vCopySign(const float* a, const float* b, float* dst, unsigned n);
void vTLM_vCopySign(const double* a, const double* b, double* dst, unsigned n);
/** Where src > 0: dst1 = src, dst2 = 0; where src < 0: dst1 = 0 and dst2 = -src
    (flag true) or src (flag false); zeros give 0 in both. dst1 must not be src. */
void vTLM_vSignSplit(const float* src, float* dst1, float* dst2, unsigned n, bool flag);
void vTLM_vSignSplit(const double* src, double* dst1, double* dst2, unsigned n, bool flag);

/** Maps the range in onto out: dst = (src - in.lo) * (out.hi - out.lo) / (in.hi - in.lo) + out.lo,
    without clipping (5 in (0, 10) onto (-1, 1) gives 0, 15 gives 2). A
    zero-width in gives infinities or NaN. */
void vTLM_vScale(const float* src, TLMRange<float> in, float* dst, TLMRange<float> out, unsigned n);
void vTLM_vScale(const double* src, TLMRange<double> in, double* dst, TLMRange<double> out, unsigned n);
