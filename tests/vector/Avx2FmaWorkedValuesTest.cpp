// Worked values of the AVX2+FMA kernel set: small fixtures whose exact
// results show which product is fused, which quotient is estimated, how lane
// sums meet and where the main loop ends and the tail begins. Skipped, with a
// message, on a processor without AVX2 and FMA.

#include "vector/TLMAVX2FMA.h"
#include "vector/TLMCPUDetect.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// Returns null when the detected instruction set level is below 8 or the processor lacks FMA;
// otherwise the kernel set is created on the first call and kept for the rest of the process.
const TLMSIMD* avx2Fma()
{
    const int level = TLMCPUDetect::instrset_detect();
    if (level < 8 || !TLMCPUDetect::hasFMA(TLMCPUDetect::processor()))
        return nullptr;
    static const std::unique_ptr<TLMSIMD> kernels(createTLMAVX2FMA());
    return kernels.get();
}

class Avx2FmaWorkedValues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        k = avx2Fma();
        // Skipping here keeps every test body from calling through a null k.
        if (k == nullptr)
            GTEST_SKIP() << "this processor cannot run the AVX2+FMA kernel set";
    }
    const TLMSIMD* k = nullptr;
};

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kA = 1.0f + std::ldexp(1.0f, -12); // 1 + 2^-12: its square needs 25 bits

/** Expected values per index: `main` below `split`, `tail` from it on. */
template <typename T>
std::vector<T> pattern(unsigned n, unsigned split, T main, T tail)
{
    // Example: pattern(9, 8, x, y) is eight x then one y; split must not exceed n.
    std::vector<T> v(n, tail);
    std::fill(v.begin(), v.begin() + split, main);
    return v;
}

/** Same bits, or both NaN. */
template <typename T>
void expectSame(const std::vector<T>& got, const std::vector<T>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
    {
        // NaN is matched by isnan because NaN never equals itself; other values must also agree in
        // sign bit, since -0 == +0.
        if (std::isnan(want[i]))
            EXPECT_TRUE(std::isnan(got[i])) << "index " << i << ": " << got[i];
        else
            EXPECT_TRUE(got[i] == want[i] && std::signbit(got[i]) == std::signbit(want[i]))
                << "index " << i << ": got " << got[i] << ", expected " << want[i];
    }
}

TEST_F(Avx2FmaWorkedValues, FusedFirstProductInTheMainLoopSecondInTheTail)
{
    // kA squared is exactly 1 + 2^-11 + 2^-24, which rounds to 1 + 2^-11 in float. Fusing the
    // first product keeps the 2^-24 when 1 is subtracted; fusing only the second rounds the square
    // first and leaves 2^-11.
    const float fusedFirst = std::ldexp(1.0f, -11) + std::ldexp(1.0f, -24), fusedSecond = std::ldexp(1.0f, -11);
    const std::vector<float> a(9, kA), one(9, 1.0f), minusOne(9, -1.0f);
    std::vector<float> d(9);
    k->vMulMulAdd(a.data(), a.data(), one.data(), minusOne.data(), d.data(), 9);
    // Nine elements: the first eight form the main loop, index 8 is the tail.
    expectSame(d, pattern(9, 8, fusedFirst, fusedSecond));
    k->vsMulsMulAdd(a.data(), kA, one.data(), -1.0f, d.data(), 9);
    expectSame(d, pattern(9, 8, fusedFirst, fusedSecond));
    // Fused everywhere.
    k->vMulMulSub(a.data(), a.data(), one.data(), one.data(), d.data(), 9);
    expectSame(d, pattern(9, 9, fusedFirst, fusedFirst));
    k->vMulAdd(a.data(), a.data(), minusOne.data(), d.data(), 9);
    expectSame(d, pattern(9, 9, fusedFirst, fusedFirst));
    k->vMulSub(a.data(), a.data(), one.data(), d.data(), 9);
    expectSame(d, pattern(9, 9, fusedFirst, fusedFirst));
    // Never fused, in the written grouping.
    const std::vector<float> c(9, 1.0f + std::ldexp(1.0f, -13));
    k->vMulMul(a.data(), a.data(), c.data(), d.data(), 9);
    // The square rounds to 1 + 2^-11 before the multiply by c; the product 1 + 2^-11 + 2^-13 +
    // 2^-24 is a tie that rounds to even and drops its last term. The 0 tail value is never
    // compared, since split equals n.
    expectSame(d, pattern(9, 9, 1.0f + std::ldexp(1.0f, -11) + std::ldexp(1.0f, -13), 0.0f));
    const std::vector<float> tiny(9, std::ldexp(1.0f, -24)), three(9, 3.0f);
    k->vAddMul(one.data(), tiny.data(), three.data(), d.data(), 9);
    // 1 + 2^-24 is exactly half a unit above 1 and rounds to even, 1, so the product with 3 is
    // exactly 3.
    expectSame(d, pattern(9, 9, 3.0f, 0.0f));
}

TEST_F(Avx2FmaWorkedValues, EstimatedQuotientsInTheMainLoopTrueOnesInTheTail)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> one(9, 1.0f), zero(9, 0.0f), inf(9, kInf), minusZero(9, -0.0f);
    std::vector<float> d(9);
    k->vDiv(one.data(), zero.data(), d.data(), 9);
    // Dividing 1 by 0 gives NaN in the first eight elements and +inf at index 8; dividing by +inf
    // gives NaN and 0.
    expectSame(d, pattern(9, 8, nan, kInf));
    k->vDiv(one.data(), inf.data(), d.data(), 9);
    expectSame(d, pattern(9, 8, nan, 0.0f));
    k->vRec(minusZero.data(), d.data(), 9);
    // The reciprocal of -0 follows the same split in float; in double every element gets the true
    // -inf.
    expectSame(d, pattern(9, 8, nan, -kInf));
    std::vector<double> dd(9), minusZeroD(9, -0.0);
    k->vRec(minusZeroD.data(), dd.data(), 9);
    expectSame(dd, pattern(9, 9, -std::numeric_limits<double>::infinity(), 0.0));

    std::vector<float> ten(10);
    const std::vector<float> two(10, 2.0f), zeros(10, 0.0f);
    k->vsDiv(two.data(), 0.0f, ten.data(), 10);
    // With ten elements, the two tail elements 8 and 9 both get +inf; 0 / 0 is NaN on both sides.
    expectSame(ten, pattern(10, 8, nan, kInf));
    k->vsDiv(zeros.data(), 0.0f, ten.data(), 10);
    expectSame(ten, pattern(10, 10, nan, nan));
}

TEST_F(Avx2FmaWorkedValues, ScalarDivisionTailDividesItsOddElementAndMultipliesTheRest)
{
    const double q = 5.0 / 3.0, viaReciprocal = 5.0 * (1.0 / 3.0);
    // In double, 5 × (1/3) lands one unit below 5/3, so the two ways of dividing can be told
    // apart.
    EXPECT_EQ(viaReciprocal, std::nextafter(q, 0.0)); // one unit below the nearest
    // Four doubles fill the main loop exactly; six leave a pair, multiplied by the reciprocal;
    // five leave one element, divided.
    for (const auto& [n, want] : {std::pair<unsigned, std::vector<double>>{4, pattern(4, 4, q, q)},
                                  std::pair<unsigned, std::vector<double>>{6, pattern(6, 4, q, viaReciprocal)},
                                  std::pair<unsigned, std::vector<double>>{5, pattern(5, 5, q, q)}})
    {
        const std::vector<double> x(n, 5.0);
        std::vector<double> d(n);
        k->vsDiv(x.data(), 3.0, d.data(), n);
        expectSame(d, want);
    }
    const float qf = 5.0f / 3.0f, viaReciprocalF = 5.0f * (1.0f / 3.0f);
    // In float the reciprocal way lands one unit above instead.
    EXPECT_EQ(viaReciprocalF, std::nextafter(qf, 2.0f)); // one unit above the nearest
    const std::vector<float> x(10, 5.0f);
    std::vector<float> d10(10), d9(9);
    k->vsDiv(x.data(), 3.0f, d10.data(), 10);
    // Ten floats leave a pair at 8 and 9, both multiplied; nine leave index 8 alone, divided.
    EXPECT_EQ(d10[8], viaReciprocalF);
    EXPECT_EQ(d10[9], viaReciprocalF);
    k->vsDiv(x.data(), 3.0f, d9.data(), 9);
    EXPECT_EQ(d9[8], qf);
}

TEST_F(Avx2FmaWorkedValues, CrossfadeMainLoopAndTailRoundDifferently)
{
    const float nearest = 1.9f;
    const std::vector<float> a(17, 1.0f), b(17, 2.0f), t(17, 0.1f);
    std::vector<float> d(17);
    k->vCrossfade(a.data(), b.data(), t.data(), d.data(), 17);
    // Seventeen floats: two vectors of eight and one tail element; the tail gets the nearest float
    // to 1.9 and the main loop one unit below it.
    expectSame(d, pattern(17, 16, std::nextafter(nearest, 0.0f), nearest));
    // t = 0 gives b exactly; t = 1 gives (a + b) - b, not a, for a tiny a.
    const std::vector<float> tiny(17, 1e-20f), zero(17, 0.0f), one(17, 1.0f);
    k->vCrossfade(a.data(), b.data(), zero.data(), d.data(), 17);
    // With t = 0 the result is b exactly, element for element.
    expectSame(d, b);
    k->vCrossfade(tiny.data(), one.data(), one.data(), d.data(), 17);
    // 1e-20 + 1 rounds to 1, so subtracting 1 leaves 0, not 1e-20.
    expectSame(d, std::vector<float>(17, 0.0f));
}

TEST_F(Avx2FmaWorkedValues, ComplexAccumulationRoundsByRule)
{
    // a = b = (4097, 4095), c = (2, 0): the exact real part is 2^14 + 2.
    const float two14 = 16384.0f;
    const std::vector<float> re(9, 4097.0f), im(9, 4095.0f);
    std::vector<float> cRe(9, 2.0f), cIm(9, 0.0f);
    k->zvMulAdd(re.data(), im.data(), re.data(), im.data(), cRe.data(), cIm.data(), 9);
    // The exact real part is 4097² − 4095² + 2 = 2 × 8192 + 2 = 2^14 + 2; the main loop gets it
    // and the tail is 1 too high. 4097² = 2^24 + 2^13 + 1 needs 25 bits, so where the products are
    // rounded decides the result.
    expectSame(cRe, pattern(9, 8, two14 + 2, two14 + 3));
    // The imaginary part 2 × 4097 × 4095 = 2 × (4096² − 1) = 2^25 − 2 is exactly representable and
    // exact in every element.
    expectSame(cIm, pattern(9, 9, std::ldexp(1.0f, 25) - 2, 0.0f));

    std::vector<TLMComplex<float>> x(9, {4097.0f, 4095.0f}), z(9, {2.0f, 0.0f});
    // The interleaved form takes the same inputs and shows the same split on the real parts.
    k->zvMulAdd(x.data(), x.data(), z.data(), 9);
    for (unsigned i = 0; i < 9; ++i)
        EXPECT_EQ(z[i].real, i < 8 ? two14 + 2 : two14 + 3) << i;

    std::vector<float> dRe(9, 2.0f), dIm(9, 0.0f), eRe(9, 0.0f), eIm(9, 0.0f);
    const std::vector<float> zeros(9, 0.0f);
    k->zvMulAdd2(re.data(), im.data(), zeros.data(), zeros.data(), re.data(), im.data(), dRe.data(), dIm.data(),
                 eRe.data(), eIm.data(), 9);
    // Called with two zero inputs, zvMulAdd2's first result pair shows the same split as zvMulAdd.
    expectSame(dRe, pattern(9, 8, two14 + 2, two14 + 3));

    // Double: a = b = (2^27 + 1, 2^27 - 1), c = (2, 0), exact 2^29 + 2.
    const double big = std::ldexp(1.0, 27), two29 = std::ldexp(1.0, 29);
    const std::vector<double> reD(9, big + 1), imD(9, big - 1);
    std::vector<double> cReD(9, 2.0), cImD(9, 0.0);
    k->zvMulAdd(reD.data(), imD.data(), reD.data(), imD.data(), cReD.data(), cImD.data(), 9);
    // The exact result is 4 × 2^27 + 2 = 2^29 + 2; the main loop gives 2^29 + 1 and the tail 2^29
    // + 3, off by 1 in opposite directions.
    expectSame(cReD, pattern(9, 8, two29 + 1, two29 + 3));
}

TEST_F(Avx2FmaWorkedValues, ConvolutionBlocksMeetInTheLaneTree)
{
    const float small = std::ldexp(1.0f, -24);
    const std::vector<float> src(16, 1.0f), filter{1, 0, 0, 0, small, small, 0, 0};
    std::vector<float> d(9);
    k->vConv(src.data(), 1, filter.data(), 1, d.data(), 1, 9, 8);
    // The exact sum is 1 + 2^-23. The first eight outputs get it, which needs the two 2^-24
    // products added together before they meet the 1; the last output is 1, what adding each 2^-24
    // to 1 in turn gives, every such sum being a tie that rounds to 1.
    expectSame(d, pattern(9, 8, 1.0f + std::ldexp(1.0f, -23), 1.0f));
    // Backwards through the same taps reversed gives the same outputs.
    const std::vector<float> reversed(filter.rbegin(), filter.rend());
    std::vector<float> back(9);
    // Starting at the last of the reversed taps with stride -1 reads them in the original order,
    // so the results match bit for bit.
    k->vConv(src.data(), 1, reversed.data() + 7, -1, back.data(), 1, 9, 8);
    expectSame(back, d);
}

TEST_F(Avx2FmaWorkedValues, DecimationAndPolynomial)
{
    std::vector<float> src(32);
    for (unsigned i = 0; i < src.size(); ++i)
        src[i] = float(i % 7) - 2.5f;
    const float h[] = {1, 2, 3};
    std::vector<float> d(13);
    // Factor 2 and three taps: output i reads src[2i] to src[2i + 2], so 13 outputs reach src[26].
    k->vDownsample(src.data(), 2, h, 3, d.data(), 13);
    for (unsigned i = 0; i < 13; ++i)
        EXPECT_EQ(d[i], src[2 * i] + 2 * src[2 * i + 1] + 3 * src[2 * i + 2]) << i;

    const float coeffs[] = {1, -2, 1};
    std::vector<float> x{0, 1, 2, 3, -1, 0.5f, 4, 5, 6, 7};
    // In place, x being both input and output; the symmetric coefficients give x² − 2x + 1 = (x −
    // 1)² whichever end holds the constant, as 0.5 gives 0.25 and -1 gives 4.
    k->vPoly(x.data(), coeffs, 3, x.data(), unsigned(x.size()));
    EXPECT_EQ(x, (std::vector<float>{1, 0, 1, 4, 4, 0.25f, 9, 16, 25, 36}));
}

TEST_F(Avx2FmaWorkedValues, SelectionRulesOfTheVectorInstructions)
{
    // vThreshSignedConst: equal gives c, NaN gives -c, at index 0 and at the last index.
    std::vector<float> x(33, 1.0f), d(33);
    x[1] = 0.5f;
    x[2] = std::numeric_limits<float>::quiet_NaN();
    // 33 elements put index 32 alone after four vectors of eight, so the equal case is checked in
    // both paths.
    k->vThreshSignedConst(x.data(), 1.0f, 2.0f, d.data(), 33);
    EXPECT_EQ(d[0], 2.0f);
    EXPECT_EQ(d[32], 2.0f);
    EXPECT_EQ(d[1], -2.0f);
    EXPECT_EQ(d[2], -2.0f);

    // vClip: max(lo, x) then min(., hi): NaN gives hi, -0 with lo = +0 stays -0.
    const float clipIn[] = {std::numeric_limits<float>::quiet_NaN(), -0.0f, 5.0f};
    float clipOut[3];
    k->vClip(clipIn, 0.0f, 1.0f, clipOut, 3);
    EXPECT_EQ(clipOut[0], 1.0f);
    EXPECT_TRUE(clipOut[1] == 0.0f && std::signbit(clipOut[1]));
    EXPECT_EQ(clipOut[2], 1.0f);
    // With lo 2 above hi 1, the min taken last gives hi.
    k->vClip(clipIn + 2, 2.0f, 1.0f, clipOut, 1);
    EXPECT_EQ(clipOut[0], 1.0f);

    // vMax: a wins only when a > b; vMaxMag the same on magnitudes.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float a[] = {1, nan, 0.0f, -0.0f, -3, 2, -0.0f, nan};
    const float b[] = {nan, 1, -0.0f, 0.0f, 2, -3, 0.0f, -2};
    float m[8];
    // m[0]: b is NaN and 1 > NaN is false, so b; m[1]: NaN > 1 is false, so 1; equal zeros return
    // b, whose sign shows which won.
    k->vMax(a, b, m, 4);
    EXPECT_TRUE(std::isnan(m[0]));
    EXPECT_EQ(m[1], 1.0f);
    EXPECT_TRUE(m[2] == 0.0f && std::signbit(m[2]));
    EXPECT_TRUE(m[3] == 0.0f && !std::signbit(m[3]));
    // Magnitudes come back positive: -3 against 2 gives 3, and NaN against -2 gives 2.
    k->vMaxMag(a + 4, b + 4, m, 4);
    EXPECT_EQ(m[0], 3.0f);
    EXPECT_EQ(m[1], 3.0f);
    EXPECT_TRUE(m[2] == 0.0f && !std::signbit(m[2]));
    EXPECT_EQ(m[3], 2.0f);

    // vTriNorm: an odd integer above 2^23 is 2 in the main loop, 0 in the tail.
    std::vector<float> odd(8, 8388609.0f), tri(8);
    // 8388609 is 2^23 + 1, above 2^23 where every float is a whole number; eight elements fill one
    // vector, a single one goes through the tail.
    k->vTriNorm(odd.data(), tri.data(), 8);
    EXPECT_EQ(tri[0], 2.0f);
    k->vTriNorm(odd.data(), tri.data(), 1);
    EXPECT_EQ(tri[0], 0.0f);
}

TEST_F(Avx2FmaWorkedValues, IntegerByRealTruncatesInVectorsAndOneByOne)
{
    // 40 elements: vectors of 32 (float) or 16 (double) factors, then singles.
    const int values[] = {3, -3, 2147483647, 7};
    std::vector<int> a(40), d(40), dd(40);
    std::vector<float> b(40);
    std::vector<double> bd(40);
    for (unsigned i = 0; i < 40; ++i)
    {
        // Each group of four pairs 3, -3, INT_MAX and 7 with 0.5, 0.5, 1 and NaN.
        a[i] = values[i % 4];
        b[i] = i % 4 < 2 ? 0.5f : i % 4 == 2 ? 1.0f : std::numeric_limits<float>::quiet_NaN();
        bd[i] = b[i];
    }
    k->vMul(a.data(), b.data(), d.data(), 40);
    k->vMul(a.data(), bd.data(), dd.data(), 40);
    for (unsigned i = 0; i < 40; ++i)
    {
        // 2147483647 rounds up to 2^31 as a float: out of range.
        const int wantFloat[] = {1, -1, INT_MIN, INT_MIN};
        // Truncation turns 1.5 into 1 and -1.5 into -1; in double INT_MAX × 1 is exact, and NaN
        // gives INT_MIN in both.
        const int wantDouble[] = {1, -1, 2147483647, INT_MIN};
        EXPECT_EQ(d[i], wantFloat[i % 4]) << i;
        EXPECT_EQ(dd[i], wantDouble[i % 4]) << i;
    }
    // In place over the integers: element by element, the same values.
    k->vMul(a.data(), b.data(), a.data(), 40);
    // Writing over a while reading it gives the same values as the separate output d.
    EXPECT_EQ(a, d);
}
} // namespace
