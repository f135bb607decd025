// TLMSSE41: reductions. Sums accumulate in the element type itself (a float
// sum never widens). The main loops keep independent partial vector sums --
// one for mean, four for sumSq, two (float) or four (double) for the dot
// products -- that are combined only after the loop: pairwise lane by lane,
// then horizontally ((s0 + s1) + (s2 + s3)), and the tail's own sum last.
// Each product is rounded before it is added.

#include "vector/TLMSSE41.h"
#include "vector/TLMSSE41Shape.h"

using namespace tlm_sse41;

namespace
{
template <typename T>
Vec<T> zeroVector()
{
    return broadcast(T(0));
}

/** Adds P partial sums pairwise: a0; a0 + a1; (a0 + a1) + (a2 + a3). */
template <unsigned P, typename T>
Vec<T> combined(const Vec<T> (&acc)[P])
{
    static_assert(P == 1 || P == 2 || P == 4, "one, two or four partial sums");
    if constexpr (P == 1)
        return acc[0];
    else if constexpr (P == 2)
        return add(acc[0], acc[1]);
    else
        return add(add(acc[0], acc[1]), add(acc[2], acc[3]));
}

/** Sum over i < n of term(i): P partial vector sums over blocks of P vectors,
    vectorTerm(tag, j) giving the vector of terms at element j; the tail's
    terms, scalarTerm(i), go into a separate scalar added last. */
template <unsigned P, typename T, typename VT, typename ST>
T reduce(unsigned n, bool aligned, VT&& vectorTerm, ST&& scalarTerm)
{
    constexpr unsigned kL = kLanes<T>;
    constexpr unsigned kB = P * kL;
    const unsigned nb = n - n % kB;
    Vec<T> acc[P];
    for (auto& a : acc)
        a = zeroVector<T>();
    auto run = [&](auto tag) {
        for (unsigned j = 0; j < nb; j += kB)
        {
#pragma GCC unroll 4
            for (unsigned k = 0; k < P; ++k)
                acc[k] = add(acc[k], vectorTerm(tag, j + k * kL));
        }
    };
    if (aligned)
        run(Aligned{});
    else
        run(Unaligned{});
    T tail = T(0);
    for (unsigned i = nb; i < n; ++i)
        tail = tail + scalarTerm(i);
    return horizontalSum(combined<P, T>(acc)) + tail;
}

template <typename T>
void meanKernel(const T* src, T* out, unsigned n)
{
    constexpr unsigned kL = kLanes<T>;
    const unsigned nb = n - n % kL;
    Vec<T> acc = zeroVector<T>();
    if (allAligned(src))
        for (unsigned j = 0; j < nb; j += kL)
            acc = add(acc, load(src + j, Aligned{}));
    else
        for (unsigned j = 0; j < nb; j += kL)
            acc = add(acc, load(src + j, Unaligned{}));
    // The destination holds the running sum through the tail.
    *out = horizontalSum(acc);
    for (unsigned i = nb; i < n; ++i)
        *out = *out + src[i];
    *out = *out / static_cast<T>(n);
}

template <typename T>
void sumSqKernel(const T* src, T* out, unsigned n)
{
    *out = reduce<4, T>(
        n, allAligned(src),
        [&](auto tag, unsigned j) {
            const Vec<T> x = load(src + j, tag);
            return mul(x, x);
        },
        [&](unsigned i) { return src[i] * src[i]; });
}

/** Partial sums of the dot products: two float vectors, four double vectors
    (both a block of 8 elements). */
template <typename T> constexpr unsigned kDotPartials = std::is_same<T, float>::value ? 2 : 4;

template <typename T>
void dotProductKernel(const T* a, const T* b, T* out, unsigned n)
{
    *out = reduce<kDotPartials<T>, T>(
        n, allAligned(a, b), [&](auto tag, unsigned j) { return mul(load(a + j, tag), load(b + j, tag)); },
        [&](unsigned i) { return a[i] * b[i]; });
}

/** a.c and b.c in one pass: each block of c is loaded once for both. */
template <typename T>
void dotProduct2Kernel(const T* a, const T* b, const T* c, T* out1, T* out2, unsigned n)
{
    constexpr unsigned kP = kDotPartials<T>;
    constexpr unsigned kL = kLanes<T>;
    constexpr unsigned kB = kP * kL;
    const unsigned nb = n - n % kB;
    Vec<T> accA[kP], accB[kP];
    for (unsigned k = 0; k < kP; ++k)
        accA[k] = accB[k] = zeroVector<T>();
    auto run = [&](auto tag) {
        for (unsigned j = 0; j < nb; j += kB)
        {
#pragma GCC unroll 4
            for (unsigned k = 0; k < kP; ++k)
            {
                const unsigned e = j + k * kL;
                const Vec<T> x = load(c + e, tag);
                accA[k] = add(accA[k], mul(load(a + e, tag), x));
                accB[k] = add(accB[k], mul(load(b + e, tag), x));
            }
        }
    };
    if (allAligned(a, b, c))
        run(Aligned{});
    else
        run(Unaligned{});
    T tailA = T(0), tailB = T(0);
    for (unsigned i = nb; i < n; ++i)
    {
        tailA = tailA + a[i] * c[i];
        tailB = tailB + b[i] * c[i];
    }
    *out1 = horizontalSum(combined<kP, T>(accA)) + tailA;
    *out2 = horizontalSum(combined<kP, T>(accB)) + tailB;
}
} // namespace

void TLMSSE41::mean(const float* src, float* out, unsigned n) const noexcept { meanKernel(src, out, n); }
void TLMSSE41::mean(const double* src, double* out, unsigned n) const noexcept { meanKernel(src, out, n); }

// meanSq goes through the interface, so a kernel set that replaces sumSq
// changes meanSq with it.
void TLMSSE41::meanSq(const float* src, float* out, unsigned n) const noexcept
{
    sumSq(src, out, n);
    *out = *out / static_cast<float>(n);
}
void TLMSSE41::meanSq(const double* src, double* out, unsigned n) const noexcept
{
    sumSq(src, out, n);
    *out = *out / static_cast<double>(n);
}

void TLMSSE41::sumSq(const float* src, float* out, unsigned n) const noexcept { sumSqKernel(src, out, n); }
void TLMSSE41::sumSq(const double* src, double* out, unsigned n) const noexcept { sumSqKernel(src, out, n); }

void TLMSSE41::dotProduct(const float* a, const float* b, float* out, unsigned n) const noexcept
{
    dotProductKernel(a, b, out, n);
}
void TLMSSE41::dotProduct(const double* a, const double* b, double* out, unsigned n) const noexcept
{
    dotProductKernel(a, b, out, n);
}

void TLMSSE41::dotProduct2(const float* a, const float* b, const float* c, float* out1, float* out2,
                           unsigned n) const noexcept
{
    dotProduct2Kernel(a, b, c, out1, out2, n);
}
void TLMSSE41::dotProduct2(const double* a, const double* b, const double* c, double* out1, double* out2,
                           unsigned n) const noexcept
{
    dotProduct2Kernel(a, b, c, out1, out2, n);
}

namespace
{
/** The largest |element| (0 for none), NaN elements passed over: four
    running maxima that keep their value against a NaN, then the lanes and
    the tail; a maximum does not depend on the order of its comparisons. */
template <typename T>
T largestMagnitude(const T* src, unsigned n)
{
    constexpr unsigned kL = kLanes<T>, kK = 4;
    Vec<T> m[kK];
    for (auto& v : m)
        v = zeroVector<T>();
    unsigned i = 0;
    for (; i + kK * kL <= n; i += kK * kL)
#pragma GCC unroll 4
        for (unsigned k = 0; k < kK; ++k)
            m[k] = greaterOr(absOf(load(src + i + k * kL, Unaligned{})), m[k]);
    // Whole vectors of a short run or of the rest, then the last kL
    // elements as one more: a maximum may see an element twice.
    for (; i + kL <= n; i += kL)
        m[0] = greaterOr(absOf(load(src + i, Unaligned{})), m[0]);
    if (i < n && n >= kL)
    {
        m[1] = greaterOr(absOf(load(src + n - kL, Unaligned{})), m[1]);
        i = n;
    }
    alignas(16) T lanes[kL];
    store(lanes, greaterOr(greaterOr(m[0], m[1]), greaterOr(m[2], m[3])), Aligned{});
    T best = T(0);
    for (const T l : lanes)
        if (l > best)
            best = l;
    for (; i < n; ++i)
        if (absOf(src[i]) > best)
            best = absOf(src[i]);
    return best;
}
} // namespace

void TLMSSE41::maxMag(const float* src, float* out, unsigned n) const noexcept
{
    *out = largestMagnitude(src, n);
}

void TLMSSE41::maxMag(const double* src, double* out, unsigned n) const noexcept
{
    *out = largestMagnitude(src, n);
}

void TLMSSE41::dotProductPair(const double* a, const double* b1, const double* b2, double* out1, double* out2,
                              unsigned n) const noexcept
{
    dotProductKernel(a, b1, out1, n);
    dotProductKernel(a, b2, out2, n);
}

// The conversions round (or widen) each element on its own, so the vector
// and scalar forms give the same bits.
void TLMSSE41::vNarrow(const double* src, float* dst, unsigned n) const noexcept
{
    unsigned i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(dst + i, _mm_movelh_ps(_mm_cvtpd_ps(_mm_loadu_pd(src + i)), _mm_cvtpd_ps(_mm_loadu_pd(src + i + 2))));
    for (; i < n; ++i)
        dst[i] = static_cast<float>(src[i]);
}

void TLMSSE41::vWiden(const float* src, double* dst, unsigned n) const noexcept
{
    unsigned i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 x = _mm_loadu_ps(src + i);
        _mm_storeu_pd(dst + i, _mm_cvtps_pd(x));
        _mm_storeu_pd(dst + i + 2, _mm_cvtps_pd(_mm_movehl_ps(x, x)));
    }
    for (; i < n; ++i)
        dst[i] = static_cast<double>(src[i]);
}

namespace
{
#include "vector/SharedKernelBodies.inc"

/** True when every x[i] is finite: x - x is a zero for a finite x and NaN
    otherwise, and a NaN stays in a sum. Four sums, so that the adds'
    latency does not hold the loop up. */
template <typename Tag, typename T>
bool allFinite(const T* x, unsigned n)
{
    using V = decltype(load(x, Tag{}));
    constexpr unsigned kL = unsigned(sizeof(V) / sizeof(T)), kK = 4;
    bool finite = true;
    unsigned i = 0;
    if (n >= kK * kL)
    {
        V spread[kK];
#pragma GCC unroll 4
        for (unsigned k = 0; k < kK; ++k)
        {
            const V v = load(x + k * kL, Tag{});
            spread[k] = sub(v, v);
        }
        for (i = kK * kL; i + kK * kL <= n; i += kK * kL)
#pragma GCC unroll 4
            for (unsigned k = 0; k < kK; ++k)
            {
                const V v = load(x + i + k * kL, Tag{});
                spread[k] = add(spread[k], sub(v, v));
            }
        alignas(64) T lanes[kL];
        store(lanes, add(add(spread[0], spread[1]), add(spread[2], spread[3])), Tag{});
        for (unsigned l = 0; l < kL; ++l)
            finite = finite && lanes[l] == T(0);
    }
    for (; i < n; ++i)
        finite = finite && x[i] - x[i] == T(0);
    return finite;
}
} // namespace

void TLMSSE41::minMag(const float* src, float* out, unsigned n) const noexcept
{
    *out = smallestMagnitude<Unaligned>(src, n);
}

void TLMSSE41::minMag(const double* src, double* out, unsigned n) const noexcept
{
    *out = smallestMagnitude<Unaligned>(src, n);
}

bool TLMSSE41::vNarrowFinite(const double* src, float* dst, unsigned n) const noexcept
{
    vNarrow(src, dst, n);
    return allFinite<Unaligned>(dst, n);
}
