#pragma once
// vTLM_ elementary functions: exponentials and logarithms in several bases,
// powers, trigonometric functions, the normalised sinc, amplitude/decibel
// conversion, floor, nearest integer, fractional part and the removal of
// subnormal values. Base changes and decibel conversions multiply by a fixed
// constant (float: the nearest float of the double constant). Angles are in
// radians. The conventions of vTLM_DataMovement.h hold.

#include "vector/TLMTypes.h"

/** dst = e^src. */
void vTLM_vExp(const float* src, float* dst, unsigned n);
void vTLM_vExp(const double* src, double* dst, unsigned n);
/** dst = 2^src, computed as e^(src * ln 2). */
void vTLM_vExp2(const float* src, float* dst, unsigned n);
void vTLM_vExp2(const double* src, double* dst, unsigned n);
/** dst = base^src, computed as e^(src * ln(base)). */
void vTLM_vExpConstBase(float base, const float* src, float* dst, unsigned n);
void vTLM_vExpConstBase(double base, const double* src, double* dst, unsigned n);
/** dst = ln(src) (-inf at 0, NaN below 0). */
void vTLM_vLog(const float* src, float* dst, unsigned n);
void vTLM_vLog(const double* src, double* dst, unsigned n);
/** dst = log2(src), computed as ln(src) / ln 2. */
void vTLM_vLog2(const float* src, float* dst, unsigned n);
void vTLM_vLog2(const double* src, double* dst, unsigned n);
/** dst = base^exponent, the C library's pow (a negative base with an integer exponent is defined). */
void vTLM_vPow(const float* base, const float* exponent, float* dst, unsigned n);
void vTLM_vPow(const double* base, const double* exponent, double* dst, unsigned n);
/** dst = src^p, computed as e^(p * ln(src)): NaN for a negative src, unlike vTLM_vPow. */
void vTLM_vConstantPow(const float* src, float p, float* dst, unsigned n);
void vTLM_vConstantPow(const double* src, double p, double* dst, unsigned n);
/** dst = sin(src). */
void vTLM_vSin(const float* src, float* dst, unsigned n);
void vTLM_vSin(const double* src, double* dst, unsigned n);
/** dst = cos(src). */
void vTLM_vCos(const float* src, float* dst, unsigned n);
void vTLM_vCos(const double* src, double* dst, unsigned n);
/** sinDst = sin(src), cosDst = cos(src). */
void vTLM_vSinCos(const float* src, float* sinDst, float* cosDst, unsigned n);
void vTLM_vSinCos(const double* src, double* sinDst, double* cosDst, unsigned n);
/** dst = atan(src). */
void vTLM_vAtan(const float* src, float* dst, unsigned n);
void vTLM_vAtan(const double* src, double* dst, unsigned n);
/** dst = atan2(a, b), a being the ordinate. */
void vTLM_vAtan2(const float* a, const float* b, float* dst, unsigned n);
void vTLM_vAtan2(const double* a, const double* b, double* dst, unsigned n);
/** dst = sin(pi x) / (pi x), 1 where pi x is zero. x is a work array: on
    return it holds pi x, with 1 where that product was zero. dst must not be x. */
void vTLM_vSincD(float* x, float* dst, unsigned n);
void vTLM_vSincD(double* x, double* dst, unsigned n);
/** dst = 20 log10(src) in dB (0 gives -inf). */
void vTLM_vAmpToDecibels(const float* src, float* dst, unsigned n);
void vTLM_vAmpToDecibels(const double* src, double* dst, unsigned n);
/** dst = 10^(src / 20): src in dB to a linear amplitude. */
void vTLM_vDecibelsToAmp(const float* src, float* dst, unsigned n);
void vTLM_vDecibelsToAmp(const double* src, double* dst, unsigned n);
/** dst = the largest integer <= src. */
void vTLM_vFloor(const float* src, float* dst, unsigned n);
void vTLM_vFloor(const double* src, double* dst, unsigned n);
/** dst = the nearest integer to src, halfway cases to even. */
void vTLM_vRound(const float* src, float* dst, unsigned n);
void vTLM_vRound(const double* src, double* dst, unsigned n);
/** dst = src - trunc(src): the fractional part with the sign of src (-2.25 gives -0.25). */
void vTLM_vFrac(const float* src, float* dst, unsigned n);
void vTLM_vFrac(const double* src, double* dst, unsigned n);
/** dst = src, except that subnormal values become +0. */
void vTLM_vUndenormalize(const float* src, float* dst, unsigned n);
void vTLM_vUndenormalize(const double* src, double* dst, unsigned n);
