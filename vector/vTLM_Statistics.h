#pragma once
// vTLM_ reductions, searches and running values: sums, means, root mean
// square, extremes with their positions, dot products, zero and equality
// tests, running sums and maxima, sliding-window sums and the index sort.
// out, out1 and out2 point to one value of the element type. An empty input
// stores 0 for the sums and dot products, -inf for max, +inf for min, 0 for
// maxMag and NaN for the means and rms; running functions write nothing. The
// conventions of vTLM_DataMovement.h hold.

#include "vector/TLMTypes.h"

/** *out = sum of src. */
void vTLM_sum(const float* src, float* out, unsigned n);
void vTLM_sum(const double* src, double* out, unsigned n);
/** *out = sum of src^2. */
void vTLM_sumSq(const float* src, float* out, unsigned n);
void vTLM_sumSq(const double* src, double* out, unsigned n);
/** *out = sum of src / n. */
void vTLM_mean(const float* src, float* out, unsigned n);
void vTLM_mean(const double* src, double* out, unsigned n);
/** *out = sum of src^2 / n. */
void vTLM_meanSq(const float* src, float* out, unsigned n);
void vTLM_meanSq(const double* src, double* out, unsigned n);
/** *out = sqrt(sum of src^2 / n). */
void vTLM_rms(const float* src, float* out, unsigned n);
void vTLM_rms(const double* src, double* out, unsigned n);
/** *out = the largest element. */
void vTLM_max(const float* src, float* out, unsigned n);
void vTLM_max(const double* src, double* out, unsigned n);
/** *out = the smallest element. */
void vTLM_min(const float* src, float* out, unsigned n);
void vTLM_min(const double* src, double* out, unsigned n);
/** *out1 = vTLM_dotProduct(a, b1) and *out2 = vTLM_dotProduct(a, b2), to the
    bits, reading a once where the kernel set can. */
void vTLM_dotProductPair(const double* a, const double* b1, const double* b2, double* out1, double* out2,
                         unsigned n);
/** *out = the largest |element|. */
void vTLM_maxMag(const float* src, float* out, unsigned n);
void vTLM_maxMag(const double* src, double* out, unsigned n);
/** *out = the smallest |element|; NaN when some element is NaN, +inf for
    n = 0. */
void vTLM_minMag(const float* src, float* out, unsigned n);
void vTLM_minMag(const double* src, double* out, unsigned n);
/** *out = the largest element, *index = its position: the lowest among equal
    extremes with First, the highest with Last. n = 0 gives -inf and 0. */
void vTLM_maxIndex(const float* src, float* out, int* index, vTLM_Index_Location location, unsigned n);
void vTLM_maxIndex(const double* src, double* out, int* index, vTLM_Index_Location location, unsigned n);
/** As vTLM_maxIndex over |element|; n = 0 gives 0 and 0. */
void vTLM_maxMagIndex(const float* src, float* out, int* index, vTLM_Index_Location location, unsigned n);
void vTLM_maxMagIndex(const double* src, double* out, int* index, vTLM_Index_Location location, unsigned n);
/** *out = the smallest element, *index = the lowest position holding it. n = 0 gives +inf and 0. */
void vTLM_minIndex(const float* src, float* out, int* index, unsigned n);
void vTLM_minIndex(const double* src, double* out, int* index, unsigned n);
/** *out = sum of a * b. */
void vTLM_dotProduct(const float* a, const float* b, float* out, unsigned n);
void vTLM_dotProduct(const double* a, const double* b, double* out, unsigned n);
/** *out1 = sum of a * c, *out2 = sum of b * c, in one pass. */
void vTLM_dotProduct2(const float* a, const float* b, const float* c, float* out1, float* out2, unsigned n);
void vTLM_dotProduct2(const double* a, const double* b, const double* c, double* out1, double* out2, unsigned n);
/** True when every element compares equal to 0 (-0 included) or n is 0. */
bool vTLM_isZero(const float* src, unsigned n);
bool vTLM_isZero(const double* src, unsigned n);
/** True when a[i] compares equal to b[i] for every i, or n is 0. */
bool vTLM_equals(const float* a, const float* b, unsigned n);
bool vTLM_equals(const double* a, const double* b, unsigned n);
/** dst[0] = 0, dst[i] = dst[i - 1] + s * src[i]: src[0] is not used. */
void vTLM_vRunningSum(const float* src, float s, float* dst, unsigned n);
void vTLM_vRunningSum(const double* src, double s, double* dst, unsigned n);
/** In place: srcDst[i] = srcDst[0] + ... + srcDst[i] of the values on entry. */
void vTLM_vrsumMod(float* srcDst, unsigned n);
void vTLM_vrsumMod(double* srcDst, unsigned n);
/** Forward: dst[i] = max(src[0 .. i]); reverse: dst[i] = max(src[i .. n-1]).
    A NaN element is passed over unless it starts the run. */
void vTLM_vRunningMax(const float* src, float* dst, unsigned n, bool reverse);
void vTLM_vRunningMax(const double* src, double* dst, unsigned n, bool reverse);
/** The same over |src|; the outputs are magnitudes. */
void vTLM_vRunningMaxMag(const float* src, float* dst, unsigned n, bool reverse);
void vTLM_vRunningMaxMag(const double* src, double* dst, unsigned n, bool reverse);
/** dst[i] = src[i] + ... + src[i + window - 1] for i < n; src holds n + window - 1 elements. */
void vTLM_vSlideWinSum(const float* src, float* dst, unsigned n, unsigned window);
void vTLM_vSlideWinSum(const double* src, double* dst, unsigned n, unsigned window);
/** index receives 0 .. n-1 ordered by src: smallest first for Ascending, largest first otherwise. */
void vTLM_vSortIndex(const float* src, int* index, unsigned n, vTLM_vSortIndex_Type type);
void vTLM_vSortIndex(const double* src, int* index, unsigned n, vTLM_vSortIndex_Type type);
