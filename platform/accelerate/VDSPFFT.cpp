// vDSP FFT entry points over FFTPlan.
#include "platform/accelerate/FFTPlan.h"
#include "platform/accelerate/VDSP.h"

#include <new>

// Inherits FFTPlan<float>'s constructors so that createSetup can allocate it and hand the pointer
// out as an FFTSetup handle; vDSP_destroy_fftsetup deletes it through this same type.
struct OpaqueFFTSetup : tlm_accelerate::FFTPlan<float>
{
    using FFTPlan::FFTPlan;
};

// The double-precision counterpart of OpaqueFFTSetup, handed out as FFTSetupD and deleted by
// vDSP_destroy_fftsetupD.
struct OpaqueFFTSetupD : tlm_accelerate::FFTPlan<double>
{
    using FFTPlan::FFTPlan;
};

namespace
{

// The largest log2 length a setup is built for. 24 allows transforms of up to 2^24 = 16777216
// points.
constexpr vDSP_Length largestLog2 = 24;

template <typename Setup>
Setup* createSetup(vDSP_Length log2n, FFTRadix radix)
{
    // Any radix other than kFFTRadix2, or a log2n above largestLog2, yields nullptr. An allocation
    // failure yields the same nullptr, so callers must check for null either way.
    if (radix != kFFTRadix2 || log2n > largestLog2)
        return nullptr;
    try
    {
        // log2n is at most 24 here, so narrowing it to unsigned loses nothing. Only std::bad_alloc
        // is turned into nullptr; any other exception from the constructor reaches the caller.
        return new Setup(static_cast<unsigned>(log2n));
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

// Runs the plan's complex transform from A's split arrays into C's. Only kFFTDirection_Inverse
// selects the inverse; every other direction value runs the forward transform.
template <typename Setup, typename Split>
void complexTransform(Setup* setup, const Split* A, const Split* C, vDSP_Length log2n, FFTDirection direction)
{
    const auto n = static_cast<unsigned>(log2n);
    if (direction == kFFTDirection_Inverse)
        setup->complexInverse(A->realp, A->imagp, C->realp, C->imagp, n);
    else
        setup->complexForward(A->realp, A->imagp, C->realp, C->imagp, n);
}

// Same dispatch as complexTransform, but it calls the plan's real-data transforms on the split
// arrays.
template <typename Setup, typename Split>
void realTransform(Setup* setup, const Split* A, const Split* C, vDSP_Length log2n, FFTDirection direction)
{
    const auto n = static_cast<unsigned>(log2n);
    if (direction == kFFTDirection_Inverse)
        setup->realInverse(A->realp, A->imagp, C->realp, C->imagp, n);
    else
        setup->realForward(A->realp, A->imagp, C->realp, C->imagp, n);
}

} // namespace

FFTSetup vDSP_create_fftsetup(vDSP_Length Log2n, FFTRadix Radix)
{
    return createSetup<OpaqueFFTSetup>(Log2n, Radix);
}

FFTSetupD vDSP_create_fftsetupD(vDSP_Length Log2n, FFTRadix Radix)
{
    return createSetup<OpaqueFFTSetupD>(Log2n, Radix);
}

// Deletes through the derived type that createSetup allocated. Deleting nullptr does nothing, so
// the result of a failed create may be passed here.
void vDSP_destroy_fftsetup(FFTSetup Setup)
{
    delete Setup;
}

void vDSP_destroy_fftsetupD(FFTSetupD Setup)
{
    delete Setup;
}

// This is the in-place real transform, so C is passed as both the input and the output of the
// plan.
void vDSP_fft_zript(FFTSetup Setup, const DSPSplitComplex* C, vDSP_Stride, const DSPSplitComplex*,
                    vDSP_Length Log2n, FFTDirection Direction)
{
    realTransform(Setup, C, C, Log2n, Direction);
}

void vDSP_fft_zriptD(FFTSetupD Setup, const DSPDoubleSplitComplex* C, vDSP_Stride, const DSPDoubleSplitComplex*,
                     vDSP_Length Log2n, FFTDirection Direction)
{
    realTransform(Setup, C, C, Log2n, Direction);
}

// Out-of-place complex transform: A is read and C is written.
void vDSP_fft_zopt(FFTSetup Setup, const DSPSplitComplex* A, vDSP_Stride, const DSPSplitComplex* C, vDSP_Stride,
                   const DSPSplitComplex*, vDSP_Length Log2n, FFTDirection Direction)
{
    complexTransform(Setup, A, C, Log2n, Direction);
}

void vDSP_fft_zoptD(FFTSetupD Setup, const DSPDoubleSplitComplex* A, vDSP_Stride, const DSPDoubleSplitComplex* C,
                    vDSP_Stride, const DSPDoubleSplitComplex*, vDSP_Length Log2n, FFTDirection Direction)
{
    complexTransform(Setup, A, C, Log2n, Direction);
}

// Out-of-place real transform: A is read and C is written.
void vDSP_fft_zropt(FFTSetup Setup, const DSPSplitComplex* A, vDSP_Stride, const DSPSplitComplex* C, vDSP_Stride,
                    const DSPSplitComplex*, vDSP_Length Log2n, FFTDirection Direction)
{
    realTransform(Setup, A, C, Log2n, Direction);
}

void vDSP_fft_zroptD(FFTSetupD Setup, const DSPDoubleSplitComplex* A, vDSP_Stride, const DSPDoubleSplitComplex* C,
                     vDSP_Stride, const DSPDoubleSplitComplex*, vDSP_Length Log2n, FFTDirection Direction)
{
    realTransform(Setup, A, C, Log2n, Direction);
}
