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
    const float table[] = {10.0f, 20.0f, 40.0f, 80.0f};
    const float positions[] = {1.0f, 2.0f, 0.0f, 1.5f, 0.5f};
    float d[5] = {};
    k->vInterpQuad(table, positions, d, 5);
    const float expected[] = {20.0f, 40.0f, 10.0f, 28.75f, 13.75f};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(d[i], expected[i]) << "at " << positions[i];
}

TEST_P(AvxWorkedValues, TriangleNormRoundsDifferentlyInBlockAndTail)
{
    const float odd = 8388609.0f; // 2^23 + 1
    std::vector<float> x(9, odd), d(9);
    k->vTriNorm(x.data(), d.data(), 9);
    EXPECT_EQ(d[0], 2.0f);
    EXPECT_EQ(d[8], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Sets, AvxWorkedValues, ::testing::Values(Set{"Avx", false}, Set{"AvxFma", true}),
                         [](const ::testing::TestParamInfo<Set>& info) { return std::string(info.param.name); });
} // namespace
