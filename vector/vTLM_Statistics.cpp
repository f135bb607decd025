/*
 * Implements the vector statistics: sums, means, extremes, dot products, equality tests, and
 * running or sliding scans, with each call independent of the others. Plain reductions forward to
 * vDSP or to the active kernel object. The index searches share extremeIndex. It receives a Search
 * struct, which picks the float or double vDSP routine by overload, and it turns First or Last
 * into a start position and stride. Running maxima share one loop that takes a Key function,
 * either identity or absolute value. The two exact comparisons are plain loops that stop at the
 * first mismatch.
 */
#include "vector/vTLM_Statistics.h"

#include "vector/AccelerateOverloads.h"
#include "vector/vTLM_Internal.h"

#include <cmath>

using vtlm_detail::kernels;

namespace
{

// The searches of vDSP overloaded on the element type.
struct Largest
{
    // Each struct offers one search signature for both element types, so extremeIndex selects the
    // vDSP routine by overload resolution.
    static void search(const float* a, vDSP_Stride s, float* c, vDSP_Length* i, vDSP_Length n) { vDSP_maxvi(a, s, c, i, n); }
    static void search(const double* a, vDSP_Stride s, double* c, vDSP_Length* i, vDSP_Length n) { vDSP_maxviD(a, s, c, i, n); }
};

struct LargestMagnitude
{
    static void search(const float* a, vDSP_Stride s, float* c, vDSP_Length* i, vDSP_Length n) { vDSP_maxmgvi(a, s, c, i, n); }
    static void search(const double* a, vDSP_Stride s, double* c, vDSP_Length* i, vDSP_Length n) { vDSP_maxmgviD(a, s, c, i, n); }
};

struct Smallest
{
    static void search(const float* a, vDSP_Stride s, float* c, vDSP_Length* i, vDSP_Length n) { vDSP_minvi(a, s, c, i, n); }
    static void search(const double* a, vDSP_Stride s, double* c, vDSP_Length* i, vDSP_Length n) { vDSP_minviD(a, s, c, i, n); }
};

// Last scans backwards from the last element (stride -1), so the first
// extreme met is the highest position; the routine reports scan position
// times stride, 0, -1, -2, ... as unsigned values, which wrap back when added
// to the start position.
template <typename Search, typename T>
void extremeIndex(const T* src, T* out, int* index, vTLM_Index_Location location, unsigned n)
{
    // The n > 0 test keeps n - 1 from wrapping for an empty array, so start stays 0.
    const bool last = location != vTLM_Index_Location::First && n > 0;
    const unsigned start = last ? n - 1 : 0;
    vDSP_Length reported = 0;
    // With n = 5 and Last, the scan starts at element 4. An extreme found at element 3 is reported
    // as -1, and 4 + (-1) wraps to index 3.
    Search::search(src + start, last ? -1 : 1, out, &reported, n);
    *index = static_cast<int>(static_cast<unsigned>(start + reported));
}

template <typename T>
bool isZero(const T* src, unsigned n)
{
    // An empty array gives true. -0 compares equal to 0, and NaN differs from 0, so any NaN makes
    // the result false.
    for (unsigned i = 0; i < n; ++i)
        if (src[i] != T(0))
            return false;
    return true;
}

template <typename T>
bool equals(const T* a, const T* b, unsigned n)
{
    // Elements are compared with !=, so 0 and -0 count as equal. A NaN at any position gives
    // false, even when both arrays hold a NaN there.
    for (unsigned i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

template <typename T>
void rsumMod(T* x, unsigned n)
{
    if (n < 2)
        return; // one element is its own sum; nothing to do for none
    const T first = x[0];
    // vrsum drops x[0], so it is folded into x[1] first and put back afterwards: {3, 4, 5} becomes
    // {3, 7, 5}, then {0, 7, 12}, then {3, 7, 12}.
    x[1] = x[1] + first;
    accel::vrsum(x, T(1), x, n); // leaves 0 in x[0], sums from x[1] on
    x[0] = first;
}

// The larger of the running value and v; a NaN v is passed over.
template <typename T>
T larger(T running, T v)
{
    // If running is already NaN, as when the first key is NaN, the comparison fails every time and
    // NaN is kept to the end.
    return running < v ? v : running;
}

template <typename T, typename Key>
void runningMax(const T* src, T* dst, unsigned n, bool reverse, Key key)
{
    if (n == 0)
        return;
    if (!reverse)
    {
        // Forward, {1, 3, 2} gives {1, 3, 3}. Each src element is read before dst[i] is written,
        // so dst may be src.
        T m = key(src[0]);
        dst[0] = m;
        for (unsigned i = 1; i < n; ++i)
        {
            m = larger(m, key(src[i]));
            dst[i] = m;
        }
        return;
    }
    // The reverse scan builds the maximum of src[i .. n-1] from the end: {1, 3, 2} gives {3, 3,
    // 2}. The loop runs i from n - 2 down to 0 and does not run at all for n = 1.
    dst[n - 1] = key(src[n - 1]);
    for (unsigned i = n - 1; i-- > 0;)
        dst[i] = larger(dst[i + 1], key(src[i]));
}

template <typename T>
T identity(T v)
{
    return v;
}

template <typename T>
T magnitude(T v)
{
    return std::fabs(v);
}

} // namespace

void vTLM_sum(const float* src, float* out, unsigned n) { vDSP_sve(src, 1, out, n); }
void vTLM_sum(const double* src, double* out, unsigned n) { vDSP_sveD(src, 1, out, n); }
void vTLM_sumSq(const float* src, float* out, unsigned n) { kernels().sumSq(src, out, n); }
void vTLM_sumSq(const double* src, double* out, unsigned n) { kernels().sumSq(src, out, n); }
void vTLM_mean(const float* src, float* out, unsigned n) { vDSP_meanv(src, 1, out, n); }
void vTLM_mean(const double* src, double* out, unsigned n) { vDSP_meanvD(src, 1, out, n); }
void vTLM_meanSq(const float* src, float* out, unsigned n) { kernels().meanSq(src, out, n); }
void vTLM_meanSq(const double* src, double* out, unsigned n) { kernels().meanSq(src, out, n); }
void vTLM_rms(const float* src, float* out, unsigned n) { vDSP_rmsqv(src, 1, out, n); }
void vTLM_rms(const double* src, double* out, unsigned n) { vDSP_rmsqvD(src, 1, out, n); }
void vTLM_max(const float* src, float* out, unsigned n) { vDSP_maxv(src, 1, out, n); }
void vTLM_max(const double* src, double* out, unsigned n) { vDSP_maxvD(src, 1, out, n); }
void vTLM_min(const float* src, float* out, unsigned n) { vDSP_minv(src, 1, out, n); }
void vTLM_min(const double* src, double* out, unsigned n) { vDSP_minvD(src, 1, out, n); }
void vTLM_dotProductPair(const double* a, const double* b1, const double* b2, double* out1, double* out2,
                         unsigned n)
{
    kernels().dotProductPair(a, b1, b2, out1, out2, n);
}

void vTLM_maxMag(const float* src, float* out, unsigned n) { kernels().maxMag(src, out, n); }
void vTLM_maxMag(const double* src, double* out, unsigned n) { kernels().maxMag(src, out, n); }
void vTLM_minMag(const float* src, float* out, unsigned n) { kernels().minMag(src, out, n); }
void vTLM_minMag(const double* src, double* out, unsigned n) { kernels().minMag(src, out, n); }

void vTLM_maxIndex(const float* src, float* out, int* index, vTLM_Index_Location location, unsigned n)
{
    extremeIndex<Largest>(src, out, index, location, n);
}

void vTLM_maxIndex(const double* src, double* out, int* index, vTLM_Index_Location location, unsigned n)
{
    extremeIndex<Largest>(src, out, index, location, n);
}

void vTLM_maxMagIndex(const float* src, float* out, int* index, vTLM_Index_Location location, unsigned n)
{
    extremeIndex<LargestMagnitude>(src, out, index, location, n);
}

void vTLM_maxMagIndex(const double* src, double* out, int* index, vTLM_Index_Location location, unsigned n)
{
    extremeIndex<LargestMagnitude>(src, out, index, location, n);
}

// The smallest value is always reported at its first position.
void vTLM_minIndex(const float* src, float* out, int* index, unsigned n) { extremeIndex<Smallest>(src, out, index, vTLM_Index_Location::First, n); }
void vTLM_minIndex(const double* src, double* out, int* index, unsigned n) { extremeIndex<Smallest>(src, out, index, vTLM_Index_Location::First, n); }

void vTLM_dotProduct(const float* a, const float* b, float* out, unsigned n) { kernels().dotProduct(a, b, out, n); }
void vTLM_dotProduct(const double* a, const double* b, double* out, unsigned n) { kernels().dotProduct(a, b, out, n); }

void vTLM_dotProduct2(const float* a, const float* b, const float* c, float* out1, float* out2, unsigned n)
{
    kernels().dotProduct2(a, b, c, out1, out2, n);
}

void vTLM_dotProduct2(const double* a, const double* b, const double* c, double* out1, double* out2, unsigned n)
{
    kernels().dotProduct2(a, b, c, out1, out2, n);
}

bool vTLM_isZero(const float* src, unsigned n) { return isZero(src, n); }
bool vTLM_isZero(const double* src, unsigned n) { return isZero(src, n); }
bool vTLM_equals(const float* a, const float* b, unsigned n) { return equals(a, b, n); }
bool vTLM_equals(const double* a, const double* b, unsigned n) { return equals(a, b, n); }
void vTLM_vRunningSum(const float* src, float s, float* dst, unsigned n) { accel::vrsum(src, s, dst, n); }
void vTLM_vRunningSum(const double* src, double s, double* dst, unsigned n) { accel::vrsum(src, s, dst, n); }
void vTLM_vrsumMod(float* srcDst, unsigned n) { rsumMod(srcDst, n); }
void vTLM_vrsumMod(double* srcDst, unsigned n) { rsumMod(srcDst, n); }
// Identity keys compare signed values and magnitude keys compare absolute values. The stored
// running value is the key itself, so the magnitude forms write absolute values.
void vTLM_vRunningMax(const float* src, float* dst, unsigned n, bool reverse) { runningMax(src, dst, n, reverse, identity<float>); }
void vTLM_vRunningMax(const double* src, double* dst, unsigned n, bool reverse) { runningMax(src, dst, n, reverse, identity<double>); }
void vTLM_vRunningMaxMag(const float* src, float* dst, unsigned n, bool reverse) { runningMax(src, dst, n, reverse, magnitude<float>); }
void vTLM_vRunningMaxMag(const double* src, double* dst, unsigned n, bool reverse) { runningMax(src, dst, n, reverse, magnitude<double>); }
// vDSP writes n sums, each over window consecutive elements, so src must hold n + window - 1
// elements.
void vTLM_vSlideWinSum(const float* src, float* dst, unsigned n, unsigned window) { vDSP_vswsum(src, 1, dst, 1, n, window); }
void vTLM_vSlideWinSum(const double* src, double* dst, unsigned n, unsigned window) { vDSP_vswsumD(src, 1, dst, 1, n, window); }

void vTLM_vSortIndex(const float* src, int* index, unsigned n, vTLM_vSortIndex_Type type)
{
    // The sort order is passed as a bool: true for Ascending, false otherwise.
    kernels().vSortIndex(src, index, n, type == vTLM_vSortIndex_Type::Ascending);
}

void vTLM_vSortIndex(const double* src, int* index, unsigned n, vTLM_vSortIndex_Type type)
{
    kernels().vSortIndex(src, index, n, type == vTLM_vSortIndex_Type::Ascending);
}
