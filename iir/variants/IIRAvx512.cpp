// The avx512_ variant of the IIR engine: processors with AVX-512 F, CD, BW, DQ
// and VL, compiled with those flags (256-bit operations in EVEX encodings).
// Everything below lives in an anonymous namespace; only the variant's table
// leaves this translation unit.
#include <immintrin.h>

#include <cstdint>

#include "iir/IIRComplex64Kernels.h"
#include "iir/IIRComplex32WideKernels.h"
#include "iir/IIRCore.h"
#include "iir/IIRMixed64fKernels.h"
#include "iir/IIRState.h"
#include "iir/IIR32f16sKernels.h"
#include "iir/IIRVariants.h"

namespace iir_avx512 {
namespace {

constexpr IIRIsa kIsa = IIRIsa::Avx512;
constexpr const char* kName = "avx512_";

#include "iir/variants/ArithFused.inc"
#include "iir/variants/PinnedArith.inc"
#include "iir/variants/Complex64Kernels.inc"
#include "iir/variants/Complex32Wide.inc"
#include "iir/variants/Kernels32f16s.inc"
#include "iir/variants/AvxVariantBody.inc"
#include "iir/variants/Mixed64fKernels.inc"

/// The one-sample kernels of this type pair exist in sse_ only.
constexpr IIR32f16sKernels k32f16sKernels{ownsIIRxAR32f_16s, ownsIIRyAR32f_16s,  nullptr,
                                          nullptr,           ownsIIRxBQ_32f_16s, ownsIIRyBQ_32f_16s,
                                          nullptr};

}  // namespace
}  // namespace iir_avx512

extern const IIRVariantTable iirVariantAvx512 = iir_avx512::kVariantTable;
extern const IIRComplex64Kernels iirComplex64Avx512 = iir_avx512::kComplex64Kernels;
extern const IIRComplexIntKernels iirComplexIntAvx512 = iir_avx512::kComplexIntKernels;
extern const IIRComplex32WideKernels iirComplex32WideAvx512 = iir_avx512::kComplex32WideKernels;
extern const IIR32f16sKernels iir32f16sAvx512 = iir_avx512::k32f16sKernels;
extern const IIRMixed64fKernels iirMixed64fAvx512 = iir_avx512::kMixed64fKernels;

uint64_t avx512_ownAvx512Sequence()
{
    int64_t scratch[2] = {0, 0};
    __m512i v = _mm512_maskz_loadu_epi64(0x3, scratch);
    v = _mm512_maskz_shuffle_i64x2(0xFF, v, v, 0);
    _mm512_mask_storeu_epi64(scratch, 0x3, v);
    return uint64_t(scratch[0] | scratch[1]);
}
