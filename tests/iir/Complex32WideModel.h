#pragma once
// Scalar models of the 256-bit kernels for single-precision complex taps
// (iir/IIRComplex32WideKernels.h): every product and sum of every lane in
// the grouping of the kernel's path, so the kernels must match them bit for
// bit; and builders of the tap forms from long-double coefficients.
#include <complex>
#include <cstdint>
#include <vector>

namespace iirtest::complex32wide {

using Complex = std::complex<long double>;

/// Feed-forward taps b_0 .. b_N in sixteen-float form, each part rounded once.
std::vector<float> feedForwardTaps(const std::vector<Complex>& b);

/// The recursion matrix of y[n] = w[n] + c_1*y[n-1] + ... + c_N*y[n-N]
/// (c[0] is ignored): N + 3 blocks of 16 floats, every weight computed in long
/// double and rounded once.
std::vector<float> recursionMatrix(const std::vector<Complex>& c);

/// The same arguments as the kernels. The 32fc feed-forward model takes the
/// 32-byte alignment of the kernel's `src` as `wideSteps`.
void modelFeedForward32fc(const float* src, float* work, int64_t len, const float* taps, int32_t order,
                          bool wideSteps);
void modelFeedForward16sc(const int16_t* src, float* work, int64_t len, const float* taps, int32_t order);
void modelRecursion32fc(const float* work, float* dst, int64_t len, const float* taps, int32_t order);
void modelRecursion16sc(const float* work, float* hist, int64_t len, const float* taps, int32_t order,
                        int16_t* dst, int32_t scale);

/// One part of an output scaled by the float with bits 0x3F800000 -
/// scale*0x800000, converted in the current rounding mode (NaN and values
/// outside the 32-bit range give INT32_MIN) and saturated to 16 bits.
int16_t convertPart(float y, int32_t scale);

}  // namespace iirtest::complex32wide
