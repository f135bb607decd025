// vDSP table interpolation and look-up, ramps, the Hann window and correlation.
#include "platform/accelerate/AccelerateInternal.h"

using tlm_accelerate::at;

namespace
{

// Each B element is a fractional position in A. Its integer part k comes from truncation, and its
// fraction weights A[k+1]. For b = 2.25, C = A[2] + 0.25 * (A[3] - A[2]). A[k] and A[k+1] must
// both exist.
template <typename T>
void linearInterpolation(const T* A, const T* B, vDSP_Stride IB, T* C, vDSP_Stride IC, vDSP_Length N)
{
    for (vDSP_Length i = 0; i < N; ++i)
    {
        const T b = B[at(i, IB)];
        const T q = std::trunc(b);
        const auto k = static_cast<std::ptrdiff_t>(q);
        C[at(i, IC)] = A[k] + (b - q) * (A[k + 1] - A[k]);
    }
}

template <typename T>
void quadraticInterpolation(const T* A, const T* B, vDSP_Stride IB, T* C, vDSP_Stride IC, vDSP_Length N)
{
    for (vDSP_Length i = 0; i < N; ++i)
    {
        const T b = B[at(i, IB)];
        // The position is raised to at least 1 so that A[k - 1] exists. For b = 2.5, q = 2 and a =
        // 0.5, giving C = 0.75 * A[2] + 0.375 * A[3] - 0.125 * A[1].
        const T q = std::trunc(b) < T(1) ? T(1) : std::trunc(b);
        const auto k = static_cast<std::ptrdiff_t>(q);
        const T a = b - q;
        const T a2 = a * a;
        C[at(i, IC)] = A[k] * (T(1) - a2) + T(0.5) * ((a2 + a) * A[k + 1] + (a2 - a) * A[k - 1]);
    }
}

template <typename T>
void tableLookup(const T* A, vDSP_Stride IA, const T* S1, const T* S2, const T* table, vDSP_Length M, T* D,
                 vDSP_Stride ID, vDSP_Length N)
{
    // Each input is mapped to a table position q = A * scale + offset.
    const T scale = *S1, offset = *S2;
    const T last = static_cast<T>(M - 1);
    for (vDSP_Length i = 0; i < N; ++i)
    {
        const T q = A[at(i, IA)] * scale + offset;
        T v;
        // !(q >= 0) catches both negative positions and NaN. For M = 5 (last = 4), q = -1 gives
        // table[0], q = 7 gives table[4], and q = 2.75 gives table[2] + 0.75 * (table[3] -
        // table[2]).
        if (!(q >= T(0)))
            v = table[0];
        else if (q >= last)
            v = table[M - 1];
        else
        {
            const T k = std::trunc(q);
            const auto j = static_cast<std::ptrdiff_t>(k);
            v = table[j] + (table[j + 1] - table[j]) * (q - k);
        }
        D[at(i, ID)] = v;
    }
}

// Each B element is truncated to an index by the cast, with no interpolation or clamping, so every
// B value must name an element of A.
template <typename T>
void indexLookup(const T* A, const T* B, vDSP_Stride IB, T* C, vDSP_Stride IC, vDSP_Length N)
{
    for (vDSP_Length i = 0; i < N; ++i)
        C[at(i, IC)] = A[static_cast<std::ptrdiff_t>(B[at(i, IB)])];
}

// Each value is computed as start + i * step rather than by repeated addition, so rounding does
// not build up along the ramp. For example, start 1 and step 0.5 give 1, 1.5, 2.
template <typename T>
void ramp(const T* A, const T* B, T* C, vDSP_Stride IC, vDSP_Length N)
{
    const T start = *A, step = *B;
    for (vDSP_Length i = 0; i < N; ++i)
        C[at(i, IC)] = start + static_cast<T>(i) * step;
}

// Each value is 0.5 * (1 - c), where c is what tlm_accelerate::unitRoot gives for step i of N. It
// is computed in long double and rounded to T once. The output is always written at unit stride.
template <typename T>
void hann(T* C, vDSP_Length N)
{
    for (vDSP_Length i = 0; i < N; ++i)
    {
        long double c, s;
        tlm_accelerate::unitRoot(i, N, c, s);
        C[i] = static_cast<T>(0.5L * (1.0L - c));
    }
}

// Sums A[i + p] * F[p] over p without reversing F, so the direction in which F is read comes only
// from the stride IF. A must hold N + P - 1 elements. For example, A = {1, 2, 3}, F = {1, -1} and
// N = 2 give {-1, -1}.
template <typename T>
void correlate(const T* A, vDSP_Stride IA, const T* F, vDSP_Stride IF, T* C, vDSP_Stride IC, vDSP_Length N,
               vDSP_Length P)
{
    for (vDSP_Length i = 0; i < N; ++i)
    {
        T s = 0;
        for (vDSP_Length p = 0; p < P; ++p)
            s += A[at(i + p, IA)] * F[at(p, IF)];
        C[at(i, IC)] = s;
    }
}

} // namespace

void vDSP_vlint(const float* A, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N,
                vDSP_Length)
{
    linearInterpolation(A, B, IB, C, IC, N);
}

void vDSP_vlintD(const double* A, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC, vDSP_Length N,
                 vDSP_Length)
{
    linearInterpolation(A, B, IB, C, IC, N);
}

void vDSP_vqint(const float* A, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N,
                vDSP_Length)
{
    quadraticInterpolation(A, B, IB, C, IC, N);
}

void vDSP_vqintD(const double* A, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC, vDSP_Length N,
                 vDSP_Length)
{
    quadraticInterpolation(A, B, IB, C, IC, N);
}

void vDSP_vtabi(const float* A, vDSP_Stride IA, const float* S1, const float* S2, const float* C, vDSP_Length M,
                float* D, vDSP_Stride ID, vDSP_Length N)
{
    tableLookup(A, IA, S1, S2, C, M, D, ID, N);
}

void vDSP_vtabiD(const double* A, vDSP_Stride IA, const double* S1, const double* S2, const double* C,
                 vDSP_Length M, double* D, vDSP_Stride ID, vDSP_Length N)
{
    tableLookup(A, IA, S1, S2, C, M, D, ID, N);
}

void vDSP_vindex(const float* A, const float* B, vDSP_Stride IB, float* C, vDSP_Stride IC, vDSP_Length N)
{
    indexLookup(A, B, IB, C, IC, N);
}

void vDSP_vindexD(const double* A, const double* B, vDSP_Stride IB, double* C, vDSP_Stride IC, vDSP_Length N)
{
    indexLookup(A, B, IB, C, IC, N);
}

void vDSP_vramp(const float* A, const float* B, float* C, vDSP_Stride IC, vDSP_Length N)
{
    ramp(A, B, C, IC, N);
}

void vDSP_vrampD(const double* A, const double* B, double* C, vDSP_Stride IC, vDSP_Length N)
{
    ramp(A, B, C, IC, N);
}

void vDSP_hann_window(float* C, vDSP_Length N, int)
{
    hann(C, N);
}

void vDSP_hann_windowD(double* C, vDSP_Length N, int)
{
    hann(C, N);
}

// vDSP_conv passes IF through unchanged to correlate.
void vDSP_conv(const float* A, vDSP_Stride IA, const float* F, vDSP_Stride IF, float* C, vDSP_Stride IC,
               vDSP_Length N, vDSP_Length P)
{
    correlate(A, IA, F, IF, C, IC, N, P);
}

void vDSP_convD(const double* A, vDSP_Stride IA, const double* F, vDSP_Stride IF, double* C, vDSP_Stride IC,
                vDSP_Length N, vDSP_Length P)
{
    correlate(A, IA, F, IF, C, IC, N, P);
}
