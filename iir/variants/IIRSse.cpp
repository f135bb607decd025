// The sse_ variant of the IIR engine: 128-bit SSE code for every processor
// without usable AVX, compiled with the baseline flags (SSE4.1).
// Everything below lives in an anonymous namespace; only the variant's table
// leaves this translation unit.
#include <immintrin.h>

#include <cstdint>

#include "iir/IIRComplex64Kernels.h"
#include "iir/IIRComplexOneKernels.h"
#include "iir/IIRCore.h"
#include "iir/IIRComplex32SseKernels.h"
#include "iir/IIRMixed64fKernels.h"
#include "iir/IIRState.h"
#include "iir/IIR32f16sKernels.h"
#include "iir/IIRVariants.h"

namespace iir_sse {
namespace {

constexpr IIRIsa kIsa = IIRIsa::Sse;
constexpr const char* kName = "sse_";

#include "iir/variants/ArithPlain.inc"
#include "iir/variants/PinnedArith.inc"
#include "iir/variants/MemoryCommon.inc"
#include "iir/variants/MemorySse.inc"
#include "iir/variants/BiquadPasses.inc"
#include "iir/variants/BiquadOneSampleSse.inc"
#include "iir/variants/BiquadState.inc"
#include "iir/variants/DirectFormOneSampleSse.inc"
#include "iir/variants/DirectFormTwoPass.inc"

/// sse_ filters every direct-form order with the two passes.
template <typename T, typename State>
void filterDirectBlock(T* x, int32_t len, State* state)
{
    filterDirectTwoPass(x, len, state);
}

constexpr IIRDirectFormKernels kDirectFormKernels{ownsIIRxAR_32f, ownsIIRxAR_64f, ownsIIRyAR_32f,
                                                  ownsIIRyAR_64f, nullptr,        nullptr};

#include "iir/variants/Complex32Sse.inc"
#include "iir/variants/ComplexOneSample.inc"
#include "iir/variants/Kernels32f16s.inc"
#include "iir/variants/OneSample32f16s.inc"

constexpr IIR32f16sKernels k32f16sKernels{ownsIIRxAR32f_16s,  ownsIIRyAR32f_16s,  ownsIIRAROne32f_16s,
                                          ownsIIRAROne32f_16s_32f, ownsIIRxBQ_32f_16s, ownsIIRyBQ_32f_16s,
                                          ownsIIRBQOne32f_16s};

#include "iir/variants/BiquadDriver.inc"
#include "iir/variants/Complex64Kernels.inc"
#include "iir/variants/Mixed64fKernels.inc"
#include "iir/variants/VariantTable.inc"

}  // namespace
}  // namespace iir_sse

extern const IIRVariantTable iirVariantSse = iir_sse::kVariantTable;
extern const IIRComplex64Kernels iirComplex64Sse = iir_sse::kComplex64Kernels;
extern const IIRComplexIntKernels iirComplexIntSse = iir_sse::kComplexIntKernels;
extern const IIRComplex32SseKernels iirComplex32Sse = iir_sse::kComplex32SseKernels;
extern const IIRComplexOneKernels iirComplexOneSse = iir_sse::kComplexOneKernels;
extern const IIR32f16sKernels iir32f16sSse = iir_sse::k32f16sKernels;
extern const IIRMixed64fKernels iirMixed64fSse = iir_sse::kMixed64fKernels;
