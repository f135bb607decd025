// Filter states: sizes, the layout in a caller's buffer, initialisation and
// its failures, the delay-line operations and the statuses of every entry
// point in their order; also the direct-form-I biquad kind.
#include "IIRTestSupport.h"
#include "TestStates.h"

#include <gtest/gtest.h>

#include <climits>

using namespace iirtest;

namespace {

// Empty typed fixture, so that each BiquadState_ test runs once with float and once with double
// through Api<T>.
template <typename T>
class BiquadState_ : public ::testing::Test {};

using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(BiquadState_, Precisions);

// The size as the state format defines it, computed independently.
int64_t expectedSize(int64_t n, bool single)
{
    // For float, the tap rows (20 bytes per section) and the delay line (8 bytes per section) are
    // each rounded up to 16 bytes, and the three precomputed arrays add 160 bytes per section (48
    // + 80 + 32). For example, n = 1 gives 32 + 16 + 160 + 4712 = 4920.
    if (single)
        return ((20 * n + 15) & ~15) + ((8 * n + 15) & ~15) + 160 * n + 4712;
    // For double, the 40-byte tap rows are rounded up to 16. The 16-byte delay needs no rounding,
    // so it joins 48 + 160 + 48 in the 272 bytes per section. For example, n = 16 gives 640 + 4352
    // + 9152 = 14144.
    return ((40 * n + 15) & ~15) + 272 * n + 9152;
}

TEST(BiquadStateSize, MatchesTheFormatForEveryVariant)
{
    // Each of the four variants must report the same sizes. The two fixed counts pin absolute
    // values, and the loop up to 70 checks every count against the formula, including several
    // rounding remainders.
    for (int v = 0; v < 4; ++v) {
        const IIREntryPoints& e = kVariants[v]->entry;
        int32_t size32 = 0;
        int32_t size64 = 0;
        ASSERT_EQ(e.fltsIIRGetStateSize_BiQuad_32f(1, &size32), 0);
        ASSERT_EQ(e.fltsIIRGetStateSize_BiQuad_64f(1, &size64), 0);
        EXPECT_EQ(size32, 4920) << variantName(v);
        EXPECT_EQ(size64, 9472) << variantName(v);
        ASSERT_EQ(e.fltsIIRGetStateSize_BiQuad_32f(16, &size32), 0);
        ASSERT_EQ(e.fltsIIRGetStateSize_BiQuad_64f(16, &size64), 0);
        EXPECT_EQ(size32, 7720) << variantName(v);
        EXPECT_EQ(size64, 14144) << variantName(v);
        for (int32_t n = 1; n <= 70; ++n) {
            ASSERT_EQ(e.fltsIIRGetStateSize_BiQuad_32f(n, &size32), 0);
            ASSERT_EQ(e.fltsIIRGetStateSize_BiQuad_64f(n, &size64), 0);
            EXPECT_EQ(size32, expectedSize(n, true)) << n;
            EXPECT_EQ(size64, expectedSize(n, false)) << n;
        }
    }
}

TEST(BiquadStateSize, RefusesCountsOutsideTheFormatAndLeavesTheSize)
{
    // Largest counts whose size still fits a signed 32-bit integer.
    int32_t max32 = 1;
    // The formula is evaluated in 64 bits, so the search cannot overflow while it looks for the
    // first count whose size passes INT32_MAX. The loop stops at the last count that still fits.
    while (expectedSize(max32 + 1, true) <= INT32_MAX)
        ++max32;
    int32_t max64 = 1;
    while (expectedSize(max64 + 1, false) <= INT32_MAX)
        ++max64;
    for (int v = 0; v < 4; ++v) {
        const IIREntryPoints& e = kVariants[v]->entry;
        int32_t size = 1234;
        // Zero, negative and too-large counts all return -25, and none of these calls may write
        // the output, so size keeps its sentinel 1234.
        EXPECT_EQ(e.fltsIIRGetStateSize_BiQuad_32f(0, &size), -25);
        EXPECT_EQ(e.fltsIIRGetStateSize_BiQuad_64f(-1, &size), -25);
        EXPECT_EQ(e.fltsIIRGetStateSize_BiQuad_32f(max32 + 1, &size), -25);
        EXPECT_EQ(e.fltsIIRGetStateSize_BiQuad_64f(max64 + 1, &size), -25);
        EXPECT_EQ(e.fltsIIRGetStateSize_BiQuad_32f(INT32_MAX, &size), -25);
        EXPECT_EQ(size, 1234);
        EXPECT_EQ(e.fltsIIRGetStateSize_BiQuad_32f(0, nullptr), -8);  // the pointer is checked first
        // The largest count that still fits must succeed and report exactly the formula's size, so
        // the limit is tested from both sides.
        EXPECT_EQ(e.fltsIIRGetStateSize_BiQuad_32f(max32, &size), 0);
        EXPECT_EQ(size, expectedSize(max32, true));
        EXPECT_EQ(e.fltsIIRGetStateSize_BiQuad_64f(max64, &size), 0);
        EXPECT_EQ(size, expectedSize(max64, false));
    }
}

// Reads a field through memcpy, so an unaligned offset or a different type at that address is not
// read through a cast pointer.
template <typename P>
P fieldAt(const void* state, int offset)
{
    P value;
    std::memcpy(&value, static_cast<const uint8_t*>(state) + offset, sizeof(P));
    return value;
}

// A buffer of exactly the reported size, at every alignment of its start,
// holds the state: the allocation ends where the buffer ends, so the address
// sanitizer sees any write past it while the filter runs.
TYPED_TEST(BiquadState_, FitsABufferOfTheReportedSizeAtEveryAlignment)
{
    using T = TypeParam;
    // The fixed offsets and the strides in the layout below differ between the two precisions.
    constexpr bool single = sizeof(T) == 4;
    std::mt19937 rng(41);
    for (int32_t n : {1, 3, 16}) {
        const std::vector<T> taps = randomTaps<T>(n, rng);
        const std::vector<T> input = noise<T>(3000, 1);
        for (int v = 0; v < 4; ++v) {
            int32_t size = 0;
            ASSERT_EQ(Api<T>::stateSize(*kVariants[v], n, &size), 0);
            // Offsets 0 to 31 cover every position of the buffer's start relative to the state's
            // 32-byte alignment.
            for (int offset = 0; offset < 32; ++offset) {
                std::vector<uint8_t> storage(size_t(size) + offset);
                uint8_t* buffer = storage.data() + offset;
                typename Api<T>::State* state = nullptr;
                ASSERT_EQ(Api<T>::init(*kVariants[v], &state, taps.data(), n, nullptr, buffer), 0);
                const auto base = reinterpret_cast<uintptr_t>(state);
                // The state begins at the buffer's start rounded up to 32 bytes; for example, a
                // start ending in 0x05 gives one ending in 0x20.
                EXPECT_EQ(base, (reinterpret_cast<uintptr_t>(buffer) + 31) & ~uintptr_t(31));

                // Header fields at their offsets.
                const int header = single ? 512 : 896;
                // Each array begins where the previous one ends. The tap rows and the delay line
                // are rounded up to 16 bytes. For float with n = 1: taps at +512, delay at +544,
                // feed-forward at +560, matrix at +608, one-sample taps at +688, work at +720.
                const uintptr_t taps0 = base + header;
                const uintptr_t delay = taps0 + ((5 * sizeof(T) * n + 15) & ~size_t(15));
                const uintptr_t ff = delay + ((2 * sizeof(T) * n + 15) & ~size_t(15));
                const uintptr_t matrix = ff + 48 * size_t(n);
                const uintptr_t one = matrix + 20 * sizeof(T) * n;
                const uintptr_t work = one + (single ? 32 : 48) * size_t(n);
                // Offset 0 holds the kind value of each precision, 24 the delay length (two per
                // section) and 48 the section count. The remaining fields hold the array addresses
                // computed above, and the last two fields must start at zero.
                EXPECT_EQ(fieldAt<int32_t>(state, 0), single ? 0x49493032 : 0x49493134);
                EXPECT_EQ(fieldAt<uintptr_t>(state, 8), taps0);
                EXPECT_EQ(fieldAt<uintptr_t>(state, 16), delay);
                EXPECT_EQ(fieldAt<int32_t>(state, 24), 2 * n);
                EXPECT_EQ(fieldAt<uintptr_t>(state, 32), ff);
                EXPECT_EQ(fieldAt<uintptr_t>(state, 40), matrix);
                EXPECT_EQ(fieldAt<int32_t>(state, 48), n);
                EXPECT_EQ(fieldAt<uintptr_t>(state, 56), one);
                EXPECT_EQ(fieldAt<uintptr_t>(state, 64), work);
                EXPECT_EQ(fieldAt<uintptr_t>(state, 72), uintptr_t(0));
                EXPECT_EQ(fieldAt<int32_t>(state, 80), 0);
                EXPECT_EQ(ff % 16, 0u);
                // The work area must hold a full 1024-sample block and still end inside the
                // reported size. Otherwise the filter run below would write past the allocation.
                EXPECT_LE(work + 1024 * sizeof(T), reinterpret_cast<uintptr_t>(buffer) + size_t(size));

                std::vector<T> y = input;
                // The chunk lengths include a full block, a short one and one over four samples
                // per section, so both the one-sample and the two-pass paths write into the state.
                ASSERT_EQ(filterInCalls(*kVariants[v], state, y, {1024, 7, 500}), 0);
            }
        }
    }
}

// The precomputed arrays: feed-forward taps, one-sample taps and the
// recursion matrix, whose entries give y[m] .. y[m+3] from y[m-1], y[m-2]
// and the feed-forward sums.
TYPED_TEST(BiquadState_, PrecomputedArraysHoldTheNormalisedTaps)
{
    using T = TypeParam;
    // The taps are b0 b1 b2 a0 a1 a2 with a0 = 2, so every normalised tap is its input times
    // exactly 1/2.
    const std::vector<T> taps = {T(0.7), T(-0.4), T(0.2), T(2), T(-1.1), T(0.45)};
    const long double r = 1.0L / 2;
    const long double B0 = (long double)T(0.7) * r;
    const long double e = (long double)T(1.1) * r, f = -(long double)T(0.45) * r;
    // Here e = -A1 = 0.55 and f = -A2 = -0.225, so g = e*e + f = 0.0775 and h = (g + f)*e =
    // -0.081125. Entries 0 to 3 multiply y[m-1] and entries 4 to 7 multiply y[m-2]. Entries 8 to
    // 19 are the lower-triangular columns that carry w0, w1 and w2 into the four outputs.
    const long double g = e * e + f, h = (g + f) * e;
    const long double matrix[20] = {e, g, h, e * h + g * f, f, e * f, g * f, (g * f + f * f) * e,
                                    1, e, g, h, 0, 1, e, g, 0, 0, 1, e};
    std::vector<T> matrices[4];
    for (int v = 0; v < 4; ++v) {
        BiquadState<T> state(*kVariants[v], taps);
        const auto* s = state.get();
        // The normalised row is B0 B1 B2 A1 A2. Scaling by one half is exact, so the first tap and
        // A1 must match bit for bit.
        EXPECT_EQ(s->taps[0], T(B0));
        EXPECT_EQ(s->taps[3], T(-1.1) * T(0.5));
        EXPECT_EQ(s->feedForwardTaps[0], s->taps[0]);
        // The feed-forward taps repeat each tap across 16 bytes: four floats or two doubles. The
        // one-sample taps hold the negated A1 and A2, in a padded order for float and in a
        // B0-doubled order for double.
        if (sizeof(T) == 4) {
            const T expected[12] = {s->taps[0], s->taps[0], s->taps[0], s->taps[0], s->taps[1], s->taps[1],
                                    s->taps[1], s->taps[1], s->taps[2], s->taps[2], s->taps[2], s->taps[2]};
            EXPECT_EQ(std::vector<T>(s->feedForwardTaps, s->feedForwardTaps + 12), std::vector<T>(expected, expected + 12));
            const T one[8] = {s->taps[0], s->taps[1], s->taps[2], 0, -s->taps[3], -s->taps[4], 0, 0};
            EXPECT_EQ(std::vector<T>(s->oneSampleTaps, s->oneSampleTaps + 8), std::vector<T>(one, one + 8));
        } else {
            const T expected[6] = {s->taps[0], s->taps[0], s->taps[1], s->taps[1], s->taps[2], s->taps[2]};
            EXPECT_EQ(std::vector<T>(s->feedForwardTaps, s->feedForwardTaps + 6), std::vector<T>(expected, expected + 6));
            const T one[6] = {s->taps[0], s->taps[0], s->taps[1], s->taps[2], -s->taps[3], -s->taps[4]};
            EXPECT_EQ(std::vector<T>(s->oneSampleTaps, s->oneSampleTaps + 6), std::vector<T>(one, one + 6));
        }
        // The matrix is compared within a tolerance, because its products are rounded in the
        // engine's own order rather than in long double.
        for (int i = 0; i < 20; ++i)
            EXPECT_NEAR(double(s->recursionMatrix[i]), double(matrix[i]), sizeof(T) == 4 ? 1e-6 : 1e-15)
                << variantName(v) << " entry " << i;
        matrices[v].assign(s->recursionMatrix, s->recursionMatrix + 20);
    }
    // Fused multiply-adds change the last bits only between the two pairs.
    EXPECT_TRUE(bitIdentical(matrices[0], matrices[1]));
    EXPECT_TRUE(bitIdentical(matrices[2], matrices[3]));
}

TYPED_TEST(BiquadState_, DelayLinesAreSetAndReadBack)
{
    using T = TypeParam;
    std::mt19937 rng(43);
    const std::vector<T> taps = randomTaps<T>(3, rng);
    // Six values, two per section for the three sections.
    const std::vector<T> given = {T(0.5), T(-0.25), T(1.5), T(2), T(-3), T(0.125)};
    const std::vector<T> other = {T(9), T(8), T(7), T(6), T(5), T(4)};
    for (int v = 0; v < 4; ++v) {
        const IIRVariantTable& variant = *kVariants[v];
        BiquadState<T> state(variant, taps, given.data());
        std::vector<T> read(6);
        ASSERT_EQ(Api<T>::getDly(variant, state.get(), read.data()), 0);
        EXPECT_EQ(read, given);
        ASSERT_EQ(Api<T>::setDly(variant, state.get(), other.data()), 0);
        ASSERT_EQ(Api<T>::getDly(variant, state.get(), read.data()), 0);
        EXPECT_EQ(read, other);
        // These fields are set to nonzero values so that the null setDly call below can be seen to
        // reset them along with the delay line.
        state.get()->phase = 5;
        state.get()->sinceReset = 6;
        // A null delay pointer is not an error: it clears the delay line.
        ASSERT_EQ(Api<T>::setDly(variant, state.get(), nullptr), 0);
        ASSERT_EQ(Api<T>::getDly(variant, state.get(), read.data()), 0);
        EXPECT_EQ(read, std::vector<T>(6, T(0)));
        EXPECT_EQ(state.get()->phase, 0);
        EXPECT_EQ(state.get()->sinceReset, 0);

        // A filter started from a delay line continues the reference from it.
        const std::vector<T> input = noise<T>(5000, 2);
        BiquadState<T> fromGiven(variant, taps, given.data());
        std::vector<T> y = input;
        ASSERT_EQ(filterInCalls(variant, fromGiven.get(), y, {777}), 0);
        const std::vector<long double> start(given.begin(), given.end());
        // The result is compared with a long-double cascade started from the same delay values, so
        // the delay line is shown to be read as the filter's initial state.
        EXPECT_LT(relativeError(y, referenceCascade(taps, input, start)), Api<T>::kTolerance) << variantName(v);
    }
}

// Taps scaled by a0 = 2 normalise to exactly the taps of a0 = 1.
TYPED_TEST(BiquadState_, ATapRowScaledByAPowerOfTwoFiltersIdentically)
{
    using T = TypeParam;
    std::mt19937 rng(47);
    // Multiplying by 2 is exact and so is dividing by a0 = 2, so both rows normalise to the same
    // bits and the outputs must be bit-identical.
    const std::vector<T> unit = randomTaps<T>(2, rng, false);
    std::vector<T> doubled = unit;
    for (T& t : doubled)
        t *= T(2);
    const std::vector<T> input = noise<T>(4000, 3);
    for (int v = 0; v < 4; ++v) {
        BiquadState<T> a(*kVariants[v], unit);
        BiquadState<T> b(*kVariants[v], doubled);
        std::vector<T> ya = input;
        std::vector<T> yb = input;
        ASSERT_EQ(filterInCalls(*kVariants[v], a.get(), ya, {1000, 3}), 0);
        ASSERT_EQ(filterInCalls(*kVariants[v], b.get(), yb, {1000, 3}), 0);
        EXPECT_TRUE(bitIdentical(ya, yb)) << variantName(v);
    }
}

TYPED_TEST(BiquadState_, InitialisationChecksArgumentsInOrder)
{
    using T = TypeParam;
    const std::vector<T> taps = {T(1), T(0), T(0), T(1), T(0), T(0)};
    std::vector<uint8_t> buffer(20000);
    for (int v = 0; v < 4; ++v) {
        const IIRVariantTable& variant = *kVariants[v];
        typename Api<T>::State* state = nullptr;
        // A null tap array, state pointer or buffer returns -8 even when the count is 0, so
        // pointers are checked before the count.
        EXPECT_EQ(Api<T>::init(variant, &state, nullptr, 0, nullptr, buffer.data()), -8);
        EXPECT_EQ(Api<T>::init(variant, nullptr, taps.data(), 0, nullptr, buffer.data()), -8);
        EXPECT_EQ(Api<T>::init(variant, &state, taps.data(), 0, nullptr, nullptr), -8);
        // Only with every pointer valid do zero, negative and oversized counts return -25.
        EXPECT_EQ(Api<T>::init(variant, &state, taps.data(), 0, nullptr, buffer.data()), -25);
        EXPECT_EQ(Api<T>::init(variant, &state, taps.data(), -3, nullptr, buffer.data()), -25);
        EXPECT_EQ(Api<T>::init(variant, &state, taps.data(), INT32_MAX, nullptr, buffer.data()), -25);
        // No failed call may write the state pointer.
        EXPECT_EQ(state, nullptr);
    }
}

// A zero a0 or b0 fails with -10. The sections before it are normalised, as
// the format describes, but the state's kind is left invalid, so the state
// is refused by every other operation instead of being filtered with
// unwritten arrays; a valid state that the buffer held before is gone too.
TYPED_TEST(BiquadState_, AFailedInitialisationLeavesNoUsableState)
{
    using T = TypeParam;
    std::mt19937 rng(53);
    const std::vector<T> good = randomTaps<T>(4, rng, false);
    struct Case {
        int section;
        int tap;
        T value;
    };
    // Each case is {section, tap index in the six-tap row, value}. Tap 3 is a0 and tap 0 is b0.
    // Negative zero must be caught the same way as positive zero.
    const Case cases[] = {{2, 3, T(0)}, {2, 3, T(-0.0)}, {0, 0, T(0)}, {3, 0, T(-0.0)}};
    for (int v = 0; v < 4; ++v) {
        const IIRVariantTable& variant = *kVariants[v];
        for (const Case& c : cases) {
            std::vector<T> taps = good;
            taps[6 * c.section + c.tap] = c.value;
            int32_t size = 0;
            ASSERT_EQ(Api<T>::stateSize(variant, 4, &size), 0);
            std::vector<uint8_t> buffer(static_cast<size_t>(size));
            typename Api<T>::State* before = nullptr;
            // A valid state is built in the same buffer first, so the failed initialisation can be
            // seen to invalidate it.
            ASSERT_EQ(Api<T>::init(variant, &before, good.data(), 4, nullptr, buffer.data()), 0);
            typename Api<T>::State* state = nullptr;
            EXPECT_EQ(Api<T>::init(variant, &state, taps.data(), 4, nullptr, buffer.data()), -10);
            // The failed call still returns the aligned state address, which lets the sections
            // before the bad one be inspected.
            ASSERT_EQ(state, before);
            for (int k = 0; k < c.section; ++k)
                EXPECT_EQ(state->taps[5 * k], good[6 * k] / good[6 * k + 3]);
            T samples[8] = {1, 2, 3, 4, 5, 6, 7, 8};
            T delay[8];
            // The invalid kind makes filtering return -13 and leave the samples untouched.
            EXPECT_EQ(Api<T>::filter(variant, samples, 8, state), -13);
            EXPECT_EQ(samples[7], T(8));
            EXPECT_EQ(Api<T>::getDly(variant, state, delay), -13);
            EXPECT_EQ(Api<T>::setDly(variant, state, nullptr), -13);
        }
        // A NaN is not zero: the taps are accepted.
        std::vector<T> taps = good;
        // A NaN a0 passes the zero test because a NaN never compares equal to zero.
        taps[3] = T(NAN);
        BiquadState<T> state(variant, taps);
        EXPECT_EQ(state.status(), 0);
    }
}

TYPED_TEST(BiquadState_, FilteringAndDelayLineOperationsCheckArgumentsInOrder)
{
    using T = TypeParam;
    // These taps give y[n] = x[n] + 0.5*x[n-1], so the second output of {1, 2, 3, 4} is 2 + 0.5 =
    // 2.5.
    const std::vector<T> taps = {T(1), T(0.5), T(0), T(1), T(0), T(0)};
    for (int v = 0; v < 4; ++v) {
        const IIRVariantTable& variant = *kVariants[v];
        BiquadState<T> state(variant, taps);
        T samples[4] = {1, 2, 3, 4};
        T delay[2];
        // A null state with length 0 returns -8, so pointers are checked before the length.
        EXPECT_EQ(Api<T>::filter(variant, samples, 0, nullptr), -8);
        EXPECT_EQ(Api<T>::filter(variant, nullptr, 4, state.get()), -8);
        EXPECT_EQ(Api<T>::filter(variant, samples, 0, state.get()), -6);
        EXPECT_EQ(Api<T>::filter(variant, samples, -1, state.get()), -6);
        EXPECT_EQ(Api<T>::getDly(variant, nullptr, delay), -8);
        EXPECT_EQ(Api<T>::getDly(variant, state.get(), nullptr), -8);
        EXPECT_EQ(Api<T>::setDly(variant, nullptr, delay), -8);

        // A state of the other precision, or of no kind, is refused before
        // anything changes; a bad length is reported before the kind.
        const int32_t kind = state.get()->kind;
        state.get()->kind = sizeof(T) == 4 ? kIIRKindBiquad64f : kIIRKindBiquad32f;
        // Even with the wrong kind, a bad length still returns -6, so the length is checked before
        // the kind.
        EXPECT_EQ(Api<T>::filter(variant, samples, -1, state.get()), -6);
        EXPECT_EQ(Api<T>::filter(variant, samples, 4, state.get()), -13);
        EXPECT_EQ(Api<T>::getDly(variant, state.get(), delay), -13);
        EXPECT_EQ(Api<T>::setDly(variant, state.get(), nullptr), -13);
        EXPECT_EQ(samples[3], T(4));
        state.get()->kind = kind;
        EXPECT_EQ(Api<T>::filter(variant, samples, 4, state.get()), 0);
        EXPECT_EQ(samples[1], T(2.5));
    }
}

TEST(DirectFormIBiquad, EveryVariantMatchesTheReferenceAndKeepsItsDelay)
{
    std::mt19937 rng(59);
    const std::vector<float> input = noise<float>(1 << 16, 6);
    // Section counts 1, 2 and 5 are each filtered with chunk lengths 1, 700, 4096 and 33, with
    // every variant.
    for (int n : {1, 2, 5}) {
        const std::vector<float> taps = randomTaps<float>(n, rng);
        const std::vector<long double> reference = referenceDirectFormI(taps, input);
        for (int v = 0; v < 4; ++v) {
            const IIRVariantTable& variant = *kVariants[v];
            DirectFormIBiquad state(taps);
            std::vector<float> y = input;
            ASSERT_EQ(filterInCalls(variant, state.get(), y, {1, 700, 4096, 33}), 0);
            EXPECT_LT(relativeError(y, reference), 1e-5) << variantName(v) << ", " << n;

            // The delay line is four values per section: x2 x1 y2 y1.
            std::vector<float> delay(4 * size_t(n));
            ASSERT_EQ(variant.entry.fltsIIRGetDlyLine_32f(state.get(), delay.data()), 0);
            // In the first section the second value is x1, the last input. In the last section the
            // fourth value is y1, the last output.
            EXPECT_EQ(delay[1], input.back());
            EXPECT_EQ(delay[4 * size_t(n) - 1], y.back());
            DirectFormIBiquad restarted(taps);
            // The read delay is loaded into a fresh state and must continue the reference started
            // from those same values.
            ASSERT_EQ(variant.entry.fltsIIRSetDlyLine_32f(restarted.get(), delay.data()), 0);
            std::vector<float> more = noise<float>(3000, 7);
            const std::vector<long double> continued = referenceDirectFormI(taps, more, delay);
            ASSERT_EQ(variant.entry.fltsIIR_32f_I(more.data(), 3000, restarted.get()), 0);
            EXPECT_LT(relativeError(more, continued), 1e-5) << variantName(v) << ", " << n;
        }
    }
    DirectFormIBiquad state({1, 0, 0, 1, 0, 0});
    double samples[2] = {1, 2};
    // A direct-form-I state carries a single-precision kind, so the double entry point refuses it
    // with -13.
    EXPECT_EQ(iirVariantSse.entry.fltsIIR_64f_I(samples, 2, reinterpret_cast<IIRState_64f*>(state.get())), -13);
}

}  // namespace
