// The AVX (without fused multiply-add) kernel set, compiled with -mavx only. All of it lives in an
// anonymous namespace and includes only <immintrin.h>, fixed-width types and
// the kernel interface: an inline function or template instance shared with
// baseline code could be kept by the linker in this copy and crash a
// processor without AVX. Only the factory leaves this translation unit.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "vector/TLMAVX.h"
#include "vector/TLMBaselineKernels.h"
#include "vector/TLMSIMD.h"

namespace tlm_avx
{
namespace
{
// This set's choice in the shared bodies: without fusion the double
// convolution's tail is sequential either way.
constexpr bool kConvolutionTailInPairs = false;
#include "vector/wide/Lanes256.inc"
#include "vector/wide/ArithSeparate.inc"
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
} // namespace tlm_avx

TLMSIMD* createTLMAVX()
{
    return new tlm_avx::Kernels();
}
