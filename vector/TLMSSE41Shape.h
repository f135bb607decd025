#pragma once
// Internal to the TLMSSE41 kernel files (all compiled with the baseline flags
// only): vector primitives overloaded for 16-byte vectors and for scalars, and
// the kernel shape every TLMSSE41 kernel follows.
//
// The primitives share their names between __m128 / __m128d and float /
// double, so a formula written once as a generic lambda computes the main loop
// (on vectors) and the tail (on scalars) with the same operations in the same
// order: the two agree to the bit unless a kernel deliberately gives its tail
// a formula of its own.

#include <cstdint>
#include <immintrin.h>
#include <type_traits>

namespace tlm_sse41
{
using Aligned = std::true_type;
using Unaligned = std::false_type;

// Loads and stores, aligned or unaligned by tag.
inline __m128 load(const float* p, Aligned) { return _mm_load_ps(p); }
inline __m128 load(const float* p, Unaligned) { return _mm_loadu_ps(p); }
inline __m128d load(const double* p, Aligned) { return _mm_load_pd(p); }
inline __m128d load(const double* p, Unaligned) { return _mm_loadu_pd(p); }
inline __m128i load(const int* p, Aligned) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i load(const int* p, Unaligned) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store(float* p, __m128 v, Aligned) { _mm_store_ps(p, v); }
inline void store(float* p, __m128 v, Unaligned) { _mm_storeu_ps(p, v); }
inline void store(double* p, __m128d v, Aligned) { _mm_store_pd(p, v); }
inline void store(double* p, __m128d v, Unaligned) { _mm_storeu_pd(p, v); }
inline void store(int* p, __m128i v, Aligned) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }
inline void store(int* p, __m128i v, Unaligned) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

/** Element type to vector type. */
template <typename T> struct VecOf;
template <> struct VecOf<float> { using type = __m128; };
template <> struct VecOf<double> { using type = __m128d; };
template <> struct VecOf<int> { using type = __m128i; };
template <typename T> using Vec = typename VecOf<T>::type;

/** Lanes of one 16-byte vector. */
template <typename T> constexpr unsigned kLanes = 16 / sizeof(T);

inline __m128 broadcast(float x) { return _mm_set1_ps(x); }
inline __m128d broadcast(double x) { return _mm_set1_pd(x); }
inline __m128i broadcast(int x) { return _mm_set1_epi32(x); }

/** A scalar operand broadcast once, before a kernel's loops; operand(k, x)
    gives the form that matches x (vector or scalar). */
template <typename T>
struct Scalar
{
    explicit Scalar(T x) : s(x), v(broadcast(x)) {}
    T s;
    Vec<T> v;
};
template <typename T> inline Vec<T> operand(const Scalar<T>& k, Vec<T>) { return k.v; }
template <typename T> inline T operand(const Scalar<T>& k, T) { return k.s; }

// Arithmetic, each operation rounded on its own (no fused multiply-add).
inline __m128 add(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
inline __m128d add(__m128d a, __m128d b) { return _mm_add_pd(a, b); }
inline __m128i add(__m128i a, __m128i b) { return _mm_add_epi32(a, b); }
inline float add(float a, float b) { return a + b; }
inline double add(double a, double b) { return a + b; }
inline int add(int a, int b) { return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b)); }
inline __m128 sub(__m128 a, __m128 b) { return _mm_sub_ps(a, b); }
inline __m128d sub(__m128d a, __m128d b) { return _mm_sub_pd(a, b); }
inline float sub(float a, float b) { return a - b; }
inline double sub(double a, double b) { return a - b; }
inline __m128 mul(__m128 a, __m128 b) { return _mm_mul_ps(a, b); }
inline __m128d mul(__m128d a, __m128d b) { return _mm_mul_pd(a, b); }
inline __m128i mul(__m128i a, __m128i b) { return _mm_mullo_epi32(a, b); }
inline float mul(float a, float b) { return a * b; }
inline double mul(double a, double b) { return a * b; }
inline int mul(int a, int b) { return static_cast<int>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b)); }
inline __m128 divide(__m128 a, __m128 b) { return _mm_div_ps(a, b); }
inline __m128d divide(__m128d a, __m128d b) { return _mm_div_pd(a, b); }
inline float divide(float a, float b) { return a / b; }
inline double divide(double a, double b) { return a / b; }

/** x if x > y, else y (so y for NaN and for equal values): MAXPS semantics. */
inline __m128 greaterOr(__m128 x, __m128 y) { return _mm_max_ps(x, y); }
inline __m128d greaterOr(__m128d x, __m128d y) { return _mm_max_pd(x, y); }
inline float greaterOr(float x, float y) { return x > y ? x : y; }
inline double greaterOr(double x, double y) { return x > y ? x : y; }
/** x if x < y, else y: MINPS semantics. */
inline __m128 lessOr(__m128 x, __m128 y) { return _mm_min_ps(x, y); }
inline __m128d lessOr(__m128d x, __m128d y) { return _mm_min_pd(x, y); }
inline float lessOr(float x, float y) { return x < y ? x : y; }
inline double lessOr(double x, double y) { return x < y ? x : y; }

// Sign-bit operations on the bit pattern (NaN payloads are kept).
inline __m128 signBit(__m128) { return _mm_set1_ps(-0.0f); }
inline __m128d signBit(__m128d) { return _mm_set1_pd(-0.0); }
inline __m128 absOf(__m128 x) { return _mm_andnot_ps(signBit(x), x); }
inline __m128d absOf(__m128d x) { return _mm_andnot_pd(signBit(x), x); }
inline __m128 negOf(__m128 x) { return _mm_xor_ps(signBit(x), x); }
inline __m128d negOf(__m128d x) { return _mm_xor_pd(signBit(x), x); }
inline __m128 copySign(__m128 mag, __m128 sign)
{
    return _mm_or_ps(_mm_andnot_ps(signBit(mag), mag), _mm_and_ps(signBit(mag), sign));
}
inline __m128d copySign(__m128d mag, __m128d sign)
{
    return _mm_or_pd(_mm_andnot_pd(signBit(mag), mag), _mm_and_pd(signBit(mag), sign));
}
inline float absOf(float x) { return _mm_cvtss_f32(absOf(_mm_set_ss(x))); }
inline double absOf(double x) { return _mm_cvtsd_f64(absOf(_mm_set_sd(x))); }
inline float negOf(float x) { return _mm_cvtss_f32(negOf(_mm_set_ss(x))); }
inline double negOf(double x) { return _mm_cvtsd_f64(negOf(_mm_set_sd(x))); }
inline float copySign(float mag, float sign) { return _mm_cvtss_f32(copySign(_mm_set_ss(mag), _mm_set_ss(sign))); }
inline double copySign(double mag, double sign)
{
    return _mm_cvtsd_f64(copySign(_mm_set_sd(mag), _mm_set_sd(sign)));
}

// Rounding with the mode fixed in the instruction, independent of the control
// word, in the main loops and the tails alike.
template <int Mode> inline __m128 roundBy(__m128 x) { return _mm_round_ps(x, Mode | _MM_FROUND_NO_EXC); }
template <int Mode> inline __m128d roundBy(__m128d x) { return _mm_round_pd(x, Mode | _MM_FROUND_NO_EXC); }
template <int Mode> inline float roundBy(float x)
{
    const __m128 v = _mm_set_ss(x);
    return _mm_cvtss_f32(_mm_round_ss(v, v, Mode | _MM_FROUND_NO_EXC));
}
template <int Mode> inline double roundBy(double x)
{
    const __m128d v = _mm_set_sd(x);
    return _mm_cvtsd_f64(_mm_round_sd(v, v, Mode | _MM_FROUND_NO_EXC));
}
template <typename X> inline X floorOf(X x) { return roundBy<_MM_FROUND_TO_NEG_INF>(x); }
template <typename X> inline X truncOf(X x) { return roundBy<_MM_FROUND_TO_ZERO>(x); }
template <typename X> inline X nearestEvenOf(X x) { return roundBy<_MM_FROUND_TO_NEAREST_INT>(x); }

/** Horizontal sums in a fixed grouping: (s0 + s1) + (s2 + s3), and s0 + s1. */
inline float horizontalSum(__m128 v)
{
    const __m128 pairs = _mm_add_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1))); // s0+s1 .. s2+s3 ..
    return _mm_cvtss_f32(_mm_add_ss(pairs, _mm_movehl_ps(pairs, pairs)));
}
inline double horizontalSum(__m128d v)
{
    return _mm_cvtsd_f64(_mm_add_sd(v, _mm_unpackhi_pd(v, v)));
}

/** True when every pointer is a multiple of 16 bytes. */
template <typename... P>
inline bool allAligned(const P*... p)
{
    return ((reinterpret_cast<std::uintptr_t>(p) | ...) & 15u) == 0;
}

/** The kernel shape. B is the block size in elements for float (BF) and
    double (BD), a whole number of vectors; nb = n - n % B elements run through
    step(tag, j), one vector at element j, with tag Aligned or Unaligned as the
    alignment test said; elements nb .. n-1 run through tail(i) in ascending
    order. */
template <unsigned BF, unsigned BD, typename T, typename Step, typename Tail>
inline void blocked(unsigned n, bool aligned, Step&& step, Tail&& tail)
{
    constexpr unsigned kB = std::is_same<T, double>::value ? BD : BF;
    constexpr unsigned kL = kLanes<T>;
    static_assert(kB % kL == 0, "a block is a whole number of vectors");
    const unsigned nb = n - n % kB;
    if (aligned)
    {
        for (unsigned j = 0; j < nb; j += kB)
#pragma GCC unroll 4
            for (unsigned k = 0; k < kB; k += kL)
                step(Aligned{}, j + k);
    }
    else
    {
        for (unsigned j = 0; j < nb; j += kB)
#pragma GCC unroll 4
            for (unsigned k = 0; k < kB; k += kL)
                step(Unaligned{}, j + k);
    }
    for (unsigned i = nb; i < n; ++i)
        tail(i);
}

/** Element-wise kernel with its own tail formula:
    dst[i] = vectorForm(src[i]...) in the main loop, scalarForm(src[i]...) in
    the tail. The alignment test covers dst and every source. */
template <unsigned BF, unsigned BD, typename T, typename FV, typename FS, typename... S>
inline void mapWithTail(FV&& vectorForm, FS&& scalarForm, T* dst, unsigned n, const S*... src)
{
    blocked<BF, BD, T>(
        n, allAligned(dst, src...),
        [&](auto tag, unsigned j) { store(dst + j, vectorForm(load(src + j, tag)...), tag); },
        [&](unsigned i) { dst[i] = scalarForm(src[i]...); });
}

/** Element-wise kernel whose main loop and tail compute one formula. */
template <unsigned BF, unsigned BD, typename T, typename F, typename... S>
inline void map(F&& form, T* dst, unsigned n, const S*... src)
{
    mapWithTail<BF, BD, T>(form, form, dst, n, src...);
}
} // namespace tlm_sse41
