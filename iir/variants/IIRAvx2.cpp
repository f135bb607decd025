// The avx2_ variant of the IIR engine: processors with AVX2 and FMA, compiled
// with -mavx2 -mfma.
// Everything below lives in an anonymous namespace; only the variant's table
// leaves this translation unit.
#include <immintrin.h>

#include <cstdint>

#include "iir/IIRComplex64Kernels.h"
#include "iir/IIRComplex32WideKernels.h"
#include "iir/IIRCore.h"
#include "iir/IIRState.h"
#include "iir/IIRVariants.h"

namespace iir_avx2 {
namespace {

constexpr IIRIsa kIsa = IIRIsa::Avx2;
constexpr const char* kName = "avx2_";

#include "iir/variants/ArithFused.inc"
#include "iir/variants/Complex64Kernels.inc"
#include "iir/variants/Complex32Wide.inc"
#include "iir/variants/AvxVariantBody.inc"

}  // namespace
}  // namespace iir_avx2

extern const IIRVariantTable iirVariantAvx2 = iir_avx2::kVariantTable;
extern const IIRComplex64Kernels iirComplex64Avx2 = iir_avx2::kComplex64Kernels;
extern const IIRComplexIntKernels iirComplexIntAvx2 = iir_avx2::kComplexIntKernels;
extern const IIRComplex32WideKernels iirComplex32WideAvx2 = iir_avx2::kComplex32WideKernels;
