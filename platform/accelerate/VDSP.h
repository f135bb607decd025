#pragma once
// vDSP stand-in: the subset of Accelerate's vDSP routines the vector library
// calls, with vDSP's names, types and argument orders.
//
// Conventions shared by every routine below:
// - Strides count elements; element i of A is A[i * IA], so a negative stride
//   walks backwards from the pointer given (it must point at the first
//   element visited).
// - N is the element count; N = 0 reads and writes nothing, except that the
//   reductions still store their result (0 for sums, -inf for maxima, +inf
//   for minima, 0 for the largest magnitude, NaN for means).
// - A destination may be exactly a source (same pointer, same stride); other
//   overlaps are not supported.
// - Threads: any; no routine keeps state, allocates or locks (the FFT set-up
//   routines apart, which allocate when they create a set-up).
// - The "D" routines are the double-precision twins of the routine above them.

#include <cstddef>

/// Element count of the vDSP routines.
typedef unsigned long vDSP_Length;
/// Element stride of the vDSP routines; may be negative.
typedef long vDSP_Stride;

/// Interleaved single-precision complex value.
struct DSPComplex
{
    float real;
    float imag;
};

/// Split single-precision complex vector: separate real and imaginary arrays (not owned).
struct DSPSplitComplex
{
    float* realp;
    float* imagp;
};

/// Interleaved double-precision complex value.
struct DSPDoubleComplex
{
    double real;
    double imag;
};

/// Split double-precision complex vector: separate real and imaginary arrays (not owned).
struct DSPDoubleSplitComplex
{
    double* realp;
    double* imagp;
};

// ---------------------------------------------------------------------------
// Conversions and data movement (VDSPConversion.cpp)

/// C[i*IC] = A[i*IA] converted from int to float (exact below 2^24, rounded to nearest above).
void vDSP_vflt32(const int* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vflt32D(const int* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N);

/// C[i*IC] = A[i*IA] truncated toward zero; values beyond the int range saturate
/// to INT_MIN or INT_MAX, NaN gives 0.
void vDSP_vfix32(const float* A, vDSP_Stride IA, int* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vfix32D(const double* A, vDSP_Stride IA, int* C, vDSP_Stride IC, vDSP_Length N);
/// As vDSP_vfix32 but rounded to the nearest integer, halfway cases to even.
void vDSP_vfixr32(const float* A, vDSP_Stride IA, int* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vfixr32D(const double* A, vDSP_Stride IA, int* C, vDSP_Stride IC, vDSP_Length N);
/// C[i*IC] = A[i*IA] truncated toward zero into 16 bits, saturating at -32768 and 32767, NaN gives 0.
void vDSP_vfix16(const float* A, vDSP_Stride IA, short* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vfix16D(const double* A, vDSP_Stride IA, short* C, vDSP_Stride IC, vDSP_Length N);
/// As vDSP_vfix16 but rounded to the nearest integer, halfway cases to even.
void vDSP_vfixr16(const float* A, vDSP_Stride IA, short* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vfixr16D(const double* A, vDSP_Stride IA, short* C, vDSP_Stride IC, vDSP_Length N);

/// C[i*IC] = A[i*IA] rounded from double to float (to nearest).
void vDSP_vdpsp(const double* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N);
/// C[i*IC] = A[i*IA] widened from float to double (exact).
void vDSP_vspdp(const float* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N);

/// C[i*IC] = 0.
void vDSP_vclr(float* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vclrD(double* C, vDSP_Stride IC, vDSP_Length N);
/// C[i*IC] = *A.
void vDSP_vfilli(const int* A, int* C, vDSP_Stride IC, vDSP_Length N);
/// Reverses the order of the N elements C[0], C[IC], ... in place.
void vDSP_vrvrs(float* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vrvrsD(double* C, vDSP_Stride IC, vDSP_Length N);

// ---------------------------------------------------------------------------
// Element-wise arithmetic (VDSPArithmetic.cpp). Index i runs over 0 .. N-1 and
// the strides are left out of the formulas: C = A + B means C[i*IC] = A[i*IA] + B[i*IB].

/// C = A + B on int, wrapping around on overflow (two's complement).
void vDSP_vaddi(const int* A, vDSP_Stride IA, const int* B, vDSP_Stride IB, int* C, vDSP_Stride IC,
                vDSP_Length N);
/// C = A + B.
void vDSP_vadd(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC,
               vDSP_Length N);
void vDSP_vaddD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C,
                vDSP_Stride IC, vDSP_Length N);
/// C = A / B. Note the order: the divisor B comes first.
void vDSP_vdiv(const float* B, vDSP_Stride IB, const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC,
               vDSP_Length N);
void vDSP_vdivD(const double* B, vDSP_Stride IB, const double* A, vDSP_Stride IA, double* C,
                vDSP_Stride IC, vDSP_Length N);
/// C = A / *B.
void vDSP_vsdiv(const float* A, vDSP_Stride IA, const float* B, float* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vsdivD(const double* A, vDSP_Stride IA, const double* B, double* C, vDSP_Stride IC,
                 vDSP_Length N);
/// D = A * *B + *C (product rounded before the sum).
void vDSP_vsmsa(const float* A, vDSP_Stride IA, const float* B, const float* C, float* D, vDSP_Stride ID,
                vDSP_Length N);
void vDSP_vsmsaD(const double* A, vDSP_Stride IA, const double* B, const double* C, double* D,
                 vDSP_Stride ID, vDSP_Length N);
/// D = (A + B) * *C.
void vDSP_vasm(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, const float* C, float* D,
               vDSP_Stride ID, vDSP_Length N);
void vDSP_vasmD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, const double* C,
                double* D, vDSP_Stride ID, vDSP_Length N);
/// D = A * B - C.
void vDSP_vmsb(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, const float* C,
               vDSP_Stride IC, float* D, vDSP_Stride ID, vDSP_Length N);
void vDSP_vmsbD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, const double* C,
                vDSP_Stride IC, double* D, vDSP_Stride ID, vDSP_Length N);
/// C = -A.
void vDSP_vneg(const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vnegD(const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N);
/// C = |A|.
void vDSP_vabs(const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vabsD(const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N);
/// D = A + *C * (B - A): *C = 0 gives A, *C = 1 gives B.
void vDSP_vintb(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, const float* C, float* D,
                vDSP_Stride ID, vDSP_Length N);
void vDSP_vintbD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, const double* C,
                 double* D, vDSP_Stride ID, vDSP_Length N);
/// C = the larger of A and B (B where A > B fails, so a NaN in A gives B).
void vDSP_vmax(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC,
               vDSP_Length N);
void vDSP_vmaxD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C,
                vDSP_Stride IC, vDSP_Length N);
/// C = the smaller of A and B (B where A < B fails).
void vDSP_vmin(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC,
               vDSP_Length N);
void vDSP_vminD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C,
                vDSP_Stride IC, vDSP_Length N);
/// C = the larger of |A| and |B|.
void vDSP_vmaxmg(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC,
                 vDSP_Length N);
void vDSP_vmaxmgD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C,
                  vDSP_Stride IC, vDSP_Length N);
/// C = A where A >= *B, else *B.
void vDSP_vthr(const float* A, vDSP_Stride IA, const float* B, float* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vthrD(const double* A, vDSP_Stride IA, const double* B, double* C, vDSP_Stride IC,
                vDSP_Length N);
/// C = A where A >= *B, else 0.
void vDSP_vthres(const float* A, vDSP_Stride IA, const float* B, float* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vthresD(const double* A, vDSP_Stride IA, const double* B, double* C, vDSP_Stride IC,
                  vDSP_Length N);
/// D = *C where A >= *B, else -*C.
void vDSP_vthrsc(const float* A, vDSP_Stride IA, const float* B, const float* C, float* D, vDSP_Stride ID,
                 vDSP_Length N);
void vDSP_vthrscD(const double* A, vDSP_Stride IA, const double* B, const double* C, double* D,
                  vDSP_Stride ID, vDSP_Length N);
/// D = A limited to [*B, *C] (lower bound first).
void vDSP_vclip(const float* A, vDSP_Stride IA, const float* B, const float* C, float* D, vDSP_Stride ID,
                vDSP_Length N);
void vDSP_vclipD(const double* A, vDSP_Stride IA, const double* B, const double* C, double* D,
                 vDSP_Stride ID, vDSP_Length N);
/// C = A - trunc(A): the fractional part with the sign of A.
void vDSP_vfrac(const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vfracD(const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N);
/// C = sqrt(A^2 + B^2).
void vDSP_vdist(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC,
                vDSP_Length N);
void vDSP_vdistD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C,
                 vDSP_Stride IC, vDSP_Length N);

// ---------------------------------------------------------------------------
// Complex vectors (VDSPComplex.cpp). Strides of interleaved arrays count floats
// (or doubles), so 2 means consecutive complex values and must be even.

/// Split to interleaved: C[i*IC/2] = (Z.realp[i*IZ], Z.imagp[i*IZ]).
void vDSP_ztoc(const DSPSplitComplex* Z, vDSP_Stride IZ, DSPComplex* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_ztocD(const DSPDoubleSplitComplex* Z, vDSP_Stride IZ, DSPDoubleComplex* C, vDSP_Stride IC,
                vDSP_Length N);
/// Interleaved to split: (Z.realp[i*IZ], Z.imagp[i*IZ]) = C[i*IC/2].
void vDSP_ctoz(const DSPComplex* C, vDSP_Stride IC, const DSPSplitComplex* Z, vDSP_Stride IZ, vDSP_Length N);
void vDSP_ctozD(const DSPDoubleComplex* C, vDSP_Stride IC, const DSPDoubleSplitComplex* Z, vDSP_Stride IZ,
                vDSP_Length N);
/// C = A * B on split complex vectors; with Conjugate = -1 the first operand
/// is conjugated (C = conj(A) * B), any other value gives the plain product.
void vDSP_zvmul(const DSPSplitComplex* A, vDSP_Stride IA, const DSPSplitComplex* B, vDSP_Stride IB,
                const DSPSplitComplex* C, vDSP_Stride IC, vDSP_Length N, int Conjugate);
void vDSP_zvmulD(const DSPDoubleSplitComplex* A, vDSP_Stride IA, const DSPDoubleSplitComplex* B,
                 vDSP_Stride IB, const DSPDoubleSplitComplex* C, vDSP_Stride IC, vDSP_Length N,
                 int Conjugate);
/// C = |A| = sqrt(re^2 + im^2) of a split complex vector.
void vDSP_zvabs(const DSPSplitComplex* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_zvabsD(const DSPDoubleSplitComplex* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N);

// ---------------------------------------------------------------------------
// Reductions and running values (VDSPStatistics.cpp)

/// *C = sum of A (0 when N is 0).
void vDSP_sve(const float* A, vDSP_Stride IA, float* C, vDSP_Length N);
void vDSP_sveD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N);
/// *C = sum of A / N (NaN when N is 0).
void vDSP_meanv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N);
void vDSP_meanvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N);
/// *C = sqrt(sum of A^2 / N) (NaN when N is 0).
void vDSP_rmsqv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N);
void vDSP_rmsqvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N);
/// *C = the largest element (-inf when N is 0; NaN elements are skipped).
void vDSP_maxv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N);
void vDSP_maxvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N);
/// *C = the smallest element (+inf when N is 0; NaN elements are skipped).
void vDSP_minv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N);
void vDSP_minvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N);
/// *C = the largest |element| (0 when N is 0).
void vDSP_maxmgv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N);
void vDSP_maxmgvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N);
/// *C = the smallest |element| (+inf when N is 0); unlike the searches
/// above, a NaN element is not skipped: it makes the result NaN.
void vDSP_minmgv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N);
void vDSP_minmgvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N);
/// *C = the largest element and *I = its scan position times IA (the first of
/// equal extremes met in the scan); with IA negative *I wraps around like
/// the unsigned value of a negative number. N = 0 gives -inf and 0.
void vDSP_maxvi(const float* A, vDSP_Stride IA, float* C, vDSP_Length* I, vDSP_Length N);
void vDSP_maxviD(const double* A, vDSP_Stride IA, double* C, vDSP_Length* I, vDSP_Length N);
/// As vDSP_maxvi over |element|; N = 0 gives 0 and 0.
void vDSP_maxmgvi(const float* A, vDSP_Stride IA, float* C, vDSP_Length* I, vDSP_Length N);
void vDSP_maxmgviD(const double* A, vDSP_Stride IA, double* C, vDSP_Length* I, vDSP_Length N);
/// As vDSP_maxvi for the smallest element; N = 0 gives +inf and 0.
void vDSP_minvi(const float* A, vDSP_Stride IA, float* C, vDSP_Length* I, vDSP_Length N);
void vDSP_minviD(const double* A, vDSP_Stride IA, double* C, vDSP_Length* I, vDSP_Length N);
/// Running sum that ignores A[0]: C[0] = 0, C[i] = C[i-1] + *S * A[i] for i >= 1.
/// C may be A (in place).
void vDSP_vrsum(const float* A, vDSP_Stride IA, const float* S, float* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vrsumD(const double* A, vDSP_Stride IA, const double* S, double* C, vDSP_Stride IC,
                 vDSP_Length N);
/// Sliding-window sum: C[i] = A[i] + ... + A[i + P - 1]; A holds N + P - 1 elements.
void vDSP_vswsum(const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N, vDSP_Length P);
void vDSP_vswsumD(const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N,
                  vDSP_Length P);

// ---------------------------------------------------------------------------
// Tables, ramps, windows and correlation (VDSPTables.cpp)

/// Linear interpolation in the table A at positions B: with q = trunc(B[i]) and
/// a = B[i] - q, C[i] = A[q] + a * (A[q+1] - A[q]). M is the table length; the
/// caller keeps every q + 1 below M (M is not otherwise read).
void vDSP_vlint(const float* A, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N,
                vDSP_Length M);
void vDSP_vlintD(const double* A, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC,
                 vDSP_Length N, vDSP_Length M);
/// Quadratic interpolation in the table A at positions B: the parabola through
/// A[k-1], A[k], A[k+1] with k = max(trunc(B[i]), 1), evaluated at B[i]:
/// with a = B[i] - k, C[i] = A[k](1 - a^2) + ((a^2 + a) A[k+1] + (a^2 - a) A[k-1]) / 2.
/// The caller keeps every k + 1 below M, so M >= 3.
void vDSP_vqint(const float* A, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N,
                vDSP_Length M);
void vDSP_vqintD(const double* A, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC,
                 vDSP_Length N, vDSP_Length M);
/// Table look-up with linear interpolation at q = A[i] * *S1 + *S2 in the table
/// C of M >= 1 entries: q < 0 or NaN gives C[0], q >= M - 1 gives C[M-1].
void vDSP_vtabi(const float* A, vDSP_Stride IA, const float* S1, const float* S2, const float* C,
                vDSP_Length M, float* D, vDSP_Stride ID, vDSP_Length N);
void vDSP_vtabiD(const double* A, vDSP_Stride IA, const double* S1, const double* S2, const double* C,
                 vDSP_Length M, double* D, vDSP_Stride ID, vDSP_Length N);
/// C[i*IC] = A[trunc(B[i*IB])]; the caller keeps every position inside the table.
void vDSP_vindex(const float* A, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vindexD(const double* A, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC,
                  vDSP_Length N);
/// C[i*IC] = *A + i * *B (each element computed from i, no accumulated error).
void vDSP_vramp(const float* A, const float* B, float* C, vDSP_Stride IC, vDSP_Length N);
void vDSP_vrampD(const double* A, const double* B, double* C, vDSP_Stride IC, vDSP_Length N);

/// Flag of vDSP_hann_window: the full window, not normalised.
enum { vDSP_HANN_DENORM = 0 };
/// Hann window C[i] = 0.5 * (1 - cos(2 pi i / N)), i = 0 .. N-1 (0 at i = 0,
/// exactly 1 at i = N/2). Only vDSP_HANN_DENORM is provided; Flag is not read.
void vDSP_hann_window(float* C, vDSP_Length N, int Flag);
void vDSP_hann_windowD(double* C, vDSP_Length N, int Flag);
/// Correlation: C[i*IC] = sum over p < P of A[(i + p)*IA] * F[p*IF]. A negative
/// IF with F at the filter's last element gives a convolution.
void vDSP_conv(const float* A, vDSP_Stride IA, const float* F, vDSP_Stride IF, float* C, vDSP_Stride IC,
               vDSP_Length N, vDSP_Length P);
void vDSP_convD(const double* A, vDSP_Stride IA, const double* F, vDSP_Stride IF, double* C,
                vDSP_Stride IC, vDSP_Length N, vDSP_Length P);

// ---------------------------------------------------------------------------
// FFT (VDSPFFT.cpp, engine in FFTPlan.cpp)
//
// Conventions: X[k] = sum over m of x[m] e^(-2 pi i k m / n); the complex
// transforms are unscaled in both directions. A packed real spectrum of n real
// samples is two arrays of n/2: re[0] = X[0], im[0] = X[n/2] (both real),
// re[k] + i im[k] = X[k] for 1 <= k < n/2. A real signal in split form holds
// its even samples in realp and its odd samples in imagp (see vDSP_ctoz).
// Strides must be 1. The temporary buffer arguments are accepted for
// compatibility and not used: every transform works in its output arrays.

typedef struct OpaqueFFTSetup* FFTSetup;
typedef struct OpaqueFFTSetupD* FFTSetupD;
typedef int FFTDirection;
typedef int FFTRadix;
enum { kFFTDirection_Forward = 1, kFFTDirection_Inverse = -1 };
enum { kFFTRadix2 = 0, kFFTRadix3 = 1, kFFTRadix5 = 2 };
enum { FFT_FORWARD = kFFTDirection_Forward, FFT_INVERSE = kFFTDirection_Inverse };
enum { FFT_RADIX2 = kFFTRadix2, FFT_RADIX3 = kFFTRadix3, FFT_RADIX5 = kFFTRadix5 };

/// Creates a set-up (twiddle and permutation tables) valid for every transform
/// of 2^Log2n points or fewer. Only FFT_RADIX2 is supported; another radix, a
/// Log2n above 28 or a failed allocation returns null. Allocates; any thread.
FFTSetup vDSP_create_fftsetup(vDSP_Length Log2n, FFTRadix Radix);
FFTSetupD vDSP_create_fftsetupD(vDSP_Length Log2n, FFTRadix Radix);
/// Releases a set-up; null is ignored.
void vDSP_destroy_fftsetup(FFTSetup Setup);
void vDSP_destroy_fftsetupD(FFTSetupD Setup);

/// In-place real FFT of 2^Log2n points held in C (split form, 2^(Log2n-1)
/// elements per array). Forward: leaves 2 X in the packed layout. Inverse:
/// takes a packed spectrum X and leaves the unnormalised inverse y (n times
/// the signal whose spectrum is X), split into even and odd samples.
/// Never allocates; the set-up is only read, so threads may share it.
void vDSP_fft_zript(FFTSetup Setup, const DSPSplitComplex* C, vDSP_Stride IC, const DSPSplitComplex* Buffer,
                    vDSP_Length Log2n, FFTDirection Direction);
void vDSP_fft_zriptD(FFTSetupD Setup, const DSPDoubleSplitComplex* C, vDSP_Stride IC,
                     const DSPDoubleSplitComplex* Buffer, vDSP_Length Log2n, FFTDirection Direction);
/// Out-of-place complex FFT of 2^Log2n points from A to C, unscaled in both
/// directions (forward: X; inverse: the sum with e^(+2 pi i k m / n)). C may
/// name A's arrays (in place). Never allocates.
void vDSP_fft_zopt(FFTSetup Setup, const DSPSplitComplex* A, vDSP_Stride IA, const DSPSplitComplex* C,
                   vDSP_Stride IC, const DSPSplitComplex* Buffer, vDSP_Length Log2n, FFTDirection Direction);
void vDSP_fft_zoptD(FFTSetupD Setup, const DSPDoubleSplitComplex* A, vDSP_Stride IA,
                    const DSPDoubleSplitComplex* C, vDSP_Stride IC, const DSPDoubleSplitComplex* Buffer,
                    vDSP_Length Log2n, FFTDirection Direction);
/// Out-of-place real FFT of 2^Log2n points from A to C with the conventions of
/// vDSP_fft_zript. C may name A's arrays. Never allocates.
void vDSP_fft_zropt(FFTSetup Setup, const DSPSplitComplex* A, vDSP_Stride IA, const DSPSplitComplex* C,
                    vDSP_Stride IC, const DSPSplitComplex* Buffer, vDSP_Length Log2n, FFTDirection Direction);
void vDSP_fft_zroptD(FFTSetupD Setup, const DSPDoubleSplitComplex* A, vDSP_Stride IA,
                     const DSPDoubleSplitComplex* C, vDSP_Stride IC, const DSPDoubleSplitComplex* Buffer,
                     vDSP_Length Log2n, FFTDirection Direction);
