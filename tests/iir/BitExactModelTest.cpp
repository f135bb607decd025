// Every variant against the scalar model of the engine's arithmetic, bit for
// bit: biquad cascades through the entry points (both kernels, the edge
// outputs and the delay line around the passes, block boundaries), the
// direct-form-I biquad kind, the direct-form passes and the fused
// direct-form kernels. Random data, call lengths 1 to 1500, arrays at a
// 64-byte boundary and one sample past it.
#include "IIRTestSupport.h"
#include "ScalarModel.h"
#include "TestStates.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using namespace iirtest;

namespace {

constexpr int32_t kMaxLength = 1500;
constexpr int32_t kOffsets[] = {0, 1};

/// Every length from 1 to 72 (all remainders of the four-, eight- and
/// sixteen-wide loops, and the kernel switches of short cascades), then every
/// `step`-th length to 1500; with `blockEdges`, also every length around the
/// driver's block of 1024.
std::vector<int32_t> callLengths(int32_t step, bool blockEdges)
{
    std::vector<int32_t> lengths;
    for (int32_t len = 1; len <= 72; ++len)
        lengths.push_back(len);
    for (int32_t len = 72 + step; len < kMaxLength; len += step)
        lengths.push_back(len);
    if (blockEdges)
        for (int32_t len = 1012; len <= 1040; ++len)
            lengths.push_back(len);
    lengths.push_back(kMaxLength);
    return lengths;
}

/// Lengths for the driver, whose blocks of 1024 split the longer calls.
std::vector<int32_t> driverLengths()
{
    return callLengths(10, true);
}

/// Lengths for the passes and kernels called directly: no blocks there.
std::vector<int32_t> kernelLengths()
{
    return callLengths(47, false);
}

/// Index of the first sample whose bits differ, or -1.
template <typename T>
int32_t firstDifference(const T* a, const T* b, int32_t len)
{
    for (int32_t i = 0; i < len; ++i)
        if (std::memcmp(a + i, b + i, sizeof(T)) != 0)
            return i;
    return -1;
}

/// Two 64-byte-aligned arrays of the same layout: the engine's and the model's.
template <typename T>
struct Arrays {
    explicit Arrays(size_t count) : engine(sizeof(T) * (count + 16)), model(sizeof(T) * (count + 16)) {}
    T* engineAt(int32_t offset) const { return reinterpret_cast<T*>(engine.data()) + offset; }
    T* modelAt(int32_t offset) const { return reinterpret_cast<T*>(model.data()) + offset; }
    /// Copies `input` into both arrays at `offset`.
    void fill(const std::vector<T>& input, int32_t offset) const
    {
        std::copy(input.begin(), input.end(), engineAt(offset));
        std::copy(input.begin(), input.end(), modelAt(offset));
    }
    AlignedBuffer engine;
    AlignedBuffer model;
};

/// Copies `values` into `buffer` from element `offset` on; returns where.
template <typename T>
T* placed(const AlignedBuffer& buffer, const std::vector<T>& values, int32_t offset)
{
    T* const start = reinterpret_cast<T*>(buffer.data()) + offset;
    std::copy(values.begin(), values.end(), start);
    return start;
}

template <typename T>
class BitExactModel : public ::testing::Test {};

using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(BitExactModel, Precisions);

TYPED_TEST(BitExactModel, BiquadCascadesMatchTheModel)
{
    using T = TypeParam;
    const std::vector<int32_t> lengths = driverLengths();
    Arrays<T> arrays(static_cast<size_t>(kMaxLength));
    // One and three sections: three also ends the paired float one-sample
    // kernel with a single section.
    for (const int n : {1, 3}) {
        std::mt19937 rng(uint32_t(700 + n));
        const std::vector<T> taps = randomTaps<T>(n, rng);
        for (int v = 0; v < 4; ++v) {
            for (const int32_t offset : kOffsets) {
                BiquadState<T> state(*kVariants[v], taps);
                ASSERT_EQ(state.status(), 0);
                std::vector<T> delay(size_t(2 * n), T(0));
                std::vector<T> engineDelay(size_t(2 * n));
                // From rest, signed zeros first: the sign of every zero
                // result must come out as the model's too.
                std::vector<std::vector<T>> inputs;
                for (const int32_t len : {3, 12, 40, 1030}) {
                    inputs.emplace_back(size_t(len), T(0));
                    for (int32_t i = 0; i < len; i += 3)
                        inputs.back()[size_t(i)] = T(-0.0);
                }
                uint32_t seed = 1;
                for (const int32_t len : lengths)
                    inputs.push_back(noise<T>(size_t(len), seed++));
                for (const std::vector<T>& input : inputs) {
                    const int32_t len = int32_t(input.size());
                    arrays.fill(input, offset);
                    T* x = arrays.engineAt(offset);
                    T* y = arrays.modelAt(offset);
                    ASSERT_EQ(Api<T>::filter(*kVariants[v], x, len, state.get()), 0);
                    model::biquadFilter<T>(model::arithmeticOf(v), *state.get(), y, len, delay);
                    ASSERT_EQ(Api<T>::getDly(*kVariants[v], state.get(), engineDelay.data()), 0);
                    std::ostringstream where;
                    where << variantName(v) << ", " << n << " sections, offset " << offset << ", call of " << len;
                    ASSERT_EQ(firstDifference(x, y, len), -1) << where.str();
                    ASSERT_EQ(firstDifference(engineDelay.data(), delay.data(), 2 * n), -1) << where.str();
                }
            }
        }
    }
}

TEST(BitExactModelDirectFormI, BiquadsMatchTheModel)
{
    const std::vector<int32_t> lengths = driverLengths();
    Arrays<float> arrays(static_cast<size_t>(kMaxLength));
    std::mt19937 rng(710);
    const std::vector<float> taps = randomTaps<float>(2, rng);
    for (int v = 0; v < 4; ++v) {
        for (const int32_t offset : kOffsets) {
            const DirectFormIBiquad state(taps);
            const std::vector<float> normalised(state.get()->taps, state.get()->taps + 10);
            std::vector<float> delay(state.get()->delayLine, state.get()->delayLine + 8);
            uint32_t seed = 1;
            for (const int32_t len : lengths) {
                arrays.fill(noise<float>(size_t(len), seed++), offset);
                float* x = arrays.engineAt(offset);
                float* y = arrays.modelAt(offset);
                ASSERT_EQ(kVariants[v]->entry.fltsIIR_32f_I(x, len, state.get()), 0);
                model::directFormIFilter(v, normalised, y, len, delay);
                ASSERT_EQ(firstDifference(x, y, len), -1) << variantName(v) << ", offset " << offset << ", call of " << len;
                ASSERT_EQ(firstDifference(state.get()->delayLine, delay.data(), 8), -1) << variantName(v) << ", call of " << len;
            }
        }
    }
}

TYPED_TEST(BitExactModel, DirectFormPassesMatchTheModel)
{
    using T = TypeParam;
    const std::vector<int32_t> lengths = kernelLengths();
    constexpr int32_t kMaxOrder = 12;
    AlignedBuffer source(sizeof(T) * (kMaxLength + kMaxOrder + 16));
    Arrays<T> dst(static_cast<size_t>(kMaxLength + kMaxOrder));
    Arrays<T> work(static_cast<size_t>(kMaxLength));
    // Orders 0 to 3 have their own feed-forward loops; from 4 on the taps go
    // four per step with 1 to 3 or none left; 1 to 4 and 5 on differ in the
    // recursive pass.
    for (int32_t N = 0; N <= kMaxOrder; ++N) {
        std::mt19937 rng(uint32_t(720 + N));
        const auto [b, a] = randomDirectForm<T>(N, 0.9, rng);
        const DirectFormState<T> state(b, a, DirectMatrix::Recursion);
        const T* ff = state.get()->feedForwardTaps;
        const T* matrix = state.get()->recursionMatrix;
        for (const int32_t offset : kOffsets) {
            uint32_t seed = 1;
            for (const int32_t len : lengths) {
                const std::vector<T> input = noise<T>(size_t(len + N), seed++);
                T* const src = placed(source, input, offset);
                T* const modelWork = work.modelAt(0);
                model::feedForwardAR(src, modelWork, len, ff, N);
                // The recursion from N earlier outputs over the sums just made.
                T* const y = dst.modelAt(offset);
                std::copy(input.begin(), input.begin() + N, y);
                if (N > 0)
                    model::recursiveAR(modelWork, y, len, matrix, N);

                for (int v = 0; v < 4; ++v) {
                    std::ostringstream where;
                    where << variantName(v) << ", order " << N << ", offset " << offset << ", " << len << " sums";
                    const IIRDirectFormKernels& kernels = kVariants[v]->directForm;
                    T* const engineWork = work.engineAt(0);
                    if constexpr (sizeof(T) == 4)
                        kernels.ownsIIRxAR_32f(src, engineWork, len, ff, N);
                    else
                        kernels.ownsIIRxAR_64f(src, engineWork, len, ff, N);
                    ASSERT_EQ(firstDifference(engineWork, modelWork, len), -1) << "feed-forward pass, " << where.str();
                    if (N == 0)
                        continue;
                    T* const x = dst.engineAt(offset);
                    std::copy(input.begin(), input.begin() + N, x);
                    if constexpr (sizeof(T) == 4)
                        kernels.ownsIIRyAR_32f(modelWork, x, len, matrix, N);
                    else
                        kernels.ownsIIRyAR_64f(modelWork, x, len, matrix, N);
                    ASSERT_EQ(firstDifference(x, y, len + N), -1) << "recursive pass, " << where.str();
                }
            }
        }
    }
}

TYPED_TEST(BitExactModel, FusedDirectFormKernelsMatchTheModel)
{
    using T = TypeParam;
    const std::vector<int32_t> lengths = kernelLengths();
    AlignedBuffer source(sizeof(T) * (kMaxLength + 16));
    Arrays<T> dst(static_cast<size_t>(kMaxLength));
    AlignedBuffer fusedModel(sizeof(T) * (kMaxLength + 16));
    for (int32_t N = 1; N <= kIIRFusedMaxOrder; ++N) {
        std::mt19937 rng(uint32_t(740 + N));
        const auto [b, a] = randomDirectForm<T>(N, 0.9, rng);
        const DirectFormState<T> state(b, a, DirectMatrix::Fused);
        const std::vector<T> history = noise<T>(size_t(N), 99);
        for (const int32_t offset : kOffsets) {
            uint32_t seed = 1;
            for (const int32_t len : lengths) {
                const std::vector<T> input = noise<T>(size_t(len + N), seed++);
                T* const src = placed(source, input, offset);
                // avx_ rounds every product and sum; avx2_ and avx512_ fuse.
                T* const rounded = dst.modelAt(offset);
                T* const fused = reinterpret_cast<T*>(fusedModel.data()) + offset;
                model::fusedAR(false, src, history.data(), rounded, len, *state.get());
                model::fusedAR(true, src, history.data(), fused, len, *state.get());
                for (int v = 1; v < 4; ++v) {
                    const IIRDirectFormKernels& kernels = kVariants[v]->directForm;
                    T* const x = dst.engineAt(offset);
                    if constexpr (sizeof(T) == 4)
                        kernels.ownsIIRxyAR_N_32f_avx(src, history.data(), x, len, state.get());
                    else
                        kernels.ownsIIRxyAR_N_64f_avx(src, history.data(), x, len, state.get());
                    ASSERT_EQ(firstDifference(x, v == 1 ? rounded : fused, len), -1)
                        << variantName(v) << ", order " << N << ", offset " << offset << ", " << len << " outputs";
                }
            }
        }
    }
}

}  // namespace
