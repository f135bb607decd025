// The AVX-512F kernel set, compiled with -mavx512f alone: no instruction of
// a later AVX-512 extension (VL, BW, DQ) may appear, and the 256-bit fused
// multiply-adds run on 512-bit registers (ArithFused512.inc). Most kernels
// are the AVX2+FMA set's 256-bit bodies, which give that set's bits; the
// kernels with 512-bit loops of their own override them (Kernels512.inc).
// All of it lives in an anonymous namespace and includes only <immintrin.h>,
// fixed-width types and the kernel interface: an inline function or template
// instance shared with baseline code could be kept by the linker in this copy
// and crash a processor without AVX-512F. Only the factory leaves this
// translation unit.

// GCC 12 takes the undefined-vector placeholders inside its own AVX-512
// intrinsics for uninitialised values once they are inlined here.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "vector/TLMAVX512F.h"
#include "vector/TLMBaselineKernels.h"
#include "vector/TLMSIMD.h"

namespace tlm_avx512f
{
namespace
{
// This set's choice in the shared 256-bit bodies: every convolution tap
// fused.
constexpr bool kConvolutionTailInPairs = false;
#include "vector/wide/Lanes256.inc"
#include "vector/wide/Lanes512.inc"
#include "vector/wide/ArithFused512.inc"
#include "vector/wide/CommonLoop.inc"
#include "vector/wide/Elementwise.inc"
#include "vector/wide/Compound.inc"
#include "vector/wide/Reductions.inc"
#include "vector/wide/Complex.inc"
#include "vector/wide/Filters.inc"
#include "vector/wide/Tables.inc"
#include "vector/wide/DataMovement.inc"
#include "vector/wide/Decimation.inc"
#include "vector/wide/Kernels256.inc"
#include "vector/wide/Kernels512.inc"
} // namespace
} // namespace tlm_avx512f

TLMSIMD* createTLMAVX512F()
{
    return new tlm_avx512f::Kernels512();
}
