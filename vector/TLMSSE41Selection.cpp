// TLMSSE41: selection, sign, rounding, waveform and fill kernels.
//
// Selections are ordered comparisons as written: "x if x > y, else y" gives y
// also for a NaN x and for x equal to y (the MAXPS / MINPS rule). Sign kernels
// work on the bit pattern. Rounding kernels fix the mode in the instruction,
// so they ignore the control word's rounding mode.

#include "vector/TLMSSE41.h"
#include "vector/TLMSSE41Shape.h"

#include <limits>

using namespace tlm_sse41;

namespace
{
const auto absolute = [](auto x) { return absOf(x); };
const auto negated = [](auto x) { return negOf(x); };
const auto withSignOf = [](auto a, auto b) { return copySign(a, b); };
const auto crossfade = [](auto a, auto b, auto fade) { return add(mul(sub(a, b), fade), b); };
const auto floored = [](auto x) { return floorOf(x); };
const auto fraction = [](auto x) { return sub(x, truncOf(x)); };
// On NaN and on equal values (also +0 against -0) the larger of a and b is b,
// in the main loop and in the tail alike.
const auto larger = [](auto a, auto b) { return greaterOr(a, b); };
// |b| if |b| > |a|, else |a|: always a magnitude; a NaN in b alone gives |a|.
const auto largerMagnitude = [](auto a, auto b) { return greaterOr(absOf(b), absOf(a)); };

template <typename T>
void clip(const T* src, T lo, T hi, T* dst, unsigned n)
{
    const Scalar<T> kLo(lo), kHi(hi);
    map<16, 8, T>([&](auto x) { return lessOr(greaterOr(x, operand(kLo, x)), operand(kHi, x)); }, dst, n, src);
}

template <typename T>
void fill(T* dst, T value, unsigned n)
{
    const Scalar<T> k(value);
    blocked<4, 2, T>(
        n, allAligned(dst), [&](auto tag, unsigned j) { store(dst + j, k.v, tag); },
        [&](unsigned i) { dst[i] = value; });
}

template <typename T>
void threshold(const T* src, T t, T* dst, unsigned n)
{
    const Scalar<T> k(t);
    map<4, 2, T>([&](auto x) { return greaterOr(x, operand(k, x)); }, dst, n, src);
}

inline __m128 selectByMask(__m128 mask, __m128 ifSet, __m128 ifClear) { return _mm_blendv_ps(ifClear, ifSet, mask); }
inline __m128d selectByMask(__m128d mask, __m128d ifSet, __m128d ifClear)
{
    return _mm_blendv_pd(ifClear, ifSet, mask);
}
inline __m128 isGreater(__m128 x, __m128 y) { return _mm_cmpgt_ps(x, y); }
inline __m128d isGreater(__m128d x, __m128d y) { return _mm_cmpgt_pd(x, y); }

/** c where x > threshold, else -c: so -c also for x equal to the threshold
    and for NaN, in the main loop and in the tail alike. */
template <typename T>
void threshSignedConst(const T* src, T t, T c, T* dst, unsigned n)
{
    const Scalar<T> kT(t), kC(c), kMinusC(negOf(c));
    mapWithTail<16, 8, T>([&](Vec<T> x) { return selectByMask(isGreater(x, kT.v), kC.v, kMinusC.v); },
                          [&](T x) { return x > t ? c : kMinusC.s; }, dst, n, src);
}

/** Positive part to dst1, negative part to dst2 (magnitude when flag is set).
    The main loop forms p = max(x, +0) and dst2 = p - x or x - p, storing dst2
    first; the tail branches on x < 0 and stores dst1 first. They agree except
    for -0 and NaN (main loop: dst1 = +0; tail: dst1 = x, dst2 = +0). */
template <typename T, bool Magnitude>
void signSplit(const T* src, T* dst1, T* dst2, unsigned n)
{
    const Scalar<T> zero(T(0));
    blocked<16, 8, T>(
        n, allAligned(src, dst1, dst2),
        [&](auto tag, unsigned j) {
            const Vec<T> x = load(src + j, tag);
            const Vec<T> p = greaterOr(x, zero.v);
            store(dst2 + j, Magnitude ? sub(p, x) : sub(x, p), tag);
            store(dst1 + j, p, tag);
        },
        [&](unsigned i) {
            const T x = src[i];
            if (x < T(0))
            {
                dst1[i] = T(0);
                dst2[i] = Magnitude ? negOf(x) : x;
            }
            else
            {
                dst1[i] = x;
                dst2[i] = T(0);
            }
        });
}

template <typename T>
void signSplit(const T* src, T* dst1, T* dst2, unsigned n, bool flag)
{
    if (flag)
        signSplit<T, true>(src, dst1, dst2, n);
    else
        signSplit<T, false>(src, dst1, dst2, n);
}

/** The largest value below 0.5: adding it with the sign of y and truncating
    rounds y half away from zero. */
template <typename T> constexpr T kJustBelowHalf = T(0.5) - T(0.5) * std::numeric_limits<T>::epsilon() / T(2);

template <typename T>
T roundHalfAway(T y)
{
    return truncOf(add(y, copySign(kJustBelowHalf<T>, y)));
}

/** |R(y) - y| * (s1 + s1), y = x * s2: a triangle wave of period 1 / s2 and
    peak s1. The main loop rounds to nearest even, the tail half away from
    zero; both give the same |R(y) - y|. */
template <typename T>
void triangle(const T* src, T s1, T s2, T* dst, unsigned n)
{
    const Scalar<T> peak2(s1 + s1), scale(s2);
    mapWithTail<4, 2, T>(
        [&](Vec<T> x) {
            const Vec<T> y = mul(x, scale.v);
            return mul(absOf(sub(nearestEvenOf(y), y)), peak2.v);
        },
        [&](T x) {
            const T y = x * s2;
            return absOf(roundHalfAway(y) - y) * peak2.s;
        },
        dst, n, src);
}

/** |(x - R(x)) + (x - R(x))|: a triangle wave of period 1 and peak 1. The
    main loop takes R(x) = floor(x + 0.5), the tail rounds half away from
    zero. */
template <typename T>
void triangleNorm(const T* src, T* dst, unsigned n)
{
    const Scalar<T> half(T(0.5));
    mapWithTail<4, 2, T>(
        [&](Vec<T> x) {
            const Vec<T> d = sub(x, floorOf(add(x, half.v)));
            return absOf(add(d, d));
        },
        [&](T x) {
            const T d = x - roundHalfAway(x);
            return absOf(d + d);
        },
        dst, n, src);
}
} // namespace

void TLMSSE41::vAbs(const float* src, float* dst, unsigned n) const noexcept { map<4, 2, float>(absolute, dst, n, src); }
void TLMSSE41::vAbs(const double* src, double* dst, unsigned n) const noexcept { map<4, 2, double>(absolute, dst, n, src); }

void TLMSSE41::vCopySign(const float* a, const float* b, float* dst, unsigned n) const noexcept
{
    map<4, 2, float>(withSignOf, dst, n, a, b);
}
void TLMSSE41::vCopySign(const double* a, const double* b, double* dst, unsigned n) const noexcept
{
    map<4, 2, double>(withSignOf, dst, n, a, b);
}

void TLMSSE41::vCrossfade(const float* a, const float* b, const float* fade, float* dst, unsigned n) const noexcept
{
    map<8, 4, float>(crossfade, dst, n, a, b, fade);
}
void TLMSSE41::vCrossfade(const double* a, const double* b, const double* fade, double* dst,
                          unsigned n) const noexcept
{
    map<8, 4, double>(crossfade, dst, n, a, b, fade);
}

void TLMSSE41::vClip(const float* src, float lo, float hi, float* dst, unsigned n) const noexcept
{
    clip(src, lo, hi, dst, n);
}
void TLMSSE41::vClip(const double* src, double lo, double hi, double* dst, unsigned n) const noexcept
{
    clip(src, lo, hi, dst, n);
}

void TLMSSE41::vClr(float* dst, unsigned n) const noexcept { fill(dst, 0.0f, n); }
void TLMSSE41::vClr(double* dst, unsigned n) const noexcept { fill(dst, 0.0, n); }

void TLMSSE41::vFill(float* dst, float value, unsigned n) const noexcept { fill(dst, value, n); }
void TLMSSE41::vFill(double* dst, double value, unsigned n) const noexcept { fill(dst, value, n); }

void TLMSSE41::vFloor(const float* src, float* dst, unsigned n) const noexcept { map<4, 2, float>(floored, dst, n, src); }
void TLMSSE41::vFloor(const double* src, double* dst, unsigned n) const noexcept { map<4, 2, double>(floored, dst, n, src); }

void TLMSSE41::vFrac(const float* src, float* dst, unsigned n) const noexcept { map<4, 2, float>(fraction, dst, n, src); }
void TLMSSE41::vFrac(const double* src, double* dst, unsigned n) const noexcept { map<4, 2, double>(fraction, dst, n, src); }

void TLMSSE41::vMax(const float* a, const float* b, float* dst, unsigned n) const noexcept
{
    map<4, 2, float>(larger, dst, n, a, b);
}
void TLMSSE41::vMax(const double* a, const double* b, double* dst, unsigned n) const noexcept
{
    map<4, 2, double>(larger, dst, n, a, b);
}

void TLMSSE41::vMaxMag(const float* a, const float* b, float* dst, unsigned n) const noexcept
{
    map<4, 2, float>(largerMagnitude, dst, n, a, b);
}
void TLMSSE41::vMaxMag(const double* a, const double* b, double* dst, unsigned n) const noexcept
{
    map<4, 2, double>(largerMagnitude, dst, n, a, b);
}

void TLMSSE41::vNeg(const float* src, float* dst, unsigned n) const noexcept { map<4, 2, float>(negated, dst, n, src); }
void TLMSSE41::vNeg(const double* src, double* dst, unsigned n) const noexcept { map<4, 2, double>(negated, dst, n, src); }

void TLMSSE41::vSignSplit(const float* src, float* dst1, float* dst2, unsigned n, bool flag) const noexcept
{
    signSplit(src, dst1, dst2, n, flag);
}
void TLMSSE41::vSignSplit(const double* src, double* dst1, double* dst2, unsigned n, bool flag) const noexcept
{
    signSplit(src, dst1, dst2, n, flag);
}

// vSwap is a plain loop: no alignment test, element by element in ascending
// order.
void TLMSSE41::vSwap(float* a, float* b, unsigned n) const noexcept
{
    for (unsigned i = 0; i < n; ++i)
    {
        const float t = a[i];
        a[i] = b[i];
        b[i] = t;
    }
}
void TLMSSE41::vSwap(double* a, double* b, unsigned n) const noexcept
{
    for (unsigned i = 0; i < n; ++i)
    {
        const double t = a[i];
        a[i] = b[i];
        b[i] = t;
    }
}

void TLMSSE41::vThreshold(const float* src, float t, float* dst, unsigned n) const noexcept
{
    threshold(src, t, dst, n);
}
void TLMSSE41::vThreshold(const double* src, double t, double* dst, unsigned n) const noexcept
{
    threshold(src, t, dst, n);
}

void TLMSSE41::vThreshSignedConst(const float* src, float t, float c, float* dst, unsigned n) const noexcept
{
    threshSignedConst(src, t, c, dst, n);
}
void TLMSSE41::vThreshSignedConst(const double* src, double t, double c, double* dst, unsigned n) const noexcept
{
    threshSignedConst(src, t, c, dst, n);
}

void TLMSSE41::vTri(const float* src, float s1, float s2, float* dst, unsigned n) const noexcept
{
    triangle(src, s1, s2, dst, n);
}
void TLMSSE41::vTri(const double* src, double s1, double s2, double* dst, unsigned n) const noexcept
{
    triangle(src, s1, s2, dst, n);
}

void TLMSSE41::vTriNorm(const float* src, float* dst, unsigned n) const noexcept { triangleNorm(src, dst, n); }
void TLMSSE41::vTriNorm(const double* src, double* dst, unsigned n) const noexcept { triangleNorm(src, dst, n); }
