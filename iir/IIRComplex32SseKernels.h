#pragma once
// Internal: the sse_ passes of a direct-form filter of order N on complex
// samples with single-precision complex taps. Nothing in the engine calls them;
// tests reach them through the table below.
//
// Included by the variant translation units: only declarations and types
// without member functions, never an inline function.
#include <cstdint>

namespace iircomplex32sse {

/// One feed-forward tap b in the layout of the x pass (32 bytes, 16-byte
/// aligned): `direct` = b.re four times, `swapped` = -b.im, b.im, -b.im, b.im.
/// Two interleaved complex samples times `direct`, plus the same vector with
/// real and imaginary parts swapped times `swapped`, give b*u and b*v.
struct FloatXTap {
    alignas(16) float direct[4];
    float swapped[4];
};

/// Two complex coefficients c and e that meet one common input (32 bytes):
/// `byRe` = c.re, c.im, e.re, e.im and `byIm` = -c.im, c.re, -e.im, e.re. The
/// input's real part times `byRe` plus its imaginary part times `byIm` gives
/// c*v and e*v side by side.
struct FloatPairTap {
    alignas(16) float byRe[4];
    float byIm[4];
};

/// One 64-byte row of the y pass's table: the coefficients of one input in
/// the four outputs y[n] .. y[n+3] of a step, `first` for y[n], y[n+1] and
/// `second` for y[n+2], y[n+3].
struct YTapRow {
    FloatPairTap first;
    FloatPairTap second;
};

static_assert(sizeof(FloatXTap) == 32 && sizeof(FloatPairTap) == 32 && sizeof(YTapRow) == 64,
              "the passes step through the tables by these sizes");

}  // namespace iircomplex32sse

/// The sse_ complex kernels with single-precision complex taps, for tests.
/// Samples are interleaved (re, im); 16-bit complex samples likewise.
///
/// Tables, 16-byte aligned, taps divided by a0 with the feedback taps negated
/// (a'k = -ak/a0), so the passes only add:
/// - `xTapTable32`: N + 1 FloatXTap, entry j = bj/a0.
/// - `yTapTable32`: N + 1 YTapRow. Row k - 1 (k = 1 .. N) holds Rk-1[j], the
///   coefficient of y[n-k] in y[n+j] with the recursion unrolled over four
///   outputs; row N (the W row) holds W[j], the coefficient of w[n] in y[n+j].
///
/// These layouts, and the saturation of the 16-bit output (a scaled value of
/// 3.0e9 gives 32767 here), belong to the sse_ family alone: the avx_, avx2_
/// and avx512_ kernels with single-precision complex taps use other tables
/// (and saturate 3.0e9 to -32768). A state built for one family is never
/// filtered by the other's kernels, whatever the engine otherwise promises
/// about any variant filtering any state.
///
/// Every pass: no allocation, no lock, no check, no status; any thread; the
/// rounding of the 16-bit conversion follows the calling thread's rounding
/// mode. len = 0 writes nothing.
struct IIRComplex32SseKernels {
    /// Feed-forward sums work[n] = sum over j of bj * src[n + N - j] for
    /// n < len; src holds len + N samples (any alignment), work is 16-byte
    /// aligned; N >= 0.
    void (*ownsIIRxAR_32fc)(const float* src, float* work, int64_t len, const iircomplex32sse::FloatXTap* xTapTable32,
                            int32_t N);
    /// As ownsIIRxAR_32fc on 16-bit complex samples, each converted exactly.
    void (*ownsIIRxAR32fc_16sc)(const int16_t* src, float* work, int64_t len,
                                const iircomplex32sse::FloatXTap* xTapTable32, int32_t N);
    /// The recursion y[N+n] = work[n] + sum over k of a'k * y[N+n-k] for
    /// n < len over the history window `hist` (its first N values the outputs
    /// before the run, oldest first); every output is written to the window.
    /// N >= 1.
    void (*ownsIIRyAR_32fc)(const float* work, float* hist, int64_t len, const iircomplex32sse::YTapRow* yTapTable32,
                            int32_t N);
    /// As ownsIIRyAR_32fc, each output also converted to `dst` at N + n:
    /// y * 2^-s rounded in the current mode and saturated to -32768 .. 32767
    /// (NaN gives -32768); s in -127 .. 126. For N = 1 and 2 the four-output
    /// steps carry the history themselves: of their outputs only the last
    /// step's final two reach the window, the single outputs after them all
    /// do (its last N positions always hold the last N outputs).
    void (*ownsIIRyAR32fc_16sc)(const float* work, float* hist, int64_t len,
                                const iircomplex32sse::YTapRow* yTapTable32, int32_t N, int16_t* dst, int32_t s);
};

extern const IIRComplex32SseKernels iirComplex32Sse;
