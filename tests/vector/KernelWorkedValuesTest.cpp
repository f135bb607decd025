// Worked values of the kernel contracts, independent of the references in the
// case tables. Each pattern is repeated over 19 elements, so that it runs
// through the main loop (blocks of up to 16) and through the tail alike,
// unless a value differs between the two by contract.

#include "vector/TLMSSE41.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr unsigned kLength = 19; // one block of 16 and a tail of 3
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Element i takes pattern[i % pattern.size()], so the pattern must not be empty. With {3, -2, 0}
// and n = 18 it gives six whole repeats; with a two-value pattern and the default 19, the last
// element repeats the first value.
template <typename T>
std::vector<T> repeated(std::initializer_list<T> pattern, unsigned n = kLength)
{
    std::vector<T> v;
    for (unsigned i = 0; i < n; ++i)
        v.push_back(pattern.begin()[i % pattern.size()]);
    return v;
}

/** Every element equals the repeated pattern (NaN matches NaN; the sign of
    zero counts). */
template <typename T>
void expectRepeated(const std::vector<T>& got, std::initializer_list<T> pattern)
{
    // The pattern index wraps as in repeated(), and only got.size() elements are checked. For int
    // vectors the integral overloads apply: std::isnan is false and std::signbit is true for
    // negatives, so the test reduces to equality.
    for (std::size_t i = 0; i < got.size(); ++i)
    {
        const T want = pattern.begin()[i % pattern.size()];
        if (std::isnan(want))
            EXPECT_TRUE(std::isnan(got[i])) << "element " << i;
        else
            EXPECT_TRUE(got[i] == want && std::signbit(got[i]) == std::signbit(want))
                << "element " << i << ": " << got[i] << ", expected " << want;
    }
}

class KernelWorkedValues : public ::testing::Test
{
protected:
    TLMSSE41 k;
    // Filled with -99 so that an element the kernel leaves unwritten cannot pass as a result; no
    // expected pattern in these tests contains -99.
    std::vector<float> out = std::vector<float>(kLength, -99.0f);
};

TEST_F(KernelWorkedValues, FusedArithmeticRoundsEachStepInOrder)
{
    // All operands and intermediates are small integers, exact in float, so fused and separate
    // rounding agree and only the operand order is pinned. vAddMul gives (1 + 2) * 3 = 9 and
    // vSubMul (5 - 2) * 3 = 9, where a reversed difference would give -9. vsMulsMulAdd gives 2 * 3
    // + 4 * 5 = 26 and vMulMulSub 2 * 3 - 4 * 5 = -14.
    const auto one = repeated({1.0f}), two = repeated({2.0f}), three = repeated({3.0f}), four = repeated({4.0f}),
               five = repeated({5.0f});
    k.vAddMul(one.data(), two.data(), three.data(), out.data(), kLength);
    expectRepeated(out, {9.0f});
    k.vSubMul(five.data(), two.data(), three.data(), out.data(), kLength);
    expectRepeated(out, {9.0f});
    k.vsMulsMulAdd(two.data(), 3.0f, four.data(), 5.0f, out.data(), kLength);
    expectRepeated(out, {26.0f});
    k.vMulMulSub(two.data(), three.data(), four.data(), five.data(), out.data(), kLength);
    expectRepeated(out, {-14.0f});
}

TEST_F(KernelWorkedValues, FloatDivisionDiffersBetweenMainLoopAndTail)
{
    // Elements 0..15 run through the main loop, 16..18 through the tail.
    const auto zeros = repeated({0.0f}), infinities = repeated({kInf}), ones = repeated({1.0f});
    // The unary + turns each captureless lambda into a plain function pointer, so both share one
    // type and can form the braced list. Each run computes 1 / d, once through svDiv and once
    // through vRec.
    for (auto run : {+[](const TLMSIMD& k, const float* d, float* o) { k.svDiv(1.0f, d, o, kLength); },
                     +[](const TLMSIMD& k, const float* d, float* o) { k.vRec(d, o, kLength); }})
    {
        run(k, zeros.data(), out.data());
        // In the main loop 1 / 0 comes out NaN, while the tail's division gives +inf; with
        // infinite divisors the main loop again gives NaN and the tail 0.
        for (unsigned i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isnan(out[i])) << i;
        for (unsigned i = 16; i < kLength; ++i)
            EXPECT_EQ(out[i], kInf) << i;
        run(k, infinities.data(), out.data());
        for (unsigned i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isnan(out[i])) << i;
        for (unsigned i = 16; i < kLength; ++i)
            EXPECT_EQ(out[i], 0.0f) << i;
    }
    // Only the first element (main loop) and the last (tail) are checked.
    k.vDiv(ones.data(), zeros.data(), out.data(), kLength);
    EXPECT_TRUE(std::isnan(out[0]));
    EXPECT_EQ(out[kLength - 1], kInf);
    k.vsDiv(ones.data(), 0.0f, out.data(), kLength);
    for (unsigned i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isnan(out[i])) << i;
    // The shared vsDiv reference divides the first element of an odd tail directly and multiplies
    // the rest by 1 / 0 = +inf. So elements 16, 17 and 18 are all +inf, and the last stands for
    // all three.
    EXPECT_EQ(out[kLength - 1], kInf);

    // 1/3: within a few units in the last place in the main loop, correctly
    // rounded in the tail.
    const auto threes = repeated({3.0f});
    k.vRec(threes.data(), out.data(), kLength);
    // EXPECT_NEAR takes an absolute bound: 4 * 2^-23 is 16 units in the last place of a float in
    // [0.25, 0.5), whose spacing is 2^-25.
    EXPECT_NEAR(out[0], 1.0f / 3.0f, 4 * std::numeric_limits<float>::epsilon());
    EXPECT_EQ(out[kLength - 1], 1.0f / 3.0f);

    // The double kernels divide exactly everywhere.
    const std::vector<double> dz(kLength, 0.0);
    std::vector<double> dOut(kLength);
    // Here even the main-loop elements give +inf, unlike the float forms above.
    k.vRec(dz.data(), dOut.data(), kLength);
    for (double v : dOut)
        EXPECT_EQ(v, std::numeric_limits<double>::infinity());
}

TEST_F(KernelWorkedValues, IntegerFormsWrapAndTruncate)
{
    std::vector<int> ints = repeated({INT_MAX}), intOut(kLength);
    // INT_MAX + 1 wraps to INT_MIN, and 65536 * 65536 = 2^32 wraps to 0, as in arithmetic modulo
    // 2^32.
    k.vsAdd(ints.data(), 1, intOut.data(), kLength);
    expectRepeated(intOut, {INT_MIN});
    ints = repeated({65536});
    k.vsMul(ints.data(), 65536, intOut.data(), kLength);
    expectRepeated(intOut, {0});

    struct Product
    {
        int a;
        float b;
        int expected;
    };
    // Each case runs with n = 1, the tail path only. 7 * 0.5 = 3.5 and -7 * 0.5 = -3.5 truncate
    // toward zero to 3 and -3. The expected 16777216 is the nearest float to 2^24 + 1. 3e9 is
    // above INT_MAX and NaN has no integer value; both give INT_MIN.
    for (const Product p : {Product{7, 0.5f, 3}, Product{-7, 0.5f, -3}, Product{16777217, 1.0f, 16777216},
                            Product{1, 3.0e9f, INT_MIN}, Product{1, kNaN, INT_MIN}})
    {
        int result = 0;
        k.vMul(&p.a, &p.b, &result, 1);
        EXPECT_EQ(result, p.expected) << p.a << " * " << p.b;
    }
    const int a[] = {7, -7, 16777217, 1};
    const double b[] = {0.5, 0.5, 1.0, 3.0e9};
    int result[4];
    // With double factors 16777217 stays exact, while 3e9 still exceeds INT_MAX and gives INT_MIN.
    k.vMul(a, b, result, 4);
    EXPECT_EQ(result[0], 3);
    EXPECT_EQ(result[1], -3);
    EXPECT_EQ(result[2], 16777217); // exact in double
    EXPECT_EQ(result[3], INT_MIN);
}

TEST_F(KernelWorkedValues, SelectionAndSign)
{
    auto src = repeated({-3.0f, 0.5f, 2.0f, kNaN});
    // NaN comes out as the lower bound, -1.
    k.vClip(src.data(), -1.0f, 1.0f, out.data(), kLength);
    expectRepeated(out, {-1.0f, 0.5f, 1.0f, -1.0f});
    // With lo = 1 above hi = -1 the upper bound is applied last and wins, so every element, NaN
    // included, becomes -1.
    k.vClip(src.data(), 1.0f, -1.0f, out.data(), kLength);
    expectRepeated(out, {-1.0f});

    src = repeated({-2.0f, 3.0f});
    // The larger of x and the threshold: -2 rises to 0 and 3 stays.
    k.vThreshold(src.data(), 0.0f, out.data(), kLength);
    expectRepeated(out, {0.0f, 3.0f});
    src = repeated({5.0f, -5.0f});
    // x >= 0 gives +2 and anything else -2, whatever the magnitude.
    k.vThreshSignedConst(src.data(), 0.0f, 2.0f, out.data(), kLength);
    expectRepeated(out, {2.0f, -2.0f});

    const auto a = repeated({-3.0f, 1.0f}), b = repeated({2.0f, -4.0f});
    // Per element the larger absolute value, returned positive: max(3, 2) = 3 and max(1, 4) = 4.
    k.vMaxMag(a.data(), b.data(), out.data(), kLength);
    expectRepeated(out, {3.0f, 4.0f});

    src = repeated({-0.0f});
    // These three checks rest on the sign check in expectRepeated. |-0| must be +0 and -(+0) must
    // be -0. copysign takes the sign bit of -0 rather than comparing it with zero, which gives -2.
    k.vAbs(src.data(), out.data(), kLength);
    expectRepeated(out, {0.0f});
    src = repeated({0.0f});
    k.vNeg(src.data(), out.data(), kLength);
    expectRepeated(out, {-0.0f});
    const auto twos = repeated({2.0f}), negativeZeros = repeated({-0.0f});
    k.vCopySign(twos.data(), negativeZeros.data(), out.data(), kLength);
    expectRepeated(out, {-2.0f});

    src = repeated({-1.25f, 2.75f, -3.0f});
    k.vFrac(src.data(), out.data(), kLength);
    // vFrac keeps the sign of x, so -1.25 gives -0.25. For -3, -3 - (-3) is +0 under round to
    // nearest, and the sign check requires +0.
    expectRepeated(out, {-0.25f, 0.75f, 0.0f});
    k.vFloor(src.data(), out.data(), kLength);
    expectRepeated(out, {-2.0f, 2.0f, -3.0f});
}

TEST_F(KernelWorkedValues, SignSplitInMainLoopAndTail)
{
    // 18 elements: {3, -2, 0} repeated through a block of 16 and a tail of 2.
    const auto src = repeated({3.0f, -2.0f, 0.0f}, 18);
    std::vector<float> positive(18), negative(18);
    // With true the negative output holds magnitudes (2), with false the signed values (-2). Zeros
    // give +0 in both outputs, in the block and in the tail alike.
    k.vSignSplit(src.data(), positive.data(), negative.data(), 18, true);
    expectRepeated(positive, {3.0f, 0.0f, 0.0f});
    expectRepeated(negative, {0.0f, 2.0f, 0.0f});
    k.vSignSplit(src.data(), positive.data(), negative.data(), 18, false);
    expectRepeated(positive, {3.0f, 0.0f, 0.0f});
    expectRepeated(negative, {0.0f, -2.0f, 0.0f});
}

TEST_F(KernelWorkedValues, TriangleWaves)
{
    // 24 elements: a block of 16 and a tail of 8. The output is |2 (x - nearest integer)|, so 0.25
    // and 0.75 give 0.5. The halves 0.5 and -0.5 give 1 whether a half rounds up, as floor(x +
    // 0.5) in the main loop does, or away from zero, as in the tail.
    const auto x = repeated({0.0f, 0.25f, 0.5f, 0.75f, 1.0f, -0.5f}, 24);
    std::vector<float> y(24);
    k.vTriNorm(x.data(), y.data(), 24);
    expectRepeated(y, {0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 1.0f});
    const auto t = repeated({0.25f, 0.125f});
    // With s1 = 3 and s2 = 2 the output is 2 * 3 * |nearestAway(2t) - 2t|. t = 0.25 gives u = 0.5
    // at distance 0.5, so 3; t = 0.125 gives u = 0.25, so 1.5.
    k.vTri(t.data(), 3.0f, 2.0f, out.data(), kLength);
    expectRepeated(out, {3.0f, 1.5f});
}

TEST_F(KernelWorkedValues, CrossfadeFillClearSwap)
{
    const auto a = repeated({1.5f, -7.25f}), b = repeated({-2.0f, 3.125f}), zeros = repeated({0.0f}),
               halves = repeated({0.5f});
    // The fade is (a - b) * g + b, so g = 0 gives b exactly. With g = 0.5, (1.5 + 2) * 0.5 - 2 =
    // -0.25 and (-7.25 - 3.125) * 0.5 + 3.125 = -2.0625, both exact in float.
    k.vCrossfade(a.data(), b.data(), zeros.data(), out.data(), kLength);
    expectRepeated(out, {-2.0f, 3.125f});
    k.vCrossfade(a.data(), b.data(), halves.data(), out.data(), kLength);
    expectRepeated(out, {-0.25f, -2.0625f});

    // Clears the first 18 elements. Element 18 keeps the -0.25 that the last crossfade wrote
    // there, since index 18 is even.
    k.vClr(out.data(), kLength - 1);
    EXPECT_EQ(out[kLength - 2], 0.0f);
    EXPECT_EQ(out[kLength - 1], -0.25f); // element n untouched

    std::vector<float> p{1, 2}, q{3, 4};
    k.vSwap(p.data(), q.data(), 0);
    EXPECT_EQ(p, (std::vector<float>{1, 2}));
    k.vSwap(p.data(), q.data(), 2);
    EXPECT_EQ(p, (std::vector<float>{3, 4}));
    EXPECT_EQ(q, (std::vector<float>{1, 2}));
}

TEST_F(KernelWorkedValues, Reductions)
{
    float result = -1;
    const float x[17] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    // For zero-length reductions the sums give 0 and the means 0 / 0 = NaN.
    k.sumSq(x, &result, 0);
    EXPECT_EQ(result, 0.0f);
    k.dotProduct(x, x, &result, 0);
    EXPECT_EQ(result, 0.0f);
    k.mean(x, &result, 0);
    EXPECT_TRUE(std::isnan(result));
    k.meanSq(x, &result, 0);
    EXPECT_TRUE(std::isnan(result));

    // One element taken from x + 2, which is 3: the mean is 3 and the mean square 9.
    k.mean(x + 2, &result, 1);
    EXPECT_EQ(result, 3.0f);
    k.meanSq(x + 2, &result, 1);
    EXPECT_EQ(result, 9.0f);
    k.sumSq(x, &result, 17); // a block of 16 and one tail element
    // 1^2 + ... + 17^2 = 17 * 18 * 35 / 6 = 1785 and 1^2 + ... + 15^2 = 15 * 16 * 31 / 6 = 1240.
    // Every partial sum is an integer below 2^24, so any grouping gives them exactly.
    EXPECT_EQ(result, 1785.0f);
    k.sumSq(x, &result, 15); // tail only
    EXPECT_EQ(result, 1240.0f);
    k.mean(x, &result, 3);
    EXPECT_EQ(result, 2.0f);

    float first = 0, second = 0;
    const std::vector<float> ones(17, 1.0f);
    // Each result is the first or second vector multiplied by the third and summed; here both are
    // x · x = 1785.
    k.dotProduct2(x, x, x, &first, &second, 17);
    EXPECT_EQ(first, 1785.0f);
    EXPECT_EQ(second, first);
    const float y[17] = {2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2};
    // With the third vector all ones each result is a plain sum: 1 + ... + 17 = 153, and y holds
    // nine 2s, which sum to 18.
    k.dotProduct2(x, y, ones.data(), &first, &second, 17);
    EXPECT_EQ(first, 153.0f);
    EXPECT_EQ(second, 18.0f);
    // y is 2 at the even indices, so over seven elements this picks the x values 1, 3, 5 and 7.
    k.dotProduct(x, y, &result, 7); // tail only
    EXPECT_EQ(result, 2.0f * (1 + 3 + 5 + 7));
}

TEST_F(KernelWorkedValues, TableLookUps)
{
    const float table[] = {0, 10, 20};
    const std::vector<float> src = repeated({-1.0f, 0.0f, 0.5f, 1.25f, 2.0f, 5.0f, kNaN, 3.0f});
    // Scale 1 and offset 0 give q = x on three entries, last index 2. Positions below 0, and NaN,
    // give entry 0; positions at or above 2 give entry 2. Between them the entries are joined by
    // lines, so 1.25 gives 10 + 0.25 * 10 = 12.5.
    k.vTabi(src.data(), 1.0f, 0.0f, table, 3, out.data(), kLength);
    expectRepeated(out, {0.0f, 0.0f, 5.0f, 12.5f, 20.0f, 20.0f, 0.0f, 20.0f});
    // Extrapolating continues the end slopes: -1 gives 0 + (-1) * 10 = -10, 5 gives 20 + 3 * 10 =
    // 50 and 3 gives 30. NaN stays NaN.
    k.vTabiExtrp(src.data(), 1.0f, 0.0f, table, 3, out.data(), kLength);
    expectRepeated(out, {-10.0f, 0.0f, 5.0f, 12.5f, 20.0f, 50.0f, kNaN, 30.0f});
    // A one-entry table {10} gives its entry for every position, NaN included.
    k.vTabi(src.data(), 1.0f, 0.0f, table + 1, 1, out.data(), kLength);
    expectRepeated(out, {10.0f});

    const float squares[] = {0, 1, 4, 9, 16};
    const auto positions = repeated({1.5f, 0.5f, 0.0f, 2.0f, 3.0f});
    // The three-point parabola through entries k - 1, k and k + 1 reproduces a quadratic exactly,
    // so each position yields its square. That includes 0.5 and 0, which lie below the first
    // interior entry and still give 0.25 and 0.
    k.vInterpQuad(squares, positions.data(), out.data(), kLength);
    expectRepeated(out, {2.25f, 0.25f, 0.0f, 4.0f, 9.0f});
}

TEST_F(KernelWorkedValues, PolynomialsAndFilters)
{
    const auto x = repeated({0.0f, 0.5f, 1.0f, -2.0f});
    const float square[] = {1, 0, 0}, line[] = {2, 3}, constant[] = {-4.5f}, cube[] = {1, 0, 0, 0};
    // The first coefficient goes with the highest power and the last is the constant. {1, 0, 0} is
    // x^2, {2, 3} is 2x + 3 (so -2 gives -1), and {1, 0, 0, 0} is x^3.
    k.vPoly(x.data(), square, 3, out.data(), kLength);
    expectRepeated(out, {0.0f, 0.25f, 1.0f, 4.0f});
    k.vPoly(x.data(), line, 2, out.data(), kLength);
    expectRepeated(out, {3.0f, 4.0f, 5.0f, -1.0f});
    k.vPoly(x.data(), constant, 1, out.data(), kLength);
    expectRepeated(out, {-4.5f});
    k.vPoly(x.data(), cube, 4, out.data(), kLength);
    expectRepeated(out, {0.0f, 0.125f, 1.0f, -8.0f});
    std::vector<float> inPlace = x;
    k.vPoly(inPlace.data(), cube, 4, inPlace.data(), kLength);
    EXPECT_EQ(inPlace, out);
    // A count of 0 coefficients writes 0 to every element.
    k.vPoly(x.data(), cube, 0, out.data(), kLength);
    expectRepeated(out, {0.0f});

    const float signal[] = {1, 2, 3, 4}, pair[] = {1, 1}, taps[] = {1, 2};
    float result[3] = {};
    // Stride 1 correlates, result[i] = f[0] x[i] + f[1] x[i + 1], which gives 1 + 2, 2 + 3 and 3 +
    // 4.
    k.vConv(signal, 1, pair, 1, result, 1, 3, 2);
    EXPECT_EQ(std::vector<float>(result, result + 3), (std::vector<float>{3, 5, 7}));
    // Stride -1 with the pointer on the last tap reads the filter backwards, taps 2 then 1: 2 * 1
    // + 1 * 2 = 4 and 2 * 2 + 1 * 3 = 7.
    k.vConv(signal, 1, taps + 1, -1, result, 1, 2, 2);
    EXPECT_EQ(std::vector<float>(result, result + 2), (std::vector<float>{4, 7}));

    const float source[] = {1, 3, 5, 7, 9, 11}, half[] = {0.5f, 0.5f};
    // Factor 2 with two taps of 0.5: output k averages source[2k] and source[2k + 1], which gives
    // 2, 6 and 10.
    k.vDownsample(source, 2, half, 2, result, 3);
    EXPECT_EQ(std::vector<float>(result, result + 3), (std::vector<float>{2, 6, 10}));
    float second[3] = {};
    // Both sources are the same array, so the second output must equal the first.
    k.vDownsample2(source, source, 2, half, 2, result, second, 3);
    EXPECT_EQ(std::vector<float>(second, second + 3), (std::vector<float>{2, 6, 10}));
    k.vDownsample(source, 2, half, 0, result, 3);
    EXPECT_EQ(std::vector<float>(result, result + 3), (std::vector<float>{0, 0, 0}));
}

TEST_F(KernelWorkedValues, ComplexProductsInEveryForm)
{
    // (1 + 2i)(3 + 4i) = -5 + 10i; onto 1 + 1i: -4 + 11i. Seven elements: four
    // through the main loop and three through the tail.
    constexpr unsigned n = 7;
    std::vector<TLMComplex<float>> a(n, {1, 2}), b(n, {3, 4}), d(n);
    k.zvMul(a.data(), b.data(), d.data(), n);
    for (const auto& v : d)
        EXPECT_TRUE(v.real == -5 && v.imag == 10);
    std::fill(d.begin(), d.end(), TLMComplex<float>{1, 1});
    // Accumulates into d: -5 + 10i added to 1 + 1i.
    k.zvMulAdd(a.data(), b.data(), d.data(), n);
    for (const auto& v : d)
        EXPECT_TRUE(v.real == -4 && v.imag == 11);

    std::vector<float> aRe(n, 1), aIm(n, 2), bRe(n, 3), bIm(n, 4), dRe(n, 1), dIm(n, 1);
    // Split arrays in this order: real and imaginary parts of x, then of y, then of the
    // accumulator.
    k.zvMulAdd(aRe.data(), aIm.data(), bRe.data(), bIm.data(), dRe.data(), dIm.data(), n);
    EXPECT_EQ(dRe, std::vector<float>(n, -4));
    EXPECT_EQ(dIm, std::vector<float>(n, 11));
    const TLMSplitComplex<float> sa{aRe.data(), aIm.data()}, sb{bRe.data(), bIm.data()}, sd{dRe.data(), dIm.data()};
    // Overwrites the accumulated -4 + 11i in dRe and dIm with the plain product.
    k.zvMul(&sa, &sb, &sd, n);
    EXPECT_EQ(dRe, std::vector<float>(n, -5));
    EXPECT_EQ(dIm, std::vector<float>(n, 10));
    k.zvMul(&sa, &sa, n); // in place with itself: squares, (1 + 2i)^2 = -3 + 4i
    EXPECT_EQ(aRe, std::vector<float>(n, -3));
    EXPECT_EQ(aIm, std::vector<float>(n, 4));

    std::vector<float> xRe(n, 3), xIm(n, 4), one(n, 1), two(n, 2), zero(n, 0), unit(n, 1);
    std::vector<float> d1Re(n, 0), d1Im(n, 0), d2Re(n, 0), d2Im(n, 0);
    // Both products share the multiplier 3 + 4i. (1 + 2i)(3 + 4i) = -5 + 10i goes to the first
    // destination and (0 + 1i)(3 + 4i) = -4 + 3i to the second, each added to zeros.
    k.zvMulAdd2(one.data(), two.data(), zero.data(), unit.data(), xRe.data(), xIm.data(), d1Re.data(), d1Im.data(),
                d2Re.data(), d2Im.data(), n);
    EXPECT_EQ(d1Re, std::vector<float>(n, -5));
    EXPECT_EQ(d1Im, std::vector<float>(n, 10));
    EXPECT_EQ(d2Re, std::vector<float>(n, -4));
    EXPECT_EQ(d2Im, std::vector<float>(n, 3));

    const float interleaved[] = {1, 2, 3, 4, 5, 6};
    float re[3], im[3];
    k.vComplexToReal(interleaved, re, im, 3);
    EXPECT_EQ(std::vector<float>(re, re + 3), (std::vector<float>{1, 3, 5}));
    EXPECT_EQ(std::vector<float>(im, im + 3), (std::vector<float>{2, 4, 6}));
}

TEST(KernelSortIndex, OrdersAscendingAndDescending)
{
    const TLMSSE41 k;
    const float keys[] = {3, 1, 2};
    int index[3];
    // The index lists positions in key order: keys 1, 2 and 3 sit at 1, 2 and 0. Descending
    // reverses this to 0, 2, 1.
    k.vSortIndex(keys, index, 3, true);
    EXPECT_EQ(std::vector<int>(index, index + 3), (std::vector<int>{1, 2, 0}));
    k.vSortIndex(keys, index, 3, false);
    EXPECT_EQ(std::vector<int>(index, index + 3), (std::vector<int>{0, 2, 1}));
    int untouched = 42;
    k.vSortIndex(keys, &untouched, 0, true);
    EXPECT_EQ(untouched, 42);
}

TEST(KernelSortIndex, NaNKeysSortLastAndStayInsideTheArray)
{
    // Many NaN keys between numbers: a comparison that is not a strict weak
    // order lets the sort run off the index array.
    const TLMSSE41 k;
    for (const bool ascending : {true, false})
    {
        std::vector<double> keys;
        // Every third key is NaN, giving 100 NaNs and 200 numbers between -50 and 50. Numbers
        // repeat, so the order check allows equal neighbours.
        for (int i = 0; i < 300; ++i)
            keys.push_back(i % 3 == 0 ? std::nan("") : double((i * 7919) % 101) - 50.0);
        // One extra slot holding -7 catches any write past the n indices.
        std::vector<int> index(keys.size() + 1, -7);
        k.vSortIndex(keys.data(), index.data(), unsigned(keys.size()), ascending);
        EXPECT_EQ(index.back(), -7);
        index.pop_back();
        std::vector<int> sorted = index;
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < int(sorted.size()); ++i)
            ASSERT_EQ(sorted[i], i) << "not a permutation";
        const std::size_t numbers = 200;
        // In both directions the 200 numbers come first and all NaN keys last.
        for (std::size_t i = 0; i < keys.size(); ++i)
            EXPECT_EQ(std::isnan(keys[index[i]]), i >= numbers) << i;
        for (std::size_t i = 1; i < numbers; ++i)
            EXPECT_TRUE(ascending ? keys[index[i - 1]] <= keys[index[i]] : keys[index[i - 1]] >= keys[index[i]]);
    }
}
} // namespace
