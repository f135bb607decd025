#pragma once
// Test model of the sse_ complex passes with single-precision complex taps:
// tap preparation in long double (each coefficient rounded once to float),
// the tables in the kernels' layout, and a scalar model of every summation
// path of the passes that reproduces their grouping bit for bit.
#include "iir/IIRComplex32SseKernels.h"

#include <array>
#include <complex>
#include <cstdint>
#include <vector>

namespace complex32ssetest {

using CF = std::complex<float>;
using CL = std::complex<long double>;

/// A filter's prepared coefficients, each rounded once from long double:
/// b[j] = bj/a0 (j = 0 .. N); R[k - 1][j] the coefficient of y[n-k] in y[n+j]
/// (k = 1 .. N, j = 0 .. 3) with the recursion unrolled over four outputs,
/// W[j] that of w[n] in y[n+j]. R[k - 1][0] is a'k = -ak/a0.
struct PreparedTaps {
    int32_t N = 0;
    std::vector<CF> b;
    std::vector<std::array<CF, 4>> R;
    std::array<CF, 4> W{};
};

/// Prepares b[0 .. N] and a[0 .. N] (a[0] != 0), in long double throughout.
PreparedTaps prepareTaps(const std::vector<CL>& b, const std::vector<CL>& a);

/// The x pass's table: one FloatXTap per b[j].
std::vector<iircomplex32sse::FloatXTap> xTapTable32(const PreparedTaps& taps);
/// The y pass's table: N rows R[k] and the W row.
std::vector<iircomplex32sse::YTapRow> yTapTable32(const PreparedTaps& taps);

/// The x pass over src[0 .. len + N - 1]: len sums with the grouping of each
/// order, position and step.
std::vector<CF> modelXPass(const std::vector<CF>& src, int64_t len, const PreparedTaps& taps);

/// The y pass: `history` the N outputs before the run (oldest first), then
/// len outputs from work[0 .. len - 1].
std::vector<CF> modelYPass(const std::vector<CF>& work, const std::vector<CF>& history, int64_t len,
                           const PreparedTaps& taps);

/// One float output part converted to 16 bits: v * 2^-s rounded in the
/// current rounding mode, saturated to -32768 .. 32767, NaN to -32768.
int16_t modelToInt16(float v, int32_t s);

}  // namespace complex32ssetest
