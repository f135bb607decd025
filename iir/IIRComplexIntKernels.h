#pragma once
// Internal: the block kernels of direct-form filters with complex double taps
// on complex integer samples (32-bit and 16-bit parts), one constant table
// per processor variant. Nothing in the engine calls them; tests call a
// variant's table directly.
//
// Included by the variant translation units (wider instruction sets): only
// declarations and types without member functions, never an inline function.
#include <cstdint>

/// The kernels of one variant. Complex samples are interleaved arrays of
/// parts, real part first: `src` and `dst` point at int32_t pairs (32sc) or
/// int16_t pairs (16sc), any alignment of a part; `work` and `hist` at double
/// pairs, 16-byte aligned. Element counts and indices count complex samples.
///
/// Feed-forward (src, work, len, taps, order): work[i] = sum over k = 0..order
/// of b_k * src[i + order - k], for i = 0..len-1, len >= 0, order >= 0.
/// `taps` holds order + 1 taps of four doubles (re, im, im, re), b_0 first,
/// 16-byte aligned. For order >= 2 and len >= 2 the samples are widened into
/// `work` first, which then needs len + order elements and keeps the widened
/// src[len .. len + order - 1] behind the sums; otherwise only work[0 ..
/// len - 1] is written.
///
/// Recursive (work, hist, len, taps, order, dst, scale), order >= 1: output
/// y[i] = work[i] + sum over k = 0..order-1 of c_k * y[i - 1 - k], the
/// history y[-order .. -1] read from hist[0 .. order - 1]. `taps` holds
/// order groups of 16 doubles: c_k and the pair coefficient d_k (four doubles
/// each as above; d_k = c_0 c_k + c_(k+1) makes two outputs per step equal
/// two steps of the recursion), then eight unread doubles. The unscaled
/// outputs go to hist[order + i] (orders 1 and 2 store only the ones the next
/// call needs: hist[len .. len + order - 1] always ends up holding the last
/// order outputs); dst[order + i] receives y[i] * 2^-scale per part, clamped
/// to the integer range (NaN to the upper bound) and rounded in the calling
/// thread's rounding mode. -1023 <= scale <= 1022. dst[0 .. order - 1] is
/// never touched.
///
/// Any thread; no allocation, no locks; the results are bit-identical in
/// every variant.
struct IIRComplexIntKernels {
    void (*ownsIIRxAR64fc_32sc)(const int32_t* src, double* work, int64_t len, const double* taps, int32_t order);
    void (*ownsIIRyAR64fc_32sc)(const double* work, double* hist, int64_t len, const double* taps, int32_t order,
                                int32_t* dst, int32_t scale);
    void (*ownsIIRxAR64fc_16sc)(const int16_t* src, double* work, int64_t len, const double* taps, int32_t order);
    void (*ownsIIRyAR64fc_16sc)(const double* work, double* hist, int64_t len, const double* taps, int32_t order,
                                int16_t* dst, int32_t scale);
};

extern const IIRComplexIntKernels iirComplexIntSse;
extern const IIRComplexIntKernels iirComplexIntAvx;
extern const IIRComplexIntKernels iirComplexIntAvx2;
extern const IIRComplexIntKernels iirComplexIntAvx512;
