/*
 * Computes exponentials, logarithms, powers, trigonometric, decibel and rounding functions on
 * float and double arrays. Most public overloads pass straight to the accel wrappers. The rest are
 * built from them: other-base exponentials and powers as e raised to a scaled logarithm, and
 * base-2 logarithms and decibels as scaled natural logarithms. These use kernels().vsMul and the
 * per-type Constants. Each of those multi-step forms writes dst first and then rereads and
 * overwrites it in place, so no scratch buffer is needed.
 */
#include "vector/vTLM_Elementary.h"

#include "vector/AccelerateOverloads.h"
#include "vector/vTLM_Internal.h"

#include <cmath>

using vtlm_detail::kernels;

namespace
{

// The float constants are the nearest floats of the double ones.
template <typename T>
struct Constants;

template <>
struct Constants<float>
{
    static constexpr float ln2 = 0x1.62e430p-1f;           // 0.6931472
    static constexpr float pi = 0x1.921fb6p+1f;            // 3.1415927
    static constexpr float ampToDecibels = 0x1.15f2cep+3f; // 20 log10(e) = 8.685889
    static constexpr float decibelsToAmp = 0x1.d791c6p-4f; // 1 / (20 log10(e)) = 0.11512925
};

template <>
struct Constants<double>
{
    static constexpr double ln2 = 0.6931471805599453;
    static constexpr double pi = 3.141592653589793;
    static constexpr double ampToDecibels = 8.685889638065037;
    static constexpr double decibelsToAmp = 0.11512925464970228;
};

// 2^x is computed as e^(x ln 2): x = 3 gives 3 * 0.6931 = 2.0794, and e^2.0794 = 8.
template <typename T>
void exp2(const T* src, T* dst, unsigned n)
{
    kernels().vsMul(src, Constants<T>::ln2, dst, n);
    accel::exp(dst, dst, n);
}

// Computes base^x as e^(x ln base), with std::log taken once per call. Base 1 gives all ones, and
// a negative base has a NaN logarithm, which makes every output NaN.
template <typename T>
void expConstBase(T base, const T* src, T* dst, unsigned n)
{
    kernels().vsMul(src, std::log(base), dst, n);
    accel::exp(dst, dst, n);
}

// Computes ln x / ln 2: x = 8 gives 2.0794 / 0.6931 = 3.
template <typename T>
void log2(const T* src, T* dst, unsigned n)
{
    accel::log(dst, src, n);
    accel::vsdiv(dst, Constants<T>::ln2, dst, n);
}

// Computes x^p as e^(p ln x), so only positive x have a finite logarithm. Example: x = 4 and p =
// 0.5 give e^(0.5 * 1.3863) = 2.
template <typename T>
void constantPow(const T* src, T p, T* dst, unsigned n)
{
    accel::log(dst, src, n);
    kernels().vsMul(dst, p, dst, n);
    accel::exp(dst, dst, n);
}

// Computes the normalized sinc, sin(pi x) / (pi x), in x's own array. x is scaled by pi in place
// and its zeros become 1, so the caller's x is overwritten. Example: x = 0.5 becomes pi/2, sin
// gives 1, and dst = 1 / 1.5708 = 0.6366.
template <typename T>
void sincD(T* x, T* dst, unsigned n)
{
    kernels().vsMul(x, Constants<T>::pi, x, n);
    accel::sin(dst, x, n);
    // Zeros are caught after the sine and before the division. Both dst and x become 1 there, so
    // the quotient is the limit 1 rather than 0/0.
    for (unsigned i = 0; i < n; ++i)
        if (x[i] == T(0))
        {
            dst[i] = T(1);
            x[i] = T(1);
        }
    accel::vdiv(x, dst, dst, n); // dst / x
}

// Computes 20 log10(a) as ln(a) * 20 log10(e): a = 10 gives 2.3026 * 8.6859 = 20 dB.
template <typename T>
void ampToDecibels(const T* src, T* dst, unsigned n)
{
    accel::log(dst, src, n);
    kernels().vsMul(dst, Constants<T>::ampToDecibels, dst, n);
}

// Inverse of the above: 20 dB times 0.11513 is 2.3026, and e^2.3026 = 10.
template <typename T>
void decibelsToAmp(const T* src, T* dst, unsigned n)
{
    kernels().vsMul(src, Constants<T>::decibelsToAmp, dst, n);
    accel::exp(dst, dst, n);
}

// Only subnormal values become +0, so a negative subnormal loses its sign. Zeros, normals,
// infinities and NaN pass through unchanged, and dst may be src.
template <typename T>
void undenormalize(const T* src, T* dst, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        dst[i] = std::fpclassify(src[i]) == FP_SUBNORMAL ? T(0) : src[i];
}

} // namespace

void vTLM_vExp(const float* src, float* dst, unsigned n) { accel::exp(dst, src, n); }
void vTLM_vExp(const double* src, double* dst, unsigned n) { accel::exp(dst, src, n); }
void vTLM_vExp2(const float* src, float* dst, unsigned n) { exp2(src, dst, n); }
void vTLM_vExp2(const double* src, double* dst, unsigned n) { exp2(src, dst, n); }
void vTLM_vExpConstBase(float base, const float* src, float* dst, unsigned n) { expConstBase(base, src, dst, n); }
void vTLM_vExpConstBase(double base, const double* src, double* dst, unsigned n) { expConstBase(base, src, dst, n); }
void vTLM_vLog(const float* src, float* dst, unsigned n) { accel::log(dst, src, n); }
void vTLM_vLog(const double* src, double* dst, unsigned n) { accel::log(dst, src, n); }
void vTLM_vLog2(const float* src, float* dst, unsigned n) { log2(src, dst, n); }
void vTLM_vLog2(const double* src, double* dst, unsigned n) { log2(src, dst, n); }
void vTLM_vPow(const float* base, const float* exponent, float* dst, unsigned n) { accel::pow(dst, exponent, base, n); }
void vTLM_vPow(const double* base, const double* exponent, double* dst, unsigned n) { accel::pow(dst, exponent, base, n); }
void vTLM_vConstantPow(const float* src, float p, float* dst, unsigned n) { constantPow(src, p, dst, n); }
void vTLM_vConstantPow(const double* src, double p, double* dst, unsigned n) { constantPow(src, p, dst, n); }
void vTLM_vSin(const float* src, float* dst, unsigned n) { accel::sin(dst, src, n); }
void vTLM_vSin(const double* src, double* dst, unsigned n) { accel::sin(dst, src, n); }
void vTLM_vCos(const float* src, float* dst, unsigned n) { accel::cos(dst, src, n); }
void vTLM_vCos(const double* src, double* dst, unsigned n) { accel::cos(dst, src, n); }
void vTLM_vSinCos(const float* src, float* sinDst, float* cosDst, unsigned n) { accel::sincos(sinDst, cosDst, src, n); }
void vTLM_vSinCos(const double* src, double* sinDst, double* cosDst, unsigned n) { accel::sincos(sinDst, cosDst, src, n); }
void vTLM_vAtan(const float* src, float* dst, unsigned n) { accel::atan(dst, src, n); }
void vTLM_vAtan(const double* src, double* dst, unsigned n) { accel::atan(dst, src, n); }
void vTLM_vAtan2(const float* a, const float* b, float* dst, unsigned n) { accel::atan2(dst, a, b, n); }
void vTLM_vAtan2(const double* a, const double* b, double* dst, unsigned n) { accel::atan2(dst, a, b, n); }
void vTLM_vSincD(float* x, float* dst, unsigned n) { sincD(x, dst, n); }
void vTLM_vSincD(double* x, double* dst, unsigned n) { sincD(x, dst, n); }
void vTLM_vAmpToDecibels(const float* src, float* dst, unsigned n) { ampToDecibels(src, dst, n); }
void vTLM_vAmpToDecibels(const double* src, double* dst, unsigned n) { ampToDecibels(src, dst, n); }
void vTLM_vDecibelsToAmp(const float* src, float* dst, unsigned n) { decibelsToAmp(src, dst, n); }
void vTLM_vDecibelsToAmp(const double* src, double* dst, unsigned n) { decibelsToAmp(src, dst, n); }
void vTLM_vFloor(const float* src, float* dst, unsigned n) { accel::floor(dst, src, n); }
void vTLM_vFloor(const double* src, double* dst, unsigned n) { accel::floor(dst, src, n); }
void vTLM_vRound(const float* src, float* dst, unsigned n) { accel::nint(dst, src, n); }
void vTLM_vRound(const double* src, double* dst, unsigned n) { accel::nint(dst, src, n); }
void vTLM_vFrac(const float* src, float* dst, unsigned n) { accel::vfrac(src, dst, n); }
void vTLM_vFrac(const double* src, double* dst, unsigned n) { accel::vfrac(src, dst, n); }
void vTLM_vUndenormalize(const float* src, float* dst, unsigned n) { undenormalize(src, dst, n); }
void vTLM_vUndenormalize(const double* src, double* dst, unsigned n) { undenormalize(src, dst, n); }
