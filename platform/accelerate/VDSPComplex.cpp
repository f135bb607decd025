// vDSP conversions between interleaved and split complex vectors, complex
// products and magnitudes.
#include "accelerate/AccelerateInternal.h"

using tlm_accelerate::at;

namespace
{

// Interleaved strides count real values; a complex value spans two.
inline std::ptrdiff_t interleavedAt(vDSP_Length i, vDSP_Stride stride)
{
    return at(i, stride / 2);
}

template <typename Complex, typename Split>
void splitToInterleaved(const Split* Z, vDSP_Stride IZ, Complex* C, vDSP_Stride IC, vDSP_Length N)
{
    for (vDSP_Length i = 0; i < N; ++i)
    {
        Complex& c = C[interleavedAt(i, IC)];
        c.real = Z->realp[at(i, IZ)];
        c.imag = Z->imagp[at(i, IZ)];
    }
}

template <typename Complex, typename Split>
void interleavedToSplit(const Complex* C, vDSP_Stride IC, const Split* Z, vDSP_Stride IZ, vDSP_Length N)
{
    for (vDSP_Length i = 0; i < N; ++i)
    {
        const Complex& c = C[interleavedAt(i, IC)];
        Z->realp[at(i, IZ)] = c.real;
        Z->imagp[at(i, IZ)] = c.imag;
    }
}

template <typename Split>
void multiply(const Split* A, vDSP_Stride IA, const Split* B, vDSP_Stride IB, const Split* C, vDSP_Stride IC,
              vDSP_Length N, int conjugate)
{
    const auto sign = conjugate == -1 ? -1 : 1;
    for (vDSP_Length i = 0; i < N; ++i)
    {
        const auto ar = A->realp[at(i, IA)];
        const auto ai = sign * A->imagp[at(i, IA)];
        const auto br = B->realp[at(i, IB)];
        const auto bi = B->imagp[at(i, IB)];
        C->realp[at(i, IC)] = ar * br - ai * bi;
        C->imagp[at(i, IC)] = ar * bi + ai * br;
    }
}

template <typename Split, typename T>
void magnitude(const Split* A, vDSP_Stride IA, T* C, vDSP_Stride IC, vDSP_Length N)
{
    for (vDSP_Length i = 0; i < N; ++i)
    {
        const T re = A->realp[at(i, IA)];
        const T im = A->imagp[at(i, IA)];
        C[at(i, IC)] = std::sqrt(re * re + im * im);
    }
}

} // namespace

void vDSP_ztoc(const DSPSplitComplex* Z, vDSP_Stride IZ, DSPComplex* C, vDSP_Stride IC, vDSP_Length N)
{
    splitToInterleaved(Z, IZ, C, IC, N);
}

void vDSP_ztocD(const DSPDoubleSplitComplex* Z, vDSP_Stride IZ, DSPDoubleComplex* C, vDSP_Stride IC,
                vDSP_Length N)
{
    splitToInterleaved(Z, IZ, C, IC, N);
}

void vDSP_ctoz(const DSPComplex* C, vDSP_Stride IC, const DSPSplitComplex* Z, vDSP_Stride IZ, vDSP_Length N)
{
    interleavedToSplit(C, IC, Z, IZ, N);
}

void vDSP_ctozD(const DSPDoubleComplex* C, vDSP_Stride IC, const DSPDoubleSplitComplex* Z, vDSP_Stride IZ,
                vDSP_Length N)
{
    interleavedToSplit(C, IC, Z, IZ, N);
}

void vDSP_zvmul(const DSPSplitComplex* A, vDSP_Stride IA, const DSPSplitComplex* B, vDSP_Stride IB,
                const DSPSplitComplex* C, vDSP_Stride IC, vDSP_Length N, int Conjugate)
{
    multiply(A, IA, B, IB, C, IC, N, Conjugate);
}

void vDSP_zvmulD(const DSPDoubleSplitComplex* A, vDSP_Stride IA, const DSPDoubleSplitComplex* B,
                 vDSP_Stride IB, const DSPDoubleSplitComplex* C, vDSP_Stride IC, vDSP_Length N, int Conjugate)
{
    multiply(A, IA, B, IB, C, IC, N, Conjugate);
}

void vDSP_zvabs(const DSPSplitComplex* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N)
{
    magnitude(A, IA, C, IC, N);
}

void vDSP_zvabsD(const DSPDoubleSplitComplex* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N)
{
    magnitude(A, IA, C, IC, N);
}
