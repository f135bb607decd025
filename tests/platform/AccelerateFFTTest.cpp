// The FFT routines of the Accelerate stand-in against a long-double DFT, with
// vDSP's conventions: unscaled complex transforms, real forward result 2 X in
// the packed layout, real inverse unnormalised.
#include "platform/accelerate/VDSP.h"
#include "common/ReferenceDFT.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{

using tlm_test::ComplexL;
using tlm_test::ReferenceDFT;

// Api<T> maps one element type onto the matching vDSP calls, so each typed test names a routine
// once. Only float and double are specialised.
template <typename T>
struct Api;

template <>
struct Api<float>
{
    using Split = DSPSplitComplex;
    using Setup = FFTSetup;
    static Setup create(vDSP_Length log2n, FFTRadix radix) { return vDSP_create_fftsetup(log2n, radix); }
    static void destroy(Setup s) { vDSP_destroy_fftsetup(s); }
    static void zopt(Setup s, const Split* a, const Split* c, vDSP_Length log2n, FFTDirection d)
    {
        // Every wrapper passes stride 1 for each vector and nullptr for the optional temporary
        // buffer.
        vDSP_fft_zopt(s, a, 1, c, 1, nullptr, log2n, d);
    }
    static void zript(Setup s, const Split* c, vDSP_Length log2n, FFTDirection d)
    {
        // zript transforms one split vector in place.
        vDSP_fft_zript(s, c, 1, nullptr, log2n, d);
    }
    static void zropt(Setup s, const Split* a, const Split* c, vDSP_Length log2n, FFTDirection d)
    {
        vDSP_fft_zropt(s, a, 1, c, 1, nullptr, log2n, d);
    }
};

template <>
struct Api<double>
{
    using Split = DSPDoubleSplitComplex;
    using Setup = FFTSetupD;
    static Setup create(vDSP_Length log2n, FFTRadix radix) { return vDSP_create_fftsetupD(log2n, radix); }
    static void destroy(Setup s) { vDSP_destroy_fftsetupD(s); }
    static void zopt(Setup s, const Split* a, const Split* c, vDSP_Length log2n, FFTDirection d)
    {
        vDSP_fft_zoptD(s, a, 1, c, 1, nullptr, log2n, d);
    }
    static void zript(Setup s, const Split* c, vDSP_Length log2n, FFTDirection d)
    {
        vDSP_fft_zriptD(s, c, 1, nullptr, log2n, d);
    }
    static void zropt(Setup s, const Split* a, const Split* c, vDSP_Length log2n, FFTDirection d)
    {
        vDSP_fft_zroptD(s, a, 1, c, 1, nullptr, log2n, d);
    }
};

// A split complex vector that owns its two arrays.
template <typename T>
struct SplitVector
{
    explicit SplitVector(std::size_t n) : re(n), im(n) {}
    // The pointers refer to the current storage of re and im, so take split() after sizing and do
    // not resize afterwards. A copied SplitVector owns new arrays, so its split() points at them.
    typename Api<T>::Split split() { return {re.data(), im.data()}; }
    std::vector<T> re, im;
};

template <typename T>
SplitVector<T> randomSplit(std::size_t n, unsigned seed)
{
    // Seeding with the length or an offset of it makes each length's input reproducible.
    std::mt19937 random(seed);
    std::uniform_real_distribution<T> value(-1, 1);
    SplitVector<T> v(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        v.re[i] = value(random);
        v.im[i] = value(random);
    }
    return v;
}

// Lengths up to 4096 with every output bin; the vTLM_FFT tests take the
// same engine on to 65536.
constexpr unsigned largestLog2 = 12;

template <typename T>
class AccelerateFFT : public ::testing::Test
{
protected:
    // One setup, built for 4096 points, is shared by every length in a test and destroyed in
    // TearDown.
    void SetUp() override { setup = Api<T>::create(largestLog2, kFFTRadix2); }
    void TearDown() override { Api<T>::destroy(setup); }
    typename Api<T>::Setup setup = nullptr;
};

using ElementTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(AccelerateFFT, ElementTypes);

TYPED_TEST(AccelerateFFT, ComplexTransformsMatchTheReferenceAtEveryLength)
{
    using T = TypeParam;
    for (unsigned log2n = 0; log2n <= largestLog2; ++log2n)
    {
        // n runs from 1 (log2n 0) to 4096.
        const std::size_t n = std::size_t(1) << log2n;
        SplitVector<T> in = randomSplit<T>(n, log2n);
        std::vector<ComplexL> x(n);
        for (std::size_t i = 0; i < n; ++i)
            x[i] = ComplexL(in.re[i], in.im[i]);

        for (FFTDirection direction : {kFFTDirection_Forward, kFFTDirection_Inverse})
        {
            SCOPED_TRACE(::testing::Message() << "n " << n << " direction " << direction);
            SplitVector<T> out(n);
            auto a = in.split(), c = out.split();
            Api<T>::zopt(this->setup, &a, &c, log2n, direction);
            // The forward transform uses exponent sign −1 and the inverse uses +1. Neither is
            // scaled.
            const ReferenceDFT dft(n, direction == kFFTDirection_Forward ? -1 : 1);
            EXPECT_LT(dft.relativeError(x, [&](std::size_t k) { return ComplexL(out.re[k], out.im[k]); }),
                      tlm_test::fftTolerance<T>());

            // In-place must give bit-identical results to out-of-place, so it is compared exactly
            // rather than within a tolerance.
            SplitVector<T> inPlace = in;
            auto p = inPlace.split();
            Api<T>::zopt(this->setup, &p, &p, log2n, direction);
            EXPECT_EQ(inPlace.re, out.re);
            EXPECT_EQ(inPlace.im, out.im);
        }
    }
}

TYPED_TEST(AccelerateFFT, RealForwardGivesTwiceThePackedSpectrum)
{
    using T = TypeParam;
    // The real transforms work on n / 2 complex pairs, which is zero at log2n 0, so lengths start
    // at 2.
    for (unsigned log2n = 1; log2n <= largestLog2; ++log2n)
    {
        SCOPED_TRACE(::testing::Message() << "log2n " << log2n);
        const std::size_t n = std::size_t(1) << log2n;
        // Even samples in re, odd samples in im.
        const SplitVector<T> signal = randomSplit<T>(n / 2, 100 + log2n);
        std::vector<ComplexL> x(n);
        for (std::size_t j = 0; j < n / 2; ++j)
        {
            x[2 * j] = signal.re[j];
            x[2 * j + 1] = signal.im[j];
        }

        SplitVector<T> packed = signal;
        auto c = packed.split();
        Api<T>::zript(this->setup, &c, log2n, kFFTDirection_Forward);
        // re[0] holds 2·X[0] and im[0] holds 2·X[n/2], both real for real input. For 0 < k < n/2,
        // entry k holds 2·X[k]. Upper bins are conjugates of mirrored ones: for n = 8, bin 6 is
        // conj(entry 2) / 2.
        const auto spectrum = [&](std::size_t k) {
            if (k == 0)
                return ComplexL(packed.re[0] / 2);
            if (k == n / 2)
                return ComplexL(packed.im[0] / 2);
            if (k < n / 2)
                return ComplexL(packed.re[k], packed.im[k]) / 2.0L;
            return std::conj(ComplexL(packed.re[n - k], packed.im[n - k])) / 2.0L;
        };
        EXPECT_LT(ReferenceDFT(n, -1).relativeError(x, spectrum), tlm_test::fftTolerance<T>());

        SplitVector<T> in = signal, out(n / 2);
        auto a = in.split(), o = out.split();
        // The out-of-place real forward transform must equal the in-place result bit for bit and
        // must leave its input unchanged.
        Api<T>::zropt(this->setup, &a, &o, log2n, kFFTDirection_Forward);
        EXPECT_EQ(out.re, packed.re);
        EXPECT_EQ(out.im, packed.im);
        EXPECT_EQ(in.re, signal.re) << "out-of-place transform wrote its input";
    }
}

TYPED_TEST(AccelerateFFT, RealInverseGivesTheUnnormalisedSignal)
{
    using T = TypeParam;
    for (unsigned log2n = 1; log2n <= largestLog2; ++log2n)
    {
        SCOPED_TRACE(::testing::Message() << "log2n " << log2n);
        const std::size_t n = std::size_t(1) << log2n;
        // Any pair of arrays is a packed half spectrum of some real signal.
        const SplitVector<T> packed = randomSplit<T>(n / 2, 200 + log2n);
        // This builds the full Hermitian spectrum from the packed arrays, with real bins 0 and n/2
        // and conjugate mirrors elsewhere, so its inverse DFT is real.
        std::vector<ComplexL> spectrum(n);
        spectrum[0] = packed.re[0];
        spectrum[n / 2] = n > 1 ? packed.im[0] : 0;
        for (std::size_t k = 1; k < n / 2; ++k)
        {
            spectrum[k] = ComplexL(packed.re[k], packed.im[k]);
            spectrum[n - k] = std::conj(spectrum[k]);
        }

        SplitVector<T> signal(n / 2);
        // const_cast is only needed to build a Split from the const packed vector, which the
        // out-of-place call reads.
        auto a = const_cast<SplitVector<T>&>(packed).split(), c = signal.split();
        Api<T>::zropt(this->setup, &a, &c, log2n, kFFTDirection_Inverse);
        // Output samples interleave: sample m lies in re[m/2] for even m and in im[m/2] for odd m.
        // The reference inverse is unscaled, so any 1/n or 1/2 factor would fail here.
        const auto sample = [&](std::size_t m) {
            return ComplexL(m % 2 == 0 ? signal.re[m / 2] : signal.im[m / 2]);
        };
        EXPECT_LT(ReferenceDFT(n, 1).relativeError(spectrum, sample), tlm_test::fftTolerance<T>());

        SplitVector<T> inPlace = packed;
        auto p = inPlace.split();
        Api<T>::zript(this->setup, &p, log2n, kFFTDirection_Inverse);
        EXPECT_EQ(inPlace.re, signal.re);
        EXPECT_EQ(inPlace.im, signal.im);
    }
}

TYPED_TEST(AccelerateFFT, ALargeSetupServesShorterLengthsExactly)
{
    using T = TypeParam;
    // Each length runs forward then inverse through both the shared 4096-point setup and its own
    // setup. The results must be identical bit for bit.
    for (unsigned log2n : {1u, 3u, 4u, 7u})
    {
        const std::size_t n = std::size_t(1) << log2n;
        auto own = Api<T>::create(log2n, kFFTRadix2);
        ASSERT_NE(own, nullptr);
        SplitVector<T> viaLarge = randomSplit<T>(n, log2n), viaOwn = viaLarge;
        auto l = viaLarge.split(), o = viaOwn.split();
        Api<T>::zopt(this->setup, &l, &l, log2n, kFFTDirection_Forward);
        Api<T>::zopt(own, &o, &o, log2n, kFFTDirection_Forward);
        Api<T>::zript(this->setup, &l, log2n, kFFTDirection_Inverse);
        Api<T>::zript(own, &o, log2n, kFFTDirection_Inverse);
        EXPECT_EQ(viaLarge.re, viaOwn.re) << "n " << n;
        EXPECT_EQ(viaLarge.im, viaOwn.im) << "n " << n;
        Api<T>::destroy(own);
    }
}

TYPED_TEST(AccelerateFFT, SetupCreationRefusesWhatItCannotServe)
{
    using T = TypeParam;
    // Radix 3, radix 5 and log2n 25 give nullptr, while log2n 0 gives a usable setup. Destroying
    // nullptr does nothing.
    EXPECT_EQ(Api<T>::create(4, kFFTRadix3), nullptr);
    EXPECT_EQ(Api<T>::create(4, kFFTRadix5), nullptr);
    EXPECT_EQ(Api<T>::create(25, kFFTRadix2), nullptr);
    auto tiny = Api<T>::create(0, kFFTRadix2);
    EXPECT_NE(tiny, nullptr);
    Api<T>::destroy(tiny);
    Api<T>::destroy(nullptr); // ignored
}

} // namespace
