#pragma once
// Test-only builders of the state kinds that no engine operation creates,
// laid out as the engine's filtering and delay-line operations read them.
#include "IIRTestSupport.h"

#include "iir/IIRState.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace iirtest {

/// A 64-byte-aligned heap buffer.
class AlignedBuffer {
public:
    explicit AlignedBuffer(size_t bytes);
    uint8_t* data() const { return data_.get(); }

private:
    struct Free {
        void operator()(uint8_t* p) const;
    };
    std::unique_ptr<uint8_t, Free> data_;
};

/// A float biquad cascade of kind direct form I (0x49493239): normalised taps
/// B0 B1 B2 A1 A2 and four delay values x2 x1 y2 y1 per section.
class DirectFormIBiquad {
public:
    /// `taps`: b0 b1 b2 a0 a1 a2 per section.
    explicit DirectFormIBiquad(const std::vector<float>& taps);
    IIRState_32f* get() const { return state_; }

private:
    AlignedBuffer buffer_;
    IIRState_32f* state_;
};

/// What a direct-form state's recursion-matrix field designates: the
/// recursion matrix of the two passes (sse_, and every variant from order 9
/// on), or the fused block matrix (avx_, avx2_, avx512_ at orders 1 to 8).
enum class DirectMatrix { Recursion, Fused };

/// A direct-form filter of order N (kinds 0x49493031 and 0x49493133) laid out
/// as the engine's direct-form path reads it, at rest: normalised taps
/// b0 .. bN, a1 .. aN; a delay line of N values and a zero slot; each
/// feed-forward tap repeated over 16 bytes; the chosen matrix (computed in
/// long double from the taps as stored); two work buffers. The fused matrix
/// is placed 16 bytes past a 64-byte boundary, so the kernels' own alignment
/// of its start is exercised.
template <typename T>
class DirectFormState {
public:
    /// `b`: b0 .. bN; `a`: a1 .. aN (a0 is 1).
    DirectFormState(const std::vector<T>& b, const std::vector<T>& a, DirectMatrix matrix);
    typename Api<T>::State* get() const { return state_; }

private:
    AlignedBuffer buffer_;
    typename Api<T>::State* state_;
};

/// The matrix a variant needs for a direct-form state of the given order.
DirectMatrix directMatrixFor(int variantIndex, int order);

/// A stable direct-form filter of order N: the expansion of random real and
/// complex-pair poles and zeros of radius at most `radius`, rounded to T.
/// Returns b0 .. bN, then a1 .. aN.
template <typename T>
std::pair<std::vector<T>, std::vector<T>> randomDirectForm(int order, double radius, std::mt19937& rng);

/// The direct form y[n] = sum bk*x[n-k] - sum ak*y[n-k] in long double over
/// the taps as stored in T, from the given transposed-direct-form delay line
/// (N values) or from rest.
template <typename T>
std::vector<long double> referenceDirectForm(const std::vector<T>& b, const std::vector<T>& a,
                                             const std::vector<T>& input, const std::vector<T>& delay = {});

/// Direct form I cascade in long double over the given taps, from the given
/// delay (x2 x1 y2 y1 per section) or from rest.
std::vector<long double> referenceDirectFormI(const std::vector<float>& taps, const std::vector<float>& input,
                                              const std::vector<float>& delay = {});

}  // namespace iirtest
