// Direct-form filters of order N through every variant: the two passes and
// the one-sample kernel (sse_, and every variant from order 9 on), the fused
// kernels and their block path (avx_, avx2_, avx512_ at orders 1 to 8).
// States come from the test-only builder, since no engine operation makes one.
#include "IIRTestSupport.h"
#include "TestStates.h"

#include <gtest/gtest.h>

using namespace iirtest;

namespace {

// A typed fixture, so each test below runs once for float and once for double.
template <typename T>
class DirectForm : public ::testing::Test {};

using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(DirectForm, Precisions);

// The orders include 0 (a pure gain), 1 to 8 (where the fused kernels apply) and several orders
// from 9 on (which use the one-sample kernel in every variant).
const std::vector<int> kOrders = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 16};

// Poles and zeros well inside the unit circle keep high direct-form orders
// within what the precision can carry.
constexpr double kRadius = 0.7;

// Builds a fresh state for variant v, with the matrix kind that directMatrixFor picks for this
// order. It filters a copy of the input in place, in calls of the given lengths, and expects
// status 0. a holds a1 to aN, so a.size() is the order.
template <typename T>
std::vector<T> filterWith(int v, const std::vector<T>& b, const std::vector<T>& a, const std::vector<T>& input,
                          const std::vector<int32_t>& lengths)
{
    DirectFormState<T> state(b, a, directMatrixFor(v, int(a.size())));
    std::vector<T> y = input;
    EXPECT_EQ(filterInCalls(*kVariants[v], state.get(), y, lengths), 0);
    return y;
}

TYPED_TEST(DirectForm, EveryVariantMatchesTheReferenceOverLongStreams)
{
    using T = TypeParam;
    // 2^18 samples keep errors from accumulating over a long stream within the tolerance check.
    const std::vector<T> input = noise<T>(1 << 18, 61);
    for (int order : kOrders) {
        std::mt19937 rng(500 + order);
        const auto [b, a] = randomDirectForm<T>(order, kRadius, rng);
        const std::vector<long double> reference = referenceDirectForm(b, a, input);
        const std::vector<int32_t> lengths = randomCallLengths(1000, order, rng);
        // Indices 0 to 3 select entries of kVariants. Each result is compared with the long double
        // reference by relative error.
        for (int v = 0; v < 4; ++v)
            EXPECT_LT(relativeError(filterWith(v, b, a, input, lengths), reference), Api<T>::kTolerance)
                << variantName(v) << ", order " << order;
    }
}

TYPED_TEST(DirectForm, EveryCallLengthAroundTheSwitchesMatchesTheReference)
{
    using T = TypeParam;
    const std::vector<T> input = noise<T>(1 << 14, 62);
    for (int order : kOrders) {
        std::mt19937 rng(600 + order);
        const auto [b, a] = randomDirectForm<T>(order, kRadius, rng);
        const std::vector<long double> reference = referenceDirectForm(b, a, input);
        // The lengths sit around the small sizes, the order, four times the order and the
        // 1024-sample block. For order 0, the lengths order and 4*order are zero and are skipped
        // below.
        for (int32_t len : {1, 2, 3, 4, 5, 7, 8, 9, order, order + 1, 4 * order, 4 * order + 1, 1023, 1024, 1025,
                            4096}) {
            if (len < 1)
                continue;
            for (int v = 0; v < 4; ++v)
                EXPECT_LT(relativeError(filterWith(v, b, a, input, {len}), reference), Api<T>::kTolerance)
                    << variantName(v) << ", order " << order << ", calls of " << len;
        }
    }
}

// The fused path keeps its groups at fixed signal positions, so any split of
// a signal into calls gives the output bits of one call. The two passes give
// them when calls split at the driver's 1024-sample blocks.
TYPED_TEST(DirectForm, SplittingGivesTheBitsOfOneCall)
{
    using T = TypeParam;
    const std::vector<T> input = noise<T>(1 << 16, 63);
    for (int order : kOrders) {
        std::mt19937 rng(700 + order);
        const auto [b, a] = randomDirectForm<T>(order, kRadius, rng);
        const std::vector<int32_t> randomSplit = randomCallLengths(500, order, rng);
        for (int v = 0; v < 4; ++v) {
            // The whole signal in a single call is the bit pattern that every split must
            // reproduce.
            const std::vector<T> whole = filterWith(v, b, a, input, {int32_t(input.size())});
            // The cuts fall at 1024, 4096 and 6144, all multiples of the driver's 1024-sample
            // block.
            EXPECT_TRUE(bitIdentical(whole, filterWith(v, b, a, input, {1024, 3072, 2048})))
                << variantName(v) << ", order " << order;
            // Only the fused path promises bit identity for arbitrary cuts, so only it gets the
            // random split and the one-sample calls.
            if (directMatrixFor(v, order) == DirectMatrix::Fused) {
                EXPECT_TRUE(bitIdentical(whole, filterWith(v, b, a, input, randomSplit)))
                    << variantName(v) << ", order " << order;
                EXPECT_TRUE(bitIdentical(whole, filterWith(v, b, a, input, {1}))) << variantName(v) << ", " << order;
            }
        }
    }
}

TYPED_TEST(DirectForm, Avx2AndAvx512AreBitIdentical)
{
    using T = TypeParam;
    const std::vector<T> input = noise<T>(1 << 15, 64);
    for (int order : kOrders) {
        std::mt19937 rng(800 + order);
        const auto [b, a] = randomDirectForm<T>(order, kRadius, rng);
        const std::vector<int32_t> lengths = randomCallLengths(300, order, rng);
        // Both variants get the same call lengths, so their call boundaries line up.
        EXPECT_TRUE(bitIdentical(filterWith(2, b, a, input, lengths), filterWith(3, b, a, input, lengths)))
            << "order " << order;
    }
}

// The delay line is the transposed-direct-form state after the last sample
// (N values; the zero slot behind it is neither read out nor changed), so a
// new state given it continues the filter, on either path.
TYPED_TEST(DirectForm, TheDelayLineCarriesTheFilterIntoANewState)
{
    using T = TypeParam;
    const std::vector<T> input = noise<T>(9000, 65);
    for (int order : {1, 3, 8, 9, 12}) {
        std::mt19937 rng(900 + order);
        const auto [b, a] = randomDirectForm<T>(order, kRadius, rng);
        const std::vector<long double> reference = referenceDirectForm(b, a, input);
        for (int v = 0; v < 4; ++v) {
            for (int32_t split : {3, 2500, 4001}) {
                const IIRVariantTable& variant = *kVariants[v];
                std::vector<T> y = input;
                DirectFormState<T> first(b, a, directMatrixFor(v, order));
                ASSERT_EQ(Api<T>::filter(variant, y.data(), split, first.get()), 0);
                // The buffer has one extra slot preset to 42. getDly must write only N values, so
                // that slot must still read 42.
                std::vector<T> delay(size_t(order) + 1, T(42));
                ASSERT_EQ(Api<T>::getDly(variant, first.get(), delay.data()), 0);
                EXPECT_EQ(delay[size_t(order)], T(42));
                EXPECT_EQ(first.get()->delayLine[order], T(0));
                // The second state starts from the read-out delay and filters the rest. The
                // stitched output must match the reference over the whole input.
                DirectFormState<T> second(b, a, directMatrixFor(v, order));
                ASSERT_EQ(Api<T>::setDly(variant, second.get(), delay.data()), 0);
                std::vector<T> rest(y.begin() + split, y.end());
                ASSERT_EQ(filterInCalls(variant, second.get(), rest, {777}), 0);
                std::copy(rest.begin(), rest.end(), y.begin() + split);
                EXPECT_LT(relativeError(y, reference), Api<T>::kTolerance)
                    << variantName(v) << ", order " << order << ", split " << split;
            }
        }
    }
}

TYPED_TEST(DirectForm, OrderZeroIsAGain)
{
    using T = TypeParam;
    const std::vector<T> input = noise<T>(3000, 66);
    for (int v = 0; v < 4; ++v) {
        // Order 0: one feed-forward tap and no feedback taps. Each output is one rounded product,
        // so the test requires exact equality rather than a tolerance.
        DirectFormState<T> state({T(-2.5)}, {}, DirectMatrix::Recursion);
        std::vector<T> y = input;
        ASSERT_EQ(filterInCalls(*kVariants[v], state.get(), y, {1, 1024, 77}), 0);
        for (size_t i = 0; i < y.size(); ++i)
            ASSERT_EQ(y[i], input[i] * T(-2.5));
        EXPECT_EQ(state.get()->delayLine[0], T(0));
    }
}

// ---- The kernels themselves ----

/// Runs the fused kernel of a variant.
template <typename T>
void fused(const IIRVariantTable& v, const T* src, const T* hist, T* dst, int32_t len,
           const typename Api<T>::State* state)
{
    // The float kernel is chosen by the element size of T.
    if constexpr (sizeof(T) == 4)
        v.directForm.ownsIIRxyAR_N_32f_avx(src, hist, dst, len, state);
    else
        v.directForm.ownsIIRxyAR_N_64f_avx(src, hist, dst, len, state);
}

/// The recursion of the direct form over src from the N outputs in hist.
template <typename T>
std::vector<long double> recursionFrom(const std::vector<T>& b, const std::vector<T>& a, const T* src, const T* hist,
                                       int32_t len)
{
    // src holds N inputs before the block and hist the N outputs before it. Output n uses
    // src[N+n-k] and y[N+n-k]. For N = 2 and n = 0 this is b0*src[2] + b1*src[1] + b2*src[0] -
    // a1*hist[1] - a2*hist[0].
    const int32_t N = int32_t(a.size());
    std::vector<long double> y(hist, hist + N);
    for (int32_t n = 0; n < len; ++n) {
        long double sum = 0;
        for (int32_t k = 0; k <= N; ++k)
            sum += (long double)b[size_t(k)] * src[N + n - k];
        for (int32_t k = 1; k <= N; ++k)
            sum -= (long double)a[size_t(k - 1)] * y[size_t(N + n - k)];
        y.push_back(sum);
    }
    // The N history outputs are dropped, leaving len outputs.
    return std::vector<long double>(y.begin() + N, y.end());
}

TYPED_TEST(DirectForm, FusedKernelsFollowTheRecursionAndReadNothingBeyondTheirInputs)
{
    using T = TypeParam;
    // P is the group width: 8 floats or 4 doubles.
    constexpr int32_t P = sizeof(T) == 4 ? 8 : 4;
    // Index 0 is skipped; the fused kernels are run for indices 1 to 3.
    for (int v = 1; v < 4; ++v) {
        for (int order = 1; order <= 8; ++order) {
            std::mt19937 rng(1000 + order);
            const auto [b, a] = randomDirectForm<T>(order, kRadius, rng);
            DirectFormState<T> state(b, a, DirectMatrix::Fused);
            const std::vector<T> hist = noise<T>(size_t(order), uint32_t(order));
            // The lengths run from 0 through several full groups to one sample past them, so
            // partial last groups of every size occur.
            for (int32_t len = 0; len <= 3 * P + 1; ++len) {
                // The inputs end where their allocation ends.
                const std::vector<T> values = noise<T>(size_t(len + order), uint32_t(len));
                // The source is allocated at exactly len + order values, so a read past its end
                // goes outside the allocation rather than into spare vector capacity.
                std::unique_ptr<T[]> src(new T[size_t(len + order)]);
                std::copy(values.begin(), values.end(), src.get());
                // One sentinel slot past len, preset to 7, catches a write beyond the requested
                // outputs.
                std::vector<T> dst(size_t(len) + 1, T(7));
                fused(*kVariants[v], src.get(), hist.data(), dst.data(), len, state.get());
                EXPECT_EQ(dst[size_t(len)], T(7));
                dst.pop_back();
                EXPECT_LT(relativeError(dst, recursionFrom(b, a, src.get(), hist.data(), len)), Api<T>::kTolerance)
                    << variantName(v) << ", order " << order << ", len " << len;

                // A partial last group gives the bits of the full group it belongs to.
                const int32_t rounded = (len + P - 1) / P * P;
                std::vector<T> longer = values;
                // Inputs past len are padded with 0.25. The first len outputs of the full-group
                // run must match the partial run bit for bit.
                longer.resize(size_t(rounded + order), T(0.25));
                std::vector<T> full(static_cast<size_t>(rounded));
                fused(*kVariants[v], longer.data(), hist.data(), full.data(), rounded, state.get());
                EXPECT_TRUE(bitIdentical(dst, std::vector<T>(full.begin(), full.begin() + len)))
                    << variantName(v) << ", order " << order << ", len " << len;
            }
        }
    }
}

TYPED_TEST(DirectForm, FusedKernelsSplitAtGroupsBitIdenticallyAndAgreeBetweenAvx2AndAvx512)
{
    using T = TypeParam;
    constexpr int32_t P = sizeof(T) == 4 ? 8 : 4;
    // 40 full groups plus 3 samples, so the run ends in a partial group.
    const int32_t len = 40 * P + 3;
    for (int order = 1; order <= 8; ++order) {
        std::mt19937 rng(1100 + order);
        const auto [b, a] = randomDirectForm<T>(order, kRadius, rng);
        DirectFormState<T> state(b, a, DirectMatrix::Fused);
        const std::vector<T> src = noise<T>(size_t(len + order), 9);
        const std::vector<T> hist = noise<T>(size_t(order), 10);
        std::vector<T> outputs[4];
        for (int v = 1; v < 4; ++v) {
            std::vector<T>& whole = outputs[v];
            whole.assign(size_t(len), T(0));
            fused(*kVariants[v], src.data(), hist.data(), whole.data(), len, state.get());
            // The cut lies on a group boundary, where the test requires a split to give the bits
            // of the whole run.
            const int32_t cut = 7 * P;
            std::vector<T> parts(static_cast<size_t>(len));
            fused(*kVariants[v], src.data(), hist.data(), parts.data(), cut, state.get());
            // The second call starts cut samples into src, so its N leading inputs are samples cut
            // to cut+N-1 of src. Its history is the last N outputs of the first call.
            fused(*kVariants[v], src.data() + cut, parts.data() + cut - order, parts.data() + cut, len - cut,
                  state.get());
            EXPECT_TRUE(bitIdentical(whole, parts)) << variantName(v) << ", order " << order;
        }
        // Only variants 2 and 3 must agree bitwise; variant 1 is checked against the recursion by
        // tolerance.
        EXPECT_TRUE(bitIdentical(outputs[2], outputs[3])) << "order " << order;
        EXPECT_LT(relativeError(outputs[1], recursionFrom(b, a, src.data(), hist.data(), len)), Api<T>::kTolerance);
    }
}

TYPED_TEST(DirectForm, FusedKernelsWriteNothingOutsideOrdersOneToEight)
{
    using T = TypeParam;
    for (int order : {0, 9}) {
        std::mt19937 rng(1200 + order);
        const auto [b, a] = randomDirectForm<T>(order, kRadius, rng);
        // The states for orders 0 and 9 are built with the recursion matrix, since the fused
        // kernels do not cover these orders. src doubles as history, and its 64 values cover 32
        // outputs plus order 9.
        DirectFormState<T> state(b, a, DirectMatrix::Recursion);
        const std::vector<T> src = noise<T>(64, 11);
        std::vector<T> dst(32, T(3));
        for (int v = 1; v < 4; ++v) {
            fused(*kVariants[v], src.data(), src.data(), dst.data(), 32, state.get());
            EXPECT_EQ(dst, std::vector<T>(32, T(3))) << variantName(v) << ", order " << order;
        }
    }
}

// The passes of every variant: the feed-forward sums and the recursion from
// the block's first N outputs, for the orders with their own loops (0 to 3
// forwards, 1 to 4 backwards) and beyond, at every source alignment.
TYPED_TEST(DirectForm, ThePassesComputeTheSumsAndTheRecursion)
{
    using T = TypeParam;
    // Orders 1 to 12 include each order that has its own loop in the forward and backward passes,
    // plus several beyond them.
    for (int order = 1; order <= 12; ++order) {
        std::mt19937 rng(1300 + order);
        const auto [b, a] = randomDirectForm<T>(order, kRadius, rng);
        DirectFormState<T> state(b, a, DirectMatrix::Recursion);
        for (int32_t len : {0, 1, 2, 3, 4, 5, 8, 9, 31, 64, 1000}) {
            for (int offset : {0, 1, 2}) {
                const std::vector<T> input = noise<T>(size_t(len + order + 3), uint32_t(len + 1));
                const T* src = input.data() + offset;
                // src serves as both input and history, so the expected recursion starts from the
                // first N inputs taken as outputs, just as block is seeded below.
                const std::vector<long double> expected = recursionFrom(b, a, src, src, len);
                for (int v = 0; v < 4; ++v) {
                    const IIRDirectFormKernels& k = kVariants[v]->directForm;
                    std::vector<T> block(src, src + len + order);  // first N "outputs" = first N inputs
                    // The feed-forward pass writes its sums into the state's work buffer, and the
                    // recursive pass then reads them from there.
                    T* work = state.get()->work;
                    if constexpr (sizeof(T) == 4) {
                        k.ownsIIRxAR_32f(src, work, len, state.get()->feedForwardTaps, order);
                        k.ownsIIRyAR_32f(work, block.data(), len, state.get()->recursionMatrix, order);
                    } else {
                        k.ownsIIRxAR_64f(src, work, len, state.get()->feedForwardTaps, order);
                        k.ownsIIRyAR_64f(work, block.data(), len, state.get()->recursionMatrix, order);
                    }
                    const std::vector<T> outputs(block.begin() + order, block.end());
                    EXPECT_LT(relativeError(outputs, expected), Api<T>::kTolerance)
                        << variantName(v) << ", order " << order << ", len " << len << ", offset " << offset;
                }
            }
        }
    }
}

// The float recursive pass multiplies whole matrix columns, so an infinite
// second sum of a step turns its first output into NaN; the double pass
// multiplies no zero entry.
TYPED_TEST(DirectForm, AnInfiniteSumReachesEarlierOutputsOfItsStepOnlyInFloat)
{
    using T = TypeParam;
    for (int order : {2, 6}) {
        // b = (1, 0, ..., 0) and zero feedback taps, so each output equals its feed-forward sum
        // and the recursion adds only zero terms.
        std::vector<T> b(size_t(order) + 1, T(0));
        b[0] = T(1);
        DirectFormState<T> state(b, std::vector<T>(size_t(order), T(0)), DirectMatrix::Recursion);
        // Eight sums of 0.5, so every finite output should be 0.5.
        std::vector<T> work(8, T(0.5));
        work[5] = T(INFINITY);  // w1 of the second step
        std::vector<T> block(size_t(order) + 8, T(0));
        if constexpr (sizeof(T) == 4)
            iirVariantSse.directForm.ownsIIRyAR_32f(work.data(), block.data(), 8, state.get()->recursionMatrix, order);
        else
            iirVariantSse.directForm.ownsIIRyAR_64f(work.data(), block.data(), 8, state.get()->recursionMatrix, order);
        // block[N+3] is the last output of the first step and stays finite in both precisions.
        EXPECT_EQ(block[size_t(order) + 3], T(0.5));
        // block[N+4] is the first output of the second step. In float the infinite sum times a
        // zero matrix entry gives NaN; in double it stays 0.5.
        if (sizeof(T) == 4)
            EXPECT_TRUE(std::isnan(block[size_t(order) + 4])) << order;
        else
            EXPECT_EQ(block[size_t(order) + 4], T(0.5)) << order;
    }
}

}  // namespace
