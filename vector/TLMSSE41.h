/*
 * Declares TLMSSE41, which implements the TLMSIMD kernel interface with SSE4.1 16-byte vectors and
 * adds no data members of its own. Every member function apart from the constructor and destructor
 * is a const noexcept override. Callers therefore hold the object through TLMSIMD and reach each
 * kernel by a virtual call, and an exception escaping a kernel would end the program through
 * std::terminate. Most kernels come in a float and a double overload chosen by the pointer types,
 * and a few add int or complex forms. Results go through the dst, out or srcDst pointers the
 * caller passes, so the caller owns and sizes every array.
 */
#pragma once
// TLMSSE41: the baseline kernel set, SSE4.1 with 16-byte vectors (4 float,
// 2 double lanes), no fused multiply-add. Its per-element results are the
// reference the wider kernel sets repeat. The kernels live in the
// TLMSSE41*.cpp files, compiled with the baseline flags only.
//
// Every kernel follows one shape unless its file says otherwise: a blocked
// length nb = n - n % B (B = one, two or four vectors, fixed per kernel), one
// alignment test over every array the main loop touches, aligned and unaligned
// main loops that compute identical values, and a scalar tail in ascending
// order. Each step reads its sources before it stores, so a destination may be
// the very same array as a source. No kernel allocates, locks or throws.

#include "vector/TLMSIMD.h"

// Declares no data members and defaults its constructor and destructor, so an object of this class
// carries only what TLMSIMD itself holds.
class TLMSSE41 : public TLMSIMD
{
public:
    TLMSSE41() noexcept = default;
    // Marked override, which the language allows only if TLMSIMD declares a virtual destructor, so
    // deleting a TLMSSE41 through a TLMSIMD pointer runs this destructor.
    ~TLMSSE41() override = default;

    unsigned getAlignment() const noexcept override;
    bool getIsAligned(const float* p) const noexcept override;
    bool getIsAligned(const double* p) const noexcept override;
    unsigned getNumParallel(const float* p) const noexcept override;
    unsigned getNumParallel(const double* p) const noexcept override;
    void mean(const float* src, float* out, unsigned n) const noexcept override;
    void mean(const double* src, double* out, unsigned n) const noexcept override;
    void meanSq(const float* src, float* out, unsigned n) const noexcept override;
    void meanSq(const double* src, double* out, unsigned n) const noexcept override;
    void sumSq(const float* src, float* out, unsigned n) const noexcept override;
    void sumSq(const double* src, double* out, unsigned n) const noexcept override;
    // Computes dst[i] = s / src[i], with the scalar as dividend, unlike vsDiv where it is the
    // divisor. For float, elements inside a block take the refined reciprocal estimate while tail
    // elements are divided exactly, so a value need not give the same bits in both places.
    void svDiv(float s, const float* src, float* dst, unsigned n) const noexcept override;
    void svDiv(double s, const double* src, double* dst, unsigned n) const noexcept override;
    void vAbs(const float* src, float* dst, unsigned n) const noexcept override;
    void vAbs(const double* src, double* dst, unsigned n) const noexcept override;
    // In-place accumulation: srcDst[i] becomes srcDst[i] + src[i]. Both values are read before the
    // store, so src may even be srcDst itself, which doubles every element.
    void vAdd(const float* src, float* srcDst, unsigned n) const noexcept override;
    void vAdd(const double* src, double* srcDst, unsigned n) const noexcept override;
    // dst[i] = a[i] + b[i] for each i below n; dst may be a or b, and n = 0 writes nothing.
    void vAdd(const float* a, const float* b, float* dst, unsigned n) const noexcept override;
    void vAdd(const double* a, const double* b, double* dst, unsigned n) const noexcept override;
    // dst[i] = (a[i] + b[i]) * c[i], with the sum rounded before the product. In float, a = 1, b =
    // 2^-24, c = 3 gives exactly 3, because 1 + 2^-24 rounds back to 1 before the multiply.
    void vAddMul(const float* a, const float* b, const float* c, float* dst, unsigned n) const noexcept override;
    void vAddMul(const double* a, const double* b, const double* c, double* dst, unsigned n) const noexcept override;
    void vComplexToReal(const float* src, float* re, float* im, unsigned n) const noexcept override;
    void vComplexToReal(const double* src, double* re, double* im, unsigned n) const noexcept override;
    void vComplexToReal(const TLMComplex<float>* src, float* re, float* im, unsigned n) const noexcept override;
    void vComplexToReal(const TLMComplex<double>* src, double* re, double* im, unsigned n) const noexcept override;
    void vConv(const float* a, int strideA, const float* f, int strideF, float* dst, int strideDst,
                       unsigned n, unsigned filterLength) const noexcept override;
    void vConv(const double* a, int strideA, const double* f, int strideF, double* dst, int strideDst,
                       unsigned n, unsigned filterLength) const noexcept override;
    void vCopySign(const float* a, const float* b, float* dst, unsigned n) const noexcept override;
    void vCopySign(const double* a, const double* b, double* dst, unsigned n) const noexcept override;
    void vCrossfade(const float* a, const float* b, const float* fade, float* dst, unsigned n) const noexcept override;
    void vCrossfade(const double* a, const double* b, const double* fade, double* dst, unsigned n) const noexcept override;
    // dst[i] = a[i] / b[i]. The float form approximates in its blocks and divides exactly in its
    // tail, and the double form divides exactly everywhere.
    void vDiv(const float* a, const float* b, float* dst, unsigned n) const noexcept override;
    void vDiv(const double* a, const double* b, double* dst, unsigned n) const noexcept override;
    void dotProduct(const float* a, const float* b, float* out, unsigned n) const noexcept override;
    void dotProduct(const double* a, const double* b, double* out, unsigned n) const noexcept override;
    void dotProduct2(const float* a, const float* b, const float* c, float* out1, float* out2,
                             unsigned n) const noexcept override;
    void dotProduct2(const double* a, const double* b, const double* c, double* out1, double* out2,
                             unsigned n) const noexcept override;
    unsigned getCSR() const noexcept override;
    void setCSR(unsigned csr) const noexcept override;
    void setDAZFTZ(bool on) const noexcept override;
    void vClip(const float* src, float lo, float hi, float* dst, unsigned n) const noexcept override;
    void vClip(const double* src, double lo, double hi, double* dst, unsigned n) const noexcept override;
    void vClr(float* dst, unsigned n) const noexcept override;
    void vClr(double* dst, unsigned n) const noexcept override;
    void vDownsample(const float* src, int factor, const float* filter, unsigned filterLength, float* dst,
                             unsigned n) const noexcept override;
    void vDownsample(const double* src, int factor, const double* filter, unsigned filterLength,
                             double* dst, unsigned n) const noexcept override;
    void vDownsample2(const float* src1, const float* src2, int factor, const float* filter,
                              unsigned filterLength, float* dst1, float* dst2, unsigned n) const noexcept override;
    void vDownsample2(const double* src1, const double* src2, int factor, const double* filter,
                              unsigned filterLength, double* dst1, double* dst2, unsigned n) const noexcept override;
    void vFill(float* dst, float value, unsigned n) const noexcept override;
    void vFill(double* dst, double value, unsigned n) const noexcept override;
    void vFloor(const float* src, float* dst, unsigned n) const noexcept override;
    void vFloor(const double* src, double* dst, unsigned n) const noexcept override;
    void vFrac(const float* src, float* dst, unsigned n) const noexcept override;
    void vFrac(const double* src, double* dst, unsigned n) const noexcept override;
    void vInterpQuad(const float* table, const float* positions, float* dst, unsigned n) const noexcept override;
    void vInterpQuad(const double* table, const double* positions, double* dst,
                             unsigned n) const noexcept override;
    void vMax(const float* a, const float* b, float* dst, unsigned n) const noexcept override;
    void vMax(const double* a, const double* b, double* dst, unsigned n) const noexcept override;
    void vMaxMag(const float* a, const float* b, float* dst, unsigned n) const noexcept override;
    void vMaxMag(const double* a, const double* b, double* dst, unsigned n) const noexcept override;
    // In place: srcDst[i] becomes srcDst[i] * src[i], read before it is stored.
    void vMul(const float* src, float* srcDst, unsigned n) const noexcept override;
    void vMul(const double* src, double* srcDst, unsigned n) const noexcept override;
    // dst[i] = a[i] * b[i]; dst may be a or b.
    void vMul(const float* a, const float* b, float* dst, unsigned n) const noexcept override;
    void vMul(const double* a, const double* b, double* dst, unsigned n) const noexcept override;
    // Int times real: each int is converted to the real type, multiplied and truncated toward zero
    // into dst. The fraction is dropped in both directions, so -3.5 becomes -3, never -4.
    void vMul(const int* a, const float* b, int* dst, unsigned n) const noexcept override;
    void vMul(const int* a, const double* b, int* dst, unsigned n) const noexcept override;
    // dst[i] = a[i] * b[i] + c[i], rounded once after the product and again after the sum, since
    // this kernel set has no fused multiply-add.
    void vMulAdd(const float* a, const float* b, const float* c, float* dst, unsigned n) const noexcept override;
    void vMulAdd(const double* a, const double* b, const double* c, double* dst, unsigned n) const noexcept override;
    // dst[i] = (a[i] * b[i]) * c[i], multiplied left to right.
    void vMulMul(const float* a, const float* b, const float* c, float* dst, unsigned n) const noexcept override;
    void vMulMul(const double* a, const double* b, const double* c, double* dst, unsigned n) const noexcept override;
    // dst[i] = a[i] * b[i] + c[i] * d[i]; each product is rounded on its own before the sum.
    void vMulMulAdd(const float* a, const float* b, const float* c, const float* d, float* dst,
                            unsigned n) const noexcept override;
    void vMulMulAdd(const double* a, const double* b, const double* c, const double* d, double* dst,
                            unsigned n) const noexcept override;
    // dst[i] = a[i] * b[i] - c[i] * d[i], computed element by element in ascending order.
    void vMulMulSub(const float* a, const float* b, const float* c, const float* d, float* dst,
                            unsigned n) const noexcept override;
    void vMulMulSub(const double* a, const double* b, const double* c, const double* d, double* dst,
                            unsigned n) const noexcept override;
    // dst[i] = a[i] * b[i] - c[i], computed element by element in ascending order.
    void vMulSub(const float* a, const float* b, const float* c, float* dst, unsigned n) const noexcept override;
    void vMulSub(const double* a, const double* b, const double* c, double* dst, unsigned n) const noexcept override;
    void vNeg(const float* src, float* dst, unsigned n) const noexcept override;
    void vNeg(const double* src, double* dst, unsigned n) const noexcept override;
    void vPoly(const float* src, const float* coefficients, unsigned count, float* dst,
                       unsigned n) const noexcept override;
    void vPoly(const double* src, const double* coefficients, unsigned count, double* dst,
                       unsigned n) const noexcept override;
    // dst[i] = 1 / src[i]. The float blocks refine a reciprocal estimate directly instead of
    // dividing, while the double form and the float tail divide exactly.
    void vRec(const float* src, float* dst, unsigned n) const noexcept override;
    void vRec(const double* src, double* dst, unsigned n) const noexcept override;
    // dst[i] = src[i] / s, with s as the divisor. Both types compute 1 / s once per call, and
    // their tails multiply by it.
    void vsDiv(const float* src, float s, float* dst, unsigned n) const noexcept override;
    void vsDiv(const double* src, double s, double* dst, unsigned n) const noexcept override;
    void vSignSplit(const float* src, float* dst1, float* dst2, unsigned n, bool flag) const noexcept override;
    void vSignSplit(const double* src, double* dst1, double* dst2, unsigned n,
                            bool flag) const noexcept override;
    void vSortIndex(const float* src, int* index, unsigned n, bool ascending) const noexcept override;
    void vSortIndex(const double* src, int* index, unsigned n, bool ascending) const noexcept override;
    // dst[i] = a[i] - b[i], with a as the minuend.
    void vSub(const float* a, const float* b, float* dst, unsigned n) const noexcept override;
    void vSub(const double* a, const double* b, double* dst, unsigned n) const noexcept override;
    // dst[i] = src[i] + s.
    void vsAdd(const float* src, float s, float* dst, unsigned n) const noexcept override;
    void vsAdd(const double* src, double s, double* dst, unsigned n) const noexcept override;
    // Int sums wrap around, so INT_MAX + 1 gives INT_MIN.
    void vsAdd(const int* src, int s, int* dst, unsigned n) const noexcept override;
    // dst[i] = src[i] * s.
    void vsMul(const float* src, float s, float* dst, unsigned n) const noexcept override;
    void vsMul(const double* src, double s, double* dst, unsigned n) const noexcept override;
    // Int products keep only their low 32 bits, so 65536 * 65536 gives 0.
    void vsMul(const int* src, int s, int* dst, unsigned n) const noexcept override;
    // dst[i] = a[i] * s + b[i]; s scales only a, and the product is rounded before b is added.
    void vsMulAdd(const float* a, float s, const float* b, float* dst, unsigned n) const noexcept override;
    void vsMulAdd(const double* a, double s, const double* b, double* dst, unsigned n) const noexcept override;
    // dst[i] = src[i] * s1 + s2, with both scalars the same for every element.
    void vsMulsAdd(const float* src, float s1, float s2, float* dst, unsigned n) const noexcept override;
    void vsMulsAdd(const double* src, double s1, double s2, double* dst, unsigned n) const noexcept override;
    // dst[i] = a[i] * s1 + b[i] * s2, a weighted sum of two arrays with each product rounded
    // first.
    void vsMulsMulAdd(const float* a, float s1, const float* b, float s2, float* dst,
                              unsigned n) const noexcept override;
    void vsMulsMulAdd(const double* a, double s1, const double* b, double s2, double* dst,
                              unsigned n) const noexcept override;
    // dst[i] = (a[i] - b[i]) * c[i], with the difference rounded before the multiply.
    void vSubMul(const float* a, const float* b, const float* c, float* dst, unsigned n) const noexcept override;
    void vSubMul(const double* a, const double* b, const double* c, double* dst, unsigned n) const noexcept override;
    // dst[i] = (a[i] - b[i]) * s, the same rounding order as vSubMul but with one scale for every
    // element.
    void vSubsMul(const float* a, const float* b, float s, float* dst, unsigned n) const noexcept override;
    void vSubsMul(const double* a, const double* b, double s, double* dst, unsigned n) const noexcept override;
    // Replaces each element with its own square, in place.
    void vSq(float* srcDst, unsigned n) const noexcept override;
    void vSq(double* srcDst, unsigned n) const noexcept override;
    // dst[i] = src[i] * src[i]; dst may be src.
    void vSq(const float* src, float* dst, unsigned n) const noexcept override;
    void vSq(const double* src, double* dst, unsigned n) const noexcept override;
    void vSwap(float* a, float* b, unsigned n) const noexcept override;
    void vSwap(double* a, double* b, unsigned n) const noexcept override;
    void vTabi(const float* src, float scale, float offset, const float* table, unsigned tableLength,
                       float* dst, unsigned n) const noexcept override;
    void vTabi(const double* src, double scale, double offset, const double* table, unsigned tableLength,
                       double* dst, unsigned n) const noexcept override;
    void vTabiExtrp(const float* src, float scale, float offset, const float* table, unsigned tableLength,
                            float* dst, unsigned n) const noexcept override;
    void vTabiExtrp(const double* src, double scale, double offset, const double* table,
                            unsigned tableLength, double* dst, unsigned n) const noexcept override;
    void vThreshold(const float* src, float threshold, float* dst, unsigned n) const noexcept override;
    void vThreshold(const double* src, double threshold, double* dst, unsigned n) const noexcept override;
    void vThreshSignedConst(const float* src, float threshold, float c, float* dst,
                                    unsigned n) const noexcept override;
    void vThreshSignedConst(const double* src, double threshold, double c, double* dst,
                                    unsigned n) const noexcept override;
    void vTri(const float* src, float s1, float s2, float* dst, unsigned n) const noexcept override;
    void vTri(const double* src, double s1, double s2, double* dst, unsigned n) const noexcept override;
    void vTriNorm(const float* src, float* dst, unsigned n) const noexcept override;
    void vTriNorm(const double* src, double* dst, unsigned n) const noexcept override;
    void zvAdd(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* dstRe,
                       float* dstIm, unsigned n) const noexcept override;
    void zvAdd(const double* aRe, const double* aIm, const double* bRe, const double* bIm, double* dstRe,
                       double* dstIm, unsigned n) const noexcept override;
    void zvMul(const TLMComplex<float>* a, const TLMComplex<float>* b, TLMComplex<float>* dst,
                       unsigned n) const noexcept override;
    void zvMul(const TLMComplex<double>* a, const TLMComplex<double>* b, TLMComplex<double>* dst,
                       unsigned n) const noexcept override;
    void zvMul(const TLMSplitComplex<float>* a, const TLMSplitComplex<float>* b,
                       const TLMSplitComplex<float>* dst, unsigned n) const noexcept override;
    void zvMul(const TLMSplitComplex<double>* a, const TLMSplitComplex<double>* b,
                       const TLMSplitComplex<double>* dst, unsigned n) const noexcept override;
    void zvMul(const TLMSplitComplex<float>* srcDst, const TLMSplitComplex<float>* src,
                       unsigned n) const noexcept override;
    void zvMul(const TLMSplitComplex<double>* srcDst, const TLMSplitComplex<double>* src,
                       unsigned n) const noexcept override;
    void zvMulAdd(const TLMComplex<float>* a, const TLMComplex<float>* b, TLMComplex<float>* dst,
                          unsigned n) const noexcept override;
    void zvMulAdd(const TLMComplex<double>* a, const TLMComplex<double>* b, TLMComplex<double>* dst,
                          unsigned n) const noexcept override;
    void zvMulAdd(const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* dstRe,
                          float* dstIm, unsigned n) const noexcept override;
    void zvMulAdd(const double* aRe, const double* aIm, const double* bRe, const double* bIm,
                          double* dstRe, double* dstIm, unsigned n) const noexcept override;
    void zvMulAdd2(const float* aRe, const float* aIm, const float* bRe, const float* bIm,
                           const float* xRe, const float* xIm, float* dst1Re, float* dst1Im, float* dst2Re,
                           float* dst2Im, unsigned n) const noexcept override;
    void zvMulAdd2(const double* aRe, const double* aIm, const double* bRe, const double* bIm,
                           const double* xRe, const double* xIm, double* dst1Re, double* dst1Im, double* dst2Re,
                           double* dst2Im, unsigned n) const noexcept override;
    void vFilterBank2(const float* src1, const float* src2, const float* taps, unsigned span, unsigned rows,
                      float* dst1, float* dst2, float* peaks, unsigned n) const noexcept override;
    void maxMag(const float* src, float* out, unsigned n) const noexcept override;
    void maxMag(const double* src, double* out, unsigned n) const noexcept override;
    void dotProductPair(const double* a, const double* b1, const double* b2, double* out1, double* out2,
                        unsigned n) const noexcept override;
    void vNarrow(const double* src, float* dst, unsigned n) const noexcept override;
    void vWiden(const float* src, double* dst, unsigned n) const noexcept override;
    void minMag(const float* src, float* out, unsigned n) const noexcept override;
    void minMag(const double* src, double* out, unsigned n) const noexcept override;
    bool vNarrowFinite(const double* src, float* dst, unsigned n) const noexcept override;
    void vTwoBiquads(const float* const* src, double* const* dst, double* const* memory, unsigned channels,
                     const double* coefficients, unsigned n) const noexcept override;
};
