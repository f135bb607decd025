#pragma once
// Reference discrete Fourier transform in long double for the FFT tests, and
// the error measure they share.
//
// For lengths up to fullLength every output bin is computed (O(n^2)); above,
// a fixed sample of bins (including 0, 1, n/2 and n - 1), which keeps the
// tests fast at 65536 points while still seeing every part of the spectrum.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <random>
#include <vector>

namespace tlm_test
{

using ComplexL = std::complex<long double>;

class ReferenceDFT
{
public:
    static constexpr std::size_t fullLength = 4096;
    static constexpr std::size_t sampledBins = 96;

    /// Prepares the transform of n points; sign -1 is the forward transform
    /// (e^(-2 pi i k m / n)), +1 the unscaled inverse.
    ReferenceDFT(std::size_t n, int sign) : n_(n), roots_(n)
    {
        const long double twoPi = 6.283185307179586476925286766559005768L;
        for (std::size_t j = 0; j < n; ++j)
        {
            const long double angle = twoPi * static_cast<long double>(j) / static_cast<long double>(n);
            roots_[j] = ComplexL(std::cos(angle), sign * std::sin(angle));
        }
        if (n <= fullLength)
        {
            for (std::size_t k = 0; k < n; ++k)
                bins_.push_back(k);
        }
        else
        {
            std::mt19937 random(static_cast<unsigned>(n));
            bins_ = {0, 1, n / 2, n - 1};
            while (bins_.size() < sampledBins)
                bins_.push_back(std::uniform_int_distribution<std::size_t>(0, n - 1)(random));
        }
    }

    /// The bins compared by relativeError.
    const std::vector<std::size_t>& bins() const { return bins_; }

    /// Output bin k of the transform of x.
    ComplexL bin(const std::vector<ComplexL>& x, std::size_t k) const
    {
        ComplexL s = 0;
        std::size_t j = 0; // k * m mod n, kept incrementally
        for (std::size_t m = 0; m < n_; ++m)
        {
            s += x[m] * roots_[j];
            j += k;
            if (j >= n_)
                j -= n_;
        }
        return s;
    }

    /// Root-mean-square error of `actual` over the compared bins relative to
    /// the root-mean-square of the exact output (||X|| = sqrt(n) ||x|| by Parseval).
    template <typename Get>
    long double relativeError(const std::vector<ComplexL>& x, Get actual) const
    {
        long double inputEnergy = 0;
        for (const ComplexL& v : x)
            inputEnergy += std::norm(v);
        long double errorEnergy = 0;
        for (std::size_t k : bins_)
            errorEnergy += std::norm(ComplexL(actual(k)) - bin(x, k));
        const long double meanError = errorEnergy / bins_.size();
        const long double meanOutput = inputEnergy; // ||X||^2 / n
        return meanOutput == 0 ? std::sqrt(meanError) : std::sqrt(meanError / meanOutput);
    }

private:
    std::size_t n_;
    std::vector<ComplexL> roots_;
    std::vector<std::size_t> bins_;
};

/// Relative error bound of the FFT tests for the element type.
template <typename T>
constexpr double fftTolerance()
{
    return sizeof(T) == sizeof(float) ? 1e-6 : 1e-12;
}

} // namespace tlm_test
