#pragma once
// vTLM_ data movement: copies and type conversions, overlapping moves, clears,
// fills, swaps and reversal.
//
// Conventions of every vTLM_ function (this header and the other vTLM_*.h):
// sources come first, then destinations, then the element count n, then an
// option; scalars are passed by value; a stride follows the array it applies
// to. Nothing is checked: no null pointers, alignment, lengths or overlap;
// alignment only selects the kernels' faster path. n = 0 reads and writes no
// element (reductions still store their result). A destination may be the very
// same array as a source in the element-wise functions unless a declaration
// says otherwise; partial overlap is allowed only in vTLM_vMove. Every
// function may be called from any thread at once on its own buffers, and none
// allocates, locks or throws (vTLM_vInterp's unknown type and the FFT set-ups
// apart).

#include "vector/TLMTypes.h"

/** dst[i] = src[i], a plain block copy; the arrays must not overlap. */
void vTLM_vCopy(const int* src, int* dst, unsigned n);
void vTLM_vCopy(const unsigned long* src, unsigned long* dst, unsigned n);
void vTLM_vCopy(const unsigned int* src, unsigned int* dst, unsigned n);
void vTLM_vCopy(const bool* src, bool* dst, unsigned n);
void vTLM_vCopy(const char* src, char* dst, unsigned n);
void vTLM_vCopy(const short* src, short* dst, unsigned n);
void vTLM_vCopy(const float* src, float* dst, unsigned n);
void vTLM_vCopy(const double* src, double* dst, unsigned n);
/** vTLM_vCopy from double to float, true when every element is finite as a
    float (NaN, infinities and values beyond float's range are not): the
    copy and the check in one pass. */
bool vTLM_vCopyFinite(const double* src, float* dst, unsigned n);

/** dst[i * dstStride] = src[i * srcStride]. The strides are handed to BLAS's
    signed increments unchanged, so a stride above 2^31 - 1 acts as negative
    (BLAS then walks the array from its far end). */
void vTLM_vCopy(const float* src, unsigned srcStride, float* dst, unsigned dstStride, unsigned n);
void vTLM_vCopy(const double* src, unsigned srcStride, double* dst, unsigned dstStride, unsigned n);

/** dst[i] = src[i] converted to the real type (int to float rounds above 2^24). */
void vTLM_vCopy(const int* src, float* dst, unsigned n);
void vTLM_vCopy(const int* src, double* dst, unsigned n);

/** dst[i] = src[i] converted to the real type, not scaled (1000 gives 1000.0). */
void vTLM_vCopy(const short* src, float* dst, unsigned n);
void vTLM_vCopy(const short* src, double* dst, unsigned n);

/** dst[i] = src[i] converted to int or short: Truncate rounds toward zero,
    Nearest (any non-zero mode) to the nearest integer with halfway cases to
    even. Values beyond the target's range saturate at its limits; NaN gives 0. */
void vTLM_vCopy(const float* src, int* dst, unsigned n, vTLM_RoundingMode mode);
void vTLM_vCopy(const double* src, int* dst, unsigned n, vTLM_RoundingMode mode);
void vTLM_vCopy(const float* src, short* dst, unsigned n, vTLM_RoundingMode mode);
void vTLM_vCopy(const double* src, short* dst, unsigned n, vTLM_RoundingMode mode);

/** dst[i * dstStride] = src[i * srcStride] converted from int to the real type. */
void vTLM_vCopy(const int* src, int srcStride, float* dst, int dstStride, unsigned n);
void vTLM_vCopy(const int* src, int srcStride, double* dst, int dstStride, unsigned n);

/** dst[i * dstStride] = src[i * srcStride] truncated toward zero to int, saturating. */
void vTLM_vCopy(const float* src, int srcStride, int* dst, int dstStride, unsigned n);
void vTLM_vCopy(const double* src, int srcStride, int* dst, int dstStride, unsigned n);

/** dst[i] = src[i] rounded to float (to nearest). */
void vTLM_vCopy(const double* src, float* dst, unsigned n);
/** dst[i] = src[i] widened to double (exact). */
void vTLM_vCopy(const float* src, double* dst, unsigned n);

/** dst[i] = src[i]; the arrays may overlap in any way. */
void vTLM_vMove(const float* src, float* dst, unsigned n);
void vTLM_vMove(const double* src, double* dst, unsigned n);

/** Sets the n elements to zero bits. */
void vTLM_vClr(float* dst, unsigned n);
void vTLM_vClr(double* dst, unsigned n);
void vTLM_vClr(unsigned int* dst, unsigned n);
void vTLM_vClr(char* dst, unsigned n);
void vTLM_vClr(int* dst, unsigned n);
void vTLM_vClr(short* dst, unsigned n);

/** dst[i * stride] = 0 (stride 2 and n 3 clear elements 0, 2 and 4 only). */
void vTLM_vClr(float* dst, int stride, unsigned n);
void vTLM_vClr(double* dst, int stride, unsigned n);

/** dst[i] = value. */
void vTLM_vFill(float* dst, float value, unsigned n);
void vTLM_vFill(double* dst, double value, unsigned n);
void vTLM_vFill(unsigned int* dst, unsigned int value, unsigned n);
void vTLM_vFill(short* dst, short value, unsigned n);
void vTLM_vFill(int* dst, int value, unsigned n);
void vTLM_vFill(char* dst, char value, unsigned n);

/** Exchanges the contents of a and b. */
void vTLM_vSwap(float* a, float* b, unsigned n);
void vTLM_vSwap(double* a, double* b, unsigned n);

/** Reverses the order of the n elements in place. */
void vTLM_vReverse(float* srcDst, unsigned n);
void vTLM_vReverse(double* srcDst, unsigned n);
