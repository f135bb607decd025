#pragma once
// vTLM_ complex functions: conversion between interleaved and split layouts,
// complex sums, products and multiply-accumulates (with the form for packed
// real-transform spectra), magnitudes, and Cartesian/polar conversion. Complex
// operands come as arrays of TLMComplex (interleaved), as TLMSplitComplex
// pairs, or as two arrays (real part first, imaginary part second). The
// conventions of vTLM_DataMovement.h hold.

#include "vector/TLMTypes.h"

/** re[i] = src[2i], im[i] = src[2i + 1]: splits n interleaved pairs held in a plain array. */
void vTLM_vComplexToReal(const float* src, float* re, float* im, unsigned n);
void vTLM_vComplexToReal(const double* src, double* re, double* im, unsigned n);
/** re[i] = src[i].real, im[i] = src[i].imag. */
void vTLM_vComplexToReal(const TLMComplex<float>* src, float* re, float* im, unsigned n);
void vTLM_vComplexToReal(const TLMComplex<double>* src, double* re, double* im, unsigned n);
/** The same into dst's realp and imagp arrays. */
void vTLM_vComplexToReal(const TLMComplex<float>* src, TLMSplitComplex<float>* dst, unsigned n);
void vTLM_vComplexToReal(const TLMComplex<double>* src, TLMSplitComplex<double>* dst, unsigned n);
/** dst[i] = (re[i], im[i]). */
void vTLM_vRealToComplex(const float* re, const float* im, TLMComplex<float>* dst, unsigned n);
void vTLM_vRealToComplex(const double* re, const double* im, TLMComplex<double>* dst, unsigned n);

/** dst = a + b on split arrays. */
void vTLM_zvAdd(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* dstRe, float* dstIm,
                unsigned n);
void vTLM_zvAdd(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* dstRe,
                double* dstIm, unsigned n);

/** dst = a * b (complex product) on interleaved values. */
void vTLM_zvMul(const TLMComplex<float>* a, const TLMComplex<float>* b, TLMComplex<float>* dst, unsigned n);
void vTLM_zvMul(const TLMComplex<double>* a, const TLMComplex<double>* b, TLMComplex<double>* dst, unsigned n);
/** dst = a * b into the arrays that dst names (dst may name a's or b's arrays). */
void vTLM_zvMul(const TLMSplitComplex<float>* a, const TLMSplitComplex<float>* b, const TLMSplitComplex<float>* dst,
                unsigned n);
void vTLM_zvMul(const TLMSplitComplex<double>* a, const TLMSplitComplex<double>* b,
                const TLMSplitComplex<double>* dst, unsigned n);
/** srcDst = srcDst * src. */
void vTLM_zvMul(TLMSplitComplex<float>* srcDst, const TLMSplitComplex<float>* src, unsigned n);
void vTLM_zvMul(TLMSplitComplex<double>* srcDst, const TLMSplitComplex<double>* src, unsigned n);
/** dst = a * b on split arrays. */
void vTLM_zvMul(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* dstRe, float* dstIm,
                unsigned n);
void vTLM_zvMul(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* dstRe,
                double* dstIm, unsigned n);

/** dst = dst + a * b on interleaved values. */
void vTLM_zvMulAdd(const TLMComplex<float>* a, const TLMComplex<float>* b, TLMComplex<float>* dst, unsigned n);
void vTLM_zvMulAdd(const TLMComplex<double>* a, const TLMComplex<double>* b, TLMComplex<double>* dst, unsigned n);
/** dst = dst + a * b on split arrays. With packed, element 0 holds two real
    values of a packed real-transform spectrum (zero frequency in the real
    part, half the sample rate in the imaginary part), and each is multiplied
    as a real: dstRe[0] += aRe[0] * bRe[0], dstIm[0] += aIm[0] * bIm[0]. */
void vTLM_zvMulAdd(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* dstRe,
                   float* dstIm, unsigned n, bool packed);
void vTLM_zvMulAdd(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* dstRe,
                   double* dstIm, unsigned n, bool packed);
/** The same on the pairs' arrays. */
void vTLM_zvMulAdd(const TLMSplitComplex<float>* a, const TLMSplitComplex<float>* b, TLMSplitComplex<float>* dst,
                   unsigned n, bool packed);
void vTLM_zvMulAdd(const TLMSplitComplex<double>* a, const TLMSplitComplex<double>* b,
                   TLMSplitComplex<double>* dst, unsigned n, bool packed);
/** dst1 = dst1 + a * x and dst2 = dst2 + b * x in one pass; packed as in vTLM_zvMulAdd, for both outputs. */
void vTLM_zvMulAdd2(const float* aRe, const float* aIm, const float* bRe, const float* bIm, const float* xRe,
                    const float* xIm, float* dst1Re, float* dst1Im, float* dst2Re, float* dst2Im, unsigned n,
                    bool packed);
void vTLM_zvMulAdd2(const double* aRe, const double* aIm, const double* bRe, const double* bIm, const double* xRe,
                    const double* xIm, double* dst1Re, double* dst1Im, double* dst2Re, double* dst2Im, unsigned n,
                    bool packed);

/** dst = sqrt(re^2 + im^2). */
void vTLM_zvAbs(const float* re, const float* im, float* dst, unsigned n);
void vTLM_zvAbs(const double* re, const double* im, double* dst, unsigned n);
/** dst = sqrt(a^2 + b^2). */
void vTLM_vDist(const float* a, const float* b, float* dst, unsigned n);
void vTLM_vDist(const double* a, const double* b, double* dst, unsigned n);

/** mag = sqrt(x^2 + y^2), phase = atan2(y, x) in radians. When mag is the
    array x or y, (0, 0) gives phase 0; otherwise the platform's atan2(0, 0). */
void vTLM_vCartToPolar(const float* x, const float* y, float* mag, float* phase, unsigned n);
void vTLM_vCartToPolar(const double* x, const double* y, double* mag, double* phase, unsigned n);
/** x = mag * cos(phase), y = mag * sin(phase); phase in radians. */
void vTLM_vPolarToCart(const float* mag, const float* phase, float* x, float* y, unsigned n);
void vTLM_vPolarToCart(const double* mag, const double* phase, double* x, double* y, unsigned n);
/** Identical to vTLM_vPolarToCart. */
void vTLM_vRect(const float* mag, const float* phase, float* x, float* y, unsigned n);
void vTLM_vRect(const double* mag, const double* phase, double* x, double* y, unsigned n);
/** outRe + i outIm = e^(re + i im); expRe receives e^re. */
void vTLM_vExpComplex(const float* re, const float* im, float* expRe, float* outRe, float* outIm, unsigned n);
void vTLM_vExpComplex(const double* re, const double* im, double* expRe, double* outRe, double* outIm, unsigned n);
