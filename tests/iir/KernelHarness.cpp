/*
 * Builds what the kernel tests check against: byte buffers with sentinel-filled guard zones around
 * an aligned data area, random input samples with optional edge values, random stable real and
 * complex filters expanded from their poles, and text that shows a value next to its raw bits.
 * GuardedArray fills every element with sentinelValue<T>() and snapshots at construction, so
 * changed() reports exactly what was written afterwards; calling snapshot() again moves that
 * baseline. The random generators draw only from the rng passed in, so a fixed seed repeats the
 * same data. firstBitDifference uses harnessDescribe to print both differing values.
 */
#include "KernelHarness.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

namespace iirtest {

namespace {

// Builds a T from an exact bit pattern, so a NaN sentinel keeps its payload bits.
template <typename T>
T harnessFromBits(uint64_t bits)
{
    T value;
    std::memcpy(&value, &bits, sizeof(T));  // little endian: the low bytes
    return value;
}

// Zeroes all 8 bytes first, so for types narrower than 8 bytes only the copied bytes can be
// nonzero.
template <typename T>
uint64_t harnessToBits(const T& value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    return bits;
}

// Prints the value in decimal and then its bits in hex, zero-padded to two digits per byte: 8
// digits for float, 4 for int16_t. Integer bits are masked to the type's width. The 8-byte case
// takes an all-ones mask because shifting a 64-bit 1 by 64 is undefined. With that mask, int16_t
// -1 prints as "-1 (0xffff)".
template <typename T>
std::string harnessDescribe(const T& value)
{
    char text[96];
    if constexpr (std::is_floating_point_v<T>)
        std::snprintf(text, sizeof text, "%.17Lg (0x%0*" PRIx64 ")", (long double)value, int(2 * sizeof(T)),
                      harnessToBits(value));
    else
        std::snprintf(text, sizeof text, "%lld (0x%0*" PRIx64 ")", (long long)value, int(2 * sizeof(T)),
                      harnessToBits(value) & (sizeof(T) == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * sizeof(T))) - 1));
    return text;
}

}  // namespace

// Each specialization returns the fixed pattern that the constructor writes into every element;
// tests compare guard elements against it.
template <>
float sentinelValue<float>()
{
    return harnessFromBits<float>(0x7FDA5A5Au);
}

template <>
double sentinelValue<double>()
{
    return harnessFromBits<double>(0x7FFDA5A5A5A5A5A5ull);
}

template <>
int16_t sentinelValue<int16_t>()
{
    return int16_t(0x5A5A);
}

template <>
int32_t sentinelValue<int32_t>()
{
    return int32_t(0x5A5A5A5A);
}

template <>
int64_t sentinelValue<int64_t>()
{
    return int64_t(0x5A5A5A5A5A5A5A5Aull);
}

// Example for double with guard 4 and offset 1: below = 32 rounded up to 64, plus 64, giving 128.
// aligned is the first 64-byte boundary at or after raw + 128, data_ sits 8 bytes past it, and
// begin_ sits 32 bytes before data_, so it is at least raw + 104. The extra 64 bytes at the end of
// storage cover the up to 63 bytes that rounding aligned upward can add.
template <typename T>
GuardedArray<T>::GuardedArray(size_t size, size_t guard, size_t offset) : size_(size), guard_(guard)
{
    // The data starts 64-byte aligned plus `offset` elements, with `guard`
    // elements below it.
    const size_t below = (guard * sizeof(T) + 63) / 64 * 64 + 64;
    storage_.resize(below + (size + guard + offset) * sizeof(T) + 64);
    const uintptr_t raw = reinterpret_cast<uintptr_t>(storage_.data());
    const uintptr_t aligned = (raw + below + 63) / 64 * 64;
    data_ = reinterpret_cast<T*>(aligned) + offset;
    begin_ = data_ - guard;
    // The sentinel is copied as bytes, so its exact bits, NaN payload included, reach both guards
    // and the data.
    const T sentinel = sentinelValue<T>();
    for (size_t i = 0; i < size + 2 * guard; ++i)
        std::memcpy(begin_ + i, &sentinel, sizeof(T));
    // Snapshotting here leaves changed() empty until something writes.
    snapshot();
}

template <typename T>
void GuardedArray<T>::assign(const std::vector<T>& values)
{
    // An empty vector's data() may be null, which memcpy must not get.
    const size_t count = std::min(values.size(), size_);
    // Values beyond size() are dropped. Elements past values.size() keep their current bits.
    if (count > 0)
        std::memcpy(data_, values.data(), count * sizeof(T));
}

template <typename T>
void GuardedArray<T>::snapshot()
{
    // Saves the bytes of the lower guard, the data and the upper guard: (size + 2 * guard) *
    // sizeof(T) bytes in all.
    const auto* bytes = reinterpret_cast<const unsigned char*>(begin_);
    saved_.assign(bytes, bytes + (size_ + 2 * guard_) * sizeof(T));
}

template <typename T>
std::vector<ptrdiff_t> GuardedArray<T>::changed() const
{
    std::vector<ptrdiff_t> indices;
    const auto* bytes = reinterpret_cast<const unsigned char*>(begin_);
    // Compares bytes rather than using ==. So 0.0 against -0.0, or NaNs with different payloads,
    // count as changes, while rewriting identical bits does not. Storage index i maps to i -
    // guard, so the list rises from -guard.
    for (size_t i = 0; i < size_ + 2 * guard_; ++i)
        if (std::memcmp(bytes + i * sizeof(T), saved_.data() + i * sizeof(T), sizeof(T)) != 0)
            indices.push_back(ptrdiff_t(i) - ptrdiff_t(guard_));
    return indices;
}

// These five element types are the ones whose member definitions are compiled here.
template class GuardedArray<float>;
template class GuardedArray<double>;
template class GuardedArray<int16_t>;
template class GuardedArray<int32_t>;
template class GuardedArray<int64_t>;

// Returns an empty list when last <= first.
std::vector<ptrdiff_t> indexRange(ptrdiff_t first, ptrdiff_t last)
{
    std::vector<ptrdiff_t> indices;
    for (ptrdiff_t i = first; i < last; ++i)
        indices.push_back(i);
    return indices;
}

// Appends b to a without sorting or removing duplicates, so the result is increasing only when
// every index in a is below every index in b.
std::vector<ptrdiff_t> joinIndices(std::vector<ptrdiff_t> a, const std::vector<ptrdiff_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Integers are drawn over int64_t, whose range holds every int16_t and int32_t value.
template <typename T>
std::vector<T> randomSamples(size_t count, std::mt19937& rng, Spread spread)
{
    std::vector<T> out(count);
    if constexpr (std::is_integral_v<T>) {
        using L = std::numeric_limits<T>;
        std::uniform_int_distribution<int64_t> any(L::min(), L::max());
        const T edges[] = {L::min(), L::max(), T(0), T(1), T(-1), T(L::min() + 1), T(L::max() - 1), T(-2)};
        // pick is drawn for every sample. With 8 integer edges it spans [0, 31], so under Extreme
        // a draw below 8, one in four, selects an edge and anything else falls back to a uniform
        // value.
        std::uniform_int_distribution<int> pick(0, 4 * int(std::size(edges)) - 1);
        for (T& v : out) {
            const int p = pick(rng);
            v = (spread == Spread::Extreme && p < int(std::size(edges))) ? edges[p] : T(any(rng));
        }
    } else {
        using L = std::numeric_limits<T>;
        // Floats come from a double in [-1, 1) narrowed to T.
        std::uniform_real_distribution<double> unit(-1.0, 1.0);
        const T edges[] = {T(0.0),           T(-0.0),         L::denorm_min(), -L::denorm_min(),
                           L::min(),         -L::min(),       T(1e-30),        T(-1e30),
                           T(1e30),          T(1.0),          T(-1.0),         T(0.5)};
        // With 12 float edges pick spans [0, 47], again one chance in four of an edge under
        // Extreme.
        std::uniform_int_distribution<int> pick(0, 4 * int(std::size(edges)) - 1);
        for (T& v : out) {
            const int p = pick(rng);
            v = (spread == Spread::Extreme && p < int(std::size(edges))) ? edges[p] : T(unit(rng));
        }
    }
    return out;
}

template std::vector<int16_t> randomSamples<int16_t>(size_t, std::mt19937&, Spread);
template std::vector<int32_t> randomSamples<int32_t>(size_t, std::mt19937&, Spread);
template std::vector<float> randomSamples<float>(size_t, std::mt19937&, Spread);
template std::vector<double> randomSamples<double>(size_t, std::mt19937&, Spread);

namespace {

/// Coefficients of the monic polynomial with the given roots, highest power
/// first: (1 - r_1 z^-1)(1 - r_2 z^-1)...
template <typename V>
std::vector<V> harnessPolynomial(const std::vector<V>& roots)
{
    // Multiplies in one factor per root. For roots {r1, r2}, [1] becomes [1, -r1] and then [1,
    // -(r1 + r2), r1·r2]. k runs downward so that poly[k - 1] still holds the previous coefficient
    // when poly[k] uses it.
    std::vector<V> poly{V(1)};
    for (const V& r : roots) {
        poly.push_back(V(0));
        for (size_t k = poly.size() - 1; k > 0; --k)
            poly[k] -= r * poly[k - 1];
    }
    return poly;
}

}  // namespace

RealFilter randomRealFilter(int order, std::mt19937& rng, double maxRadius)
{
    std::uniform_real_distribution<double> radius(0.0, maxRadius);
    std::uniform_real_distribution<double> angle(0.0, 3.14159265358979);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::vector<std::complex<long double>> roots;
    // Adds conjugate pairs while two more roots still fit. Order 5 gets two pairs and then one
    // real root below; order 4 gets two pairs only. Angles in [0, pi) place p in the upper half
    // plane and its conjugate in the lower.
    while (int(roots.size()) + 1 < order) {
        const std::complex<long double> p = std::polar<long double>(radius(rng), angle(rng));
        roots.push_back(p);
        roots.push_back(std::conj(p));
    }
    if (int(roots.size()) < order)
        roots.push_back(unit(rng) * maxRadius);
    RealFilter filter;
    // Because every complex root is paired with its conjugate, the coefficients are real up to
    // rounding, so only the real part is kept; a[0] stays exactly 1.
    for (const auto& c : harnessPolynomial(roots))
        filter.a.push_back(c.real());
    // There are order + 1 numerator taps, each in [-1, 1).
    for (int k = 0; k <= order; ++k)
        filter.b.push_back(unit(rng));
    return filter;
}

ComplexFilter randomComplexFilter(int order, std::mt19937& rng, double maxRadius)
{
    std::uniform_real_distribution<double> radius(0.0, maxRadius);
    std::uniform_real_distribution<double> angle(-3.14159265358979, 3.14159265358979);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::vector<std::complex<long double>> roots;
    // Poles need no pairing here, so angles cover the whole circle and the coefficients stay
    // complex.
    for (int k = 0; k < order; ++k)
        roots.push_back(std::polar<long double>(radius(rng), angle(rng)));
    ComplexFilter filter;
    filter.a = harnessPolynomial(roots);
    for (int k = 0; k <= order; ++k)
        filter.b.emplace_back(unit(rng), unit(rng));
    return filter;
}

template <typename T>
std::string firstBitDifference(const T* a, const T* b, size_t n)
{
    // Compares bytes per element, so -0.0 differs from 0.0 and NaNs differ by payload.
    for (size_t i = 0; i < n; ++i)
        if (std::memcmp(a + i, b + i, sizeof(T)) != 0)
            return "index " + std::to_string(i) + ": " + harnessDescribe(a[i]) + " vs " + harnessDescribe(b[i]);
    return "";
}

template std::string firstBitDifference<float>(const float*, const float*, size_t);
template std::string firstBitDifference<double>(const double*, const double*, size_t);
template std::string firstBitDifference<int16_t>(const int16_t*, const int16_t*, size_t);
template std::string firstBitDifference<int32_t>(const int32_t*, const int32_t*, size_t);
template std::string firstBitDifference<int64_t>(const int64_t*, const int64_t*, size_t);

}  // namespace iirtest
