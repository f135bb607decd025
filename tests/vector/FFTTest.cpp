// The vTLM_FFT transforms: accuracy against a long-double DFT at every length
// from 2 to 65536, the packed layout, the scaling of each form and getScale,
// round trips, in-place use, length checks, and no allocation while executing.
#include "common/ReferenceDFT.h"
#include "common/TestCounters.h"
#include "vector/vTLM_FFT.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

namespace
{

using namespace vTLM_FFT;
using tlm_test::ComplexL;
using tlm_test::ReferenceDFT;

// Lengths up to 2^16 = 65536.
constexpr unsigned largestLog2 = 16;

// Seeded, so every run sees the same values. The values are uniform in [-1, 1). Callers pass a
// different seed for each length and each array.
template <typename T>
std::vector<T> randomSignal(std::size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<T> value(-1, 1);
    std::vector<T> v(n);
    for (T& x : v)
        x = value(random);
    return v;
}

// Takes the vector by value and returns the scaled copy, leaving the caller's vector unchanged.
template <typename T>
std::vector<T> scaled(std::vector<T> v, T factor)
{
    for (T& x : v)
        x *= factor;
    return v;
}

// An empty fixture; each TYPED_TEST runs once for float and once for double.
template <typename T>
class FFT : public ::testing::Test
{
};

using Reals = ::testing::Types<float, double>;
TYPED_TEST_SUITE(FFT, Reals);

template <typename Transform>
void expectRefused(std::uint32_t n)
{
    // Construction must throw std::runtime_error with exactly this message. If it succeeds, the
    // test records a failure; any other exception type escapes and fails the test.
    try
    {
        Transform t(n);
        ADD_FAILURE() << "length " << n << " accepted";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "vTLM_FFT: FFT length is not a power of two") << n;
    }
}

template <typename Transform>
void expectLengthRules()
{
    // n = 1 is accepted.
    for (std::uint32_t n : {1u, 2u, 1024u, 65536u})
        EXPECT_EQ(Transform(n).data().length(), n);
    EXPECT_EQ(Transform(1024).data().log2(), 10);
    // 0x80000001 has the top bit set plus bit 0, and 0xFFFFFFFF has every bit set; neither is a
    // power of two, and 0 is refused too.
    for (std::uint32_t n : {0u, 3u, 1000u, 1023u, 0x80000001u, 0xFFFFFFFFu})
        expectRefused<Transform>(n);
}

TYPED_TEST(FFT, OnlyPowersOfTwoConstruct)
{
    using T = TypeParam;
    expectLengthRules<Fwd_RtoC<T>>();
    expectLengthRules<Fwd_CtoC<T>>();
    expectLengthRules<Inv_CtoC<T>>();
    expectLengthRules<Inv_CtoR<T>>();
    // data() must also be callable through a const transform.
    const Fwd_RtoC<T> small(2);
    EXPECT_EQ(small.data().length(), 2u);
}

// Every form against executeRaw: execute = raw * getScale(Standard) and
// executeTrue = raw * getScale(True), to the bit (the scale is a power of two).
template <typename T>
void expectScalesOfForms(const std::vector<T>& raw, const std::vector<T>& standard, const std::vector<T>& trueForm,
                         T scaleStandard, T scaleTrue)
{
    // EXPECT_EQ on vectors compares element by element with ==, so the scaled raw output must
    // match to the bit. A NaN in either vector would fail.
    EXPECT_EQ(standard, scaled(raw, scaleStandard));
    EXPECT_EQ(trueForm, scaled(raw, scaleTrue));
}

TYPED_TEST(FFT, RealTransformsMatchTheReferenceAtEveryLength)
{
    using T = TypeParam;
    // Starts at n = 2, since a real transform of n = 1 would have half = 0 packed bins.
    for (unsigned log2n = 1; log2n <= largestLog2; ++log2n)
    {
        const std::uint32_t n = 1u << log2n;
        const std::size_t half = n / 2;
        SCOPED_TRACE(::testing::Message() << "n " << n);

        const std::vector<T> x = randomSignal<T>(n, log2n);
        Fwd_RtoC<T> forward(n);
        // Packed layout: half values per array. re[0] holds the zero-frequency bin, and im[0]
        // holds the bin at n/2, both real for a real signal.
        std::vector<T> re(half), im(half), rawRe(half), rawIm(half), trueRe(half), trueIm(half);
        forward.execute(x.data(), re.data(), im.data());
        forward.executeRaw(x.data(), rawRe.data(), rawIm.data());
        forward.executeTrue(x.data(), trueRe.data(), trueIm.data());

        std::vector<ComplexL> signal(x.begin(), x.end());
        // Rebuilds all n bins from the packed arrays. Bins above half are the conjugates of bin n
        // - k; for n = 8, bin 5 is conj(re[3], im[3]).
        const auto packed = [&](std::size_t k) {
            if (k == 0)
                return ComplexL(re[0]);
            if (k == half)
                return ComplexL(im[0]);
            return k < half ? ComplexL(re[k], im[k]) : std::conj(ComplexL(re[n - k], im[n - k]));
        };
        // Sign -1 is the forward DFT. The Standard output is compared directly, consistent with
        // the forward Standard scale of 1.
        EXPECT_LT(ReferenceDFT(n, -1).relativeError(signal, packed), tlm_test::fftTolerance<T>());
        expectScalesOfForms(rawRe, re, trueRe, forward.getScale(Scaling::Standard), forward.getScale(Scaling::True));
        expectScalesOfForms(rawIm, im, trueIm, forward.getScale(Scaling::Standard), forward.getScale(Scaling::True));

        // Any pair of arrays is the packed spectrum of some real signal.
        const std::vector<T> specRe = randomSignal<T>(half, 100 + log2n), specIm = randomSignal<T>(half, 200 + log2n);
        // The full spectrum is built with Hermitian symmetry, so the reference inverse DFT is real
        // and comparable to the inverse transform's output.
        std::vector<ComplexL> spectrum(n);
        spectrum[0] = specRe[0];
        spectrum[half] = specIm[0];
        for (std::size_t k = 1; k < half; ++k)
        {
            spectrum[k] = ComplexL(specRe[k], specIm[k]);
            spectrum[n - k] = std::conj(spectrum[k]);
        }
        Inv_CtoR<T> inverse(n);
        std::vector<T> y(n), yRaw(n), yTrue(n);
        inverse.execute(specRe.data(), specIm.data(), y.data());
        inverse.executeRaw(specRe.data(), specIm.data(), yRaw.data());
        inverse.executeTrue(specRe.data(), specIm.data(), yTrue.data());
        // The raw inverse is compared, since it carries no 1/n factor, matching the unscaled
        // reference.
        EXPECT_LT(ReferenceDFT(n, 1).relativeError(spectrum, [&](std::size_t m) { return ComplexL(yRaw[m]); }),
                  tlm_test::fftTolerance<T>());
        expectScalesOfForms(yRaw, y, yTrue, inverse.getScale(Scaling::Standard), inverse.getScale(Scaling::True));

        // The outputs may be the input array: the input is read in full first.
        std::vector<T> shared = x;
        // The forward outputs are the two halves of the input array itself, so the input must be
        // read in full before the outputs are written.
        forward.execute(shared.data(), shared.data(), shared.data() + half);
        EXPECT_EQ(std::vector<T>(shared.begin(), shared.begin() + half), re);
        EXPECT_EQ(std::vector<T>(shared.begin() + half, shared.end()), im);
        // The inverse reads both halves and writes the whole array, and must match the same
        // inverse computed out of place from re and im.
        inverse.execute(shared.data(), shared.data() + half, shared.data());
        std::vector<T> roundTrip(n);
        inverse.execute(re.data(), im.data(), roundTrip.data());
        EXPECT_EQ(shared, roundTrip);
    }
}

// The three forms of a complex transform (sign -1 forward, +1 inverse) against
// the reference, their scales, and in place against out of place.
template <typename Transform, typename T>
void expectComplexForms(Transform& t, int sign, const std::vector<T>& inRe, const std::vector<T>& inIm)
{
    const std::size_t n = inRe.size();
    std::vector<ComplexL> z(n);
    for (std::size_t i = 0; i < n; ++i)
        z[i] = ComplexL(inRe[i], inIm[i]);
    std::vector<T> re(n), im(n), rawRe(n), rawIm(n), trueRe(n), trueIm(n);
    t.execute(inRe.data(), inIm.data(), re.data(), im.data());
    t.executeRaw(inRe.data(), inIm.data(), rawRe.data(), rawIm.data());
    t.executeTrue(inRe.data(), inIm.data(), trueRe.data(), trueIm.data());
    EXPECT_LT(ReferenceDFT(n, sign).relativeError(z, [&](std::size_t k) { return ComplexL(rawRe[k], rawIm[k]); }),
              tlm_test::fftTolerance<T>());
    expectScalesOfForms(rawRe, re, trueRe, t.getScale(Scaling::Standard), t.getScale(Scaling::True));
    expectScalesOfForms(rawIm, im, trueIm, t.getScale(Scaling::Standard), t.getScale(Scaling::True));

    // Output arrays equal to the input arrays; the result must be bitwise equal to the
    // out-of-place result.
    std::vector<T> inPlaceRe = inRe, inPlaceIm = inIm;
    t.execute(inPlaceRe.data(), inPlaceIm.data(), inPlaceRe.data(), inPlaceIm.data());
    EXPECT_EQ(inPlaceRe, re) << "in place differs from out of place";
    EXPECT_EQ(inPlaceIm, im);
}

TYPED_TEST(FFT, ComplexTransformsMatchTheReferenceAtEveryLength)
{
    using T = TypeParam;
    // Starts at n = 1, which complex transforms accept.
    for (unsigned log2n = 0; log2n <= largestLog2; ++log2n)
    {
        const std::uint32_t n = 1u << log2n;
        SCOPED_TRACE(::testing::Message() << "n " << n);
        const std::vector<T> inRe = randomSignal<T>(n, 300 + log2n), inIm = randomSignal<T>(n, 400 + log2n);
        Fwd_CtoC<T> forward(n);
        Inv_CtoC<T> inverse(n);
        // Both directions get the same input; this checks each against the reference and is not a
        // round trip.
        expectComplexForms(forward, -1, inRe, inIm);
        expectComplexForms(inverse, 1, inRe, inIm);
    }
}

TYPED_TEST(FFT, SpecialSignalsGiveExactPackedSpectra)
{
    using T = TypeParam;
    for (std::uint32_t n : {2u, 8u, 16u, 32u, 1024u, 2048u, 65536u})
    {
        SCOPED_TRACE(::testing::Message() << "n " << n);
        const std::size_t half = n / 2;
        Fwd_RtoC<T> forward(n);
        std::vector<T> x(n, T(0)), re(half), im(half);

        // The DFT of a unit impulse is 1 in every bin, including the n/2 bin packed into im[0];
        // every other im is 0.
        x[0] = 1; // impulse: every bin 1, Nyquist 1 in im[0]
        forward.execute(x.data(), re.data(), im.data());
        std::vector<T> zeroAfterFirst(half, T(0));
        zeroAfterFirst[0] = 1;
        EXPECT_EQ(re, std::vector<T>(half, T(1)));
        EXPECT_EQ(im, zeroAfterFirst);

        std::fill(x.begin(), x.end(), T(1)); // constant: n at zero frequency
        // For a constant 1, only bin 0 is nonzero: re[0] = n. The n/2 bin is 0, so im is all zero.
        forward.execute(x.data(), re.data(), im.data());
        zeroAfterFirst[0] = T(n);
        EXPECT_EQ(re, zeroAfterFirst);
        EXPECT_EQ(im, std::vector<T>(half, T(0)));

        // Every bin except n/2 sums to zero for the alternating signal, so re is all zero.
        // zeroAfterFirst still holds n in slot 0, which is the n/2 bin in im[0].
        for (std::size_t i = 0; i < n; ++i) // alternating: n at half the sample rate
            x[i] = i % 2 == 0 ? T(1) : T(-1);
        forward.execute(x.data(), re.data(), im.data());
        EXPECT_EQ(re, std::vector<T>(half, T(0)));
        EXPECT_EQ(im, zeroAfterFirst);
    }
    // The same impulse check at n = 8, written out with plain arrays.
    Fwd_RtoC<T> eight(8);
    const T impulse[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    T re[4], im[4];
    eight.execute(impulse, re, im);
    EXPECT_EQ(std::vector<T>(re, re + 4), (std::vector<T>{1, 1, 1, 1}));
    EXPECT_EQ(std::vector<T>(im, im + 4), (std::vector<T>{1, 0, 0, 0}));
}

TYPED_TEST(FFT, RoundTripsReturnTheInput)
{
    using T = TypeParam;
    // The loosest tolerance in this file, 10 times fftTolerance, since each check here runs two
    // transforms.
    const double tolerance = 10 * tlm_test::fftTolerance<T>();
    for (std::uint32_t n : {2u, 4u, 16u, 512u, 4096u})
    {
        SCOPED_TRACE(::testing::Message() << "n " << n);
        const std::vector<T> x = randomSignal<T>(n, n), xIm = randomSignal<T>(n, n + 1);
        std::vector<T> re(n / 2), im(n / 2), back(n);
        Fwd_RtoC<T> rf(n);
        Inv_CtoR<T> ri(n);
        rf.execute(x.data(), re.data(), im.data());
        ri.execute(re.data(), im.data(), back.data());
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_NEAR(back[i], x[i], tolerance) << i;
        // The forward True form scales by 1/n and the inverse True form by 1, so the round trip
        // returns x again.
        rf.executeTrue(x.data(), re.data(), im.data());
        ri.executeTrue(re.data(), im.data(), back.data());
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_NEAR(back[i], x[i], tolerance) << i;
        // Both raw forms are unscaled, so the round trip multiplies by n. The expected values and
        // the tolerance are therefore scaled by n.
        rf.executeRaw(x.data(), re.data(), im.data());
        ri.executeRaw(re.data(), im.data(), back.data());
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_NEAR(back[i], T(n) * x[i], n * tolerance) << i;

        std::vector<T> cRe(n), cIm(n), bRe(n), bIm(n);
        Fwd_CtoC<T> cf(n);
        Inv_CtoC<T> ci(n);
        cf.execute(x.data(), xIm.data(), cRe.data(), cIm.data());
        ci.execute(cRe.data(), cIm.data(), bRe.data(), bIm.data());
        for (std::size_t i = 0; i < n; ++i)
        {
            ASSERT_NEAR(bRe[i], x[i], tolerance) << i;
            ASSERT_NEAR(bIm[i], xIm[i], tolerance) << i;
        }
        // The complex True round trip checks only the real part, and the raw one below only the
        // imaginary part.
        cf.executeTrue(x.data(), xIm.data(), cRe.data(), cIm.data());
        ci.executeTrue(cRe.data(), cIm.data(), bRe.data(), bIm.data());
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_NEAR(bRe[i], x[i], tolerance) << i;
        cf.executeRaw(x.data(), xIm.data(), cRe.data(), cIm.data());
        ci.executeRaw(cRe.data(), cIm.data(), bRe.data(), bIm.data());
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_NEAR(bIm[i], T(n) * xIm[i], n * tolerance) << i;
    }
}

TYPED_TEST(FFT, GetScaleOfEachClass)
{
    using T = TypeParam;
    EXPECT_EQ(Fwd_RtoC<T>(1024).getScale(Scaling::Standard), T(1));
    // 0.0009765625 = 2^-10 = 1/1024, exact in float and double.
    EXPECT_EQ(Fwd_RtoC<T>(1024).getScale(Scaling::True), T(0.0009765625));
    EXPECT_EQ(Fwd_CtoC<T>(1024).getScale(Scaling::Standard), T(1));
    EXPECT_EQ(Fwd_CtoC<T>(1024).getScale(Scaling::True), T(0.0009765625));
    EXPECT_EQ(Inv_CtoC<T>(1024).getScale(Scaling::Standard), T(0.0009765625));
    EXPECT_EQ(Inv_CtoC<T>(1024).getScale(Scaling::True), T(1));
    EXPECT_EQ(Inv_CtoR<T>(1024).getScale(Scaling::Standard), T(0.0009765625));
    EXPECT_EQ(Inv_CtoR<T>(1024).getScale(Scaling::True), T(1));
    // Values outside the enumeration are cast in to check that they give the True scale.
    EXPECT_EQ(Fwd_CtoC<T>(1024).getScale(static_cast<Scaling>(7)), T(0.0009765625)) << "acts as True";
    EXPECT_EQ(Inv_CtoR<T>(1024).getScale(static_cast<Scaling>(-1)), T(1)) << "acts as True";
}

TYPED_TEST(FFT, SingleArgumentForwardLeavesTwiceTheSpectrumInTheWorkBuffer)
{
    using T = TypeParam;
    for (std::uint32_t n : {2u, 64u, 4096u})
    {
        const std::vector<T> x = randomSignal<T>(n, n);
        Fwd_RtoC<T> forward(n);
        std::vector<T> re(n / 2), im(n / 2);
        // The three-argument result is the reference for the single-argument call that follows.
        forward.execute(x.data(), re.data(), im.data());
        forward.execute(x.data());
        const TLMSplitComplex<T>& work = forward.data().work();
        for (std::size_t k = 0; k < n / 2; ++k)
        {
            // Exact equality holds because doubling is exact.
            ASSERT_EQ(work.realp[k], 2 * re[k]) << k;
            ASSERT_EQ(work.imagp[k], 2 * im[k]) << k;
        }
    }
}

TYPED_TEST(FFT, ExecutingAllocatesNothing)
{
    using T = TypeParam;
    for (std::uint32_t n : {1u, 2u, 16u, 4096u})
    {
        Fwd_RtoC<T> rf(n);
        Inv_CtoR<T> ri(n);
        Fwd_CtoC<T> cf(n);
        Inv_CtoC<T> ci(n);
        std::vector<T> x = randomSignal<T>(n, n), y(n), re(n), im(n);
        // The difference in this counter across the calls must be zero. The calls use every form,
        // including in-place complex ones. The re and im arrays are sized n, which is more than
        // the n/2 the real forms write.
        const long before = tlm_test::processAllocations();
        rf.execute(x.data(), re.data(), im.data());
        rf.executeRaw(x.data(), re.data(), im.data());
        rf.executeTrue(x.data(), re.data(), im.data());
        rf.execute(x.data());
        ri.execute(re.data(), im.data(), y.data());
        ri.executeRaw(re.data(), im.data(), y.data());
        ri.executeTrue(re.data(), im.data(), y.data());
        cf.execute(x.data(), y.data(), re.data(), im.data());
        cf.executeRaw(x.data(), y.data(), re.data(), im.data());
        cf.executeTrue(re.data(), im.data(), re.data(), im.data());
        ci.execute(re.data(), im.data(), x.data(), y.data());
        ci.executeRaw(x.data(), y.data(), x.data(), y.data());
        ci.executeTrue(re.data(), im.data(), x.data(), y.data());
        const long during = tlm_test::processAllocations() - before;
        EXPECT_EQ(during, 0) << "n " << n;
    }
    // The counter does see allocations.
    const long before = tlm_test::processAllocations();
    Fwd_RtoC<T> another(8);
    EXPECT_GT(tlm_test::processAllocations(), before);
}

} // namespace
