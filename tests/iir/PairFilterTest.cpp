// Two (fltsIIR2_32f_I) or four (fltsIIR4_32f_I) float blocks through as many
// states in one call: in every variant the results, the delay lines and the
// statuses must be those of single calls, to the bit, whichever path the
// call takes.
#include "IIRTestSupport.h"
#include "TestStates.h"

#include <gtest/gtest.h>

#include <cpuid.h>
#include <memory>

using namespace iirtest;

namespace {

std::vector<float> delayLine(const IIRVariantTable& v, const IIRState_32f* s, int32_t sections)
{
    std::vector<float> d(size_t(2 * sections));
    EXPECT_EQ(v.entry.fltsIIRGetDlyLine_32f(s, d.data()), 0);
    return d;
}

std::vector<float> randomDelays(int32_t sections, std::mt19937& rng)
{
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    std::vector<float> out(size_t(2 * sections));
    for (float& x : out)
        x = d(rng);
    return out;
}

// Filters the two signals in calls of the given lengths, once pairwise and
// once one state after the other, and expects identical samples and delay
// lines. The states start from the given delay lines.
void expectPairEqualsSingles(const IIRVariantTable& v, const std::vector<float>& tapsA, const std::vector<float>& tapsB,
                             const std::vector<float>& delayA, const std::vector<float>& delayB,
                             const std::vector<int32_t>& lengths, const std::string& what)
{
    const std::vector<float> inA = noise<float>(3000, 11);
    const std::vector<float> inB = noise<float>(3000, 12);
    BiquadState<float> pairA(v, tapsA, delayA.data()), pairB(v, tapsB, delayB.data());
    BiquadState<float> oneA(v, tapsA, delayA.data()), oneB(v, tapsB, delayB.data());
    ASSERT_EQ(pairA.status(), 0);
    ASSERT_EQ(pairB.status(), 0);
    std::vector<float> pa = inA, pb = inB, sa = inA, sb = inB;
    size_t done = 0;
    for (size_t call = 0; done < inA.size(); ++call) {
        const int32_t len = int32_t(std::min<size_t>(size_t(lengths[call % lengths.size()]), inA.size() - done));
        ASSERT_EQ(v.entry.fltsIIR2_32f_I(pa.data() + done, pb.data() + done, len, pairA.get(), pairB.get()), 0);
        ASSERT_EQ(v.entry.fltsIIR_32f_I(sa.data() + done, len, oneA.get()), 0);
        ASSERT_EQ(v.entry.fltsIIR_32f_I(sb.data() + done, len, oneB.get()), 0);
        done += size_t(len);
    }
    EXPECT_TRUE(bitIdentical(pa, sa)) << what;
    EXPECT_TRUE(bitIdentical(pb, sb)) << what;
    EXPECT_TRUE(bitIdentical(delayLine(v, pairA.get(), pairA.sections()), delayLine(v, oneA.get(), oneA.sections())))
        << what;
    EXPECT_TRUE(bitIdentical(delayLine(v, pairB.get(), pairB.sections()), delayLine(v, oneB.get(), oneB.sections())))
        << what;
}

TEST(PairFilter, MatchesTwoSingleCallsBitForBitInEveryVariant)
{
    for (int n = 1; n <= 4; ++n) {
        std::mt19937 rng(300 + n);
        const std::vector<float> tapsA = randomTaps<float>(n, rng);
        const std::vector<float> tapsB = randomTaps<float>(n, rng);
        const std::vector<float> delayA = randomDelays(n, rng);
        const std::vector<float> delayB = randomDelays(n, rng);
        // Around the switch to the two passes, the 4-sample steps of the
        // recursion, the driver's 1024-sample blocks, and mixed calls.
        const std::vector<std::vector<int32_t>> lengths = {
            {1}, {4 * n}, {4 * n + 1}, {4 * n + 3}, {4 * n + 6}, {512}, {1023}, {1025}, {3000}, randomCallLengths(40, n, rng)};
        for (int v = 0; v < 4; ++v)
            for (const std::vector<int32_t>& l : lengths)
                expectPairEqualsSingles(*kVariants[v], tapsA, tapsB, delayA, delayB, l,
                                        variantName(v) + ", " + std::to_string(n) + " sections, first call of " +
                                            std::to_string(l[0]));
    }
}

TEST(PairFilter, TheKWeightingPairThroughTheDispatcherMatchesSingleCalls)
{
    const std::vector<float> taps = kWeightingTaps<float>();
    // States share one format in every variant; the dispatcher's variant filters.
    const IIRVariantTable& v = *kVariants[0];
    std::vector<float> a = noise<float>(4096, 5), b = noise<float>(4096, 6);
    std::vector<float> a1 = a, b1 = b;
    BiquadState<float> pa(v, taps), pb(v, taps), sa(v, taps), sb(v, taps);
    for (size_t i = 0; i < a.size(); i += 512) {
        ASSERT_EQ(fltsIIR2_32f_I(a.data() + i, b.data() + i, 512, pa.get(), pb.get()), 0);
        ASSERT_EQ(fltsIIR_32f_I(a1.data() + i, 512, sa.get()), 0);
        ASSERT_EQ(fltsIIR_32f_I(b1.data() + i, 512, sb.get()), 0);
    }
    EXPECT_TRUE(bitIdentical(a, a1));
    EXPECT_TRUE(bitIdentical(b, b1));
}

TEST(PairFilter, PairsThatCannotRunSideBySideAreFilteredOneAfterTheOther)
{
    std::mt19937 rng(77);
    const std::vector<float> two = randomTaps<float>(2, rng);
    const std::vector<float> three = randomTaps<float>(3, rng);
    for (int v = 0; v < 4; ++v) {
        const IIRVariantTable& t = *kVariants[v];
        const std::vector<float> in = noise<float>(700, 3);
        {
            // Different section counts.
            BiquadState<float> a(t, two), b(t, three), a1(t, two), b1(t, three);
            std::vector<float> x = in, y = in, x1 = in, y1 = in;
            EXPECT_EQ(t.entry.fltsIIR2_32f_I(x.data(), y.data(), 700, a.get(), b.get()), 0);
            t.entry.fltsIIR_32f_I(x1.data(), 700, a1.get());
            t.entry.fltsIIR_32f_I(y1.data(), 700, b1.get());
            EXPECT_TRUE(bitIdentical(x, x1) && bitIdentical(y, y1)) << variantName(v);
        }
        {
            // One state for both blocks: the second continues where the first ended.
            BiquadState<float> s(t, two), s1(t, two);
            std::vector<float> x = in, y = in, x1 = in, y1 = in;
            EXPECT_EQ(t.entry.fltsIIR2_32f_I(x.data(), y.data(), 700, s.get(), s.get()), 0);
            t.entry.fltsIIR_32f_I(x1.data(), 700, s1.get());
            t.entry.fltsIIR_32f_I(y1.data(), 700, s1.get());
            EXPECT_TRUE(bitIdentical(x, x1) && bitIdentical(y, y1)) << variantName(v);
        }
        {
            // One array for both states: filtered by the first, then the second.
            BiquadState<float> a(t, two), b(t, two), a1(t, two), b1(t, two);
            std::vector<float> x = in, x1 = in;
            EXPECT_EQ(t.entry.fltsIIR2_32f_I(x.data(), x.data(), 700, a.get(), b.get()), 0);
            t.entry.fltsIIR_32f_I(x1.data(), 700, a1.get());
            t.entry.fltsIIR_32f_I(x1.data(), 700, b1.get());
            EXPECT_TRUE(bitIdentical(x, x1)) << variantName(v);
        }
        {
            // A direct-form-I cascade with a transposed one: the first's own path.
            DirectFormIBiquad df1(kWeightingTaps<float>());
            BiquadState<float> b(t, two), b1(t, two);
            DirectFormIBiquad df1Single(kWeightingTaps<float>());
            std::vector<float> x = in, y = in, x1 = in, y1 = in;
            EXPECT_EQ(t.entry.fltsIIR2_32f_I(x.data(), y.data(), 700, df1.get(), b.get()), 0);
            t.entry.fltsIIR_32f_I(x1.data(), 700, df1Single.get());
            t.entry.fltsIIR_32f_I(y1.data(), 700, b1.get());
            EXPECT_TRUE(bitIdentical(x, x1) && bitIdentical(y, y1)) << variantName(v);
        }
    }
}

TEST(PairFilter, RefusesNullPointersAndEmptyBlocksWithoutFiltering)
{
    std::mt19937 rng(5);
    const std::vector<float> taps = randomTaps<float>(2, rng);
    for (int v = 0; v < 4; ++v) {
        const IIRVariantTable& t = *kVariants[v];
        BiquadState<float> a(t, taps), b(t, taps);
        std::vector<float> x = noise<float>(64, 1), y = noise<float>(64, 2);
        const std::vector<float> x0 = x, y0 = y;
        EXPECT_EQ(t.entry.fltsIIR2_32f_I(nullptr, y.data(), 64, a.get(), b.get()), -8);
        EXPECT_EQ(t.entry.fltsIIR2_32f_I(x.data(), nullptr, 64, a.get(), b.get()), -8);
        EXPECT_EQ(t.entry.fltsIIR2_32f_I(x.data(), y.data(), 64, nullptr, b.get()), -8);
        EXPECT_EQ(t.entry.fltsIIR2_32f_I(x.data(), y.data(), 64, a.get(), nullptr), -8);
        EXPECT_EQ(t.entry.fltsIIR2_32f_I(x.data(), y.data(), 0, a.get(), b.get()), -6);
        EXPECT_EQ(t.entry.fltsIIR2_32f_I(x.data(), y.data(), -3, a.get(), b.get()), -6);
        EXPECT_TRUE(bitIdentical(x, x0) && bitIdentical(y, y0)) << variantName(v);
        EXPECT_TRUE(bitIdentical(delayLine(t, a.get(), 2), std::vector<float>(4, 0.0f))) << variantName(v);
    }
}

// Four blocks in one call against the same states filtered one by one, in
// calls of the given lengths.
void expectQuadEqualsSingles(const IIRVariantTable& v, const std::vector<std::vector<float>>& taps,
                             const std::vector<int32_t>& lengths, const std::string& what)
{
    std::vector<std::unique_ptr<BiquadState<float>>> quad, one;
    std::vector<std::vector<float>> q, s;
    for (int c = 0; c < 4; ++c) {
        quad.push_back(std::make_unique<BiquadState<float>>(v, taps[size_t(c)]));
        one.push_back(std::make_unique<BiquadState<float>>(v, taps[size_t(c)]));
        q.push_back(noise<float>(3000, uint32_t(20 + c)));
        s.push_back(q.back());
    }
    size_t done = 0;
    for (size_t call = 0; done < q[0].size(); ++call) {
        const int32_t len = int32_t(std::min<size_t>(size_t(lengths[call % lengths.size()]), q[0].size() - done));
        float* const x[4] = {q[0].data() + done, q[1].data() + done, q[2].data() + done, q[3].data() + done};
        IIRState_32f* const st[4] = {quad[0]->get(), quad[1]->get(), quad[2]->get(), quad[3]->get()};
        ASSERT_EQ(v.entry.fltsIIR4_32f_I(x, len, st), 0) << what;
        for (int c = 0; c < 4; ++c)
            ASSERT_EQ(v.entry.fltsIIR_32f_I(s[size_t(c)].data() + done, len, one[size_t(c)]->get()), 0);
        done += size_t(len);
    }
    for (size_t c = 0; c < 4; ++c) {
        EXPECT_TRUE(bitIdentical(q[c], s[c])) << what << ", block " << c;
        EXPECT_TRUE(bitIdentical(delayLine(v, quad[c]->get(), quad[c]->sections()),
                                 delayLine(v, one[c]->get(), one[c]->sections())))
            << what << ", block " << c;
    }
}

TEST(QuadFilter, MatchesFourSingleCallsBitForBitInEveryVariant)
{
    std::mt19937 rng(900);
    const std::vector<float> two = randomTaps<float>(2, rng);
    const std::vector<float> three = randomTaps<float>(3, rng);
    const std::vector<float> k = kWeightingTaps<float>();
    std::mt19937 moreRng(901);
    const std::vector<float> one = randomTaps<float>(1, moreRng);
    const std::vector<float> four = randomTaps<float>(4, moreRng);
    // Side by side (one section count; sections may go through in pairs, the
    // second of a pair following the first step by step), and sets that fall
    // back to pairs of blocks.
    const std::vector<std::pair<std::string, std::vector<std::vector<float>>>> sets = {
        {"K-weighting x4", {k, k, k, k}},
        {"four cascades of 2 sections", {two, k, two, randomTaps<float>(2, rng)}},
        {"1 section", {one, one, one, one}},
        {"3 sections", {three, three, three, three}},
        {"4 sections", {four, four, four, four}},
        {"mixed section counts", {two, two, three, three}},
        {"one odd section count", {two, three, two, two}}};
    // Lengths around the switch to the two passes for 1, 2 and 3 sections
    // (4n and 4n + 1), every remainder of the 4-output steps after it, the
    // driver's 1024-sample blocks, and mixed calls.
    const std::vector<std::vector<int32_t>> lengths = {{1},  {4},   {5},    {6},    {7},    {8},
                                                       {9},  {10},  {11},   {12},   {13},   {14},
                                                       {15}, {16},  {512},  {1024}, {1025}, {1027},
                                                       randomCallLengths(40, 2, rng), randomCallLengths(40, 3, moreRng)};
    for (int v = 0; v < 4; ++v)
        for (const auto& [name, taps] : sets)
            for (const std::vector<int32_t>& l : lengths)
                expectQuadEqualsSingles(*kVariants[v], taps, l,
                                        variantName(v) + ", " + name + ", first call of " + std::to_string(l[0]));
}

TEST(QuadFilter, RefusesNullPointersAndEmptyBlocksWithoutFiltering)
{
    const std::vector<float> taps = kWeightingTaps<float>();
    for (int v = 0; v < 4; ++v) {
        const IIRVariantTable& t = *kVariants[v];
        BiquadState<float> a(t, taps), b(t, taps), c(t, taps), d(t, taps);
        std::vector<float> x = noise<float>(64, 1);
        const std::vector<float> x0 = x;
        std::vector<float> y = x, z = x, w = x;
        float* const blocks[4] = {x.data(), y.data(), z.data(), w.data()};
        float* const withNull[4] = {x.data(), y.data(), nullptr, w.data()};
        IIRState_32f* const states[4] = {a.get(), b.get(), c.get(), d.get()};
        IIRState_32f* const withNullState[4] = {a.get(), b.get(), c.get(), nullptr};
        EXPECT_EQ(t.entry.fltsIIR4_32f_I(nullptr, 64, states), -8);
        EXPECT_EQ(t.entry.fltsIIR4_32f_I(blocks, 64, nullptr), -8);
        EXPECT_EQ(t.entry.fltsIIR4_32f_I(withNull, 64, states), -8);
        EXPECT_EQ(t.entry.fltsIIR4_32f_I(blocks, 64, withNullState), -8);
        EXPECT_EQ(t.entry.fltsIIR4_32f_I(blocks, 0, states), -6);
        EXPECT_TRUE(bitIdentical(x, x0) && bitIdentical(y, x0) && bitIdentical(z, x0) && bitIdentical(w, x0))
            << variantName(v);
    }
}

// Legacy-SSE code (the baseline kernel set) that runs while the upper halves
// of the vector registers are dirty runs several times slower on some
// processors: a filter call that uses 256-bit vectors must leave them clean.
// XGETBV(1) reports which register states are in use (where the processor
// can say so).
bool upperHalvesInUse(bool& known)
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    known = __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & (1u << 27)) != 0 &&
            __get_cpuid_count(13, 1, &eax, &ebx, &ecx, &edx) && (eax & (1u << 2)) != 0;
    if (!known)
        return false;
    unsigned lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1u));
    return (lo & ((1u << 2) | (1u << 6))) != 0; // YMM upper halves, ZMM upper halves
}

TEST(PairFilter, LeavesTheUpperHalvesOfTheVectorRegistersClean)
{
    const std::vector<float> taps = kWeightingTaps<float>();
    bool known = false;
    upperHalvesInUse(known);
    if (!known)
        GTEST_SKIP() << "the processor does not report the register states in use";
    for (int v = 1; v < 4; ++v) {
        const IIRVariantTable& t = *kVariants[v];
        BiquadState<float> a(t, taps), b(t, taps);
        std::vector<float> x = noise<float>(512, 1), y = noise<float>(512, 2);
        ASSERT_EQ(t.entry.fltsIIR2_32f_I(x.data(), y.data(), 512, a.get(), b.get()), 0);
        EXPECT_FALSE(upperHalvesInUse(known)) << variantName(v) << ", pair";
        ASSERT_EQ(t.entry.fltsIIR_32f_I(x.data(), 512, a.get()), 0);
        EXPECT_FALSE(upperHalvesInUse(known)) << variantName(v) << ", single";
        BiquadState<float> c(t, taps), d(t, taps);
        std::vector<float> z = noise<float>(512, 3), w = noise<float>(512, 4);
        float* const blocks[4] = {x.data(), y.data(), z.data(), w.data()};
        IIRState_32f* const states[4] = {a.get(), b.get(), c.get(), d.get()};
        ASSERT_EQ(t.entry.fltsIIR4_32f_I(blocks, 512, states), 0);
        EXPECT_FALSE(upperHalvesInUse(known)) << variantName(v) << ", four";
    }
}

} // namespace
