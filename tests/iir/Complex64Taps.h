#pragma once
// Test builders of the tap arrays that the complex kernels with double
// precision taps read, whatever their sample type: the four-double form of a
// tap, the feed-forward array and the feedback array with its pair rows. Every
// value is computed in long double and rounded to double once.
#include <complex>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

namespace iirtest {

using ComplexL = std::complex<long double>;

/// Allocator whose arrays start on a 64-byte boundary, so that tap arrays and
/// buffers meet every alignment the kernels ask for; offsetting a pointer by
/// one element then gives a deliberately misaligned one.
template <typename T>
struct Aligned64 {
    using value_type = T;
    Aligned64() = default;
    template <typename U>
    Aligned64(const Aligned64<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(64))); }
    void deallocate(T* p, size_t) { ::operator delete(p, std::align_val_t(64)); }
    template <typename U>
    bool operator==(const Aligned64<U>&) const { return true; }
    template <typename U>
    bool operator!=(const Aligned64<U>&) const { return false; }
};

/// A tap array (or any double buffer) aligned to 64 bytes.
using TapArray = std::vector<double, Aligned64<double>>;

/// The taps of a complex direct-form filter of order N exactly as the
/// kernels add them, every part a double value:
///   y[t] = sum_{k=0..N} b[k] x[t-k] + sum_{j=1..N} a[j-1] y[t-j].
struct KernelTaps64fc {
    std::vector<ComplexL> b;  ///< N + 1 feed-forward taps, b[0] meets the current sample
    std::vector<ComplexL> a;  ///< N feedback taps, a[0] meets the previous output
    int order() const { return int(a.size()); }
};

/// The kernel taps of y = (sum num[k] x[t-k] - sum_{k>=1} den[k] y[t-k]) / den[0]:
/// divided by den[0], feedback negated, each part rounded to double once.
/// num and den hold N + 1 values each.
KernelTaps64fc kernelTapsOf(const std::vector<ComplexL>& num, const std::vector<ComplexL>& den);

/// The denominator 1, -a[0], ..., -a[N-1] that gives the same filter in the
/// form num / den (exact): for long-double references of the kernels.
std::vector<ComplexL> denominatorOf(const KernelTaps64fc& taps);

/// Stores c in four-double form (Re, Im, Im, Re), each part rounded once.
void storeFourDouble(ComplexL c, double* out);

/// Feed-forward tap array: b.size() taps in four-double form, b[0] first.
TapArray xTapTable(const std::vector<ComplexL>& b);

/// Pair coefficients in long double: C_j = a_1 a_j + a_(j+1), the last
/// a_1 a_N; element j - 1 belongs to lag j.
std::vector<ComplexL> pairCoefficients(const std::vector<ComplexL>& a);

/// Feedback tap array: one row of 16 doubles per lag, the lag's tap and its
/// pair coefficient (pairCoefficients(a)) in four-double form, then eight
/// `unread` values that the kernels must ignore.
TapArray yTapTable(const std::vector<ComplexL>& a, double unread = std::numeric_limits<double>::quiet_NaN());

/// Feedback tap array with explicitly chosen pair coefficients `c` (one per
/// lag), for fixtures whose rows are deliberately inconsistent.
TapArray yTapTable(const std::vector<ComplexL>& a, const std::vector<ComplexL>& c,
                   double unread = std::numeric_limits<double>::quiet_NaN());

}  // namespace iirtest
