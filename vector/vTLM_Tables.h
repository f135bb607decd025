#pragma once
// vTLM_ structured functions: interpolation in a table at fractional
// positions, table look-up through a linear mapping of the input range
// (clamped or extrapolated), index look-up, ramps, the Hann window,
// correlation and decimation, polynomial evaluation, and the magnitude
// responses of Butterworth and Linkwitz-Riley filters. The conventions of
// vTLM_DataMovement.h hold.

#include "vector/TLMTypes.h"

/** Interpolates table at each position (in table-index units): type 0
    linearly between table[trunc(p)] and the next entry, type 1 by the parabola
    through the three entries around p (k - 1, k, k + 1 with k = max(trunc(p), 1)).
    The caller keeps every position and its neighbours inside the table. Any
    other type throws std::runtime_error("vTLM_vInterp: Unsupported Type")
    before touching dst. */
void vTLM_vInterp(const float* table, const float* positions, float* dst, unsigned n, int type);
void vTLM_vInterp(const double* table, const double* positions, double* dst, unsigned n, int type);

/** Looks table (tableLength >= 1 entries) up at the position that maps the
    input range in onto the table positions tablePos, interpolating linearly
    and holding the end values beyond both ends (a NaN position gives table[0]).
    With tablePos = (0, tableLength - 1), in.lo maps to the first and in.hi to
    the last entry. */
void vTLM_vTabi(const float* src, TLMRange<float> in, TLMRange<float> tablePos, const float* table,
                unsigned tableLength, float* dst, unsigned n);
void vTLM_vTabi(const double* src, TLMRange<double> in, TLMRange<double> tablePos, const double* table,
                unsigned tableLength, double* dst, unsigned n);
/** The same at the position scale * src + offset. */
void vTLM_vTabi(const float* src, float scale, float offset, const float* table, unsigned tableLength, float* dst,
                unsigned n);
void vTLM_vTabi(const double* src, double scale, double offset, const double* table, unsigned tableLength,
                double* dst, unsigned n);
/** As the range form of vTLM_vTabi, continued linearly beyond the table's ends (tableLength >= 2). */
void vTLM_vTabiExtrp(const float* src, TLMRange<float> in, TLMRange<float> tablePos, const float* table,
                     unsigned tableLength, float* dst, unsigned n);
void vTLM_vTabiExtrp(const double* src, TLMRange<double> in, TLMRange<double> tablePos, const double* table,
                     unsigned tableLength, double* dst, unsigned n);

/** dst[i] = table[trunc(positions[i])]; the caller keeps every position inside the table. */
void vTLM_vIndex(const float* table, const float* positions, float* dst, unsigned n);
void vTLM_vIndex(const double* table, const double* positions, double* dst, unsigned n);
/** dst[i] = start + i * step. */
void vTLM_vRamp(float start, float step, float* dst, unsigned n);
void vTLM_vRamp(double start, double step, double* dst, unsigned n);
/** n evenly spaced values from range.lo to range.hi inclusive:
    dst[i] = range.lo + i * (range.hi - range.lo) / (n - 1); n = 1 gives range.lo. */
void vTLM_vLinSpace(float* dst, TLMRange<float> range, unsigned n);
void vTLM_vLinSpace(double* dst, TLMRange<double> range, unsigned n);
/** Hann window dst[i] = 0.5 (1 - cos(2 pi i / n)), i = 0 .. n-1 (0 at i = 0,
    1 at i = n/2): as computed for Plain, doubled (mean 1) for Scaled. */
void vTLM_vHann(float* dst, unsigned n, vTLM_vHann_Type type);
void vTLM_vHann(double* dst, unsigned n, vTLM_vHann_Type type);
/** dst[i * strideDst] = sum over k < filterLength of a[(i + k) * strideA] * f[k * strideF]:
    a correlation; a negative strideF with f at the filter's last element gives a convolution. */
void vTLM_vConv(const float* a, int strideA, const float* f, int strideF, float* dst, int strideDst, unsigned n,
                unsigned filterLength);
void vTLM_vConv(const double* a, int strideA, const double* f, int strideF, double* dst, int strideDst, unsigned n,
                unsigned filterLength);
/** Filtered decimation: dst[k] = sum over p < filterLength of src[k * factor + p] * filter[p], k < n. */
void vTLM_vDownsample(const float* src, int factor, const float* filter, unsigned filterLength, float* dst,
                      unsigned n);
void vTLM_vDownsample(const double* src, int factor, const double* filter, unsigned filterLength, double* dst,
                      unsigned n);
/** vTLM_vDownsample of two channels with one filter, in one pass. */
void vTLM_vDownsample2(const float* src1, const float* src2, int factor, const float* filter, unsigned filterLength,
                       float* dst1, float* dst2, unsigned n);
void vTLM_vDownsample2(const double* src1, const double* src2, int factor, const double* filter,
                       unsigned filterLength, double* dst1, double* dst2, unsigned n);
/** A bank of rows filters on two channels in one pass: row r of dst1 and
    dst2 (rows of n outputs, one after the other) is vTLM_vDownsample of src1
    and src2 with factor 1 and the span taps from taps + r * span; peaks[k]
    is the largest |output| of column k over all rows of both (NaN passed
    over, 0 for no rows). */
void vTLM_vFilterBank2(const float* src1, const float* src2, const float* taps, unsigned span, unsigned rows,
                       float* dst1, float* dst2, float* peaks, unsigned n);
/** dst[i] = the polynomial with count coefficients (highest power first) at src[i]. */
void vTLM_vPoly(const float* src, const float* coefficients, unsigned count, float* dst, unsigned n);
void vTLM_vPoly(const double* src, const double* coefficients, unsigned count, double* dst, unsigned n);
/** Magnitude response of a Butterworth filter of the given order and cut-off
    fc (Hz) at the frequencies freqs (Hz): dst = 1 / sqrt(1 + r^(2 order)),
    r = freqs / fc (low-pass) or fc / freqs (high-pass). 1/sqrt(2) at fc. */
void vTLM_vButterworthResp(float fc, float order, bool highpass, const float* freqs, float* dst, unsigned n);
void vTLM_vButterworthResp(double fc, double order, bool highpass, const double* freqs, double* dst, unsigned n);
/** Magnitude response of a Linkwitz-Riley filter of the given order: the
    square of the Butterworth response of half the order, 1 / (1 + r^order); 0.5 at fc. */
void vTLM_vLinkwitzRileyResp(float fc, float order, bool highpass, const float* freqs, float* dst, unsigned n);
void vTLM_vLinkwitzRileyResp(double fc, double order, bool highpass, const double* freqs, double* dst, unsigned n);
