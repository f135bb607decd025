// vDSP element-wise arithmetic, extremes, thresholds and clipping.
#include "platform/accelerate/AccelerateInternal.h"

#include <cstdint>

using tlm_accelerate::at;
using tlm_accelerate::binary;
using tlm_accelerate::unary;

namespace
{

// Computes D = A * B - C for each element with a plain loop, because the operation takes three
// input vectors. The product and the difference are separate operations, so the product is rounded
// before C is subtracted. With N zero, nothing is written.
template <typename T>
void multiplySubtract(const T* A, vDSP_Stride IA, const T* B, vDSP_Stride IB, const T* C, vDSP_Stride IC, T* D,
                      vDSP_Stride ID, vDSP_Length N)
{
    for (vDSP_Length i = 0; i < N; ++i)
        D[at(i, ID)] = A[at(i, IA)] * B[at(i, IB)] - C[at(i, IC)];
}

// Returns b whenever a > b is false, which includes ties and any comparison with NaN. So
// larger(NaN, 1) gives 1, while larger(1, NaN) gives NaN.
template <typename T>
T larger(T a, T b)
{
    return a > b ? a : b;
}

// Mirrors larger: b wins on ties and when either value is NaN. So smaller(NaN, 1) gives 1 and
// smaller(1, NaN) gives NaN.
template <typename T>
T smaller(T a, T b)
{
    return a < b ? a : b;
}

// Both comparisons are false for NaN, so a NaN input is returned unchanged. Values below lo are
// checked first, so clip(5, 10, 0) gives 10.
template <typename T>
T clip(T v, T lo, T hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

} // namespace

// The sum is formed in uint32_t so that overflow wraps modulo 2^32 rather than being signed
// overflow. For example, 2147483647 + 1 comes back as -2147483648 on two's-complement targets.
void vDSP_vaddi(const int* A, vDSP_Stride IA, const int* B, vDSP_Stride IB, int* C, vDSP_Stride IC,
                vDSP_Length N)
{
    binary(A, IA, B, IB, C, IC, N, [](int a, int b) {
        return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
    });
}

void vDSP_vadd(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC,
               vDSP_Length N)
{
    binary(A, IA, B, IB, C, IC, N, [](float a, float b) { return a + b; });
}

void vDSP_vaddD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC,
                vDSP_Length N)
{
    binary(A, IA, B, IB, C, IC, N, [](double a, double b) { return a + b; });
}

// The divisor vector B is the first parameter, but A is handed to binary first, so C[i] = A[i] /
// B[i]. With B = {2} and A = {6}, C is {3}.
void vDSP_vdiv(const float* B, vDSP_Stride IB, const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC,
               vDSP_Length N)
{
    binary(A, IA, B, IB, C, IC, N, [](float a, float b) { return a / b; });
}

void vDSP_vdivD(const double* B, vDSP_Stride IB, const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC,
                vDSP_Length N)
{
    binary(A, IA, B, IB, C, IC, N, [](double a, double b) { return a / b; });
}

// The scalar divisor is read once before the loop. A zero divisor gives infinities, or NaN for 0 /
// 0, following IEEE float rules.
void vDSP_vsdiv(const float* A, vDSP_Stride IA, const float* B, float* C, vDSP_Stride IC, vDSP_Length N)
{
    const float s = *B;
    unary(A, IA, C, IC, N, [s](float a) { return a / s; });
}

void vDSP_vsdivD(const double* A, vDSP_Stride IA, const double* B, double* C, vDSP_Stride IC, vDSP_Length N)
{
    const double s = *B;
    unary(A, IA, C, IC, N, [s](double a) { return a / s; });
}

// Scales each element and then adds the scalar offset. With a = 2, m = 3 and s = 1, the result is
// 7.
void vDSP_vsmsa(const float* A, vDSP_Stride IA, const float* B, const float* C, float* D, vDSP_Stride ID,
                vDSP_Length N)
{
    const float m = *B, s = *C;
    unary(A, IA, D, ID, N, [m, s](float a) { return a * m + s; });
}

void vDSP_vsmsaD(const double* A, vDSP_Stride IA, const double* B, const double* C, double* D, vDSP_Stride ID,
                 vDSP_Length N)
{
    const double m = *B, s = *C;
    unary(A, IA, D, ID, N, [m, s](double a) { return a * m + s; });
}

// The two elements are added before the scalar multiply, so (1 + 2) * 4 gives 12.
void vDSP_vasm(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, const float* C, float* D,
               vDSP_Stride ID, vDSP_Length N)
{
    const float m = *C;
    binary(A, IA, B, IB, D, ID, N, [m](float a, float b) { return (a + b) * m; });
}

void vDSP_vasmD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, const double* C, double* D,
                vDSP_Stride ID, vDSP_Length N)
{
    const double m = *C;
    binary(A, IA, B, IB, D, ID, N, [m](double a, double b) { return (a + b) * m; });
}

// Shares the three-input loop with the double version below.
void vDSP_vmsb(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, const float* C, vDSP_Stride IC,
               float* D, vDSP_Stride ID, vDSP_Length N)
{
    multiplySubtract(A, IA, B, IB, C, IC, D, ID, N);
}

void vDSP_vmsbD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, const double* C,
                vDSP_Stride IC, double* D, vDSP_Stride ID, vDSP_Length N)
{
    multiplySubtract(A, IA, B, IB, C, IC, D, ID, N);
}

void vDSP_vneg(const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N)
{
    unary(A, IA, C, IC, N, [](float a) { return -a; });
}

void vDSP_vnegD(const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N)
{
    unary(A, IA, C, IC, N, [](double a) { return -a; });
}

// std::fabs clears the sign bit, so -0.0 becomes +0.0 and NaN keeps its payload with a positive
// sign.
void vDSP_vabs(const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N)
{
    unary(A, IA, C, IC, N, [](float a) { return std::fabs(a); });
}

void vDSP_vabsD(const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N)
{
    unary(A, IA, C, IC, N, [](double a) { return std::fabs(a); });
}

// Linear interpolation by the scalar t: t = 0 yields A and t = 1 yields B. With a = 2, b = 6 and t
// = 0.25, the result is 2 + 0.25 * 4 = 3.
void vDSP_vintb(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, const float* C, float* D,
                vDSP_Stride ID, vDSP_Length N)
{
    const float t = *C;
    binary(A, IA, B, IB, D, ID, N, [t](float a, float b) { return a + t * (b - a); });
}

void vDSP_vintbD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, const double* C, double* D,
                 vDSP_Stride ID, vDSP_Length N)
{
    const double t = *C;
    binary(A, IA, B, IB, D, ID, N, [t](double a, double b) { return a + t * (b - a); });
}

// Inherits larger's tie and NaN rule: when the comparison fails, the element from B is taken.
void vDSP_vmax(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC,
               vDSP_Length N)
{
    binary(A, IA, B, IB, C, IC, N, larger<float>);
}

void vDSP_vmaxD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC,
                vDSP_Length N)
{
    binary(A, IA, B, IB, C, IC, N, larger<double>);
}

// Inherits smaller's rule: when the comparison fails, the element from B is taken.
void vDSP_vmin(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC,
               vDSP_Length N)
{
    binary(A, IA, B, IB, C, IC, N, smaller<float>);
}

void vDSP_vminD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC,
                vDSP_Length N)
{
    binary(A, IA, B, IB, C, IC, N, smaller<double>);
}

// Both values are made absolute before comparing, so the result is the larger magnitude without
// its sign. For example, -5 and 3 give 5.
void vDSP_vmaxmg(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC,
                 vDSP_Length N)
{
    binary(A, IA, B, IB, C, IC, N, [](float a, float b) { return larger(std::fabs(a), std::fabs(b)); });
}

void vDSP_vmaxmgD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC,
                  vDSP_Length N)
{
    binary(A, IA, B, IB, C, IC, N, [](double a, double b) { return larger(std::fabs(a), std::fabs(b)); });
}

// Elements at or above t pass through and the rest are raised to t. NaN fails the comparison, so
// it becomes t.
void vDSP_vthr(const float* A, vDSP_Stride IA, const float* B, float* C, vDSP_Stride IC, vDSP_Length N)
{
    const float t = *B;
    unary(A, IA, C, IC, N, [t](float a) { return a >= t ? a : t; });
}

void vDSP_vthrD(const double* A, vDSP_Stride IA, const double* B, double* C, vDSP_Stride IC, vDSP_Length N)
{
    const double t = *B;
    unary(A, IA, C, IC, N, [t](double a) { return a >= t ? a : t; });
}

// Elements below t are replaced by zero rather than by t. With t = 1, 0.5 and -3 both become 0,
// while 1 stays 1.
void vDSP_vthres(const float* A, vDSP_Stride IA, const float* B, float* C, vDSP_Stride IC, vDSP_Length N)
{
    const float t = *B;
    unary(A, IA, C, IC, N, [t](float a) { return a >= t ? a : 0.0f; });
}

void vDSP_vthresD(const double* A, vDSP_Stride IA, const double* B, double* C, vDSP_Stride IC, vDSP_Length N)
{
    const double t = *B;
    unary(A, IA, C, IC, N, [t](double a) { return a >= t ? a : 0.0; });
}

// Output holds only +c or -c: c when a >= t, otherwise -c. NaN inputs therefore give -c.
void vDSP_vthrsc(const float* A, vDSP_Stride IA, const float* B, const float* C, float* D, vDSP_Stride ID,
                 vDSP_Length N)
{
    const float t = *B, c = *C;
    unary(A, IA, D, ID, N, [t, c](float a) { return a >= t ? c : -c; });
}

void vDSP_vthrscD(const double* A, vDSP_Stride IA, const double* B, const double* C, double* D, vDSP_Stride ID,
                  vDSP_Length N)
{
    const double t = *B, c = *C;
    unary(A, IA, D, ID, N, [t, c](double a) { return a >= t ? c : -c; });
}

// Bounds are read once before the loop. Elements pass through clip, so NaN elements stay NaN.
void vDSP_vclip(const float* A, vDSP_Stride IA, const float* B, const float* C, float* D, vDSP_Stride ID,
                vDSP_Length N)
{
    const float lo = *B, hi = *C;
    unary(A, IA, D, ID, N, [lo, hi](float a) { return clip(a, lo, hi); });
}

void vDSP_vclipD(const double* A, vDSP_Stride IA, const double* B, const double* C, double* D, vDSP_Stride ID,
                 vDSP_Length N)
{
    const double lo = *B, hi = *C;
    unary(A, IA, D, ID, N, [lo, hi](double a) { return clip(a, lo, hi); });
}

// Subtracting the truncated value keeps the sign of a: 2.75 gives 0.75 and -2.75 gives -0.75.
// Infinity gives NaN, because trunc leaves it unchanged.
void vDSP_vfrac(const float* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N)
{
    unary(A, IA, C, IC, N, [](float a) { return a - std::trunc(a); });
}

void vDSP_vfracD(const double* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N)
{
    unary(A, IA, C, IC, N, [](double a) { return a - std::trunc(a); });
}

// Computes the hypotenuse by squaring directly: 3 and 4 give 5. For floats above roughly 1.8e19,
// the squares reach infinity and so does the result.
void vDSP_vdist(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC,
                vDSP_Length N)
{
    binary(A, IA, B, IB, C, IC, N, [](float a, float b) { return std::sqrt(a * a + b * b); });
}

void vDSP_vdistD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC,
                 vDSP_Length N)
{
    binary(A, IA, B, IB, C, IC, N, [](double a, double b) { return std::sqrt(a * a + b * b); });
}
