// vDSP reductions, extreme searches and running values.
#include "platform/accelerate/AccelerateInternal.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using tlm_accelerate::at;

namespace
{

// Accumulates left to right in T, starting from 0, so N = 0 gives 0. Element i is the one that
// tlm_accelerate::at locates for stride IA.
template <typename T>
T sum(const T* A, vDSP_Stride IA, vDSP_Length N)
{
    T s = 0;
    for (vDSP_Length i = 0; i < N; ++i)
        s += A[at(i, IA)];
    return s;
}

// Squares each element in T before adding, starting from 0. An empty vector gives 0, which
// vDSP_rmsqv then divides by N.
template <typename T>
T sumOfSquares(const T* A, vDSP_Stride IA, vDSP_Length N)
{
    T s = 0;
    for (vDSP_Length i = 0; i < N; ++i)
        s += A[at(i, IA)] * A[at(i, IA)];
    return s;
}

// Scans A for the element that `better` prefers, keeping the first of equal
// ones; `key` maps an element to the compared value. Stores the value (or
// `empty` when N is 0) and the scan position times the stride.
template <typename T, typename Key, typename Better>
void search(const T* A, vDSP_Stride IA, T* C, vDSP_Length* I, vDSP_Length N, T empty, Key key, Better better)
{
    // best starts at `empty`, the sentinel that an ordinary element beats. With N = 0 the caller
    // therefore receives empty and index 0.
    T best = empty;
    vDSP_Length bestIndex = 0;
    for (vDSP_Length i = 0; i < N; ++i)
    {
        const T v = key(A[at(i, IA)]);
        // The comparison is strict, so a later equal value never replaces the first. For example,
        // max over {3, 5, 5} gives 5 at i = 1. Comparisons with NaN are false, so a NaN is never
        // chosen.
        if (better(v, best))
        {
            best = v;
            bestIndex = i;
        }
    }
    *C = best;
    if (I != nullptr)
        *I = bestIndex * static_cast<vDSP_Length>(IA); // unsigned wrap-around for negative strides
}

template <typename T>
T identity(T v)
{
    return v;
}

// Passed to search as the key for the magnitude scans; std::fabs also clears the sign of -0.
template <typename T>
T magnitudeOf(T v)
{
    return std::fabs(v);
}

// Strict greater-than, which gives the first-of-equals rule in search.
template <typename T>
bool greater(T a, T b)
{
    return a > b;
}

template <typename T>
bool less(T a, T b)
{
    return a < b;
}

template <typename T>
constexpr T infinity()
{
    return std::numeric_limits<T>::infinity();
}

// Seeded with -infinity, so a vector of only -inf or NaN elements reports -inf at index 0.
template <typename T>
void maximum(const T* A, vDSP_Stride IA, T* C, vDSP_Length* I, vDSP_Length N)
{
    search(A, IA, C, I, N, -infinity<T>(), identity<T>, greater<T>);
}

// Mirror of maximum: seeded with +infinity and using strict less-than.
template <typename T>
void minimum(const T* A, vDSP_Stride IA, T* C, vDSP_Length* I, vDSP_Length N)
{
    search(A, IA, C, I, N, infinity<T>(), identity<T>, less<T>);
}

template <typename T>
void maximumMagnitude(const T* A, vDSP_Stride IA, T* C, vDSP_Length* I, vDSP_Length N)
{
    // Seeded with 0 rather than -infinity, since no magnitude is negative. An all-zero vector
    // reports 0 at index 0.
    search(A, IA, C, I, N, T(0), magnitudeOf<T>, greater<T>);
}

#if defined(__SSE2__)
// The largest magnitude of a unit-stride vector without its position: four
// independent vector maxima. A NaN never wins (the maximum instruction keeps
// its second operand, the running value, when either is NaN), exactly as in
// the scalar scan, so the value is the same; 0 for N = 0.
inline __m128 absOf(__m128 v) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), v); }
// The double form of absOf, which also clears only the sign bit. -0.0 has no bit set except the
// sign.
inline __m128d absOf(__m128d v) { return _mm_andnot_pd(_mm_set1_pd(-0.0), v); }
inline __m128 loadU(const float* p) { return _mm_loadu_ps(p); }
inline __m128d loadU(const double* p) { return _mm_loadu_pd(p); }
// Callers pass the running maximum as the second operand; the preceding comment explains why that
// order matters.
inline __m128 maxOf(__m128 a, __m128 b) { return _mm_max_ps(a, b); }
inline __m128d maxOf(__m128d a, __m128d b) { return _mm_max_pd(a, b); }
inline void storeU(float* p, __m128 v) { _mm_storeu_ps(p, v); }
inline void storeU(double* p, __m128d v) { _mm_storeu_pd(p, v); }
inline __m128 zeroFor(const float*) { return _mm_setzero_ps(); }
inline __m128d zeroFor(const double*) { return _mm_setzero_pd(); }
// The starting value of each lane of the vector minimum.
inline __m128 infinityFor(const float*) { return _mm_set1_ps(std::numeric_limits<float>::infinity()); }
inline __m128d infinityFor(const double*) { return _mm_set1_pd(std::numeric_limits<double>::infinity()); }
inline __m128 minOf(__m128 a, __m128 b) { return _mm_min_ps(a, b); }
inline __m128d minOf(__m128d a, __m128d b) { return _mm_min_pd(a, b); }
inline __m128 orOf(__m128 a, __m128 b) { return _mm_or_ps(a, b); }
inline __m128d orOf(__m128d a, __m128d b) { return _mm_or_pd(a, b); }
// Comparing a vector with itself sets every bit of exactly the lanes that hold NaN.
inline __m128 unorderedOf(__m128 a, __m128 b) { return _mm_cmpunord_ps(a, b); }
inline __m128d unorderedOf(__m128d a, __m128d b) { return _mm_cmpunord_pd(a, b); }
// movemask collects the top bit of each lane, so the result is nonzero when any lane's mask is
// set.
inline bool anyLane(__m128 m) { return _mm_movemask_ps(m) != 0; }
inline bool anyLane(__m128d m) { return _mm_movemask_pd(m) != 0; }

template <typename T>
T largestMagnitude(const T* A, vDSP_Length N)
{
    using V = decltype(loadU(A));
    // With 16-byte vectors, kLanes is 4 for float and 2 for double. Each step therefore covers 16
    // floats or 8 doubles.
    constexpr vDSP_Length kLanes = sizeof(V) / sizeof(T);
    constexpr vDSP_Length kStep = 4 * kLanes;
    // Four separate accumulators, each starting at 0, which is also the result for N = 0.
    V m0 = zeroFor(A), m1 = m0, m2 = m0, m3 = m0;
    vDSP_Length i = 0;
    // Runs only while a whole step fits within N. For 37 floats, two steps cover elements 0 to 31,
    // and the scalar loop below handles 32 to 36.
    for (; i + kStep <= N; i += kStep)
    {
        m0 = maxOf(absOf(loadU(A + i)), m0);
        m1 = maxOf(absOf(loadU(A + i + kLanes)), m1);
        m2 = maxOf(absOf(loadU(A + i + 2 * kLanes)), m2);
        m3 = maxOf(absOf(loadU(A + i + 3 * kLanes)), m3);
    }
    T lanes[kLanes];
    // Folds the four accumulators into one vector, then takes the largest lane with the same
    // strict > as the scalar scan.
    storeU(lanes, maxOf(maxOf(m0, m1), maxOf(m2, m3)));
    T best = 0;
    for (vDSP_Length l = 0; l < kLanes; ++l)
        if (lanes[l] > best)
            best = lanes[l];
    // Handles the tail left by the vector loop, comparing with strict > so that a NaN never wins
    // here either.
    for (; i < N; ++i)
        if (std::fabs(A[i]) > best)
            best = std::fabs(A[i]);
    return best;
}
#endif

/** The smallest |element|, NaN when any element is NaN, +inf for N = 0. */
template <typename T>
T smallestMagnitude(const T* A, vDSP_Stride IA, vDSP_Length N)
{
    // Starts at +infinity, so an empty vector returns +inf.
    T best = infinity<T>();
    bool nan = false;
    vDSP_Length i = 0;
#if defined(__SSE2__)
    // The vector path is taken only for unit stride; every other stride goes straight to the
    // scalar loop.
    if (IA == 1)
    {
        using V = decltype(loadU(A));
        constexpr vDSP_Length kLanes = sizeof(V) / sizeof(T);
        constexpr vDSP_Length kStep = 2 * kLanes;
        // The vector minimum would hide a NaN, because minOf keeps the running value, so NaN lanes
        // are collected separately in `unordered`.
        V m0 = infinityFor(A), m1 = m0, unordered = zeroFor(A);
        for (; i + kStep <= N; i += kStep)
        {
            const V a = loadU(A + i), b = loadU(A + i + kLanes);
            unordered = orOf(unordered, orOf(unorderedOf(a, a), unorderedOf(b, b)));
            m0 = minOf(absOf(a), m0);
            m1 = minOf(absOf(b), m1);
        }
        T lanes[kLanes];
        storeU(lanes, minOf(m0, m1));
        // The lanes cannot hold NaN, because minOf keeps m0 or m1, which start at +inf, whenever
        // |a| or |b| is NaN.
        for (vDSP_Length l = 0; l < kLanes; ++l)
            best = lanes[l] < best ? lanes[l] : best;
        nan = anyLane(unordered);
    }
#endif
    // Continues from where the vector loop stopped. Without it, for a non-unit stride or without
    // SSE2, it scans from 0.
    for (; i < N; ++i)
    {
        const T v = std::fabs(A[at(i, IA)]);
        // v != v is true only for NaN.
        nan = nan || v != v;
        best = v < best ? v : best;
    }
    // A NaN anywhere outweighs the minimum found.
    return nan ? std::numeric_limits<T>::quiet_NaN() : best;
}

template <typename T>
void runningSum(const T* A, vDSP_Stride IA, const T* S, T* C, vDSP_Stride IC, vDSP_Length N)
{
    // The scale is read once, before any output is written.
    const T scale = *S;
    T s = 0;
    // Starts at 1, so A[0] never contributes and C[0] is 0. For example, A = {1, 2, 3} with *S = 2
    // gives C = {0, 4, 10}.
    for (vDSP_Length i = 1; i < N; ++i)
    {
        s += scale * A[at(i, IA)]; // read before C[0] or any other output is written over it
        C[at(i, IC)] = s;
    }
    if (N > 0)
        C[0] = 0;
}

// Each output is the sum of P consecutive elements starting at position i. A must therefore hold N
// + P - 1 strided elements, and P = 0 writes zeros. For example, A = {1, 2, 3, 4} with N = 3 and P
// = 2 gives {3, 5, 7}.
template <typename T>
void slidingWindowSum(const T* A, vDSP_Stride IA, T* C, vDSP_Stride IC, vDSP_Length N, vDSP_Length P)
{
    for (vDSP_Length i = 0; i < N; ++i)
    {
        T s = 0;
        for (vDSP_Length p = 0; p < P; ++p)
            s += A[at(i + p, IA)];
        C[at(i, IC)] = s;
    }
}

} // namespace

void vDSP_sve(const float* A, vDSP_Stride IA, float* C, vDSP_Length N)
{
    *C = sum(A, IA, N);
}

void vDSP_sveD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N)
{
    *C = sum(A, IA, N);
}

// sum / N in float: N = 0 gives 0 / 0, which is NaN.
void vDSP_meanv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N)
{
    *C = sum(A, IA, N) / static_cast<float>(N);
}

void vDSP_meanvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N)
{
    *C = sum(A, IA, N) / static_cast<double>(N);
}

// The mean square is divided by N before the root, so N = 0 gives NaN.
void vDSP_rmsqv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N)
{
    *C = std::sqrt(sumOfSquares(A, IA, N) / static_cast<float>(N));
}

void vDSP_rmsqvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N)
{
    *C = std::sqrt(sumOfSquares(A, IA, N) / static_cast<double>(N));
}

// No position is wanted, so search gets a null index pointer.
void vDSP_maxv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N)
{
    maximum(A, IA, C, nullptr, N);
}

void vDSP_maxvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N)
{
    maximum(A, IA, C, nullptr, N);
}

void vDSP_minv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N)
{
    minimum(A, IA, C, nullptr, N);
}

void vDSP_minvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N)
{
    minimum(A, IA, C, nullptr, N);
}

// For unit stride, the SSE2 scan gives the same value as maximumMagnitude without tracking the
// position.
void vDSP_maxmgv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N)
{
#if defined(__SSE2__)
    if (IA == 1)
    {
        *C = largestMagnitude(A, N);
        return;
    }
#endif
    maximumMagnitude(A, IA, C, nullptr, N);
}

void vDSP_maxmgvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N)
{
#if defined(__SSE2__)
    if (IA == 1)
    {
        *C = largestMagnitude(A, N);
        return;
    }
#endif
    maximumMagnitude(A, IA, C, nullptr, N);
}

// Returns NaN if any element is NaN, and +inf for N = 0; see smallestMagnitude.
void vDSP_minmgv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N)
{
    *C = smallestMagnitude(A, IA, N);
}

void vDSP_minmgvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N)
{
    *C = smallestMagnitude(A, IA, N);
}

// Like vDSP_maxv, but it also stores the position, scaled by IA, through I.
void vDSP_maxvi(const float* A, vDSP_Stride IA, float* C, vDSP_Length* I, vDSP_Length N)
{
    maximum(A, IA, C, I, N);
}

void vDSP_maxviD(const double* A, vDSP_Stride IA, double* C, vDSP_Length* I, vDSP_Length N)
{
    maximum(A, IA, C, I, N);
}

void vDSP_maxmgvi(const float* A, vDSP_Stride IA, float* C, vDSP_Length* I, vDSP_Length N)
{
    maximumMagnitude(A, IA, C, I, N);
}

void vDSP_maxmgviD(const double* A, vDSP_Stride IA, double* C, vDSP_Length* I, vDSP_Length N)
{
    maximumMagnitude(A, IA, C, I, N);
}

void vDSP_minvi(const float* A, vDSP_Stride IA, float* C, vDSP_Length* I, vDSP_Length N)
{
    minimum(A, IA, C, I, N);
}

void vDSP_minviD(const double* A, vDSP_Stride IA, double* C, vDSP_Length* I, vDSP_Length N)
{
    minimum(A, IA, C, I, N);
}

// The output C[0] is 0, and A[0] is never summed; see runningSum.
void vDSP_vrsum(const float* A, vDSP_Stride IA, const float* S, float* C, vDSP_Stride IC, vDSP_Length N)
{
    runningSum(A, IA, S, C, IC, N);
}

void vDSP_vrsumD(const double* A, vDSP_Stride IA, const double* S, double* C, vDSP_Stride IC, vDSP_Length N)
{
    runningSum(A, IA, S, C, IC, N);
}

void vDSP_vswsum(const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N, vDSP_Length P)
{
    slidingWindowSum(A, IA, C, IC, N, P);
}

void vDSP_vswsumD(const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N, vDSP_Length P)
{
    slidingWindowSum(A, IA, C, IC, N, P);
}
