#pragma once
// The engine behind the vDSP FFT routines of the stand-in; not part of its interface.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tlm_accelerate
{

/// Power-of-two FFT on split complex data (separate real and imaginary arrays).
///
/// Method: decimation in time. One pass reverses the bit order of the input
/// and performs the first butterflies (radix 4 in float, radix 2 in double,
/// one SSE register of results per row); then radix-4 passes with precomputed
/// twiddles, four (float) or two (double) butterflies per SSE operation; when
/// the remaining factor is an odd power of two, the last pass is radix 8 (or
/// radix 2 when only a factor 2 remains). Real transforms of n
/// points run a complex transform of n/2 points on the even and odd samples and
/// separate the two spectra in one more pass. Lengths below one SSE block use
/// a scalar radix-2 path.
///
/// A plan is built for every length up to 2^maxLog2. It is read-only after
/// construction, so any number of threads may use one plan; no transform
/// allocates, locks or throws.
template <typename T>
class FFTPlan
{
public:
    /// Builds the tables for lengths up to 2^maxLog2 (maxLog2 <= 24). Allocates;
    /// throws std::bad_alloc on failure.
    explicit FFTPlan(unsigned maxLog2);

    /// Largest supported base-2 length.
    unsigned maxLog2() const { return maxLog2_; }

    /// Complex forward transform of 2^log2n points, unscaled: X[k] = sum x[m] e^(-2 pi i k m / n).
    /// The output arrays may be the input arrays; no other overlap is allowed.
    void complexForward(const T* inRe, const T* inIm, T* outRe, T* outIm, unsigned log2n) const;

    /// Complex inverse transform, unscaled (the sum with e^(+2 pi i k m / n)); same rules.
    void complexInverse(const T* inRe, const T* inIm, T* outRe, T* outIm, unsigned log2n) const;

    /// Real forward transform of 2^log2n samples given as even samples (inRe) and
    /// odd samples (inIm), 2^(log2n-1) each. Writes 2 X packed: outRe[0] = 2 X[0],
    /// outIm[0] = 2 X[n/2], outRe[k] + i outIm[k] = 2 X[k]. Out may be in.
    void realForward(const T* inRe, const T* inIm, T* outRe, T* outIm, unsigned log2n) const;

    /// Real inverse transform of a packed spectrum X of 2^log2n points into the
    /// unnormalised signal y = n x, even samples in outRe, odd samples in outIm.
    /// Out may be in.
    void realInverse(const T* inRe, const T* inIm, T* outRe, T* outIm, unsigned log2n) const;

private:
    const T* rootsRe(std::size_t size) const { return rootsRe_.data() + size / 2 - 1; }
    const T* rootsIm(std::size_t size) const { return rootsIm_.data() + size / 2 - 1; }

    void scalarForward(const T* inRe, const T* inIm, T* outRe, T* outIm, unsigned log2n) const;
    void firstPass(const T* inRe, const T* inIm, T* outRe, T* outIm, unsigned log2n) const;
    void radix4Pass(T* re, T* im, std::size_t n, std::size_t quarter, const T* twiddles) const;
    void radix2Pass(T* re, T* im, std::size_t n) const;
    void radix8Pass(T* re, T* im, std::size_t n, const T* twiddles) const;
    void separateSpectra(T* re, T* im, std::size_t half) const;
    void combineSpectra(const T* inRe, const T* inIm, T* outRe, T* outIm, std::size_t half) const;

    unsigned maxLog2_;
    // w_S^k = e^(-2 pi i k / S) for every size S = 2, 4, ... 2^maxLog2 and k < S/2,
    // the table of size S starting at index S/2 - 1.
    std::vector<T> rootsRe_;
    std::vector<T> rootsIm_;
    // Twiddles of the radix-4 passes: per pass, per register of k, the real and
    // imaginary parts of w^k, w^2k and w^3k (w = e^(-2 pi i / 4L), L the quarter length).
    std::vector<T> passTwiddles_;
    std::vector<std::size_t> passOffsets_;
    // Twiddles of the final radix-8 pass of each length that has one: per
    // register of k, w^k .. w^7k (w = e^(-2 pi i / n)), indexed by log2 n.
    std::vector<T> octaveTwiddles_;
    std::vector<std::size_t> octaveOffsets_;
    // Bit reversal of the block index of the first pass, for the largest length.
    std::vector<std::uint32_t> blockReversal_;
    unsigned blockBitsMax_ = 0;
};

extern template class FFTPlan<float>;
extern template class FFTPlan<double>;

} // namespace tlm_accelerate
