#pragma once
// A scalar model of the engine's arithmetic, operation for operation: every
// product and sum is rounded in the grouping the engine's contract fixes, and
// a fused multiply-add (std::fma) stands wherever the contract fuses. The
// tests compare the variants with it bit for bit, so a regrouped sum, an edge
// output computed without its fused step or the 16-byte-aligned double loop
// losing its own grouping shows at once.
//
// Where the grouping is the engine's own choice (a four-tap step of the
// direct-form feed-forward pass from order 4, a step of the direct-form
// recursive pass, the partial sums of the fused kernels), the model follows
// the choice the engine documents.
//
// Built, like everything here, with -ffp-contract=off: the compiler must not
// fuse what the model keeps apart.
#include "IIRTestSupport.h"

#include <cstdint>
#include <vector>

namespace iirtest::model {

/// How a variant rounds where the variants differ.
enum class Arithmetic {
    Sse,    ///< sse_: rounded steps; one-sample kernels read the one-sample taps
    Avx,    ///< avx_: rounded steps; one-sample kernels read the normalised taps
    Fused,  ///< avx2_ and avx512_: fused edge outputs and one-sample kernels
};

/// The arithmetic of variant index 0 .. 3.
Arithmetic arithmeticOf(int variantIndex);

/// fltsIIR_32f_I / fltsIIR_64f_I on a biquad cascade: filters `x` in place
/// with the coefficient arrays of `state` (only read) and the model's own
/// delay line `delay` (two values per section, updated). Blocks of 1024; the
/// one-sample kernel for blocks of at most four samples per section, else the
/// two passes per section with the edge outputs and delay values around them.
/// The 16-byte alignment of `x` selects the double feed-forward grouping.
template <typename T>
void biquadFilter(Arithmetic arithmetic, const typename Api<T>::State& state, T* x, int32_t len,
                  std::vector<T>& delay);

/// fltsIIR_32f_I on the direct-form-I biquad kind: normalised taps B0 B1 B2
/// A1 A2 and delay x2 x1 y2 y1 per section, in the variant's order
/// (`variantIndex` 0 .. 3: avx2_ and avx512_ group differently).
void directFormIFilter(int variantIndex, const std::vector<float>& normalisedTaps, float* x, int32_t len,
                       std::vector<float>& delay);

/// The direct-form feed-forward pass ownsIIRxAR: work[j] = sum of
/// bm * src[j + N - m], `ff` holding each tap repeated over 16 bytes.
template <typename T>
void feedForwardAR(const T* src, T* work, int32_t len, const T* ff, int32_t order);

/// The direct-form recursive pass ownsIIRyAR: dst[N + j] from dst[0 .. N-1]
/// and work[j] through the recursion matrix (columns of four).
template <typename T>
void recursiveAR(const T* work, T* dst, int32_t len, const T* matrix, int32_t order);

/// The fused direct-form kernel ownsIIRxyAR_N (orders 1 to 8; others write
/// nothing): groups of P outputs (8 floats, 4 doubles) from the N + P inputs
/// src[g ..] and the N outputs before them, through the fused block matrix
/// that starts at the state's recursion-matrix field aligned up to 64 bytes.
/// The inputs' products go alternately into two partial sums and the
/// history's into two more (one at order 1), each started by a plain
/// product; then (inputs) + (history). `fused` (avx2_, avx512_) makes every
/// later product a fused multiply-add. A last partial group counts its missing
/// inputs as 0 and stores only its outputs.
template <typename T>
void fusedAR(bool fused, const T* src, const T* hist, T* dst, int32_t len, const typename Api<T>::State& state);

}  // namespace iirtest::model
