#pragma once
// Internal: the complex direct-form kernels with double-precision complex taps
// (64fc taps) on 64fc, 32fc, 32sc and 16sc samples, two constant tables per
// variant. Nothing in the engine calls them; tests call a variant's tables
// directly.
//
// Complex arrays are interleaved, the real part first; a count or an index
// counts complex elements. Taps are in four-double form (Re, Im, Im, Re): the
// feed-forward array (16-byte aligned) holds order + 1 of them, b0 first, b0
// meeting the newest sample; the feedback array (16-byte aligned) holds one
// row of 16 doubles per lag j = 1 .. order, the lag's tap A_j, then the pair
// coefficient C_j (the weight of the output j back in the second output of a
// pair; C_j = A_1 A_j + A_(j+1) makes two outputs per step equal two steps of
// the recursion), then eight values that are not read.
//
// Widened samples (32fc, 32sc, 16sc) share one scheme. Feed-forward (src,
// work, len, taps, order): work[i] = sum over k = 0..order of
// b_k * src[i + order - k], i < len, len >= 0, order >= 0; src and dst need
// only the alignment of a part, work and hist 16-byte alignment. For order >= 2
// and len >= 2 the samples are widened into work first, which then needs
// len + order elements and keeps the widened src[len .. len + order - 1]
// behind the sums; otherwise only work[0 .. len - 1] is written. Recursive
// (work, hist, len, taps, order, dst[, scale]), order >= 1: y[i] = work[i] +
// sum_j A_j y[i - j] in double, the previous unconverted outputs in
// hist[0 .. order - 1]; the outputs go to hist[order + i] (orders 1 and 2
// store only the ones the next call needs: hist[len .. len + order - 1]
// always ends up holding the last order outputs) and, converted, to
// dst[order + i]; dst[0 .. order - 1] is never touched.
//
// Included by the variant translation units (wider instruction sets): only
// declarations and types without member functions, never an inline function.
#include <cstdint>

/// The complex kernels with 64fc taps on 64fc and 32fc samples of one
/// variant. All four variants give identical bits. No kernel checks an
/// argument, allocates, locks or touches the floating-point control state;
/// any thread.
struct IIRComplex64Kernels {
    /// Feed-forward sums of 64fc samples: work[i] = sum_k b_k src[i + order - k],
    /// i < len. src holds len + order samples; work (len values, any 8-byte
    /// alignment, not overlapping src) chooses the grouping by its 16-byte
    /// alignment; taps 16-byte aligned; order >= 0.
    void (*ownsIIRxAR_64fc)(const double* src, double* work, int64_t len, const double* taps, int32_t order);
    /// Recursion on 64fc outputs: dst[order + i] = work[i] + sum_j A_j dst[order + i - j].
    /// dst[0 .. order-1] hold the previous outputs; work and taps 16-byte
    /// aligned; order >= 1. The 16-byte alignment of dst chooses the grouping
    /// for orders 2 and 4.
    void (*ownsIIRyAR_64fc)(const double* work, double* dst, int64_t len, const double* taps, int32_t order);
    /// Feed-forward sums of 32fc samples widened to double (widened scheme).
    void (*ownsIIRxAR64fc_32fc)(const float* src, double* work, int32_t len, const double* taps, int32_t order);
    /// Recursion of the widened scheme, outputs rounded to 32fc in the calling
    /// thread's rounding mode.
    void (*ownsIIRyAR64fc_32fc)(const double* work, double* hist, int32_t len, const double* taps, int32_t order,
                                float* dst);
};

/// The complex kernels with 64fc taps on complex integer samples (32-bit and
/// 16-bit parts) of one variant, both in the widened scheme. The recursion
/// stores y[i] * 2^-scale per part, clamped to the integer range (NaN to the
/// upper bound) and rounded in the calling thread's rounding mode;
/// -1023 <= scale <= 1022. Any thread; no allocation, no locks; the results
/// are bit-identical in every variant.
struct IIRComplexIntKernels {
    void (*ownsIIRxAR64fc_32sc)(const int32_t* src, double* work, int64_t len, const double* taps, int32_t order);
    void (*ownsIIRyAR64fc_32sc)(const double* work, double* hist, int64_t len, const double* taps, int32_t order,
                                int32_t* dst, int32_t scale);
    void (*ownsIIRxAR64fc_16sc)(const int16_t* src, double* work, int64_t len, const double* taps, int32_t order);
    void (*ownsIIRyAR64fc_16sc)(const double* work, double* hist, int64_t len, const double* taps, int32_t order,
                                int16_t* dst, int32_t scale);
};

extern const IIRComplex64Kernels iirComplex64Sse;
extern const IIRComplex64Kernels iirComplex64Avx;
extern const IIRComplex64Kernels iirComplex64Avx2;
extern const IIRComplex64Kernels iirComplex64Avx512;

extern const IIRComplexIntKernels iirComplexIntSse;
extern const IIRComplexIntKernels iirComplexIntAvx;
extern const IIRComplexIntKernels iirComplexIntAvx2;
extern const IIRComplexIntKernels iirComplexIntAvx512;
