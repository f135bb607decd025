// The AVX2 with FMA kernel set, compiled with -mavx2 -mfma. All of it lives in
// an anonymous namespace and includes only <immintrin.h>, fixed-width types
// and the kernel interface: an inline function or template instance shared
// with baseline code could be kept by the linker in this copy and crash an
// SSE4.1-only processor. Only the factory leaves this translation unit.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "vector/TLMAVX2FMA.h"
#include "vector/TLMBaselineKernels.h"
#include "vector/TLMSIMD.h"

namespace tlm_avx2fma
{
namespace
{
// This set's choice in the shared bodies: every convolution tap fused.
constexpr bool kConvolutionTailInPairs = false;
#include "vector/wide/Lanes256.inc"
#include "vector/wide/ArithFused.inc"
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
} // namespace
} // namespace tlm_avx2fma

TLMSIMD* createTLMAVX2FMA()
{
    return new tlm_avx2fma::Kernels();
}
