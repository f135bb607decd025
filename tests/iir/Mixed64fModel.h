#pragma once
// Tap builders and a scalar model of the double-tap kernels on 32f, 32s and
// 16s samples. The builders compute in long double and round once; the model
// repeats every kernel path's grouping of its sums one rounded operation at a
// time (compiled with -ffp-contract=off), so the kernels must match it bit for
// bit, while the long-double references only bound their rounding.
#include <cstdint>
#include <vector>

struct IIRState_64f;

namespace iirtest::mixed64f {

// ---- builders ----

/// Feed-forward tap pairs: b[k] / a0 twice for k = 0 .. N.
std::vector<double> feedForwardPairs(const std::vector<long double>& b, long double a0 = 1.0L);

/// The 4N + 8 doubles of the recursion matrix of a = a0 .. aN: rows 1 .. N of
/// the weights of the previous outputs in a group's four outputs, then
/// h0 .. h3, then 0, h0, h1, h2 (h the impulse response of 1/A).
std::vector<double> recursionMatrix(const std::vector<long double>& a);

/// The 2N + 1 taps of an arbitrary-order state: b0 .. bN, a1 .. aN over a0.
std::vector<double> stateTaps(const std::vector<long double>& b, const std::vector<long double>& a);

/// One-sample biquad rows from sections of six taps (b0, b1, b2, a0, a1, a2):
/// b0, b0, b1, b2, -a1, -a2 over a0.
std::vector<double> biquadRows(const std::vector<double>& sections);

/// The transposed-direct-form-II delay line (N + 1 values, the last 0) after
/// the inputs x and outputs y, each the N most recent oldest first:
/// d[j] = sum over k = j+1 .. N of (b_k·x[N-1+j+1-k] - a_k·y[N-1+j+1-k]) / a0.
std::vector<double> delayLineAfter(const std::vector<long double>& b, const std::vector<long double>& a,
                                   const std::vector<long double>& x, const std::vector<long double>& y);

/// A state record for the one-sample kernels over caller-owned arrays.
IIRState_64f arState(double* taps, double* delayLine, int32_t order);
IIRState_64f biquadState(double* rows, double* delayLine, int32_t delayLength);

// ---- output conversions ----

/// The stored sample of the double output y: float by the current rounding
/// mode; integers y·2^-scale clamped to the type (NaN to the top) and rounded
/// by the current rounding mode.
float toSample32f(double y);
int32_t toSample32s(double y, int32_t scale);
int16_t toSample16s(double y, int32_t scale);

// ---- model of the kernels ----

/// work[0 .. len-1] of the feed-forward pass from the widened samples x
/// (len + N of them) and the tap pairs.
std::vector<double> feedForward(const std::vector<double>& x, int64_t len, const double* taps, int32_t order);

/// The recursive pass: updates `hist` (N + len values) exactly where the
/// kernel writes and returns all len outputs y (unscaled).
std::vector<double> recursive(const std::vector<double>& work, std::vector<double>& hist, int64_t len,
                              const double* matrix, int32_t order);

/// One sample through an arbitrary-order state (updates its delay line);
/// returns the unscaled output.
double arOne(double x, const IIRState_64f& state);

/// One sample through a biquad state (updates its delay line).
double biquadOne(double x, const IIRState_64f& state);

}  // namespace iirtest::mixed64f
