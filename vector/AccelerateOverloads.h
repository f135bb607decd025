/*
 * Each wrapper passes its arguments straight to one vDSP or vForce routine. It fixes every stride
 * at 1, except the interleaved complex stride, which is 2. Scalars are passed by address because
 * the C interfaces take them by pointer. Pointers and counts are not checked, so every buffer must
 * hold n values; an interleaved complex buffer seen as floats holds 2n. The complex helpers only
 * reinterpret pointers. The FFT wrappers need a set-up created for the log2n they pass and a
 * scratch buffer of the matching precision.
 */
#pragma once
// Internal to the vector library: the Accelerate routines it calls, overloaded
// on the element type (vDSP_vneg and vDSP_vnegD both become accel::vneg), with
// unit strides and an unsigned count, so the vTLM_ functions that chain several
// routines are written once for float and double.

#include "platform/accelerate/Accelerate.h"
#include "vector/TLMTypes.h"

namespace accel
{

// vForce takes its element count as a pointer to int, so each vForce wrapper turns n into a local
// int here and passes that local's address.
inline int count(unsigned n)
{
    return static_cast<int>(n);
}

// vDSP, unit strides.
inline void vneg(const float* a, float* c, unsigned n) { vDSP_vneg(a, 1, c, 1, n); }
inline void vneg(const double* a, double* c, unsigned n) { vDSP_vnegD(a, 1, c, 1, n); }
inline void vabs(const float* a, float* c, unsigned n) { vDSP_vabs(a, 1, c, 1, n); }
inline void vabs(const double* a, double* c, unsigned n) { vDSP_vabsD(a, 1, c, 1, n); }
// Fractional part, keeping the sign: 2.75 gives 0.75 and -2.75 gives -0.75.
inline void vfrac(const float* a, float* c, unsigned n) { vDSP_vfrac(a, 1, c, 1, n); }
inline void vfrac(const double* a, double* c, unsigned n) { vDSP_vfracD(a, 1, c, 1, n); }
/** c = a / b (the divisor b first, as in vDSP). */
inline void vdiv(const float* b, const float* a, float* c, unsigned n) { vDSP_vdiv(b, 1, a, 1, c, 1, n); }
inline void vdiv(const double* b, const double* a, double* c, unsigned n) { vDSP_vdivD(b, 1, a, 1, c, 1, n); }
// c = a / s for every element; a {2, 4} with s = 2 gives {1, 2}.
inline void vsdiv(const float* a, float s, float* c, unsigned n) { vDSP_vsdiv(a, 1, &s, c, 1, n); }
inline void vsdiv(const double* a, double s, double* c, unsigned n) { vDSP_vsdivD(a, 1, &s, c, 1, n); }
/** d = a * m + s. */
inline void vsmsa(const float* a, float m, float s, float* d, unsigned n) { vDSP_vsmsa(a, 1, &m, &s, d, 1, n); }
// Example for both overloads: a = 3, m = 2, s = 1 gives 3 * 2 + 1 = 7.
inline void vsmsa(const double* a, double m, double s, double* d, unsigned n) { vDSP_vsmsaD(a, 1, &m, &s, d, 1, n); }
/** d = a * b - c. */
inline void vmsb(const float* a, const float* b, const float* c, float* d, unsigned n)
{
    // With a = 5, b = 2 and c = 3, each output is 5 * 2 - 3 = 7.
    vDSP_vmsb(a, 1, b, 1, c, 1, d, 1, n);
}
inline void vmsb(const double* a, const double* b, const double* c, double* d, unsigned n)
{
    vDSP_vmsbD(a, 1, b, 1, c, 1, d, 1, n);
}
// Clamps each element into [lo, hi]: with lo = -1 and hi = 1, 2.5 becomes 1 and -0.3 is unchanged.
inline void vclip(const float* a, float lo, float hi, float* d, unsigned n) { vDSP_vclip(a, 1, &lo, &hi, d, 1, n); }
inline void vclip(const double* a, double lo, double hi, double* d, unsigned n) { vDSP_vclipD(a, 1, &lo, &hi, d, 1, n); }
// Elements below t are replaced by t and the others pass unchanged, so t = 0 zeroes every negative
// value.
inline void vthr(const float* a, float t, float* c, unsigned n) { vDSP_vthr(a, 1, &t, c, 1, n); }
inline void vthr(const double* a, double t, double* c, unsigned n) { vDSP_vthrD(a, 1, &t, c, 1, n); }
// c[i] = start + i * step: start 1, step 0.5 and n = 4 give 1, 1.5, 2, 2.5.
inline void vramp(float start, float step, float* c, unsigned n) { vDSP_vramp(&start, &step, c, 1, n); }
inline void vramp(double start, double step, double* c, unsigned n) { vDSP_vrampD(&start, &step, c, 1, n); }
// Running sum of a with each term weighted by s, a discrete integration.
inline void vrsum(const float* a, float s, float* c, unsigned n) { vDSP_vrsum(a, 1, &s, c, 1, n); }
inline void vrsum(const double* a, double s, double* c, unsigned n) { vDSP_vrsumD(a, 1, &s, c, 1, n); }
// Denormalised Hann window, 0.5 (1 - cos(2 pi i / n)): n = 4 gives 0, 0.5, 1, 0.5, so the peak is
// 1 and the last sample is not zero.
inline void hann(float* c, unsigned n) { vDSP_hann_window(c, n, vDSP_HANN_DENORM); }
inline void hann(double* c, unsigned n) { vDSP_hann_windowD(c, n, vDSP_HANN_DENORM); }
/** Linear and quadratic interpolation in table at positions (table length m). */
inline void vlint(const float* table, const float* b, float* c, unsigned n, vDSP_Length m) { vDSP_vlint(table, b, 1, c, 1, n, m); }
// Each position in b is an index with a fraction: 2.25 gives table[2] + 0.25 * (table[3] -
// table[2]); m is the table length.
inline void vlint(const double* table, const double* b, double* c, unsigned n, vDSP_Length m) { vDSP_vlintD(table, b, 1, c, 1, n, m); }
// Quadratic form of the lookup: it fits a parabola through neighbouring table entries instead of a
// straight line.
inline void vqint(const float* table, const float* b, float* c, unsigned n, vDSP_Length m) { vDSP_vqint(table, b, 1, c, 1, n, m); }
inline void vqint(const double* table, const double* b, double* c, unsigned n, vDSP_Length m) { vDSP_vqintD(table, b, 1, c, 1, n, m); }
// c = sqrt(a^2 + b^2) per element: a = 3 and b = 4 give 5.
inline void vdist(const float* a, const float* b, float* c, unsigned n) { vDSP_vdist(a, 1, b, 1, c, 1, n); }
inline void vdist(const double* a, const double* b, double* c, unsigned n) { vDSP_vdistD(a, 1, b, 1, c, 1, n); }

// Complex layouts. The library's TLMComplex and TLMSplitComplex have the
// layout of vDSP's DSPComplex and DSPSplitComplex.
inline DSPSplitComplex split(const float* re, const float* im)
{
    // The vDSP split structs hold non-const pointers, so const arrays are cast to fit them; the
    // struct carries no length of its own.
    return {const_cast<float*>(re), const_cast<float*>(im)};
}
inline DSPDoubleSplitComplex split(const double* re, const double* im)
{
    return {const_cast<double*>(re), const_cast<double*>(im)};
}
// Pure pointer casts that rely on the matching layout; nothing is copied.
inline DSPComplex* interleaved(TLMComplex<float>* p) { return reinterpret_cast<DSPComplex*>(p); }
inline DSPDoubleComplex* interleaved(TLMComplex<double>* p) { return reinterpret_cast<DSPDoubleComplex*>(p); }
// Flat arrays seen as interleaved pairs: n complex values take 2n elements, with the real parts at
// even indices.
inline const DSPComplex* interleaved(const float* p) { return reinterpret_cast<const DSPComplex*>(p); }
inline const DSPDoubleComplex* interleaved(const double* p) { return reinterpret_cast<const DSPDoubleComplex*>(p); }
inline DSPComplex* interleaved(float* p) { return reinterpret_cast<DSPComplex*>(p); }
inline DSPDoubleComplex* interleaved(double* p) { return reinterpret_cast<DSPDoubleComplex*>(p); }
/** Split pair to interleaved values (interleaved stride 2: consecutive values). */
inline void ztoc(const DSPSplitComplex& z, DSPComplex* c, unsigned n) { vDSP_ztoc(&z, 1, c, 2, n); }
// Example: re {1, 2} and im {3, 4} give 1, 3, 2, 4.
inline void ztoc(const DSPDoubleSplitComplex& z, DSPDoubleComplex* c, unsigned n) { vDSP_ztocD(&z, 1, c, 2, n); }
/** Interleaved values to a split pair. */
inline void ctoz(const DSPComplex* c, const DSPSplitComplex& z, unsigned n) { vDSP_ctoz(c, 2, &z, 1, n); }
// The reverse: 1, 3, 2, 4 gives re {1, 2} and im {3, 4}; each split array needs n elements.
inline void ctoz(const DSPDoubleComplex* c, const DSPDoubleSplitComplex& z, unsigned n) { vDSP_ctozD(c, 2, &z, 1, n); }
// Magnitude of each complex value, sqrt(re^2 + im^2): 3 + 4i gives 5.
inline void zvabs(const DSPSplitComplex& a, float* c, unsigned n) { vDSP_zvabs(&a, 1, c, 1, n); }
inline void zvabs(const DSPDoubleSplitComplex& a, double* c, unsigned n) { vDSP_zvabsD(&a, 1, c, 1, n); }

// FFT, unit strides; the set-up handle selects the precision.
inline void fftRealInPlace(FFTSetup setup, const DSPSplitComplex& c, const DSPSplitComplex& buffer, unsigned log2n,
                           FFTDirection direction)
{
    // In-place real FFT of 2^log2n samples, packed as 2^(log2n - 1) complex pairs with even
    // samples in realp and odd samples in imagp; buffer is vDSP's temporary space.
    vDSP_fft_zript(setup, &c, 1, &buffer, log2n, direction);
}
inline void fftRealInPlace(FFTSetupD setup, const DSPDoubleSplitComplex& c, const DSPDoubleSplitComplex& buffer,
                           unsigned log2n, FFTDirection direction)
{
    vDSP_fft_zriptD(setup, &c, 1, &buffer, log2n, direction);
}
// Out-of-place real FFT: a is read and c receives the result, with the same packing as the
// in-place form.
inline void fftReal(FFTSetup setup, const DSPSplitComplex& a, const DSPSplitComplex& c,
                    const DSPSplitComplex& buffer, unsigned log2n, FFTDirection direction)
{
    vDSP_fft_zropt(setup, &a, 1, &c, 1, &buffer, log2n, direction);
}
inline void fftReal(FFTSetupD setup, const DSPDoubleSplitComplex& a, const DSPDoubleSplitComplex& c,
                    const DSPDoubleSplitComplex& buffer, unsigned log2n, FFTDirection direction)
{
    vDSP_fft_zroptD(setup, &a, 1, &c, 1, &buffer, log2n, direction);
}
// Complex FFT of 2^log2n split values. vDSP applies no 1/n scaling, so an inverse after a forward
// returns the input multiplied by the length.
inline void fftComplex(FFTSetup setup, const DSPSplitComplex& a, const DSPSplitComplex& c,
                       const DSPSplitComplex& buffer, unsigned log2n, FFTDirection direction)
{
    vDSP_fft_zopt(setup, &a, 1, &c, 1, &buffer, log2n, direction);
}
inline void fftComplex(FFTSetupD setup, const DSPDoubleSplitComplex& a, const DSPDoubleSplitComplex& c,
                       const DSPDoubleSplitComplex& buffer, unsigned log2n, FFTDirection direction)
{
    vDSP_fft_zoptD(setup, &a, 1, &c, 1, &buffer, log2n, direction);
}

// vForce: output first.
inline void nint(float* y, const float* x, unsigned n) { const int c = count(n); vvnintf(y, x, &c); }
// Rounds to the nearest integral value, still as floating point: 2.6 gives 3.
inline void nint(double* y, const double* x, unsigned n) { const int c = count(n); vvnint(y, x, &c); }
inline void exp(float* y, const float* x, unsigned n) { const int c = count(n); vvexpf(y, x, &c); }
inline void exp(double* y, const double* x, unsigned n) { const int c = count(n); vvexp(y, x, &c); }
inline void log(float* y, const float* x, unsigned n) { const int c = count(n); vvlogf(y, x, &c); }
inline void log(double* y, const double* x, unsigned n) { const int c = count(n); vvlog(y, x, &c); }
// Rounds toward minus infinity: -1.5 gives -2 and 1.5 gives 1.
inline void floor(float* y, const float* x, unsigned n) { const int c = count(n); vvfloorf(y, x, &c); }
inline void floor(double* y, const double* x, unsigned n) { const int c = count(n); vvfloor(y, x, &c); }
inline void atan(float* y, const float* x, unsigned n) { const int c = count(n); vvatanf(y, x, &c); }
inline void atan(double* y, const double* x, unsigned n) { const int c = count(n); vvatan(y, x, &c); }
inline void sin(float* y, const float* x, unsigned n) { const int c = count(n); vvsinf(y, x, &c); }
inline void sin(double* y, const double* x, unsigned n) { const int c = count(n); vvsin(y, x, &c); }
inline void cos(float* y, const float* x, unsigned n) { const int c = count(n); vvcosf(y, x, &c); }
inline void cos(double* y, const double* x, unsigned n) { const int c = count(n); vvcos(y, x, &c); }
// Sine and cosine in one call: s receives sin x and co receives cos x.
inline void sincos(float* s, float* co, const float* x, unsigned n) { const int c = count(n); vvsincosf(s, co, x, &c); }
inline void sincos(double* s, double* co, const double* x, unsigned n) { const int c = count(n); vvsincos(s, co, x, &c); }
inline void sqrt(float* y, const float* x, unsigned n) { const int c = count(n); vvsqrtf(y, x, &c); }
inline void sqrt(double* y, const double* x, unsigned n) { const int c = count(n); vvsqrt(y, x, &c); }
// Reciprocal square root: 4 gives 0.5.
inline void rsqrt(float* y, const float* x, unsigned n) { const int c = count(n); vvrsqrtf(y, x, &c); }
inline void rsqrt(double* y, const double* x, unsigned n) { const int c = count(n); vvrsqrt(y, x, &c); }
/** z = base^exponent (exponent first, as in vForce). */
inline void pow(float* z, const float* exponent, const float* base, unsigned n)
{
    // Exponent array {3} with base array {2} gives 8.
    const int c = count(n);
    vvpowf(z, exponent, base, &c);
}
inline void pow(double* z, const double* exponent, const double* base, unsigned n)
{
    const int c = count(n);
    vvpow(z, exponent, base, &c);
}
/** z = |magnitude| with the sign of sign. */
inline void copysign(float* z, const float* magnitude, const float* sign, unsigned n)
{
    // Magnitude -3 with sign 1 gives 3; magnitude 3 with sign -0.0 gives -3.
    const int c = count(n);
    vvcopysignf(z, magnitude, sign, &c);
}
inline void copysign(double* z, const double* magnitude, const double* sign, unsigned n)
{
    const int c = count(n);
    vvcopysign(z, magnitude, sign, &c);
}
/** z = atan2(y, x) (ordinate first). */
inline void atan2(float* z, const float* y, const float* x, unsigned n)
{
    // y = 1 and x = -1 give 3 pi / 4, about 2.356; the quadrant comes from both signs, unlike
    // atan(y / x).
    const int c = count(n);
    vvatan2f(z, y, x, &c);
}
inline void atan2(double* z, const double* y, const double* x, unsigned n)
{
    const int c = count(n);
    vvatan2(z, y, x, &c);
}

} // namespace accel
