#pragma once
// Scalar model of the complex-double-tap kernels on complex integer samples:
// the same products and the same grouping of every sum, written one part at
// a time in plain double arithmetic (the project compiles without contracted
// multiply-adds), so the kernels must match it bit for bit.
#include <cstdint>
#include <vector>

namespace iirtest {

/// A complex double, real part first, as the kernels store it.
struct ModelComplex {
    double re;
    double im;
};

/// The feed-forward sums work[0 .. len-1] of the window x[0 .. len+order-1]
/// (samples already widened to double), taps in four-double form.
std::vector<ModelComplex> modelComplexFeedForward(const std::vector<ModelComplex>& x, int64_t len,
                                                  const double* taps, int32_t order);

/// The recursive pass: `hist` (order + len elements, hist[0 .. order-1] the
/// history) is updated as the kernel leaves it, storing only the elements
/// that the kernel stores; returns the len unscaled outputs.
std::vector<ModelComplex> modelComplexRecursive(const std::vector<ModelComplex>& work, std::vector<ModelComplex>& hist,
                                                int64_t len, const double* taps, int32_t order);

/// The integer that the recursive pass stores for one unscaled output part:
/// scaled by 2^-scale, clamped to [low, high] (NaN to high), rounded in the
/// current rounding mode.
int64_t modelComplexStore(double part, int32_t scale, double low, double high);

}  // namespace iirtest
