// TLMSSE41: table kernels -- quadratic interpolation at table positions, and
// linear table look-up held to (vTabi) or continued beyond (vTabiExtrp) the
// table's ends. SSE4.1 has no gather: the main loop computes positions,
// clamping and interpolation on whole vectors and reads the table one lane at
// a time. The main loop and the tail compute the same values to the bit.
//
// Table reads never leave the table: indices are clamped to the last entry
// (the position M - 1 converted to float may round above M - 1 for tables
// longer than 2^24), and an empty table is never read.

#include "vector/TLMSSE41.h"
#include "vector/TLMSSE41Shape.h"

using namespace tlm_sse41;

namespace
{
inline __m128i truncToInt(__m128 x) { return _mm_cvttps_epi32(x); }
inline __m128i truncToInt(__m128d x) { return _mm_cvttpd_epi32(x); }
inline int truncToInt(float x) { return _mm_cvttss_si32(_mm_set_ss(x)); }
inline int truncToInt(double x) { return _mm_cvttsd_si32(_mm_set_sd(x)); }
inline __m128 toReal(__m128i k, float) { return _mm_cvtepi32_ps(k); }
inline __m128d toReal(__m128i k, double) { return _mm_cvtepi32_pd(k); }

/** Per-lane table read: lane l of the result is table[index[l] + offset]. */
inline __m128 gather(const float* table, const int* index, int offset)
{
    return _mm_setr_ps(table[index[0] + offset], table[index[1] + offset], table[index[2] + offset],
                       table[index[3] + offset]);
}
inline __m128d gather(const double* table, const int* index, int offset)
{
    return _mm_setr_pd(table[index[0] + offset], table[index[1] + offset]);
}

/** A[k] (1 - a^2) + 0.5 ((a^2 + a) A[k+1] + (a^2 - a) A[k-1]), the parabola
    through A[k-1], A[k], A[k+1] at k + a. */
template <typename X>
X parabola(X below, X at, X above, X a, X one, X half)
{
    const X a2 = mul(a, a);
    return add(mul(at, sub(one, a2)), mul(half, add(mul(add(a2, a), above), mul(sub(a2, a), below))));
}

template <typename T>
void interpQuad(const T* table, const T* positions, T* dst, unsigned n)
{
    const Scalar<T> one(T(1)), half(T(0.5));
    blocked<16, 8, T>(
        n, allAligned(table, positions, dst),
        [&](auto tag, unsigned j) {
            const Vec<T> b = load(positions + j, tag);
            // k = max(trunc(b), 1); NaN and positions beyond int give 1.
            const __m128i k = _mm_max_epi32(truncToInt(b), _mm_set1_epi32(1));
            alignas(16) int index[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(index), k);
            const Vec<T> a = sub(b, toReal(k, T()));
            store(dst + j,
                  parabola(gather(table, index, -1), gather(table, index, 0), gather(table, index, 1), a, one.v,
                           half.v),
                  tag);
        },
        [&](unsigned i) {
            const T b = positions[i];
            int k = truncToInt(b);
            if (k < 1)
                k = 1;
            const T a = b - static_cast<T>(k);
            dst[i] = parabola(table[k - 1], table[k], table[k + 1], a, T(1), T(0.5));
        });
}

/** The table of a look-up: its entries, last index and the derived values. */
template <typename T>
struct Table
{
    Table(const T* entries, unsigned length)
        : t(entries), last(length - 1), top(static_cast<T>(length - 1)),
          lowSlope(length >= 2 ? entries[1] - entries[0] : T(0)),
          highSlope(length >= 2 ? entries[length - 1] - entries[length - 2] : T(0))
    {
    }

    /** k held to the last entry. */
    unsigned clamped(unsigned k) const { return k > last ? last : k; }
    /** The entry after k (a clamped index), held to the last entry. */
    unsigned after(unsigned k) const { return k < last ? k + 1 : last; }

    const T* t;
    unsigned last;
    T top;       ///< M - 1 as T
    T lowSlope;  ///< table[1] - table[0]
    T highSlope; ///< table[M-1] - table[M-2]
};

inline __m128 isBelowOrNaN(__m128 q, __m128 zero) { return _mm_cmpnge_ps(q, zero); }
inline __m128d isBelowOrNaN(__m128d q, __m128d zero) { return _mm_cmpnge_pd(q, zero); }
inline __m128 isAtLeast(__m128 q, __m128 top) { return _mm_cmpge_ps(q, top); }
inline __m128d isAtLeast(__m128d q, __m128d top) { return _mm_cmpge_pd(q, top); }
inline __m128 select(__m128 mask, __m128 ifSet, __m128 ifClear) { return _mm_blendv_ps(ifClear, ifSet, mask); }
inline __m128d select(__m128d mask, __m128d ifSet, __m128d ifClear) { return _mm_blendv_pd(ifClear, ifSet, mask); }

/** Linear look-up at q = x * scale + offset. Inside [0, M - 1) both look-ups
    interpolate; below 0 (and for NaN) vTabi gives table[0] and vTabiExtrp
    continues the first segment's slope; at M - 1 and above vTabi gives
    table[M - 1] and vTabiExtrp continues the last segment's slope. */
template <typename T, bool Extrapolate>
void lookUp(const T* src, T scale, T offset, const T* entries, unsigned length, T* dst, unsigned n)
{
    if (length == 0)
    {
        // No table to read: the look-up has nothing to return but zeros.
        for (unsigned i = 0; i < n; ++i)
            dst[i] = T(0);
        return;
    }
    const Table<T> table(entries, length);
    const Scalar<T> kScale(scale), kOffset(offset), zero(T(0)), top(table.top), first(entries[0]),
        lastEntry(entries[table.last]), lowSlope(table.lowSlope), highSlope(table.highSlope);

    blocked<16, 8, T>(
        n, allAligned(src, dst),
        [&](auto tag, unsigned j) {
            const Vec<T> q = add(mul(load(src + j, tag), kScale.v), kOffset.v);
            const Vec<T> held = lessOr(greaterOr(q, zero.v), top.v); // NaN becomes 0
            const Vec<T> f = sub(held, truncOf(held));
            alignas(16) int index[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(index), truncToInt(held));
            alignas(16) T at[kLanes<T>], next[kLanes<T>];
            for (unsigned l = 0; l < kLanes<T>; ++l)
            {
                const unsigned k = table.clamped(static_cast<unsigned>(index[l]));
                at[l] = entries[k];
                next[l] = entries[table.after(k)];
            }
            const Vec<T> t0 = load(at, Aligned{});
            const Vec<T> t1 = load(next, Aligned{});
            const Vec<T> interior = add(t0, mul(sub(t1, t0), f));
            Vec<T> low = first.v, high = lastEntry.v;
            if constexpr (Extrapolate)
            {
                low = add(first.v, mul(q, lowSlope.v));
                high = add(lastEntry.v, mul(sub(q, top.v), highSlope.v));
            }
            const Vec<T> result = select(isBelowOrNaN(q, zero.v), low, select(isAtLeast(q, top.v), high, interior));
            store(dst + j, result, tag);
        },
        [&](unsigned i) {
            const T q = src[i] * scale + offset;
            T result;
            if (!(q >= T(0)))
                result = Extrapolate ? entries[0] + q * table.lowSlope : entries[0];
            else if (q >= table.top)
                result = Extrapolate ? entries[table.last] + (q - table.top) * table.highSlope : entries[table.last];
            else
            {
                const unsigned k = table.clamped(static_cast<unsigned>(truncToInt(q)));
                result = entries[k] + (entries[table.after(k)] - entries[k]) * (q - truncOf(q));
            }
            dst[i] = result;
        });
}
} // namespace

void TLMSSE41::vInterpQuad(const float* table, const float* positions, float* dst, unsigned n) const noexcept
{
    interpQuad(table, positions, dst, n);
}
void TLMSSE41::vInterpQuad(const double* table, const double* positions, double* dst, unsigned n) const noexcept
{
    interpQuad(table, positions, dst, n);
}

void TLMSSE41::vTabi(const float* src, float scale, float offset, const float* table, unsigned tableLength,
                     float* dst, unsigned n) const noexcept
{
    lookUp<float, false>(src, scale, offset, table, tableLength, dst, n);
}
void TLMSSE41::vTabi(const double* src, double scale, double offset, const double* table, unsigned tableLength,
                     double* dst, unsigned n) const noexcept
{
    lookUp<double, false>(src, scale, offset, table, tableLength, dst, n);
}

void TLMSSE41::vTabiExtrp(const float* src, float scale, float offset, const float* table, unsigned tableLength,
                          float* dst, unsigned n) const noexcept
{
    lookUp<float, true>(src, scale, offset, table, tableLength, dst, n);
}
void TLMSSE41::vTabiExtrp(const double* src, double scale, double offset, const double* table,
                          unsigned tableLength, double* dst, unsigned n) const noexcept
{
    lookUp<double, true>(src, scale, offset, table, tableLength, dst, n);
}
