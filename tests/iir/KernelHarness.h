#pragma once
// Test harness of the IIR engine's per-type kernel families: guarded arrays
// that report exactly which elements a kernel wrote, random samples of every
// sample type, a loop over the four variants' kernel tables, long-double
// direct-form references (real and complex) and a bit-for-bit comparison
// that names the first difference.
#include "IIRTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace iirtest {

// ---- guarded arrays ----

/// The sentinel bit pattern of a guarded array element: a quiet NaN with a
/// payload no arithmetic produces for float and double, 0x5A.. for integers.
template <typename T>
T sentinelValue();
template <>
float sentinelValue<float>();
template <>
double sentinelValue<double>();
template <>
int16_t sentinelValue<int16_t>();
template <>
int32_t sentinelValue<int32_t>();
template <>
int64_t sentinelValue<int64_t>();

/// An array of `size` elements between two guard zones of `guard` elements,
/// everything filled with the sentinel. data() is 64-byte aligned plus
/// `offset` elements (to test unaligned arrays). snapshot() remembers the bits
/// of every element, guards included; changed() lists, in increasing order,
/// the indices relative to data() whose bits differ from the snapshot
/// (negative or >= size() inside the guards). Elements are raw storage: for
/// complex sample types use the scalar part type and twice the size.
template <typename T>
class GuardedArray {
public:
    explicit GuardedArray(size_t size, size_t guard = 16, size_t offset = 0);

    T* data() { return data_; }
    const T* data() const { return data_; }
    size_t size() const { return size_; }
    /// Element i, where -guard <= i < size + guard.
    T& operator[](ptrdiff_t i) { return data_[i]; }
    const T& operator[](ptrdiff_t i) const { return data_[i]; }
    /// Copies `values` to data()[0 ...].
    void assign(const std::vector<T>& values);
    /// The elements data()[0 .. size-1].
    std::vector<T> values() const { return std::vector<T>(data_, data_ + size_); }

    void snapshot();
    std::vector<ptrdiff_t> changed() const;

private:
    std::vector<unsigned char> storage_;
    std::vector<unsigned char> saved_;
    T* begin_ = nullptr;  // start of the lower guard
    T* data_ = nullptr;
    size_t size_ = 0;
    size_t guard_ = 0;
};

/// The indices first, first + 1, ..., last - 1: expected lists for changed().
std::vector<ptrdiff_t> indexRange(ptrdiff_t first, ptrdiff_t last);
/// Concatenation of index lists (each increasing, the result increasing).
std::vector<ptrdiff_t> joinIndices(std::vector<ptrdiff_t> a, const std::vector<ptrdiff_t>& b);

// ---- random data ----

/// What random samples contain. Plain: uniform values (integers over their
/// whole range, floats in [-1, 1)). Extreme: Plain mixed with about one value
/// in four from the type's edge cases: integer minimum and maximum, 0, +-1;
/// floats +-0, the smallest subnormal and normal, values near 1e-30 and 1e30
/// (huge, but still finite after the kernels' few products), +-1.
enum class Spread { Plain, Extreme };

/// `count` random samples of type T (int16_t, int32_t, float or double).
template <typename T>
std::vector<T> randomSamples(size_t count, std::mt19937& rng, Spread spread = Spread::Plain);

/// A random stable real filter of order N in long double: b[0 .. N] and
/// a[0 .. N] with a[0] = 1, poles of radius below `maxRadius` (conjugate pairs
/// and, for odd N, one real pole), numerator taps in [-1, 1).
struct RealFilter {
    std::vector<long double> b;
    std::vector<long double> a;
};
RealFilter randomRealFilter(int order, std::mt19937& rng, double maxRadius = 0.9);

/// A random stable complex filter of order N: complex poles of radius below
/// `maxRadius` anywhere on the plane, a[0] = 1, numerator parts in [-1, 1).
struct ComplexFilter {
    std::vector<std::complex<long double>> b;
    std::vector<std::complex<long double>> a;
};
ComplexFilter randomComplexFilter(int order, std::mt19937& rng, double maxRadius = 0.9);

// ---- variants ----

/// Calls f(index, table) for the four variants' tables of one family, under a
/// SCOPED_TRACE naming the variant. `tables` lists them in variant order
/// (sse_, avx_, avx2_, avx512_).
template <typename Table, typename F>
void forEachVariant(const Table* const (&tables)[4], F&& f)
{
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("variant " + variantName(i));
        f(i, *tables[i]);
    }
}

// ---- long-double references ----

/// Direct-form filter of order N = a.size() - 1 in long double (V is long
/// double or std::complex<long double>): y[n] = (b[0]·x[n] + ... + b[N]·x[n-N]
/// - a[1]·y[n-1] - ... - a[N]·y[n-N]) / a[0]. xHistory and yHistory hold the
/// N inputs and outputs before x[0], oldest first (empty: at rest).
template <typename V>
std::vector<V> referenceDirectForm(const std::vector<V>& b, const std::vector<V>& a, const std::vector<V>& x,
                                   const std::vector<V>& xHistory = {}, const std::vector<V>& yHistory = {})
{
    const size_t n = a.size() - 1;
    std::vector<V> xs(n, V(0)), ys(n, V(0));
    if (!xHistory.empty())
        xs = xHistory;
    if (!yHistory.empty())
        ys = yHistory;
    xs.insert(xs.end(), x.begin(), x.end());
    for (size_t i = 0; i < x.size(); ++i) {
        const size_t at = n + i;
        V sum = V(0);
        for (size_t k = 0; k < b.size() && k <= at; ++k)
            sum += b[k] * xs[at - k];
        for (size_t k = 1; k <= n; ++k)
            sum -= a[k] * ys[at - k];
        ys.push_back(sum / a[0]);
    }
    return std::vector<V>(ys.begin() + long(n), ys.end());
}

/// The n complex values of interleaved parts (real part first, any part
/// type), exactly in long double.
template <typename P>
std::vector<std::complex<long double>> complexValues(const P* parts, size_t n)
{
    std::vector<std::complex<long double>> values;
    for (size_t i = 0; i < n; ++i)
        values.emplace_back(parts[2 * i], parts[2 * i + 1]);
    return values;
}

/// Largest |y[i] - reference[i]| over the largest |reference[i]| (1 when the
/// reference is all zero); infinity when any y is not finite.
template <typename T, typename V>
double relativeDeviation(const std::vector<T>& y, const std::vector<V>& reference)
{
    long double peak = 0, worst = 0;
    for (size_t i = 0; i < y.size(); ++i) {
        peak = std::max(peak, (long double)std::abs(reference[i]));
        const long double diff = std::abs(V(y[i]) - reference[i]);
        if (!(diff == diff) || diff > 1e300L)
            return INFINITY;
        worst = std::max(worst, diff);
    }
    return double(worst / (peak > 0 ? peak : 1));
}

// ---- NaN payloads ----

/// Quiet NaNs with distinct payloads (firstPayload, firstPayload + 1, ...)
/// and alternating signs, as doubles or floats: filled into every input, they
/// make every sum and product of a kernel meet two NaNs, so the output shows
/// which operand each instruction let win.
template <typename T>
std::vector<T> distinctNaNs(size_t count, uint64_t firstPayload)
{
    std::vector<T> values(count);
    for (size_t i = 0; i < count; ++i) {
        const uint64_t payload = firstPayload + i;
        const uint64_t sign = i % 2 == 0 ? 0 : 1;
        if constexpr (sizeof(T) == 8) {
            const uint64_t bits = sign << 63 | 0x7FF8000000000000u | payload;
            std::memcpy(&values[i], &bits, sizeof bits);
        } else {
            const uint32_t bits = uint32_t(sign << 31 | 0x7FC00000u | (payload & 0x3FFFFF));
            std::memcpy(&values[i], &bits, sizeof bits);
        }
    }
    return values;
}

// ---- bit-for-bit comparison ----

/// "" when a[0 .. n-1] and b[0 .. n-1] hold the same bits; otherwise a text
/// naming the first differing index and both values (bits in hex).
template <typename T>
std::string firstBitDifference(const T* a, const T* b, size_t n);

template <typename T>
std::string firstBitDifference(const std::vector<T>& a, const std::vector<T>& b)
{
    if (a.size() != b.size())
        return "sizes differ: " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    return firstBitDifference(a.data(), b.data(), a.size());
}

}  // namespace iirtest
