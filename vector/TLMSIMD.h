#pragma once
// The kernel interface of the vector library: every block operation of the
// system runs through one process-wide object of a class derived from TLMSIMD,
// chosen at load time from the processor's instruction-set level (see vTLM.h).
//
// The 148 operations, then the destructor, are declared in one fixed order,
// which is the order of the virtual-table slots every kernel class fills
// (slots 0 to 147, and 148 and 149 for the destructor's two entries); never
// reorder them. Where an operation exists for several element types the
// overloads follow each other as float, double (and int).
//
// Common contract of the block kernels (the kernel classes give the exact
// per-element results): n is the element count; nothing is checked or
// reported; a destination may be the very same array as a source unless the
// operation says otherwise, partially overlapping arrays are not supported.
// Every operation is const and stateless: any thread may call any operation at
// once on its own buffers. No operation allocates, locks, throws or touches the
// floating-point control word, except the three control-word operations.

#include "vector/TLMTypes.h"

class TLMSIMD
{
public:
    /** Byte alignment of the class's aligned loads and stores (16, 32 or 64). */
    virtual unsigned getAlignment() const noexcept = 0;
    /** True when p is a multiple of getAlignment(). */
    virtual bool getIsAligned(const float* p) const noexcept = 0;
    virtual bool getIsAligned(const double* p) const noexcept = 0;
    /** Elements per vector register; p is not read. */
    virtual unsigned getNumParallel(const float* p) const noexcept = 0;
    virtual unsigned getNumParallel(const double* p) const noexcept = 0;

    /** *out = sum of src[0..n-1] / n (NaN for n = 0). */
    virtual void mean(const float* src, float* out, unsigned n) const noexcept = 0;
    virtual void mean(const double* src, double* out, unsigned n) const noexcept = 0;
    /** *out = sum of src[i]^2 / n (NaN for n = 0); computed through sumSq. */
    virtual void meanSq(const float* src, float* out, unsigned n) const noexcept = 0;
    virtual void meanSq(const double* src, double* out, unsigned n) const noexcept = 0;
    /** *out = sum of src[i]^2 (0 for n = 0). */
    virtual void sumSq(const float* src, float* out, unsigned n) const noexcept = 0;
    virtual void sumSq(const double* src, double* out, unsigned n) const noexcept = 0;
    /** dst[i] = s / src[i]. */
    virtual void svDiv(float s, const float* src, float* dst, unsigned n) const noexcept = 0;
    virtual void svDiv(double s, const double* src, double* dst, unsigned n) const noexcept = 0;
    /** dst[i] = src[i] with the sign bit cleared. */
    virtual void vAbs(const float* src, float* dst, unsigned n) const noexcept = 0;
    virtual void vAbs(const double* src, double* dst, unsigned n) const noexcept = 0;
    /** srcDst[i] = srcDst[i] + src[i]. */
    virtual void vAdd(const float* src, float* srcDst, unsigned n) const noexcept = 0;
    virtual void vAdd(const double* src, double* srcDst, unsigned n) const noexcept = 0;
    /** dst[i] = a[i] + b[i]. */
    virtual void vAdd(const float* a, const float* b, float* dst, unsigned n) const noexcept = 0;
    virtual void vAdd(const double* a, const double* b, double* dst, unsigned n) const noexcept = 0;
    /** dst[i] = (a[i] + b[i]) * c[i]. */
    virtual void vAddMul(const float* a, const float* b, const float* c, float* dst, unsigned n) const noexcept = 0;
    virtual void vAddMul(const double* a, const double* b, const double* c, double* dst, unsigned n) const noexcept = 0;
    /** re[i] = src[2i], im[i] = src[2i+1]: splits n interleaved pairs. */
    virtual void vComplexToReal(const float* src, float* re, float* im, unsigned n) const noexcept = 0;
    virtual void vComplexToReal(const double* src, double* re, double* im, unsigned n) const noexcept = 0;
    /** re[i] = src[i].real, im[i] = src[i].imag. */
    virtual void vComplexToReal(const TLMComplex<float>* src, float* re, float* im, unsigned n) const noexcept = 0;
    virtual void vComplexToReal(const TLMComplex<double>* src, double* re, double* im, unsigned n) const noexcept = 0;
    /** dst[k] = sum over p < filterLength of a[k + p] * f[strideF * p]: correlation
        for strideF = 1, convolution (f at the last tap) for strideF = -1. a holds
        n + filterLength - 1 elements; strideA and strideDst are not used. */
    virtual void vConv(const float* a, int strideA, const float* f, int strideF, float* dst, int strideDst,
                       unsigned n, unsigned filterLength) const noexcept = 0;
    virtual void vConv(const double* a, int strideA, const double* f, int strideF, double* dst, int strideDst,
                       unsigned n, unsigned filterLength) const noexcept = 0;
    /** dst[i] = magnitude bits of a[i] with the sign bit of b[i]. */
    virtual void vCopySign(const float* a, const float* b, float* dst, unsigned n) const noexcept = 0;
    virtual void vCopySign(const double* a, const double* b, double* dst, unsigned n) const noexcept = 0;
    /** dst[i] = (a[i] - b[i]) * fade[i] + b[i]: fade 0 gives b, fade 1 gives a. */
    virtual void vCrossfade(const float* a, const float* b, const float* fade, float* dst, unsigned n) const noexcept = 0;
    virtual void vCrossfade(const double* a, const double* b, const double* fade, double* dst, unsigned n) const noexcept = 0;
    /** dst[i] = a[i] / b[i]. */
    virtual void vDiv(const float* a, const float* b, float* dst, unsigned n) const noexcept = 0;
    virtual void vDiv(const double* a, const double* b, double* dst, unsigned n) const noexcept = 0;
    /** *out = sum of a[i] * b[i] (0 for n = 0). */
    virtual void dotProduct(const float* a, const float* b, float* out, unsigned n) const noexcept = 0;
    virtual void dotProduct(const double* a, const double* b, double* out, unsigned n) const noexcept = 0;
    /** *out1 = sum of a[i] * c[i], then *out2 = sum of b[i] * c[i], in one pass. */
    virtual void dotProduct2(const float* a, const float* b, const float* c, float* out1, float* out2,
                             unsigned n) const noexcept = 0;
    virtual void dotProduct2(const double* a, const double* b, const double* c, double* out1, double* out2,
                             unsigned n) const noexcept = 0;
    /** The calling thread's floating-point control and status word (MXCSR). */
    virtual unsigned getCSR() const noexcept = 0;
    /** Loads csr as the calling thread's control and status word. */
    virtual void setCSR(unsigned csr) const noexcept = 0;
    /** Sets (on) or clears denormals-are-zero (0x40), then flush-to-zero
        (0x8000), in two loads of the calling thread's control word. */
    virtual void setDAZFTZ(bool on) const noexcept = 0;
    /** dst[i] = min(max(src[i], lo), hi), NaN becoming lo. */
    virtual void vClip(const float* src, float lo, float hi, float* dst, unsigned n) const noexcept = 0;
    virtual void vClip(const double* src, double lo, double hi, double* dst, unsigned n) const noexcept = 0;
    /** dst[i] = +0. */
    virtual void vClr(float* dst, unsigned n) const noexcept = 0;
    virtual void vClr(double* dst, unsigned n) const noexcept = 0;
    /** dst[k] = sum over p < filterLength of src[k * factor + p] * filter[p]. */
    virtual void vDownsample(const float* src, int factor, const float* filter, unsigned filterLength, float* dst,
                             unsigned n) const noexcept = 0;
    virtual void vDownsample(const double* src, int factor, const double* filter, unsigned filterLength,
                             double* dst, unsigned n) const noexcept = 0;
    /** vDownsample of two sources with one filter and factor. */
    virtual void vDownsample2(const float* src1, const float* src2, int factor, const float* filter,
                              unsigned filterLength, float* dst1, float* dst2, unsigned n) const noexcept = 0;
    virtual void vDownsample2(const double* src1, const double* src2, int factor, const double* filter,
                              unsigned filterLength, double* dst1, double* dst2, unsigned n) const noexcept = 0;
    /** dst[i] = value. */
    virtual void vFill(float* dst, float value, unsigned n) const noexcept = 0;
    virtual void vFill(double* dst, double value, unsigned n) const noexcept = 0;
    /** dst[i] = src[i] rounded toward minus infinity. */
    virtual void vFloor(const float* src, float* dst, unsigned n) const noexcept = 0;
    virtual void vFloor(const double* src, double* dst, unsigned n) const noexcept = 0;
    /** dst[i] = src[i] - trunc(src[i]) (sign of src[i]). */
    virtual void vFrac(const float* src, float* dst, unsigned n) const noexcept = 0;
    virtual void vFrac(const double* src, double* dst, unsigned n) const noexcept = 0;
    /** Quadratic interpolation of table at positions (table-index units). */
    virtual void vInterpQuad(const float* table, const float* positions, float* dst, unsigned n) const noexcept = 0;
    virtual void vInterpQuad(const double* table, const double* positions, double* dst,
                             unsigned n) const noexcept = 0;
    /** dst[i] = the larger of a[i] and b[i]. */
    virtual void vMax(const float* a, const float* b, float* dst, unsigned n) const noexcept = 0;
    virtual void vMax(const double* a, const double* b, double* dst, unsigned n) const noexcept = 0;
    /** dst[i] = the larger of |a[i]| and |b[i]| (always a magnitude). */
    virtual void vMaxMag(const float* a, const float* b, float* dst, unsigned n) const noexcept = 0;
    virtual void vMaxMag(const double* a, const double* b, double* dst, unsigned n) const noexcept = 0;
    /** srcDst[i] = srcDst[i] * src[i]. */
    virtual void vMul(const float* src, float* srcDst, unsigned n) const noexcept = 0;
    virtual void vMul(const double* src, double* srcDst, unsigned n) const noexcept = 0;
    /** dst[i] = a[i] * b[i]. */
    virtual void vMul(const float* a, const float* b, float* dst, unsigned n) const noexcept = 0;
    virtual void vMul(const double* a, const double* b, double* dst, unsigned n) const noexcept = 0;
    /** dst[i] = trunc(a[i] * b[i]) computed in the real type; NaN or out of
        range gives -2147483648. */
    virtual void vMul(const int* a, const float* b, int* dst, unsigned n) const noexcept = 0;
    virtual void vMul(const int* a, const double* b, int* dst, unsigned n) const noexcept = 0;
    /** dst[i] = a[i] * b[i] + c[i]. */
    virtual void vMulAdd(const float* a, const float* b, const float* c, float* dst, unsigned n) const noexcept = 0;
    virtual void vMulAdd(const double* a, const double* b, const double* c, double* dst, unsigned n) const noexcept = 0;
    /** dst[i] = (a[i] * b[i]) * c[i]. */
    virtual void vMulMul(const float* a, const float* b, const float* c, float* dst, unsigned n) const noexcept = 0;
    virtual void vMulMul(const double* a, const double* b, const double* c, double* dst, unsigned n) const noexcept = 0;
    /** dst[i] = a[i] * b[i] + c[i] * d[i]. */
    virtual void vMulMulAdd(const float* a, const float* b, const float* c, const float* d, float* dst,
                            unsigned n) const noexcept = 0;
    virtual void vMulMulAdd(const double* a, const double* b, const double* c, const double* d, double* dst,
                            unsigned n) const noexcept = 0;
    /** dst[i] = a[i] * b[i] - c[i] * d[i]. */
    virtual void vMulMulSub(const float* a, const float* b, const float* c, const float* d, float* dst,
                            unsigned n) const noexcept = 0;
    virtual void vMulMulSub(const double* a, const double* b, const double* c, const double* d, double* dst,
                            unsigned n) const noexcept = 0;
    /** dst[i] = a[i] * b[i] - c[i]. */
    virtual void vMulSub(const float* a, const float* b, const float* c, float* dst, unsigned n) const noexcept = 0;
    virtual void vMulSub(const double* a, const double* b, const double* c, double* dst, unsigned n) const noexcept = 0;
    /** dst[i] = src[i] with the sign bit inverted. */
    virtual void vNeg(const float* src, float* dst, unsigned n) const noexcept = 0;
    virtual void vNeg(const double* src, double* dst, unsigned n) const noexcept = 0;
    /** dst[i] = c[0] * x^(count-1) + ... + c[count-1], x = src[i]; coefficients
        from the highest power down. */
    virtual void vPoly(const float* src, const float* coefficients, unsigned count, float* dst,
                       unsigned n) const noexcept = 0;
    virtual void vPoly(const double* src, const double* coefficients, unsigned count, double* dst,
                       unsigned n) const noexcept = 0;
    /** dst[i] = 1 / src[i]. */
    virtual void vRec(const float* src, float* dst, unsigned n) const noexcept = 0;
    virtual void vRec(const double* src, double* dst, unsigned n) const noexcept = 0;
    /** dst[i] = src[i] / s. */
    virtual void vsDiv(const float* src, float s, float* dst, unsigned n) const noexcept = 0;
    virtual void vsDiv(const double* src, double s, double* dst, unsigned n) const noexcept = 0;
    /** Positive part of src to dst1, negative part to dst2 (its magnitude when
        flag is true, the negative value itself when false). dst1 must not be src. */
    virtual void vSignSplit(const float* src, float* dst1, float* dst2, unsigned n, bool flag) const noexcept = 0;
    virtual void vSignSplit(const double* src, double* dst1, double* dst2, unsigned n,
                            bool flag) const noexcept = 0;
    /** Fills index with 0 .. n-1 ordered by src (ascending or descending). */
    virtual void vSortIndex(const float* src, int* index, unsigned n, bool ascending) const noexcept = 0;
    virtual void vSortIndex(const double* src, int* index, unsigned n, bool ascending) const noexcept = 0;
    /** dst[i] = a[i] - b[i]. */
    virtual void vSub(const float* a, const float* b, float* dst, unsigned n) const noexcept = 0;
    virtual void vSub(const double* a, const double* b, double* dst, unsigned n) const noexcept = 0;
    /** dst[i] = src[i] + s (int: modulo 2^32). */
    virtual void vsAdd(const float* src, float s, float* dst, unsigned n) const noexcept = 0;
    virtual void vsAdd(const double* src, double s, double* dst, unsigned n) const noexcept = 0;
    virtual void vsAdd(const int* src, int s, int* dst, unsigned n) const noexcept = 0;
    /** dst[i] = src[i] * s (int: low 32 bits of the product). */
    virtual void vsMul(const float* src, float s, float* dst, unsigned n) const noexcept = 0;
    virtual void vsMul(const double* src, double s, double* dst, unsigned n) const noexcept = 0;
    virtual void vsMul(const int* src, int s, int* dst, unsigned n) const noexcept = 0;
    /** dst[i] = a[i] * s + b[i]. */
    virtual void vsMulAdd(const float* a, float s, const float* b, float* dst, unsigned n) const noexcept = 0;
    virtual void vsMulAdd(const double* a, double s, const double* b, double* dst, unsigned n) const noexcept = 0;
    /** dst[i] = src[i] * s1 + s2. */
    virtual void vsMulsAdd(const float* src, float s1, float s2, float* dst, unsigned n) const noexcept = 0;
    virtual void vsMulsAdd(const double* src, double s1, double s2, double* dst, unsigned n) const noexcept = 0;
    /** dst[i] = a[i] * s1 + b[i] * s2. */
    virtual void vsMulsMulAdd(const float* a, float s1, const float* b, float s2, float* dst,
                              unsigned n) const noexcept = 0;
    virtual void vsMulsMulAdd(const double* a, double s1, const double* b, double s2, double* dst,
                              unsigned n) const noexcept = 0;
    /** dst[i] = (a[i] - b[i]) * c[i]. */
    virtual void vSubMul(const float* a, const float* b, const float* c, float* dst, unsigned n) const noexcept = 0;
    virtual void vSubMul(const double* a, const double* b, const double* c, double* dst, unsigned n) const noexcept = 0;
    /** dst[i] = (a[i] - b[i]) * s. */
    virtual void vSubsMul(const float* a, const float* b, float s, float* dst, unsigned n) const noexcept = 0;
    virtual void vSubsMul(const double* a, const double* b, double s, double* dst, unsigned n) const noexcept = 0;
    /** srcDst[i] = srcDst[i] * srcDst[i]. */
    virtual void vSq(float* srcDst, unsigned n) const noexcept = 0;
    virtual void vSq(double* srcDst, unsigned n) const noexcept = 0;
    /** dst[i] = src[i] * src[i]. */
    virtual void vSq(const float* src, float* dst, unsigned n) const noexcept = 0;
    virtual void vSq(const double* src, double* dst, unsigned n) const noexcept = 0;
    /** Exchanges a[i] and b[i], element by element in ascending order. */
    virtual void vSwap(float* a, float* b, unsigned n) const noexcept = 0;
    virtual void vSwap(double* a, double* b, unsigned n) const noexcept = 0;
    /** Linear table look-up at q = src[i] * scale + offset, held to the table's
        ends (NaN gives table[0]). */
    virtual void vTabi(const float* src, float scale, float offset, const float* table, unsigned tableLength,
                       float* dst, unsigned n) const noexcept = 0;
    virtual void vTabi(const double* src, double scale, double offset, const double* table, unsigned tableLength,
                       double* dst, unsigned n) const noexcept = 0;
    /** As vTabi, continued linearly beyond either end of the table. */
    virtual void vTabiExtrp(const float* src, float scale, float offset, const float* table, unsigned tableLength,
                            float* dst, unsigned n) const noexcept = 0;
    virtual void vTabiExtrp(const double* src, double scale, double offset, const double* table,
                            unsigned tableLength, double* dst, unsigned n) const noexcept = 0;
    /** dst[i] = src[i] if src[i] > threshold, else threshold. */
    virtual void vThreshold(const float* src, float threshold, float* dst, unsigned n) const noexcept = 0;
    virtual void vThreshold(const double* src, double threshold, double* dst, unsigned n) const noexcept = 0;
    /** dst[i] = c if src[i] > threshold, else -c. */
    virtual void vThreshSignedConst(const float* src, float threshold, float c, float* dst,
                                    unsigned n) const noexcept = 0;
    virtual void vThreshSignedConst(const double* src, double threshold, double c, double* dst,
                                    unsigned n) const noexcept = 0;
    /** Triangle wave of period 1/s2 and peak s1 at x = src[i]. */
    virtual void vTri(const float* src, float s1, float s2, float* dst, unsigned n) const noexcept = 0;
    virtual void vTri(const double* src, double s1, double s2, double* dst, unsigned n) const noexcept = 0;
    /** Triangle wave of period 1 and peak 1 at x = src[i]. */
    virtual void vTriNorm(const float* src, float* dst, unsigned n) const noexcept = 0;
    virtual void vTriNorm(const double* src, double* dst, unsigned n) const noexcept = 0;
    /** Split complex addition: dst = a + b. */
    virtual void zvAdd(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* dstRe,
                       float* dstIm, unsigned n) const noexcept = 0;
    virtual void zvAdd(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* dstRe,
                       double* dstIm, unsigned n) const noexcept = 0;
    /** Interleaved complex product: dst[i] = a[i] * b[i]. */
    virtual void zvMul(const TLMComplex<float>* a, const TLMComplex<float>* b, TLMComplex<float>* dst,
                       unsigned n) const noexcept = 0;
    virtual void zvMul(const TLMComplex<double>* a, const TLMComplex<double>* b, TLMComplex<double>* dst,
                       unsigned n) const noexcept = 0;
    /** Split complex product: the arrays named by dst receive a[i] * b[i]. */
    virtual void zvMul(const TLMSplitComplex<float>* a, const TLMSplitComplex<float>* b,
                       const TLMSplitComplex<float>* dst, unsigned n) const noexcept = 0;
    virtual void zvMul(const TLMSplitComplex<double>* a, const TLMSplitComplex<double>* b,
                       const TLMSplitComplex<double>* dst, unsigned n) const noexcept = 0;
    /** Split complex product in place: srcDst[i] = srcDst[i] * src[i]. */
    virtual void zvMul(const TLMSplitComplex<float>* srcDst, const TLMSplitComplex<float>* src,
                       unsigned n) const noexcept = 0;
    virtual void zvMul(const TLMSplitComplex<double>* srcDst, const TLMSplitComplex<double>* src,
                       unsigned n) const noexcept = 0;
    /** Interleaved complex multiply-accumulate: dst[i] = dst[i] + a[i] * b[i]. */
    virtual void zvMulAdd(const TLMComplex<float>* a, const TLMComplex<float>* b, TLMComplex<float>* dst,
                          unsigned n) const noexcept = 0;
    virtual void zvMulAdd(const TLMComplex<double>* a, const TLMComplex<double>* b, TLMComplex<double>* dst,
                          unsigned n) const noexcept = 0;
    /** Split complex multiply-accumulate: dst[i] = dst[i] + a[i] * b[i]. */
    virtual void zvMulAdd(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* dstRe,
                          float* dstIm, unsigned n) const noexcept = 0;
    virtual void zvMulAdd(const double* aRe, const double* aIm, const double* bRe, const double* bIm,
                          double* dstRe, double* dstIm, unsigned n) const noexcept = 0;
    /** Two split multiply-accumulates sharing x: dst1 += a * x, dst2 += b * x. */
    virtual void zvMulAdd2(const float* aRe, const float* aIm, const float* bRe, const float* bIm,
                           const float* xRe, const float* xIm, float* dst1Re, float* dst1Im, float* dst2Re,
                           float* dst2Im, unsigned n) const noexcept = 0;
    virtual void zvMulAdd2(const double* aRe, const double* aIm, const double* bRe, const double* bIm,
                           const double* xRe, const double* xIm, double* dst1Re, double* dst1Im, double* dst2Re,
                           double* dst2Im, unsigned n) const noexcept = 0;

    /** A bank of rows filters on two sources: for each row r < rows and k < n,
        dst1[r * n + k] = sum over p < span of src1[k + p] * taps[r * span + p]
        and dst2 likewise from src2, each output summed as vDownsample (factor
        1) sums it with the row's taps; peaks[k] = the largest |output| of
        column k over every row of both destinations, passing over NaN (0 for
        no rows). src1 and src2 hold n + span - 1 elements, taps rows * span,
        dst1 and dst2 rows * n, peaks n (no aliasing). */
    virtual void vFilterBank2(const float* src1, const float* src2, const float* taps, unsigned span,
                              unsigned rows, float* dst1, float* dst2, float* peaks, unsigned n) const noexcept = 0;

    /** *out = the largest |src[i]|, passing over NaN elements; 0 for n = 0
        or when every element is NaN. */
    virtual void maxMag(const float* src, float* out, unsigned n) const noexcept = 0;
    virtual void maxMag(const double* src, double* out, unsigned n) const noexcept = 0;

    /** *out1 = dotProduct(a, b1) and *out2 = dotProduct(a, b2), each to the
        bits of that call, where the set can in one pass over a. */
    virtual void dotProductPair(const double* a, const double* b1, const double* b2, double* out1, double* out2,
                                unsigned n) const noexcept = 0;

    /** dst[i] = src[i] rounded to float by the control word's rounding. */
    virtual void vNarrow(const double* src, float* dst, unsigned n) const noexcept = 0;
    /** dst[i] = src[i] widened to double (exact). */
    virtual void vWiden(const float* src, double* dst, unsigned n) const noexcept = 0;

    /** *out = the smallest |src[i]|: +inf for n = 0, NaN when some element
        is NaN. */
    virtual void minMag(const float* src, float* out, unsigned n) const noexcept = 0;
    virtual void minMag(const double* src, double* out, unsigned n) const noexcept = 0;
    /** vNarrow, also telling whether every dst[i] is finite. */
    virtual bool vNarrowFinite(const double* src, float* dst, unsigned n) const noexcept = 0;

    /** Two biquad sections in series, in double precision, on up to four
        channels side by side: for c < channels (1 to 4; anything else does
        nothing) and i < n, dst[c][i] is the output for src[c][i].
        coefficients holds b0 b1 b2 a1 a2 of the first section, then of the
        second (a0 = 1), for every channel. memory[c] holds channel c's eight
        values x1 x2 y1 y2 of the first section, then of the second (direct
        form I: the last two inputs and outputs), read before the first
        sample and written after the last. Each output is
        y = b0 x + b1 x1 + b2 x2 + (-a2) y2 + (-a1) y1, summed in that order,
        every product rounded before it is added (fused into the sum in the
        sets with fused multiply-add). A channel's outputs and memory depend
        only on its own inputs, memory and the coefficients: not on the other
        channels, nor on how a signal is split into calls. No array may
        overlap another. */
    virtual void vTwoBiquads(const float* const* src, double* const* dst, double* const* memory, unsigned channels,
                             const double* coefficients, unsigned n) const noexcept = 0;

    /** Destroying the object through a TLMSIMD pointer releases it. Defined
        out of line, in baseline code: an inline destructor (and the vtable it
        anchors) would be emitted by every kernel translation unit too, and the
        linker could keep a copy compiled for a wider instruction set. */
    virtual ~TLMSIMD();

protected:
    /** Out of line for the same reason as the destructor. */
    TLMSIMD() noexcept;
    TLMSIMD(const TLMSIMD&) = delete;
    TLMSIMD& operator=(const TLMSIMD&) = delete;
};
