#pragma once
// Scalar models of the kernels that filter 16-bit integer samples with
// single-precision taps: every product and sum in float, in exactly the
// grouping each kernel path uses (the project compiles without contraction),
// so the kernels must match them bit for bit. Also the builders of the
// kernels' tap layouts, computed in long double and rounded once.
#include <cstdint>
#include <vector>

namespace model32f16s {

// ---- tap layouts ----

/// Feed-forward taps: b0 .. bN, each four times (for a biquad section,
/// b0, b1, b2: its 12 floats).
std::vector<float> feedForwardTaps(const std::vector<float>& b);
/// Recursion matrix of order N = a.size() - 1 (a[0] = 1, c_k = -a_k): the
/// history vectors V0 .. V(N-1), then the work vectors VN .. V(N+2), four
/// floats each, every lane computed in long double from the float taps. For
/// a biquad section (N = 2) these are its 20 floats.
std::vector<float> recursionMatrix(const std::vector<float>& a);
/// The state's raw taps: b0 .. bN, then a1 .. aN.
std::vector<float> rawTaps(const std::vector<float>& b, const std::vector<float>& a);
/// One-sample biquad taps of a cascade from six taps per section (b0, b1,
/// b2, 1, a1, a2): b0, b1, b2, `fourth`, -a1, -a2, `unused`, `unused`.
std::vector<float> biquadOneSampleTaps(const std::vector<float>& sections, float fourth = 0.0f,
                                       float unused = 0.0f);

// ---- conversions ----

/// 2^-scale from the bit pattern 0x3F800000 - scale * 0x800000.
float scaleFactor(int32_t scale);
/// y * 2^-scale rounded by the current mode to a 32-bit integer (NaN and
/// values out of range give -2^31), saturated to 16 bits.
int16_t convertVia32(float y, int32_t scale);
/// The same through a 64-bit integer (NaN, infinities and magnitudes from
/// 2^63 give -2^63), then clamped to 16 bits.
int16_t convertVia64(float y, int32_t scale);

// ---- kernels, arguments as the kernels take them ----

void xAR(const int16_t* src, float* work, int64_t len, const float* taps, int32_t order);
void yAR(const float* work, float* hist, int64_t len, const float* taps, int32_t order, int16_t* dst,
         int32_t scale);
/// One sample through the raw taps and delay line d[0 .. N]; returns the
/// unscaled output and stores the converted one to *dst.
float arOne(int16_t x, const float* raw, float* d, int32_t order, int16_t* dst, int32_t scale);
void xBQ(const int16_t* src, float* work, int64_t len, const float* taps);
void yBQ(const float* work, float* hist, int64_t len, const float* taps, int16_t* dst, int32_t scale);
/// One sample through `sections` biquads (one-sample taps, delay pairs).
int16_t bqOne(int16_t x, const float* taps, float* d, int32_t sections, int32_t scale);

}  // namespace model32f16s
