// The AVX with FMA3 (no AVX2) kernel set, compiled with -mavx -mfma. All of it lives in an
// anonymous namespace and includes only <immintrin.h>, fixed-width types and
// the kernel interface: an inline function or template instance shared with
// baseline code could be kept by the linker in this copy and crash a
// processor without AVX. Only the factory leaves this translation unit.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "vector/TLMAVXFMA.h"
#include "vector/TLMBaselineKernels.h"
#include "vector/TLMSIMD.h"

namespace tlm_avxfma
{
namespace
{
// This set's choice in the shared bodies: the double convolution's outputs
// after the last block add their taps in rounded pairs.
constexpr bool kConvolutionTailInPairs = true;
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
} // namespace tlm_avxfma

TLMSIMD* createTLMAVXFMA()
{
    return new tlm_avxfma::Kernels();
}
