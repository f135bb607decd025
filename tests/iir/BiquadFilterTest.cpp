// Biquad filtering through every variant: accuracy against a long-double
// transposed direct form II cascade, block splits, agreement between the
// variants, and states shared between variants.
#include "IIRTestSupport.h"

#include <gtest/gtest.h>

using namespace iirtest;

namespace {

template <typename T>
class BiquadFilter : public ::testing::Test {};

using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(BiquadFilter, Precisions);

TYPED_TEST(BiquadFilter, EveryVariantMatchesTheReferenceOverAMillionSamples)
{
    using T = TypeParam;
    const std::vector<T> input = noise<T>(1 << 20, 1234);
    for (int n = 1; n <= 8; ++n) {
        std::mt19937 rng(100 + n);
        const std::vector<T> taps = randomTaps<T>(n, rng);
        const std::vector<long double> reference = referenceCascade(taps, input);
        const std::vector<int32_t> lengths = randomCallLengths(4000, n, rng);
        for (int v = 0; v < 4; ++v) {
            BiquadState<T> state(*kVariants[v], taps);
            ASSERT_EQ(state.status(), 0);
            std::vector<T> y = input;
            ASSERT_EQ(filterInCalls(*kVariants[v], state.get(), y, lengths), 0);
            EXPECT_LT(relativeError(y, reference), Api<T>::kTolerance) << variantName(v) << ", " << n << " sections";
        }
    }
}

TYPED_TEST(BiquadFilter, EveryCallLengthAroundTheKernelSwitchMatchesTheReference)
{
    using T = TypeParam;
    const std::vector<T> input = noise<T>(1 << 16, 99);
    for (int n = 1; n <= 8; ++n) {
        std::mt19937 rng(200 + n);
        const std::vector<T> taps = randomTaps<T>(n, rng);
        const std::vector<long double> reference = referenceCascade(taps, input);
        for (int32_t len : {1, 2, 3, 4 * n - 1, 4 * n, 4 * n + 1, 4 * n + 2, 4 * n + 3, 4 * n + 4, 4 * n + 5, 1023,
                            1024, 1025, 4096}) {
            for (int v = 0; v < 4; ++v) {
                BiquadState<T> state(*kVariants[v], taps);
                std::vector<T> y = input;
                ASSERT_EQ(filterInCalls(*kVariants[v], state.get(), y, {len}), 0);
                EXPECT_LT(relativeError(y, reference), Api<T>::kTolerance)
                    << variantName(v) << ", " << n << " sections, calls of " << len;
            }
        }
    }
}

// The K-weighting high-pass has poles within 0.01 of z = 1, where every
// recursive form amplifies its rounding noise: a plain float loop is already
// off by about 2e-4 of the peak. The engine stays within ten times what the
// plain loop of the same precision achieves.
TYPED_TEST(BiquadFilter, KWeightingIsAsAccurateAsAPlainLoopOfTheSamePrecision)
{
    using T = TypeParam;
    const std::vector<T> taps = kWeightingTaps<T>();
    const std::vector<T> input = noise<T>(1 << 20, 7);
    const std::vector<long double> reference = referenceCascade(taps, input);
    const double plainError = relativeError(plainCascade(taps, input), reference);
    for (int v = 0; v < 4; ++v) {
        BiquadState<T> state(*kVariants[v], taps);
        std::vector<T> y = input;
        ASSERT_EQ(filterInCalls(*kVariants[v], state.get(), y, {512}), 0);
        EXPECT_LT(relativeError(y, reference), 10 * plainError) << variantName(v);
    }
}

// The driver cuts every call into blocks of 1024 samples, so calls split at
// multiples of 1024 filter exactly the same blocks as one long call, and a
// call of 1025 samples is a call of 1024 followed by a call of 1.
TYPED_TEST(BiquadFilter, SplittingAtTheDriversBlocksIsBitIdentical)
{
    using T = TypeParam;
    const std::vector<T> input = noise<T>(1 << 18, 5);
    for (int n : {1, 2, 5, 8}) {
        std::mt19937 rng(300 + n);
        const std::vector<T> taps = randomTaps<T>(n, rng);
        for (int v = 0; v < 4; ++v) {
            const auto run = [&](const std::vector<int32_t>& lengths) {
                BiquadState<T> state(*kVariants[v], taps);
                std::vector<T> y = input;
                EXPECT_EQ(filterInCalls(*kVariants[v], state.get(), y, lengths), 0);
                return y;
            };
            const std::vector<T> whole = run({int32_t(input.size())});
            EXPECT_TRUE(bitIdentical(whole, run({1024}))) << variantName(v) << ", " << n;
            EXPECT_TRUE(bitIdentical(whole, run({3072, 1024, 2048}))) << variantName(v) << ", " << n;
            EXPECT_TRUE(bitIdentical(run({1025}), run({1024, 1}))) << variantName(v) << ", " << n;
        }
    }
}

TYPED_TEST(BiquadFilter, Avx2AndAvx512AreBitIdentical)
{
    using T = TypeParam;
    const std::vector<T> input = noise<T>(1 << 18, 11);
    for (int n = 1; n <= 8; ++n) {
        std::mt19937 rng(400 + n);
        const std::vector<T> taps = randomTaps<T>(n, rng);
        const std::vector<int32_t> lengths = randomCallLengths(1000, n, rng);
        std::vector<T> outputs[2];
        for (int i = 0; i < 2; ++i) {
            BiquadState<T> state(*kVariants[2 + i], taps);
            outputs[i] = input;
            ASSERT_EQ(filterInCalls(*kVariants[2 + i], state.get(), outputs[i], lengths), 0);
        }
        EXPECT_TRUE(bitIdentical(outputs[0], outputs[1])) << n << " sections";
    }
}

// All variants lay a state out identically: a state built while one variant
// served is filtered correctly by any other.
TYPED_TEST(BiquadFilter, AStateBuiltByOneVariantFiltersInEveryOther)
{
    using T = TypeParam;
    std::mt19937 rng(17);
    const std::vector<T> taps = randomTaps<T>(3, rng);
    const std::vector<T> input = noise<T>(1 << 15, 3);
    const std::vector<long double> reference = referenceCascade(taps, input);
    const std::vector<int32_t> lengths = randomCallLengths(200, 3, rng);
    for (int built = 0; built < 4; ++built) {
        for (int used = 0; used < 4; ++used) {
            BiquadState<T> state(*kVariants[built], taps);
            std::vector<T> y = input;
            ASSERT_EQ(filterInCalls(*kVariants[used], state.get(), y, lengths), 0);
            EXPECT_LT(relativeError(y, reference), Api<T>::kTolerance)
                << "built by " << variantName(built) << ", used by " << variantName(used);
        }
    }
}

// Reading the delay line, rebuilding the state with it (as a coefficient
// change does) and going on continues the filter.
TYPED_TEST(BiquadFilter, ADelayLineCarriedIntoANewStateContinuesTheFilter)
{
    using T = TypeParam;
    std::mt19937 rng(23);
    const std::vector<T> taps = randomTaps<T>(4, rng);
    const std::vector<T> input = noise<T>(20000, 8);
    const std::vector<long double> reference = referenceCascade(taps, input);
    for (int v = 0; v < 4; ++v) {
        const IIRVariantTable& variant = *kVariants[v];
        std::vector<T> y = input;
        BiquadState<T> first(variant, taps);
        ASSERT_EQ(Api<T>::filter(variant, y.data(), 7001, first.get()), 0);
        std::vector<T> delay(8);
        ASSERT_EQ(Api<T>::getDly(variant, first.get(), delay.data()), 0);
        BiquadState<T> second(variant, taps, delay.data());
        ASSERT_EQ(Api<T>::filter(variant, y.data() + 7001, int32_t(y.size()) - 7001, second.get()), 0);
        EXPECT_LT(relativeError(y, reference), Api<T>::kTolerance) << variantName(v);
    }
}

TYPED_TEST(BiquadFilter, LongCascadesTakeTheOneSampleKernelAndStayAccurate)
{
    using T = TypeParam;
    std::mt19937 rng(29);
    const std::vector<T> input = noise<T>(6000, 4);
    for (int n : {255, 256, 300}) {
        // Mild sections keep a long cascade's gain bounded.
        std::vector<T> taps;
        for (int k = 0; k < n; ++k) {
            const T row[6] = {T(0.5), T(0.25), T(0.125), T(1), T(-0.3), T(0.05)};
            taps.insert(taps.end(), row, row + 6);
        }
        const std::vector<long double> reference = referenceCascade(taps, input);
        for (int v = 0; v < 4; ++v) {
            BiquadState<T> state(*kVariants[v], taps);
            std::vector<T> y = input;
            ASSERT_EQ(filterInCalls(*kVariants[v], state.get(), y, {1024, 1500}), 0);
            EXPECT_LT(relativeError(y, reference), Api<T>::kTolerance * 10) << variantName(v) << ", " << n;
        }
    }
}

TYPED_TEST(BiquadFilter, ZerosThroughAFilterAtRestStayZero)
{
    using T = TypeParam;
    std::mt19937 rng(31);
    const std::vector<T> taps = randomTaps<T>(3, rng);
    for (int v = 0; v < 4; ++v) {
        BiquadState<T> state(*kVariants[v], taps);
        std::vector<T> y(3000, T(0));
        ASSERT_EQ(filterInCalls(*kVariants[v], state.get(), y, {5, 1024, 13}), 0);
        std::vector<T> delay(6, T(1));
        ASSERT_EQ(Api<T>::getDly(*kVariants[v], state.get(), delay.data()), 0);
        EXPECT_EQ(y, std::vector<T>(3000, T(0))) << variantName(v);
        EXPECT_EQ(delay, std::vector<T>(6, T(0))) << variantName(v);
    }
}

// The float recursive pass multiplies all 20 matrix entries, zeros included,
// so an infinite second sum of a group of four turns the group's first output
// into NaN; the double pass multiplies no zero entry.
TYPED_TEST(BiquadFilter, AnInfiniteSumReachesEarlierOutputsOfItsGroupOnlyInFloat)
{
    using T = TypeParam;
    const std::vector<T> pass = {T(1), T(0), T(0), T(1), T(0), T(0)};
    for (int v = 0; v < 4; ++v) {
        BiquadState<T> state(*kVariants[v], pass);
        std::vector<T> x(16, T(0.5));
        x[7] = T(INFINITY);  // feed-forward sum w1 of the group of outputs 6 .. 9
        ASSERT_EQ(Api<T>::filter(*kVariants[v], x.data(), 16, state.get()), 0);
        EXPECT_EQ(x[5], T(0.5)) << variantName(v);
        if (sizeof(T) == 4)
            EXPECT_TRUE(std::isnan(x[6])) << variantName(v);
        else
            EXPECT_EQ(x[6], T(0.5)) << variantName(v);
    }
}

}  // namespace
