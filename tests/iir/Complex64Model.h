#pragma once
// A scalar model of the complex kernels with 64fc taps, output by output:
// every complex product is four rounded double products, one subtraction and
// one addition, and every sum has the grouping that the kernels' contract
// fixes for the output's path (pair or lone output, pass length, order and
// alignment). The tests compare the kernels with it bit for bit.
//
// Built, like everything here, with -ffp-contract=off: the compiler must not
// fuse what the model keeps apart.
#include <cstdint>

namespace iirtest::c64model {

/// Feed-forward sums of 64fc samples; `workAligned` says whether the kernel's
/// work array is 16-byte aligned (passes of 8 terms, else 4).
void xAR64fc(const double* src, double* work, int64_t len, const double* taps, int order, bool workAligned);

/// Recursion on 64fc outputs in dst; `dstAligned` as the kernel would see dst.
void yAR64fc(const double* work, double* dst, int64_t len, const double* taps, int order, bool dstAligned);

/// Feed-forward sums of 32fc samples, writing work as the kernel does
/// (including the widened samples that it leaves behind the sums).
void xAR64fc32fc(const float* src, double* work, int64_t len, const double* taps, int order);

/// Recursion with a 64fc history and 32fc outputs, writing hist and dst
/// where the kernel does.
void yAR64fc32fc(const double* work, double* hist, int64_t len, const double* taps, int order, float* dst);

}  // namespace iirtest::c64model
