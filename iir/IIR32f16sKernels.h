#pragma once
// Internal: the kernels that filter 16-bit integer samples with
// single-precision taps (arbitrary-order filters and biquad sections), one
// constant table per variant. Nothing in the engine calls them yet; tests call
// a variant's table directly.
//
// Included by the variant translation units (wider instruction sets): only
// declarations and types without member functions, never an inline function.
#include <cstdint>

struct IIRState_32f;

/// The 32f-tap kernels on 16s samples of one variant. All arithmetic is in
/// single precision, every product rounded by itself; only the stored 16-bit
/// outputs are scaled by 2^-scale (scale -127 .. 126), rounded by the current
/// rounding mode and saturated. No kernel checks an argument, allocates,
/// locks or keeps state between calls; any thread, disjoint arrays.
///
/// Block kernels, filter of order N (N = 2 for the biquad ones): output i of
/// a call belongs to src[N + i], hist[N + i], dst[N + i] and work[i]; the
/// first N entries of src and hist hold the inputs and unscaled outputs before
/// the call, dst[0 .. N-1] are never written. `work` and `taps` 16-byte
/// aligned; len >= 0; order >= 0 (feed-forward) or >= 1 (recursive).
/// The one-sample kernels (null outside sse_) read the taps, delay line and
/// order (or section count) from the state and update only its delay line.
struct IIR32f16sKernels {
    /// work[i] = sum bk * src[i + N - k]; `taps` holds each bk four times.
    void (*ownsIIRxAR32f_16s)(const int16_t* src, float* work, int64_t len, const float* taps, int32_t order);
    /// Recursion over `work` through the 4(N + 3)-float recursion matrix;
    /// writes hist[N .. N + len - 1] and dst[N .. N + len - 1].
    void (*ownsIIRyAR32f_16s)(const float* work, float* hist, int64_t len, const float* taps, int32_t order,
                              int16_t* dst, int32_t scale);
    /// One sample, transposed direct form; the output is converted through a
    /// 64-bit integer and clamped.
    void (*ownsIIRAROne32f_16s)(const int16_t* src, int16_t* dst, const IIRState_32f* state, int32_t scale);
    /// The same, also storing the unscaled output to dstWide[0].
    void (*ownsIIRAROne32f_16s_32f)(const int16_t* src, int16_t* dst, float* dstWide, const IIRState_32f* state,
                                    int32_t scale);
    /// One biquad section's numerator sums; `taps` is b0, b1, b2 four times each.
    void (*ownsIIRxBQ_32f_16s)(const int16_t* src, float* work, int64_t len, const float* taps);
    /// One section's recursion through its 20-float matrix; writes
    /// dst[2 .. len + 1] and of hist only the outputs of the last four-output
    /// step and the single outputs after it.
    void (*ownsIIRyBQ_32f_16s)(const float* work, float* hist, int64_t len, const float* taps, int16_t* dst,
                               int32_t scale);
    /// One sample through the state's whole biquad cascade.
    void (*ownsIIRBQOne32f_16s)(const int16_t* src, int16_t* dst, const IIRState_32f* state, int32_t scale);
};

extern const IIR32f16sKernels iir32f16sSse;
extern const IIR32f16sKernels iir32f16sAvx;
extern const IIR32f16sKernels iir32f16sAvx2;
extern const IIR32f16sKernels iir32f16sAvx512;
