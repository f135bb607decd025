// Biquad cascades: the portable recursion and the cascade on the IIR engine,
// for float and double: pass-through, agreement, filter memory across
// coefficient changes, copies, changing stage counts, and the fallback when
// the engine refuses the taps.
#include "vector/vTLM_biquad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace
{

using namespace vTLM_biquad;

// Coefficient rows (b0 b1 b2 a1 a2) of stable sections at 48 kHz: a
// low-pass, a peaking boost and a high-pass (audio-cookbook forms).
std::vector<double> sections(unsigned count)
{
    const double pi = 3.141592653589793;
    std::vector<double> rows;
    // Divides all five taps by a0, so each row is normalised and a0 itself is never stored;
    // `count` sections give 5·count doubles.
    auto add = [&rows](double b0, double b1, double b2, double a0, double a1, double a2) {
        for (double v : {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0})
            rows.push_back(v);
    };
    for (unsigned k = 0; k < count; ++k)
    {
        // Section k sits at 300 + 900·k Hz with Q 0.8: k = 0 gives 300 Hz and w = 2π·300/48000 ≈
        // 0.0393; k = 1 gives 1200 Hz, k = 2 gives 2100 Hz.
        const double w = 2 * pi * (300.0 + 900.0 * k) / 48000.0, cw = std::cos(w), alpha = std::sin(w) / (2 * 0.8);
        // The shape cycles with k, so five sections are low-pass, peak, high-pass, low-pass, peak.
        switch (k % 3)
        {
        case 0:
            add((1 - cw) / 2, 1 - cw, (1 - cw) / 2, 1 + alpha, -2 * cw, 1 - alpha);
            break;
        case 1:
        {
            // A is the cookbook amplitude 10^(gain/40) for a 6 dB boost, about 1.41.
            const double A = std::pow(10.0, 6.0 / 40.0);
            add(1 + alpha * A, -2 * cw, 1 - alpha * A, 1 + alpha / A, -2 * cw, 1 - alpha / A);
            break;
        }
        default:
            add((1 + cw) / 2, -(1 + cw), (1 + cw) / 2, 1 + alpha, -2 * cw, 1 - alpha);
        }
    }
    return rows;
}

template <typename T>
std::vector<T> noise(std::size_t n, std::uint32_t seed)
{
    // A fixed seed gives every test the same input on each run; samples are uniform between -1 and
    // 1.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<T> x(n);
    for (auto& v : x)
        v = static_cast<T>(d(rng));
    return x;
}

// Filters x in blocks of random lengths (0 included).
template <typename T>
void processInBlocks(Biquad<T>& cascade, std::vector<T>& x, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    for (std::size_t i = 0; i < x.size();)
    {
        // Lengths run from 0 to 299 and are cut to what is left, so zero-length calls and block
        // edges at many offsets are both exercised.
        const std::size_t n = std::min<std::size_t>(rng() % 300, x.size() - i);
        cascade.process(x.data() + i, static_cast<unsigned>(n));
        i += n;
    }
}

template <typename T>
double tolerance()
{
    // Float gets 1e-4 and double 1e-11, room for the filter kinds rounding differently.
    return std::is_same_v<T, float> ? 1e-4 : 1e-11;
}

template <typename T>
void expectNear(const std::vector<T>& a, const std::vector<T>& b, double tol)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR(a[i], b[i], tol * std::max(1.0, std::abs(static_cast<double>(a[i])))) << "sample " << i;
}

template <typename T>
class Cascade : public testing::Test
{
};
using SampleTypes = testing::Types<float, double>;
// Every test below runs once for float and once for double.
TYPED_TEST_SUITE(Cascade, SampleTypes);

TYPED_TEST(Cascade, WithoutStagesSamplesPassUntouched)
{
    using T = TypeParam;
    const auto input = noise<T>(100, 1);
    // Room for three stages but no coefficients set, plus a default Vectorized; each must leave
    // the samples bit for bit as they were.
    Scalar<T> scalar(3);
    Vectorized<T> vectorized(3);
    Vectorized<T> empty;
    for (Biquad<T>* c : {static_cast<Biquad<T>*>(&scalar), static_cast<Biquad<T>*>(&vectorized),
                         static_cast<Biquad<T>*>(&empty)})
    {
        auto x = input;
        c->process(x.data(), 100);
        EXPECT_EQ(input, x);
    }

    // Back to no stages after filtering: pass-through again, memory reads as zeros.
    const auto rows = sections(2);
    vectorized.setCoefficients(2, rows.data());
    auto x = input;
    vectorized.process(x.data(), 100);
    // A stage count of zero after real filtering must again pass samples through untouched.
    vectorized.setCoefficients(0, rows.data());
    x = input;
    vectorized.process(x.data(), 100);
    EXPECT_EQ(input, x);
    // Filled with 7 first: the check expects getDelays to overwrite all six slots, two for each of
    // the three stages of room, with zeros.
    std::vector<T> delays(6, T(7));
    vectorized.getDelays(delays.data());
    EXPECT_EQ(std::vector<T>(6, T(0)), delays);
}

TYPED_TEST(Cascade, OneStageWithHalfGainHalvesEverySample)
{
    using T = TypeParam;
    // b0 = 0.5 with every other tap zero gives y[n] = 0.5·x[n]; halving is exact in binary
    // floating point, so exact equality is expected.
    const double half[] = {0.5, 0, 0, 0, 0};
    const auto input = noise<T>(37, 2);
    Scalar<T> scalar(1);
    Vectorized<T> vectorized(1);
    for (Biquad<T>* c : {static_cast<Biquad<T>*>(&scalar), static_cast<Biquad<T>*>(&vectorized)})
    {
        c->setCoefficients(1, half);
        auto x = input;
        c->process(x.data(), 37);
        for (std::size_t i = 0; i < x.size(); ++i)
            EXPECT_EQ(input[i] * T(0.5), x[i]);
    }
    // These taps must be accepted by the engine rather than falling back.
    EXPECT_TRUE(vectorized.usesEngine());
}

TYPED_TEST(Cascade, PortableAndEngineAgreeOverRandomBlocks)
{
    using T = TypeParam;
    for (unsigned stages : {1u, 2u, 5u})
    {
        // Labels any failure with the stage count being tried.
        SCOPED_TRACE(stages);
        const auto rows = sections(stages);
        Scalar<T> scalar(stages);
        Biquad<T> portable(stages);
        Vectorized<T> vectorized(stages);
        scalar.setCoefficients(stages, rows.data());
        portable.setCoefficients(stages, rows.data());
        vectorized.setCoefficients(stages, rows.data());

        auto a = noise<T>(5000, 3), b = a, c = a;
        // Different seeds split the input at different places, so agreement also shows that block
        // boundaries leave the result unchanged.
        processInBlocks(scalar, a, 10);
        processInBlocks(portable, b, 11);
        processInBlocks(vectorized, c, 12);
        expectNear(a, b, tolerance<T>());
        expectNear(a, c, tolerance<T>());

        // Two delay values per stage; comparing them checks the carried memory as well as the
        // output.
        std::vector<T> da(2 * stages), dc(2 * stages);
        scalar.getDelays(da.data());
        vectorized.getDelays(dc.data());
        expectNear(da, dc, tolerance<T>());
    }
}

TYPED_TEST(Cascade, SingleStageUnrolledPathMatchesSampleBySample)
{
    using T = TypeParam;
    const auto rows = sections(1);
    Biquad<T> grouped(1), single(1);
    grouped.setCoefficients(1, rows.data());
    single.setCoefficients(1, rows.data());
    auto a = noise<T>(19, 4), b = a;
    grouped.process(a.data(), 19); // two groups of 8, then 3 samples
    // The reference runs one sample at a time through processSample.
    for (auto& v : b)
        single.processSample(&v);
    expectNear(a, b, tolerance<T>());
}

TYPED_TEST(Cascade, SettingTheSameCoefficientsMidStreamChangesNothing)
{
    using T = TypeParam;
    const auto rows = sections(3);
    Scalar<T> s1(3), s2(3);
    Vectorized<T> v1(3), v2(3);
    for (Biquad<T>* c : {static_cast<Biquad<T>*>(&s1), static_cast<Biquad<T>*>(&s2),
                         static_cast<Biquad<T>*>(&v1), static_cast<Biquad<T>*>(&v2)})
        c->setCoefficients(3, rows.data());
    const auto input = noise<T>(1000, 5);
    auto a = input, b = input, c = input, d = input;
    s1.process(a.data(), 500);
    s2.process(b.data(), 500);
    v1.process(c.data(), 500);
    v2.process(d.data(), 500);
    // Unchanged rows go to only one filter of each pair; exact equality afterwards shows
    // setCoefficients then neither clears nor alters the memory.
    s2.setCoefficients(3, rows.data());
    v2.setCoefficients(3, rows.data());
    s1.process(a.data() + 500, 500);
    s2.process(b.data() + 500, 500);
    v1.process(c.data() + 500, 500);
    v2.process(d.data() + 500, 500);
    EXPECT_EQ(a, b);
    EXPECT_EQ(c, d);
}

TYPED_TEST(Cascade, CopyAndAssignmentContinueLikeTheSource)
{
    using T = TypeParam;
    const auto rows = sections(2);
    const auto input = noise<T>(800, 6);

    Scalar<T> scalar(2);
    Vectorized<T> vectorized(2);
    scalar.setCoefficients(2, rows.data());
    vectorized.setCoefficients(2, rows.data());
    auto s = input, v = input;
    scalar.process(s.data(), 400);
    vectorized.process(v.data(), 400);

    // Copy-constructs the base type from a Scalar; it must carry coefficients and memory so that
    // its second half matches bit for bit.
    Biquad<T> scalarCopy(scalar);
    Vectorized<T> vectorizedCopy(vectorized);
    Vectorized<T> assigned(5); // another capacity: the engine buffer is rebuilt
    assigned = vectorized;
    Biquad<T> assignedPortable(1);
    // The target has room for one stage and takes on the source's two.
    assignedPortable = scalar;

    // Each copy starts from the first half already filtered, so only the second halves differ in
    // which filter processes them.
    auto s2 = s, v2 = v, v3 = v, s3 = s;
    scalar.process(s.data() + 400, 400);
    scalarCopy.process(s2.data() + 400, 400);
    assignedPortable.process(s3.data() + 400, 400);
    vectorized.process(v.data() + 400, 400);
    vectorizedCopy.process(v2.data() + 400, 400);
    assigned.process(v3.data() + 400, 400);
    EXPECT_EQ(s, s2);
    EXPECT_EQ(s, s3);
    EXPECT_EQ(v, v2);
    EXPECT_EQ(v, v3);
    // Assignment takes the source's room of two, not the five the target was built with.
    EXPECT_EQ(2u, assigned.maxStages());
}

// 2 -> 1 -> 2 stages: stage 0 keeps its memory, stage 1 comes back at rest.
TYPED_TEST(Cascade, StageCountTwoOneTwoRestartsTheReturningStage)
{
    using T = TypeParam;
    const auto rows = sections(2);
    Scalar<T> scalar(2);
    Vectorized<T> vectorized(2);
    for (Biquad<T>* c : {static_cast<Biquad<T>*>(&scalar), static_cast<Biquad<T>*>(&vectorized)})
    {
        auto x = noise<T>(300, 7);
        c->setCoefficients(2, rows.data());
        // Filtering 100 samples leaves nonzero memory in both stages; before[2] is checked nonzero
        // so that the later zeros are not chance.
        c->process(x.data(), 100);
        std::vector<T> before(4), after(4);
        c->getDelays(before.data());
        // Dropping to one stage and returning to two must keep stage 0's two delays and restart
        // stage 1 from zero.
        c->setCoefficients(1, rows.data());
        c->setCoefficients(2, rows.data());
        c->getDelays(after.data());
        EXPECT_EQ(before[0], after[0]);
        EXPECT_EQ(before[1], after[1]);
        EXPECT_NE(T(0), before[2]);
        EXPECT_EQ(T(0), after[2]);
        EXPECT_EQ(T(0), after[3]);
    }
    // And both kinds go on to filter alike.
    auto a = noise<T>(300, 8), b = a;
    scalar.process(a.data(), 300);
    vectorized.process(b.data(), 300);
    expectNear(a, b, tolerance<T>());
}

TYPED_TEST(Cascade, AssignmentClearsTheMemoryOfStagesTheSourceDoesNotUse)
{
    using T = TypeParam;
    const auto rows = sections(2);
    Vectorized<T> target(2), source(2);
    Biquad<T> portableTarget(2), portableSource(2);
    target.setCoefficients(2, rows.data());
    portableTarget.setCoefficients(2, rows.data());
    source.setCoefficients(1, rows.data());
    portableSource.setCoefficients(1, rows.data());
    auto x = noise<T>(200, 9), y = x, z = x, w = x;
    target.process(x.data(), 200); // leaves memory in stage 1
    portableTarget.process(y.data(), 200);
    source.process(z.data(), 200);
    portableSource.process(w.data(), 200);

    // After assignment from a one-stage source and raising back to two stages, stage 1 must read
    // zero rather than the target's own leftover memory.
    target = source;
    portableTarget = portableSource;
    target.setCoefficients(2, rows.data());
    portableTarget.setCoefficients(2, rows.data());
    for (Biquad<T>* c : {static_cast<Biquad<T>*>(&target), static_cast<Biquad<T>*>(&portableTarget)})
    {
        std::vector<T> delays(4);
        c->getDelays(delays.data());
        EXPECT_EQ(T(0), delays[2]);
        EXPECT_EQ(T(0), delays[3]);
    }
}

TYPED_TEST(Cascade, TapsTheEngineRefusesFallBackToThePortableRecursion)
{
    using T = TypeParam;
    // b0 = 0: a pure one-sample delay with gain, which the engine refuses.
    const double delayed[] = {0.0, 0.75, 0.0, 0.0, 0.0};
    Vectorized<T> vectorized(1);
    Biquad<T> portable(1);
    vectorized.setCoefficients(1, delayed);
    portable.setCoefficients(1, delayed);
    // The refused taps leave no engine state behind.
    EXPECT_FALSE(vectorized.usesEngine());
    EXPECT_EQ(nullptr, vectorized.engineState());

    auto a = noise<T>(50, 10), b = a;
    vectorized.process(a.data(), 50);
    portable.process(b.data(), 50);
    EXPECT_EQ(a, b);
    // With b0 = 0 and memory at rest, y[0] = 0.75·x[-1] = 0, and from then on y[n] = 0.75·x[n-1];
    // both filters use the portable recursion here, so the outputs match exactly.
    EXPECT_EQ(T(0), a[0]);

    // Valid taps again: the engine takes over from the same memory.
    const auto rows = sections(1);
    vectorized.setCoefficients(1, rows.data());
    portable.setCoefficients(1, rows.data());
    EXPECT_TRUE(vectorized.usesEngine());
    a = noise<T>(50, 11);
    b = a;
    vectorized.process(a.data(), 50);
    portable.process(b.data(), 50);
    // The engine and the portable recursion round differently, so only near agreement is expected.
    expectNear(a, b, tolerance<T>());
}

TYPED_TEST(Cascade, CopyDelaysMovesMemoryBetweenKinds)
{
    using T = TypeParam;
    const auto rows = sections(2);
    Scalar<T> scalar(2);
    Vectorized<T> vectorized(2);
    scalar.setCoefficients(2, rows.data());
    vectorized.setCoefficients(2, rows.data());
    auto x = noise<T>(100, 12);
    scalar.process(x.data(), 100);
    // The Vectorized filter has processed nothing; copyDelays gives it the scalar's memory, so
    // both continue from the same state.
    vectorized.copyDelays(scalar);

    auto a = noise<T>(100, 13), b = a;
    scalar.process(a.data(), 100);
    vectorized.process(b.data(), 100);
    expectNear(a, b, tolerance<T>());

    // clear zeroes the memory; the buffer is filled with 1 first so that the check proves it was
    // overwritten.
    vectorized.clear();
    std::vector<T> delays(4, T(1));
    vectorized.getDelays(delays.data());
    EXPECT_EQ(std::vector<T>(4, T(0)), delays);
}

} // namespace
