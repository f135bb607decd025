// Worked values of the AVX-512F kernel set: small fixtures whose exact
// results show where its main loops end, which estimate a quotient comes
// from, when a tail takes its 256-bit group, and the order in which long
// filters' tail outputs add. Skipped, with a message, on a processor that
// cannot run the set.

#include "vector/TLMAVX512F.h"
#include "vector/TLMCPUDetect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace
{
const TLMSIMD* avx512f()
{
    if (TLMCPUDetect::instrset_detect() < 9 || !TLMCPUDetect::hasFMA(TLMCPUDetect::processor()))
        return nullptr;
    static const std::unique_ptr<TLMSIMD> kernels(createTLMAVX512F());
    return kernels.get();
}

class Avx512fWorkedValues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        k = avx512f();
        if (k == nullptr)
            GTEST_SKIP() << "this processor cannot run the AVX-512F kernel set";
    }
    const TLMSIMD* k = nullptr;
};

constexpr float kInf = std::numeric_limits<float>::infinity();

/** `first` below `split`, `rest` from it on (NaN compares as NaN). */
template <typename T>
void expectPattern(const T* got, unsigned n, unsigned split, T first, T rest)
{
    for (unsigned i = 0; i < n; ++i)
    {
        const T want = i < split ? first : rest;
        if (std::isnan(want))
            EXPECT_TRUE(std::isnan(got[i])) << "index " << i << ": " << got[i];
        else
            EXPECT_EQ(got[i], want) << "index " << i;
    }
}

/** Storage with a 64-byte aligned start, so that the aligned loops run. */
template <typename T>
struct Block
{
    explicit Block(unsigned n, T value = T(0)) : storage(n + 64 / sizeof(T), value)
    {
        const auto shift = (64 - reinterpret_cast<std::uintptr_t>(storage.data()) % 64) % 64;
        p = storage.data() + shift / sizeof(T);
    }
    std::vector<T> storage;
    T* p;
};

TEST_F(Avx512fWorkedValues, QueriesReport512BitVectors)
{
    alignas(64) float f[32] = {};
    EXPECT_EQ(k->getAlignment(), 64u);
    EXPECT_TRUE(k->getIsAligned(f));
    EXPECT_FALSE(k->getIsAligned(f + 8)); // a multiple of 32 bytes only
    EXPECT_FALSE(k->getIsAligned(reinterpret_cast<const double*>(f + 8)));
    EXPECT_EQ(k->getNumParallel(static_cast<const float*>(nullptr)), 16u);
    EXPECT_EQ(k->getNumParallel(static_cast<const double*>(nullptr)), 8u);
}

TEST_F(Avx512fWorkedValues, ScalarByVectorQuotientOfZeros)
{
    // 16 in the main loop, 8 as a 256-bit group: both estimates give NaN for
    // a zero divisor, true division +inf. In place there is no group.
    Block<float> x(31), d(31, 7.0f);
    k->svDiv(1.0f, x.p, d.p, 31);
    expectPattern(d.p, 31, 24, std::numeric_limits<float>::quiet_NaN(), kInf);
    k->svDiv(1.0f, x.p, x.p, 31);
    expectPattern(x.p, 31, 16, std::numeric_limits<float>::quiet_NaN(), kInf);
}

TEST_F(Avx512fWorkedValues, ReciprocalOfInfinity)
{
    Block<float> x(20, kInf), d(20, 7.0f);
    k->vRec(x.p, d.p, 20);
    expectPattern(d.p, 20, 16, std::numeric_limits<float>::quiet_NaN(), 0.0f);
    EXPECT_FALSE(std::signbit(d.p[19]));
}

TEST_F(Avx512fWorkedValues, VectorByScalarQuotientTails)
{
    const float scaled = 5.0f * (1.0f / 3.0f);
    const float nearest = 5.0f / 3.0f;
    ASSERT_EQ(scaled, std::nextafter(nearest, 2.0f)); // one unit above
    Block<float> x(26, 5.0f), d(26);
    k->vsDiv(x.p, 3.0f, d.p, 25); // group 16 .. 23, one odd element 24
    expectPattern(d.p + 16, 9, 8, scaled, nearest);
    k->vsDiv(x.p, 3.0f, d.p, 26); // group, then two multiplied
    expectPattern(d.p + 16, 10, 10, scaled, scaled);

    const double scaledD = 5.0 * (1.0 / 3.0);
    const double nearestD = 5.0 / 3.0;
    ASSERT_EQ(scaledD, std::nextafter(nearestD, 1.0)); // one unit below
    Block<double> xd(10, 5.0), dd(10);
    k->vsDiv(xd.p, 3.0, dd.p, 8);
    expectPattern(dd.p, 8, 8, nearestD, nearestD);
    k->vsDiv(xd.p, 3.0, dd.p, 10);
    expectPattern(dd.p, 10, 8, nearestD, scaledD);
    k->vsDiv(xd.p, 3.0, dd.p, 6); // no main loop: six multiplied
    expectPattern(dd.p, 6, 6, scaledD, scaledD);
}

TEST_F(Avx512fWorkedValues, VectorQuotientKeeps256BitLoop)
{
    Block<float> a(9, 1.0f), b(9), d(9);
    k->vDiv(a.p, b.p, d.p, 9);
    expectPattern(d.p, 9, 8, std::numeric_limits<float>::quiet_NaN(), kInf);
}

TEST_F(Avx512fWorkedValues, SplitAccumulationMainLoopCoversSixteen)
{
    // (4097 + 4095i)^2 + 2: the split order gives 2^14 + 2, the tail order
    // (4097^2 + 2 rounded first) 2^14 + 3.
    for (const unsigned n : {12u, 16u})
    {
        Block<float> re(n, 4097.0f), im(n, 4095.0f), cRe(n, 2.0f), cIm(n, 0.0f);
        k->zvMulAdd(re.p, im.p, re.p, im.p, cRe.p, cIm.p, n);
        const float want = n == 16 ? 16386.0f : 16387.0f;
        expectPattern(cRe.p, n, n, want, want);
    }
    // Double, two accumulators: 8 doubles in the main loop, so n = 6 is all tail.
    const double big = 134217728.0; // 2^27
    Block<double> re(6, big + 1), im(6, big - 1), dRe(6, 2.0), dIm(6, 0.0), eRe(6, 2.0), eIm(6, 0.0);
    k->zvMulAdd2(re.p, im.p, re.p, im.p, re.p, im.p, dRe.p, dIm.p, eRe.p, eIm.p, 6);
    expectPattern(dRe.p, 6, 6, 4 * big + 3, 4 * big + 3);
    expectPattern(eRe.p, 6, 6, 4 * big + 3, 4 * big + 3);
}

TEST_F(Avx512fWorkedValues, LongFilterTailOutputsFoldLanes)
{
    // Taps 1 and 9 meet in the fold before tap 0: their sum 2^-23 survives.
    for (const unsigned taps : {64u, 63u})
    {
        std::vector<float> src(72, 1.0f), filter(taps, 0.0f), dst(9);
        filter[0] = 1.0f;
        filter[1] = filter[9] = std::ldexp(1.0f, -24);
        k->vConv(src.data(), 1, filter.data(), 1, dst.data(), 1, 9, taps);
        const float longer = 1.0f + std::ldexp(1.0f, -23);
        expectPattern(dst.data(), 9, 8, longer, taps == 64 ? longer : 1.0f);
    }
}

TEST_F(Avx512fWorkedValues, ThresholdGroupAndQuadraticInterpolation)
{
    Block<float> x(40, 1.0f), d(40);
    k->vThreshSignedConst(x.p, 1.0f, 2.0f, d.p, 40);
    expectPattern(d.p, 40, 40, 2.0f, 2.0f);

    const float table[] = {10, 20, 40, 80};
    const float positions[] = {0.5f, 1.5f, 2.5f, std::numeric_limits<float>::quiet_NaN()};
    float out[4];
    k->vInterpQuad(table, positions, out, 4);
    EXPECT_EQ(out[0], 13.75f);
    EXPECT_EQ(out[1], 28.75f);
    EXPECT_EQ(out[2], 57.5f);
    EXPECT_TRUE(std::isnan(out[3]));
}
} // namespace

namespace
{
TEST_F(Avx512fWorkedValues, ArraysOnlyThirtyTwoByteAlignedGiveTheSameBits)
{
    // 64-byte starts take the aligned 512-bit loops, starts 32 bytes further
    // the unaligned ones (and still the aligned 256-bit ones).
    constexpr unsigned n = 77;
    Block<float> a(n), b(n), d(n), a2(n + 8), b2(n + 8), e(n + 8);
    for (unsigned i = 0; i < n; ++i)
    {
        a.p[i] = std::sin(0.37f * float(i)) * 3.0f;
        b.p[i] = std::cos(0.11f * float(i)) + 1.5f;
    }
    const float table[] = {0.0f, 1.0f, 4.0f, 9.0f, 16.0f, 25.0f};
    const float coeffs[] = {0.1f, -0.3f, 0.7f, -1.1f, 1.3f, 0.9f};
    auto same = [&](const char* what, auto run) {
        std::copy(a.p, a.p + n, a2.p + 8);
        std::copy(b.p, b.p + n, b2.p + 8);
        run(a.p, b.p, d.p);
        run(a2.p + 8, b2.p + 8, e.p + 8);
        for (unsigned i = 0; i < n; ++i)
            ASSERT_EQ(std::memcmp(d.p + i, e.p + 8 + i, sizeof(float)), 0) << what << ", index " << i;
    };
    same("vAdd", [&](float* x, float* y, float* z) { k->vAdd(x, y, z, n); });
    same("vPoly", [&](float* x, float*, float* z) { k->vPoly(x, coeffs, 6, z, n); });
    same("svDiv", [&](float*, float* y, float* z) { k->svDiv(2.5f, y, z, n); });
    same("vTabi", [&](float* x, float*, float* z) { k->vTabi(x, 0.9f, 2.0f, table, 6, z, n); });
    same("dotProduct", [&](float* x, float* y, float* z) { k->dotProduct(x, y, z, n); });
}
} // namespace
