/*
 * Implements the functions declared in vTLM_Tables.h by forwarding to the platform vDSP routines,
 * the accel overloads or the dispatched kernel set returned by kernels(). The range forms of
 * vTLM_vTabi and vTLM_vTabiExtrp first turn the input range and the table positions into a scale
 * and an offset with Mapping, then use the same look-up as the scale/offset form. The response
 * functions work in place in dst: each kernel or accel call reads the previous step's result.
 * These functions keep no state of their own between calls.
 */
#include "vector/vTLM_Tables.h"

#include "vector/AccelerateOverloads.h"
#include "vector/vTLM_Internal.h"

#include <stdexcept>

using vtlm_detail::kernels;

namespace
{

// The functions take no table length, so the platform routines get the
// largest one: the caller keeps the positions inside the table.
constexpr vDSP_Length unboundedTable = 2147483647;

// Type 0 selects linear interpolation (vlint) and type 1 quadratic interpolation (vqint). Any
// other value throws before anything is written to dst. The length passed is unboundedTable, so no
// call bounds the positions.
template <typename T>
void interpolate(const T* table, const T* positions, T* dst, unsigned n, int type)
{
    if (type == 0)
        accel::vlint(table, positions, dst, n, unboundedTable);
    else if (type == 1)
        accel::vqint(table, positions, dst, n, unboundedTable);
    else
        throw std::runtime_error("vTLM_vInterp: Unsupported Type");
}

// Position = scale * src + offset, mapping in onto tablePos.
template <typename T>
struct Mapping
{
    // scale is the table span over the input span, and offset makes in.lo land on tablePos.lo.
    // Example: in = (0, 10) and tablePos = (0, 4) give scale 0.4 and offset 0, so src 5 maps to
    // position 2. With in.hi equal to in.lo, the scale is a division by zero.
    Mapping(TLMRange<T> in, TLMRange<T> tablePos)
        : scale((tablePos.hi - tablePos.lo) / (in.hi - in.lo)), offset(tablePos.lo - scale * in.lo)
    {
    }
    T scale;
    T offset;
};

// Example: range (0, 1) with n = 5 gives step 0.25 and the values 0, 0.25, 0.5, 0.75, 1.
template <typename T>
void linSpace(T* dst, TLMRange<T> range, unsigned n)
{
    // A single value is the lower end (the step would be a division by zero).
    const T step = n > 1 ? (range.hi - range.lo) / static_cast<T>(n - 1) : T(0);
    accel::vramp(range.lo, step, dst, n);
}

template <typename T>
void hann(T* dst, unsigned n, vTLM_vHann_Type type)
{
    // Fills the Plain window. Scaled then doubles it in place through the kernel multiply.
    accel::hann(dst, n);
    if (type == vTLM_vHann_Type::Scaled)
        kernels().vsMul(dst, T(2), dst, n);
}

// 1 / sqrt(1 + r^(2 order)) through the logarithm of r. The high-pass ratio
// fc / f is taken as (f / fc)^-1, a negated exponent: a division by the
// frequencies would go through the float kernels' reciprocal estimate, which
// turns f = 0 into NaN instead of a response of 0.
template <typename T>
void butterworth(T fc, T order, bool highpass, const T* freqs, T* dst, unsigned n)
{
    // The steps run in place: dst = f / fc, then its logarithm, then that times ±2·order, then
    // exp, which gives r^(2 order). Adding 1 and taking the reciprocal square root gives the
    // response. Example for a low-pass of order 1 at f = 2 fc: ratio 2, log 2 · 2 = log 4, exp
    // gives 4, plus 1 gives 5, rsqrt gives 0.447.
    kernels().vsMul(freqs, T(1) / fc, dst, n);
    accel::log(dst, dst, n);
    // At f = 0 the logarithm is -inf. Times +exponent (low-pass), exp gives 0 and the response is
    // 1. Times -exponent (high-pass), exp gives +inf and rsqrt gives 0.
    const T exponent = order + order;
    kernels().vsMul(dst, highpass ? -exponent : exponent, dst, n);
    accel::exp(dst, dst, n);
    kernels().vsAdd(dst, T(1), dst, n);
    accel::rsqrt(dst, dst, n);
}

template <typename T>
void linkwitzRiley(T fc, T order, bool highpass, const T* freqs, T* dst, unsigned n)
{
    // Halving the order and then squaring gives 1 / (1 + r^order). Example: order 4 uses the order
    // 2 Butterworth response, which is 1/sqrt(2) at fc and squares to 0.5.
    butterworth(fc, order * T(0.5), highpass, freqs, dst, n);
    kernels().vSq(dst, n);
}

} // namespace

void vTLM_vInterp(const float* table, const float* positions, float* dst, unsigned n, int type)
{
    interpolate(table, positions, dst, n, type);
}

void vTLM_vInterp(const double* table, const double* positions, double* dst, unsigned n, int type)
{
    interpolate(table, positions, dst, n, type);
}

// Converts the ranges to scale and offset and reuses the scale/offset overload, so both forms
// share one look-up.
void vTLM_vTabi(const float* src, TLMRange<float> in, TLMRange<float> tablePos, const float* table,
                unsigned tableLength, float* dst, unsigned n)
{
    const Mapping<float> m(in, tablePos);
    vTLM_vTabi(src, m.scale, m.offset, table, tableLength, dst, n);
}

void vTLM_vTabi(const double* src, TLMRange<double> in, TLMRange<double> tablePos, const double* table,
                unsigned tableLength, double* dst, unsigned n)
{
    const Mapping<double> m(in, tablePos);
    vTLM_vTabi(src, m.scale, m.offset, table, tableLength, dst, n);
}

// vDSP_vtabi takes scale and offset by address and is called with unit strides. The double form
// goes through the kernel set instead.
void vTLM_vTabi(const float* src, float scale, float offset, const float* table, unsigned tableLength, float* dst,
                unsigned n)
{
    vDSP_vtabi(src, 1, &scale, &offset, table, tableLength, dst, 1, n);
}

void vTLM_vTabi(const double* src, double scale, double offset, const double* table, unsigned tableLength,
                double* dst, unsigned n)
{
    kernels().vTabi(src, scale, offset, table, tableLength, dst, n);
}

// Only the range form is public for extrapolation, so the mapping goes straight to the kernel.
void vTLM_vTabiExtrp(const float* src, TLMRange<float> in, TLMRange<float> tablePos, const float* table,
                     unsigned tableLength, float* dst, unsigned n)
{
    const Mapping<float> m(in, tablePos);
    kernels().vTabiExtrp(src, m.scale, m.offset, table, tableLength, dst, n);
}

void vTLM_vTabiExtrp(const double* src, TLMRange<double> in, TLMRange<double> tablePos, const double* table,
                     unsigned tableLength, double* dst, unsigned n)
{
    const Mapping<double> m(in, tablePos);
    kernels().vTabiExtrp(src, m.scale, m.offset, table, tableLength, dst, n);
}

void vTLM_vIndex(const float* table, const float* positions, float* dst, unsigned n)
{
    // Unit strides. vDSP_vindex truncates each position to an index.
    vDSP_vindex(table, positions, 1, dst, 1, n);
}

void vTLM_vIndex(const double* table, const double* positions, double* dst, unsigned n)
{
    vDSP_vindexD(table, positions, 1, dst, 1, n);
}

// Thin wrappers over the accel ramp, linSpace and hann.
void vTLM_vRamp(float start, float step, float* dst, unsigned n) { accel::vramp(start, step, dst, n); }
void vTLM_vRamp(double start, double step, double* dst, unsigned n) { accel::vramp(start, step, dst, n); }
void vTLM_vLinSpace(float* dst, TLMRange<float> range, unsigned n) { linSpace(dst, range, n); }
void vTLM_vLinSpace(double* dst, TLMRange<double> range, unsigned n) { linSpace(dst, range, n); }
void vTLM_vHann(float* dst, unsigned n, vTLM_vHann_Type type) { hann(dst, n, type); }
void vTLM_vHann(double* dst, unsigned n, vTLM_vHann_Type type) { hann(dst, n, type); }

void vTLM_vConv(const float* a, int strideA, const float* f, int strideF, float* dst, int strideDst, unsigned n,
                unsigned filterLength)
{
    // Strides pass through unchanged, and a negative strideF turns the correlation into a
    // convolution. n counts outputs, so a must span n + filterLength - 1 strided elements.
    vDSP_conv(a, strideA, f, strideF, dst, strideDst, n, filterLength);
}

void vTLM_vConv(const double* a, int strideA, const double* f, int strideF, double* dst, int strideDst, unsigned n,
                unsigned filterLength)
{
    vDSP_convD(a, strideA, f, strideF, dst, strideDst, n, filterLength);
}

void vTLM_vDownsample(const float* src, int factor, const float* filter, unsigned filterLength, float* dst,
                      unsigned n)
{
    // Decimation is done by the kernel set. src must hold (n - 1) * factor + filterLength
    // elements.
    kernels().vDownsample(src, factor, filter, filterLength, dst, n);
}

void vTLM_vDownsample(const double* src, int factor, const double* filter, unsigned filterLength, double* dst,
                      unsigned n)
{
    kernels().vDownsample(src, factor, filter, filterLength, dst, n);
}

void vTLM_vDownsample2(const float* src1, const float* src2, int factor, const float* filter, unsigned filterLength,
                       float* dst1, float* dst2, unsigned n)
{
    kernels().vDownsample2(src1, src2, factor, filter, filterLength, dst1, dst2, n);
}

void vTLM_vDownsample2(const double* src1, const double* src2, int factor, const double* filter,
                       unsigned filterLength, double* dst1, double* dst2, unsigned n)
{
    kernels().vDownsample2(src1, src2, factor, filter, filterLength, dst1, dst2, n);
}

void vTLM_vFilterBank2(const float* src1, const float* src2, const float* taps, unsigned span, unsigned rows,
                       float* dst1, float* dst2, float* peaks, unsigned n)
{
    // Float only: the whole two-channel bank, including peaks, runs in one kernel call.
    kernels().vFilterBank2(src1, src2, taps, span, rows, dst1, dst2, peaks, n);
}

void vTLM_vPoly(const float* src, const float* coefficients, unsigned count, float* dst, unsigned n)
{
    // Horner-style evaluation is left to the kernel, which takes coefficients highest power first.
    kernels().vPoly(src, coefficients, count, dst, n);
}

void vTLM_vPoly(const double* src, const double* coefficients, unsigned count, double* dst, unsigned n)
{
    kernels().vPoly(src, coefficients, count, dst, n);
}

void vTLM_vButterworthResp(float fc, float order, bool highpass, const float* freqs, float* dst, unsigned n)
{
    butterworth(fc, order, highpass, freqs, dst, n);
}

void vTLM_vButterworthResp(double fc, double order, bool highpass, const double* freqs, double* dst, unsigned n)
{
    butterworth(fc, order, highpass, freqs, dst, n);
}

void vTLM_vLinkwitzRileyResp(float fc, float order, bool highpass, const float* freqs, float* dst, unsigned n)
{
    linkwitzRiley(fc, order, highpass, freqs, dst, n);
}

void vTLM_vLinkwitzRileyResp(double fc, double order, bool highpass, const double* freqs, double* dst, unsigned n)
{
    linkwitzRiley(fc, order, highpass, freqs, dst, n);
}
