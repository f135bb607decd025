// The avx2_ variant of the IIR engine: processors with AVX2 and FMA, compiled
// with -mavx2 -mfma.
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

namespace iir_avx2 {
namespace {

constexpr IIRIsa kIsa = IIRIsa::Avx2;
constexpr const char* kName = "avx2_";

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
}  // namespace iir_avx2

extern const IIRVariantTable iirVariantAvx2 = iir_avx2::kVariantTable;
extern const IIRComplex64Kernels iirComplex64Avx2 = iir_avx2::kComplex64Kernels;
extern const IIRComplexIntKernels iirComplexIntAvx2 = iir_avx2::kComplexIntKernels;
extern const IIRComplex32WideKernels iirComplex32WideAvx2 = iir_avx2::kComplex32WideKernels;
extern const IIR32f16sKernels iir32f16sAvx2 = iir_avx2::k32f16sKernels;
extern const IIRMixed64fKernels iirMixed64fAvx2 = iir_avx2::kMixed64fKernels;
