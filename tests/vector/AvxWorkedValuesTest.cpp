// Worked values of the AVX and the AVX+FMA kernel sets: small fixtures whose
// exact results show which product is rounded on its own, which comparison
// a NaN or an equality loses, and where the block part ends and the tail
// begins (the frame's control words are checked with every kernel class).
// Each runs on both sets; skipped, with a message, where the
// processor cannot run a set.

#include "vector/TLMAVX.h"
#include "vector/TLMAVXFMA.h"
#include "vector/TLMCPUDetect.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{
struct Set
{
    const char* name;
    bool fused;
};
void PrintTo(const Set& set, std::ostream* os)
{
    *os << set.name;
}

class AvxWorkedValues : public ::testing::TestWithParam<Set>
{
protected:
    void SetUp() override
    {
        const bool fma = TLMCPUDetect::hasFMA(TLMCPUDetect::processor());
        if (TLMCPUDetect::instrset_detect() < 7 || (GetParam().fused && !fma))
            GTEST_SKIP() << "this processor cannot run the " << GetParam().name << " kernel set";
        k.reset(GetParam().fused ? createTLMAVXFMA() : createTLMAVX());
    }
    std::unique_ptr<TLMSIMD> k;
};

TEST_P(AvxWorkedValues, ScalarDivisionTailByCount)
{
    // An even tail multiplies by the rounded 1/3; an odd one divides its first element.
    for (const unsigned n : {10u, 11u})
    {
        std::vector<float> x(n, 5.0f), d(n);
        k->vsDiv(x.data(), 3.0f, d.data(), n);
        EXPECT_EQ(d[8], n == 10 ? 1.66666675f : 1.66666663f) << "n " << n;
        EXPECT_EQ(d[n - 1], 1.66666675f) << "n " << n;
    }
}

TEST_P(AvxWorkedValues, MultiplyAddRoundsTheProductOnlyWithoutFusion)
{
    const float a = 1.0f + std::ldexp(1.0f, -12), c = -(1.0f + std::ldexp(1.0f, -11));
    const float expected = GetParam().fused ? std::ldexp(1.0f, -24) : 0.0f;
    for (const unsigned n : {1u, 8u, 9u})
    {
        std::vector<float> va(n, a), vc(n, c), d(n);
        k->vMulAdd(va.data(), va.data(), vc.data(), d.data(), n);
        for (unsigned i = 0; i < n; ++i)
            EXPECT_EQ(d[i], expected) << "n " << n << " i " << i;
    }
}

TEST_P(AvxWorkedValues, CrossfadeOverflowsOnlyInTheFusedBlockPart)
{
    // 17 elements: 0..15 in the block part, 16 in the tail.
    const float big = 3e38f;
    std::vector<float> a(17, big), b(17, big), g(17, 1.0f), d(17);
    k->vCrossfade(a.data(), b.data(), g.data(), d.data(), 17);
    EXPECT_EQ(d[0], GetParam().fused ? std::numeric_limits<float>::infinity() : big);
    EXPECT_EQ(d[16], big);
}

TEST_P(AvxWorkedValues, SelectionByOrderedComparison)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const unsigned n : {1u, 32u, 33u})
    {
        std::vector<float> x(n, nan), d(n);
        k->vClip(x.data(), -1.0f, 1.0f, d.data(), n);
        EXPECT_EQ(d[n - 1], 1.0f) << "NaN clips to the upper bound, n " << n;
        std::fill(x.begin(), x.end(), 1.0f);
        k->vThreshSignedConst(x.data(), 1.0f, 2.0f, d.data(), n);
        EXPECT_EQ(d[0], 2.0f) << "equality passes the threshold, n " << n;
        EXPECT_EQ(d[n - 1], 2.0f) << "equality passes the threshold, n " << n;
    }
}

TEST_P(AvxWorkedValues, QuadraticInterpolation)
{
    // 37 positions: a whole block of 32, then a tail of 5; a NaN position
    // reads the first three entries and gives NaN.
    const float table[] = {10.0f, 20.0f, 40.0f, 80.0f};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float positions[] = {1.0f, 2.0f, 0.0f, 1.5f, 0.5f, nan};
    const float expected[] = {20.0f, 40.0f, 10.0f, 28.75f, 13.75f, nan};
    std::vector<float> p(37), d(37);
    for (unsigned i = 0; i < 37; ++i)
        p[i] = positions[i % 6];
    k->vInterpQuad(table, p.data(), d.data(), 37);
    for (unsigned i = 0; i < 37; ++i)
    {
        if (std::isnan(expected[i % 6]))
            EXPECT_TRUE(std::isnan(d[i])) << "index " << i;
        else
            EXPECT_EQ(d[i], expected[i % 6]) << "at " << p[i] << ", index " << i;
    }
}

TEST_P(AvxWorkedValues, TriangleNormRoundsDifferentlyInBlockAndTail)
{
    const float odd = 8388609.0f; // 2^23 + 1
    std::vector<float> x(9, odd), d(9);
    k->vTriNorm(x.data(), d.data(), 9);
    EXPECT_EQ(d[0], 2.0f);
    EXPECT_EQ(d[8], 0.0f);
}

TEST_P(AvxWorkedValues, TableLookUpsHoldOrExtendTheEnds)
{
    // 40 positions: a whole block of 32 floats, then a tail of 8.
    const float table[] = {0.0f, 10.0f, 20.0f};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float x[] = {-1.0f, 0.25f, 2.0f, 7.0f, nan, 3.0f, 1.5f, 0.0f};
    const float held[] = {0.0f, 2.5f, 20.0f, 20.0f, 0.0f, 20.0f, 15.0f, 0.0f};
    const float extended[] = {-10.0f, 2.5f, 20.0f, 70.0f, nan, 30.0f, 15.0f, 0.0f};
    std::vector<float> in(40), d(40), e(40);
    for (unsigned i = 0; i < 40; ++i)
        in[i] = x[i % 8];
    k->vTabi(in.data(), 1.0f, 0.0f, table, 3, d.data(), 40);
    k->vTabiExtrp(in.data(), 1.0f, 0.0f, table, 3, e.data(), 40);
    for (unsigned i = 0; i < 40; ++i)
    {
        EXPECT_EQ(d[i], held[i % 8]) << "held at " << in[i] << ", index " << i;
        if (std::isnan(extended[i % 8]))
            EXPECT_TRUE(std::isnan(e[i])) << "index " << i;
        else
            EXPECT_EQ(e[i], extended[i % 8]) << "extended at " << in[i] << ", index " << i;
    }
}

TEST_P(AvxWorkedValues, PolynomialByAscendingPowers)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> x(9, 2.0f), d(9);
    const float quadratic[] = {2.0f, 3.0f, 1.0f};
    k->vPoly(x.data(), quadratic, 3, d.data(), 9);
    EXPECT_EQ(d, std::vector<float>(9, 15.0f));
    // One coefficient: x is not read.
    std::fill(x.begin(), x.end(), nan);
    const float constant[] = {7.0f};
    k->vPoly(x.data(), constant, 1, x.data(), 9);
    EXPECT_EQ(x, std::vector<float>(9, 7.0f));
}

TEST_P(AvxWorkedValues, IntegerFormsWrapAndTruncate)
{
    // 40 elements: blocks of 32 (float factors), 16 (double factors and the
    // integer scalar forms), then single elements.
    const int values[] = {7, -7, 16777217, 2147483647, 5};
    const float factors[] = {0.5f, 0.5f, 1.0f, 1.0f, std::numeric_limits<float>::quiet_NaN()};
    const int wantFloat[] = {3, -3, 16777216, INT_MIN, INT_MIN};
    const int wantDouble[] = {3, -3, 16777217, 2147483647, INT_MIN};
    std::vector<int> a(40), d(40), dd(40);
    std::vector<float> b(40);
    std::vector<double> bd(40);
    for (unsigned i = 0; i < 40; ++i)
    {
        a[i] = values[i % 5];
        b[i] = factors[i % 5];
        bd[i] = b[i];
    }
    k->vMul(a.data(), b.data(), d.data(), 40);
    k->vMul(a.data(), bd.data(), dd.data(), 40);
    for (unsigned i = 0; i < 40; ++i)
    {
        EXPECT_EQ(d[i], wantFloat[i % 5]) << "float factor, index " << i;
        EXPECT_EQ(dd[i], wantDouble[i % 5]) << "double factor, index " << i;
    }

    std::vector<int> big(40, INT_MAX), sum(40), square(40, 65536), product(40);
    k->vsAdd(big.data(), 1, sum.data(), 40);
    k->vsMul(square.data(), 65536, product.data(), 40);
    EXPECT_EQ(sum, std::vector<int>(40, INT_MIN));
    EXPECT_EQ(product, std::vector<int>(40, 0));
}

INSTANTIATE_TEST_SUITE_P(Sets, AvxWorkedValues, ::testing::Values(Set{"Avx", false}, Set{"AvxFma", true}),
                         [](const ::testing::TestParamInfo<Set>& info) { return std::string(info.param.name); });
} // namespace
