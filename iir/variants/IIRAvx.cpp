// The avx_ variant of the IIR engine: processors with AVX, compiled with -mavx.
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

namespace iir_avx {
namespace {

constexpr IIRIsa kIsa = IIRIsa::Avx;
constexpr const char* kName = "avx_";

#include "iir/variants/ArithPlain.inc"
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
}  // namespace iir_avx

extern const IIRVariantTable iirVariantAvx = iir_avx::kVariantTable;
extern const IIRComplex64Kernels iirComplex64Avx = iir_avx::kComplex64Kernels;
extern const IIRComplexIntKernels iirComplexIntAvx = iir_avx::kComplexIntKernels;
extern const IIRComplex32WideKernels iirComplex32WideAvx = iir_avx::kComplex32WideKernels;
extern const IIR32f16sKernels iir32f16sAvx = iir_avx::k32f16sKernels;
extern const IIRMixed64fKernels iirMixed64fAvx = iir_avx::kMixed64fKernels;
