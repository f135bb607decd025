#pragma once
// Internal: the complex direct-form kernels with double-precision complex taps
// (64fc taps) on 64fc and 32fc samples, one constant table per variant. Nothing
// in the engine calls them; tests call a variant's table directly.
//
// Complex arrays are interleaved, the real part first; a count or an index
// counts complex elements. Taps are in four-double form (Re, Im, Im, Re): the
// feed-forward array holds order + 1 of them, b0 first; the feedback array
// holds one row of 16 doubles per lag j = 1 .. order, the lag's tap A_j, then
// the pair coefficient C_j (the weight of the output j back in the second
// output of a pair), then eight values that are not read.
//
// Included by the variant translation units (wider instruction sets): only
// declarations and types without member functions, never an inline function.
#include <cstdint>

/// The complex kernels with 64fc taps of one variant. All four variants give
/// identical bits. No kernel checks an argument, allocates, locks or touches
/// the floating-point control state; any thread.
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
    /// Feed-forward sums of 32fc samples widened to double. work (16-byte
    /// aligned) needs room for len + order values: from order 2 and len 2 on
    /// it first receives the widened source, and keeps the last order samples
    /// in work[len .. len + order - 1].
    void (*ownsIIRxAR64fc_32fc)(const float* src, double* work, int32_t len, const double* taps, int32_t order);
    /// Recursion in double on the 64fc history hist (16-byte aligned,
    /// hist[0 .. order-1] the previous unrounded outputs), outputs rounded to
    /// 32fc into dst[order + i]. On return hist[len .. len + order - 1] hold the
    /// newest order outputs; orders 1 and 2 store no other history.
    void (*ownsIIRyAR64fc_32fc)(const double* work, double* hist, int32_t len, const double* taps, int32_t order,
                                float* dst);
};

extern const IIRComplex64Kernels iirComplex64Sse;
extern const IIRComplex64Kernels iirComplex64Avx;
extern const IIRComplex64Kernels iirComplex64Avx2;
extern const IIRComplex64Kernels iirComplex64Avx512;
