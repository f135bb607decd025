// The avx_ variant of the IIR engine: processors with AVX, compiled with -mavx.
// Everything below lives in an anonymous namespace; only the variant's table
// leaves this translation unit.
#include <immintrin.h>

#include <cstdint>

#include "iir/IIRCore.h"
#include "iir/IIRState.h"
#include "iir/IIR32f16sKernels.h"
#include "iir/IIRVariants.h"

namespace iir_avx {
namespace {

constexpr IIRIsa kIsa = IIRIsa::Avx;
constexpr const char* kName = "avx_";

#include "iir/variants/ArithPlain.inc"
#include "iir/variants/Kernels32f16s.inc"
#include "iir/variants/AvxVariantBody.inc"

/// The one-sample kernels of this type pair exist in sse_ only.
constexpr IIR32f16sKernels k32f16sKernels{ownsIIRxAR32f_16s, ownsIIRyAR32f_16s,  nullptr,
                                          nullptr,           ownsIIRxBQ_32f_16s, ownsIIRyBQ_32f_16s,
                                          nullptr};

}  // namespace
}  // namespace iir_avx

extern const IIRVariantTable iirVariantAvx = iir_avx::kVariantTable;
extern const IIR32f16sKernels iir32f16sAvx = iir_avx::k32f16sKernels;
