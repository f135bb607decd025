// The avx_ variant of the IIR engine: processors with AVX, compiled with -mavx.
// Everything below lives in an anonymous namespace; only the variant's table
// leaves this translation unit.
#include <immintrin.h>

#include <cstdint>

#include "iir/IIRComplex64Kernels.h"
#include "iir/IIRComplex32WideKernels.h"
#include "iir/IIRCore.h"
#include "iir/IIRState.h"
#include "iir/IIRVariants.h"

namespace iir_avx {
namespace {

constexpr IIRIsa kIsa = IIRIsa::Avx;
constexpr const char* kName = "avx_";

#include "iir/variants/ArithPlain.inc"
#include "iir/variants/Complex64Kernels.inc"
#include "iir/variants/Complex32Wide.inc"
#include "iir/variants/AvxVariantBody.inc"

}  // namespace
}  // namespace iir_avx

extern const IIRVariantTable iirVariantAvx = iir_avx::kVariantTable;
extern const IIRComplex64Kernels iirComplex64Avx = iir_avx::kComplex64Kernels;
extern const IIRComplexIntKernels iirComplexIntAvx = iir_avx::kComplexIntKernels;
extern const IIRComplex32WideKernels iirComplex32WideAvx = iir_avx::kComplex32WideKernels;
