#pragma once
// Internal: the 256-bit kernels of arbitrary-order filters with single-precision
// complex taps, on complex single-precision and complex 16-bit samples. Nothing
// in the engine calls them; tests reach them through these per-variant tables.
//
// Included by the variant translation units (wider instruction sets): only
// declarations and types without member functions, never an inline function.
#include <cstdint>

/// The feed-forward and recursive kernels of one AVX-family variant (avx_,
/// avx2_, avx512_). The three variants run one sequence of 256-bit operations,
/// without fused multiply-add, and give identical bits.
///
/// Complex samples are interleaved (re, im) pairs; `len` and every index count
/// complex samples. For a filter of order N, output i belongs to element N + i
/// of `src`, `dst` and `hist` and to element i of `work`; the first N elements
/// of `src` and of `dst` (16sc: `hist`) hold the inputs and the unscaled outputs
/// before the call.
///
/// Tap forms, all 32-byte aligned, as are `work` arrays:
/// - feed-forward taps: N + 1 taps (b0 first) of 16 floats each: Re b eight
///   times, then (-Im b, Im b) four times;
/// - recursion matrix: N + 3 blocks of 16 floats. Block j - 1 (lag j = 1 .. N)
///   holds the weights of y[n-j] in the step's outputs y[n] .. y[n+3]; blocks
///   N, N + 1, N + 2 those of the work values w[n], w[n+1], w[n+2]. A weight d
///   for output lane i sits at (Re d, Im d) in values 2i, 2i + 1 and at
///   (-Im d, Re d) in values 8 + 2i, 9 + 2i.
///
/// These forms, and the saturation of 16-bit outputs (a scaled part of 3.0e9
/// gives -32768 here, 32767 in sse_), are not those of the sse_ kernels of the
/// same type pairs: tap arrays built for one family, and any filter state that
/// holds them, are never filtered by the other, and no sse_ table holds
/// entries of this layout.
///
/// Any thread; calls on disjoint arrays may run concurrently. The kernels never
/// allocate, lock, check an argument or touch the floating-point control state.
struct IIRComplex32WideKernels {
    /// work[i] = sum over k of b_k*src[i+N-k], i < len. `order` >= 0.
    void (*ownsIIRxAR_32fc)(const float* src, float* work, int64_t len, const float* taps, int32_t order);
    /// dst[N+i] = work[i] + sum over j of c_j*dst[N+i-j], i < len, four outputs
    /// per step through the matrix. `order` >= 1.
    void (*ownsIIRyAR_32fc)(const float* work, float* dst, int64_t len, const float* taps, int32_t order);
    /// As ownsIIRxAR_32fc on 16-bit complex samples, converted as they are read.
    void (*ownsIIRxAR32fc_16sc)(const int16_t* src, float* work, int64_t len, const float* taps, int32_t order);
    /// As ownsIIRyAR_32fc with the unscaled outputs in `hist` (orders 1 and 2
    /// store there only the last four-output step and the single outputs);
    /// each part times 2^-scale (the float whose bits are 0x3F800000 -
    /// scale*0x800000), converted in the current rounding mode and saturated to
    /// 16 bits, goes to dst[N+i]. `order` >= 1.
    void (*ownsIIRyAR32fc_16sc)(const float* work, float* hist, int64_t len, const float* taps, int32_t order,
                                int16_t* dst, int32_t scale);
};

extern const IIRComplex32WideKernels iirComplex32WideAvx;
extern const IIRComplex32WideKernels iirComplex32WideAvx2;
extern const IIRComplex32WideKernels iirComplex32WideAvx512;
