// The double-tap kernels on 32f, 32s and 16s samples: every variant against
// the scalar model bit for bit over the orders and lengths that select
// different paths, the block scheme against a long-double reference and
// against one-sample steps, exactly which elements each kernel writes, the
// worked values of the kernels' contract, and the sound handling of
// degenerate states.
#include "KernelHarness.h"
#include "Mixed64fModel.h"

#include "iir/IIRMixed64fKernels.h"
#include "iir/IIRState.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <array>
#include <cmath>
#include <limits>

using namespace iirtest;
using namespace iirtest::mixed64f;

namespace mixed64ftest {

const IIRMixed64fKernels* const kTables[4] = {&iirMixed64fSse, &iirMixed64fAvx, &iirMixed64fAvx2, &iirMixed64fAvx512};
const IIRMixed64fKernels& kSse = iirMixed64fSse;

/// The kernels of one sample type, so each test is written once.
template <typename S>
struct Kernels;

template <>
struct Kernels<float> {
    static void x(const IIRMixed64fKernels& k, const float* src, double* work, int64_t len, const double* taps,
                  int32_t n)
    {
        k.ownsIIRxAR64f_32f(src, work, len, taps, n);
    }
    static void y(const IIRMixed64fKernels& k, const double* work, double* hist, int64_t len, const double* m,
                  int32_t n, float* dst, int32_t)
    {
        k.ownsIIRyAR64f_32f(work, hist, len, m, n, dst);
    }
    static void arOne(const float* src, float* dst, const IIRState_64f* s, int32_t)
    {
        kSse.ownsIIRAROne64f_32f(src, dst, s);
    }
    static void arOneWide(const float* src, float* dst, double* wide, const IIRState_64f* s, int32_t)
    {
        kSse.ownsIIRAROne64f_32f_64f(src, dst, wide, s);
    }
    static void bqOne(const float* src, float* dst, const IIRState_64f* s, int32_t)
    {
        kSse.ownsIIRBQOne64f_32f(src, dst, s);
    }
    static float out(double y, int32_t) { return toSample32f(y); }
};

/// The integer kernels, which all take a scale.
template <typename S, typename Len, auto X, auto Y, auto AROne, auto AROneWide, auto BQOne, S (*Out)(double, int32_t)>
struct IntegerKernels {
    static void x(const IIRMixed64fKernels& k, const S* src, double* work, int64_t len, const double* taps,
                  int32_t n)
    {
        (k.*X)(src, work, Len(len), taps, n);
    }
    static void y(const IIRMixed64fKernels& k, const double* work, double* hist, int64_t len, const double* m,
                  int32_t n, S* dst, int32_t scale)
    {
        (k.*Y)(work, hist, len, m, n, dst, scale);
    }
    static void arOne(const S* src, S* dst, const IIRState_64f* s, int32_t scale) { (kSse.*AROne)(src, dst, s, scale); }
    static void arOneWide(const S* src, S* dst, double* wide, const IIRState_64f* s, int32_t scale)
    {
        (kSse.*AROneWide)(src, dst, wide, s, scale);
    }
    static void bqOne(const S* src, S* dst, const IIRState_64f* s, int32_t scale) { (kSse.*BQOne)(src, dst, s, scale); }
    static S out(double y, int32_t scale) { return Out(y, scale); }
};

using K = IIRMixed64fKernels;

template <>
struct Kernels<int32_t>
    : IntegerKernels<int32_t, int64_t, &K::ownsIIRxAR64f_32s, &K::ownsIIRyAR64f_32s, &K::ownsIIRAROne64f_32s,
                     &K::ownsIIRAROne64f_32s_64f, &K::ownsIIRBQOne64f_32s, toSample32s> {};

template <>
struct Kernels<int16_t>
    : IntegerKernels<int16_t, int32_t, &K::ownsIIRxAR64f_16s, &K::ownsIIRyAR64f_16s, &K::ownsIIRAROne64f_16s,
                     &K::ownsIIRAROne64f_16s_64f, &K::ownsIIRBQOne64f_16s, toSample16s> {};

/// Lengths that reach every step and remainder of both passes: 0 to 21, then
/// a few longer ones of each remainder modulo eight.
const std::vector<int64_t> kLengths = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                       13, 14, 15, 16, 17, 18, 19, 20, 21, 32, 37, 43, 70};

template <typename T>
std::vector<double> widened(const std::vector<T>& samples)
{
    return std::vector<double>(samples.begin(), samples.end());
}

template <typename T>
GuardedArray<T> guarded(const std::vector<T>& values, size_t offset = 0)
{
    GuardedArray<T> array(values.size(), 16, offset);
    array.assign(values);
    array.snapshot();
    return array;
}

/// Indices of `changed` outside [first, last): what a kernel wrote beyond its
/// range.
std::vector<ptrdiff_t> outside(const std::vector<ptrdiff_t>& changed, ptrdiff_t first, ptrdiff_t last)
{
    std::vector<ptrdiff_t> result;
    for (const ptrdiff_t i : changed)
        if (i < first || i >= last)
            result.push_back(i);
    return result;
}

/// A scale that keeps typical outputs of unit-range filters of the type in
/// range: samples of 32s and 16s span the whole type.
template <typename S>
int32_t typicalScale()
{
    return std::is_same_v<S, float> ? 0 : 3;
}

/// Controls of the calling thread's rounding, restored on destruction.
class ControlState {
public:
    explicit ControlState(unsigned csr) : saved_(_mm_getcsr()) { _mm_setcsr(csr); }
    ~ControlState() { _mm_setcsr(saved_); }

private:
    unsigned saved_;
};

/// An array that ends where an inaccessible page begins, so a kernel that
/// reads past its end faults. With `aligned16` the start is moved down to a
/// multiple of 16 bytes (leaving at most 8 bytes unguarded).
template <typename T>
class PageEndArray {
public:
    PageEndArray(const std::vector<T>& values, bool aligned16)
        : page_(size_t(sysconf(_SC_PAGESIZE))),
          base_(static_cast<unsigned char*>(
              mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)))
    {
        mprotect(base_ + page_, page_, PROT_NONE);
        uintptr_t start = reinterpret_cast<uintptr_t>(base_ + page_) - values.size() * sizeof(T);
        if (aligned16)
            start &= ~uintptr_t(15);
        data_ = reinterpret_cast<T*>(start);
        std::copy(values.begin(), values.end(), data_);
    }
    ~PageEndArray() { munmap(base_, 2 * page_); }
    PageEndArray(const PageEndArray&) = delete;
    PageEndArray& operator=(const PageEndArray&) = delete;
    T* data() { return data_; }

private:
    size_t page_;
    unsigned char* base_;
    T* data_ = nullptr;
};

template <typename S>
class Mixed64fKernelTest : public ::testing::Test {};

using SampleTypes = ::testing::Types<float, int32_t, int16_t>;

class SampleTypeName {
public:
    template <typename T>
    static std::string GetName(int)
    {
        return std::is_same_v<T, float> ? "32f" : std::is_same_v<T, int32_t> ? "32s" : "16s";
    }
};

}  // namespace mixed64ftest

using namespace mixed64ftest;

TYPED_TEST_SUITE(Mixed64fKernelTest, SampleTypes, SampleTypeName);

TYPED_TEST(Mixed64fKernelTest, FeedForwardMatchesTheModelBitForBit)
{
    using S = TypeParam;
    std::mt19937 rng(11);
    for (int32_t order = 0; order <= 10; ++order)
        for (const int64_t len : kLengths) {
            SCOPED_TRACE("order " + std::to_string(order) + ", len " + std::to_string(len));
            const RealFilter filter = randomRealFilter(std::max(order, 1), rng);
            std::vector<long double> b(filter.b.begin(), filter.b.begin() + order + 1);
            GuardedArray<double> taps = guarded(feedForwardPairs(b));
            const std::vector<S> samples = randomSamples<S>(size_t(len + order), rng, Spread::Extreme);
            GuardedArray<S> src = guarded(samples, 1);
            const std::vector<double> expected = feedForward(widened(samples), len, taps.data(), order);
            forEachVariant(kTables, [&](int, const IIRMixed64fKernels& k) {
                GuardedArray<double> work{static_cast<size_t>(len)};
                Kernels<S>::x(k, src.data(), work.data(), len, taps.data(), order);
                EXPECT_EQ(firstBitDifference(work.values(), expected), "");
                EXPECT_EQ(work.changed(), indexRange(0, len));
                EXPECT_TRUE(src.changed().empty());
            });
        }
}

TYPED_TEST(Mixed64fKernelTest, RecursiveMatchesTheModelBitForBitAndWritesHistoryAsFixed)
{
    using S = TypeParam;
    std::mt19937 rng(12);
    for (int32_t order = 1; order <= 10; ++order)
        for (const int64_t len : kLengths) {
            SCOPED_TRACE("order " + std::to_string(order) + ", len " + std::to_string(len));
            const RealFilter filter = randomRealFilter(order, rng);
            // The group weights of the second work value also stand in row
            // N + 2 (read from order 5) and equal row 1's first two (read up
            // to order 4); a last-bit change there shows which one a path
            // reads. The row's first two are read by no path.
            std::vector<double> matrixValues = recursionMatrix(filter.a);
            matrixValues[size_t(4 * order + 4)] = matrixValues[size_t(4 * order + 5)] = std::nan("");
            matrixValues[size_t(4 * order + 6)] = std::nextafter(matrixValues[size_t(4 * order + 6)], 2.0);
            matrixValues[size_t(4 * order + 7)] = std::nextafter(matrixValues[size_t(4 * order + 7)], 2.0);
            GuardedArray<double> matrix = guarded(matrixValues);
            const std::vector<double> work = randomSamples<double>(size_t(len), rng, Spread::Extreme);
            GuardedArray<double> workArray = guarded(work);
            std::vector<double> entry(size_t(order + len), sentinelValue<double>());
            const std::vector<double> previous = randomSamples<double>(size_t(order), rng, Spread::Extreme);
            std::copy(previous.begin(), previous.end(), entry.begin());
            const int32_t scale = std::uniform_int_distribution<int32_t>(-2, 6)(rng) * typicalScale<S>() / 3;
            std::vector<double> expectedHist = entry;
            const std::vector<double> y = recursive(work, expectedHist, len, matrix.data(), order);
            std::vector<S> expectedDst(size_t(order + len), sentinelValue<S>());
            for (int64_t i = 0; i < len; ++i)
                expectedDst[size_t(order + i)] = Kernels<S>::out(y[size_t(i)], scale);
            forEachVariant(kTables, [&](int, const IIRMixed64fKernels& k) {
                GuardedArray<double> hist = guarded(entry, 1);
                GuardedArray<S> dst{static_cast<size_t>(order + len), 16, 1};
                Kernels<S>::y(k, workArray.data(), hist.data(), len, matrix.data(), order, dst.data(), scale);
                EXPECT_EQ(firstBitDifference(hist.values(), expectedHist), "");
                EXPECT_EQ(firstBitDifference(dst.values(), expectedDst), "");
                EXPECT_EQ(outside(hist.changed(), order, order + len), std::vector<ptrdiff_t>{});
                EXPECT_EQ(outside(dst.changed(), order, order + len), std::vector<ptrdiff_t>{});
                EXPECT_TRUE(workArray.changed().empty() && matrix.changed().empty());
            });
        }
}

TYPED_TEST(Mixed64fKernelTest, OneSampleKernelsMatchTheModelBitForBit)
{
    using S = TypeParam;
    std::mt19937 rng(13);
    const int32_t scale = typicalScale<S>();
    for (int32_t order = 0; order <= 9; ++order) {
        SCOPED_TRACE("order " + std::to_string(order));
        const RealFilter filter = randomRealFilter(std::max(order, 1), rng);
        std::vector<long double> b(filter.b.begin(), filter.b.begin() + order + 1);
        std::vector<long double> a(filter.a.begin(), filter.a.begin() + order + 1);
        GuardedArray<double> taps = guarded(stateTaps(b, a), 1);
        std::vector<double> modelDelay = randomSamples<double>(size_t(order) + 1, rng);
        modelDelay[size_t(order)] = 0.0;
        GuardedArray<double> delay = guarded(modelDelay);
        const IIRState_64f state = arState(taps.data(), delay.data(), order);
        const IIRState_64f modelState = arState(taps.data(), modelDelay.data(), order);
        const std::vector<S> samples = randomSamples<S>(40, rng, Spread::Extreme);
        for (size_t i = 0; i < samples.size(); ++i) {
            const double y = arOne(double(samples[i]), modelState);
            const S expected = Kernels<S>::out(y, scale);
            S out{};
            double wide = 0;
            if (i % 2 == 0) {  // both forms share the state
                Kernels<S>::arOne(&samples[i], &out, &state, scale);
            } else {
                Kernels<S>::arOneWide(&samples[i], &out, &wide, &state, scale);
                EXPECT_EQ(firstBitDifference(&wide, &y, 1), "");
            }
            EXPECT_EQ(firstBitDifference(&out, &expected, 1), "");
            EXPECT_EQ(firstBitDifference(delay.values(), modelDelay), "");
        }
        EXPECT_EQ(outside(delay.changed(), 0, order), std::vector<ptrdiff_t>{});
    }
    for (int sections = 1; sections <= 4; ++sections) {
        SCOPED_TRACE("sections " + std::to_string(sections));
        GuardedArray<double> rows = guarded(biquadRows(randomTaps<double>(sections, rng)));
        std::vector<double> modelDelay = randomSamples<double>(size_t(2 * sections), rng);
        GuardedArray<double> delay = guarded(modelDelay);
        const IIRState_64f state = biquadState(rows.data(), delay.data(), 2 * sections);
        const IIRState_64f modelState = biquadState(rows.data(), modelDelay.data(), 2 * sections);
        for (const S x : randomSamples<S>(40, rng, Spread::Extreme)) {
            S out{};
            Kernels<S>::bqOne(&x, &out, &state, scale);
            const S expected = Kernels<S>::out(biquadOne(double(x), modelState), scale);
            EXPECT_EQ(firstBitDifference(&out, &expected, 1), "");
            EXPECT_EQ(firstBitDifference(delay.values(), modelDelay), "");
        }
        EXPECT_TRUE(rows.changed().empty());
    }
}

// Every array ends at an inaccessible page: no path reads past the samples,
// taps, work values, history or matrix rows it is given, for any order and
// length, and an odd delay-line length keeps the cascade inside its array.
TYPED_TEST(Mixed64fKernelTest, KernelsReadNothingPastTheirArrays)
{
    using S = TypeParam;
    std::mt19937 rng(18);
    for (int32_t order = 0; order <= 10; ++order)
        for (int64_t len = 0; len <= 21; ++len) {
            SCOPED_TRACE("order " + std::to_string(order) + ", len " + std::to_string(len));
            const RealFilter filter = randomRealFilter(std::max(order, 1), rng);
            PageEndArray<double> taps(
                feedForwardPairs(std::vector<long double>(filter.b.begin(), filter.b.begin() + order + 1)), true);
            PageEndArray<S> src(randomSamples<S>(size_t(len + order), rng), false);
            const int32_t n = std::max(order, 1);
            std::vector<double> matrixValues = recursionMatrix(filter.a);
            // Order 5 and above read the matrix to its end; lower orders to row N + 1.
            if (n <= 4)
                matrixValues.resize(size_t(4 * n + 4));
            PageEndArray<double> matrix(matrixValues, true);
            PageEndArray<double> hist(randomSamples<double>(size_t(n + len), rng), false);
            PageEndArray<S> dst(std::vector<S>(size_t(n + len)), false);
            forEachVariant(kTables, [&](int, const IIRMixed64fKernels& k) {
                PageEndArray<double> work(std::vector<double>(size_t(len)), true);
                Kernels<S>::x(k, src.data(), work.data(), len, taps.data(), order);
                Kernels<S>::y(k, work.data(), hist.data(), len, matrix.data(), n, dst.data(), 0);
            });
        }
    for (int32_t order = 0; order <= 5; ++order) {
        PageEndArray<double> taps(std::vector<double>(size_t(2 * order + 1), 0.25), false);
        std::vector<double> line(size_t(order) + 1, 0.0);
        PageEndArray<double> delay(line, order >= 2);
        const IIRState_64f state = arState(taps.data(), delay.data(), order);
        const S x = S(1);
        S out{};
        double wide = 0;
        Kernels<S>::arOneWide(&x, &out, &wide, &state, 0);
        Kernels<S>::arOne(&x, &out, &state, 0);
    }
    for (const int32_t length : {1, 2, 3, 5}) {
        PageEndArray<double> rows(std::vector<double>(size_t(6 * (length / 2)), 0.5), true);
        PageEndArray<double> delay(std::vector<double>(size_t(length), 0.0), true);
        const IIRState_64f state = biquadState(rows.data(), delay.data(), length);
        const S x = S(1);
        S out{};
        Kernels<S>::bqOne(&x, &out, &state, 0);
    }
}

// Zeros of both signs everywhere: where a path starts a sum from +0 (the
// accumulators of the longer orders, the first and third outputs of a
// group) a -0 becomes +0, elsewhere -0 products stay -0.
TYPED_TEST(Mixed64fKernelTest, SignedZerosFollowTheModelBitForBit)
{
    using S = TypeParam;
    std::mt19937 rng(17);
    std::bernoulli_distribution negative(0.5);
    const auto zeros = [&](size_t count) {
        std::vector<double> values(count);
        for (double& v : values)
            v = negative(rng) ? -0.0 : 0.0;
        return values;
    };
    for (int32_t order = 0; order <= 9; ++order)
        for (const int64_t len : {1, 2, 3, 4, 5, 7, 8, 9, 13, 21}) {
            SCOPED_TRACE("order " + std::to_string(order) + ", len " + std::to_string(len));
            const RealFilter filter = randomRealFilter(std::max(order, 1), rng);
            // Odd lengths take negative taps only: then every product of a
            // positive zero sample is -0.
            std::vector<long double> b(filter.b.begin(), filter.b.begin() + order + 1);
            for (long double& v : b)
                v = len % 2 ? -std::fabs(v) : v;
            GuardedArray<double> taps = guarded(feedForwardPairs(b));
            std::vector<S> samples;
            for (const double z : zeros(size_t(len + order)))
                samples.push_back(S(z));
            GuardedArray<S> src = guarded(samples);
            const std::vector<double> expectedWork = feedForward(widened(samples), len, taps.data(), order);

            const int32_t n = std::max(order, 1);
            GuardedArray<double> matrix = guarded(recursionMatrix(filter.a));
            const std::vector<double> work = zeros(size_t(len));
            GuardedArray<double> workArray = guarded(work);
            const std::vector<double> entry = zeros(size_t(n + len));
            std::vector<double> expectedHist = entry;
            recursive(work, expectedHist, len, matrix.data(), n);
            forEachVariant(kTables, [&](int, const IIRMixed64fKernels& k) {
                GuardedArray<double> out{static_cast<size_t>(len)};
                Kernels<S>::x(k, src.data(), out.data(), len, taps.data(), order);
                EXPECT_EQ(firstBitDifference(out.values(), expectedWork), "");
                GuardedArray<double> hist = guarded(entry);
                GuardedArray<S> dst{static_cast<size_t>(n + len)};
                Kernels<S>::y(k, workArray.data(), hist.data(), len, matrix.data(), n, dst.data(), 0);
                EXPECT_EQ(firstBitDifference(hist.values(), expectedHist), "");
            });
        }
    for (int32_t order = 0; order <= 5; ++order) {
        const RealFilter filter = randomRealFilter(std::max(order, 1), rng);
        std::vector<double> taps = stateTaps(std::vector<long double>(filter.b.begin(), filter.b.begin() + order + 1),
                                             std::vector<long double>(filter.a.begin(), filter.a.begin() + order + 1));
        std::vector<double> modelDelay = zeros(size_t(order) + 1);
        GuardedArray<double> delay = guarded(modelDelay);
        const IIRState_64f state = arState(taps.data(), delay.data(), order);
        const IIRState_64f modelState = arState(taps.data(), modelDelay.data(), order);
        std::vector<double> modelPair = zeros(2);
        GuardedArray<double> rows = guarded(biquadRows(randomTaps<double>(1, rng)));
        GuardedArray<double> pair = guarded(modelPair);
        const IIRState_64f bq = biquadState(rows.data(), pair.data(), 2);
        const IIRState_64f modelBq = biquadState(rows.data(), modelPair.data(), 2);
        for (const double z : zeros(6)) {
            const S x = S(z);
            S out{};
            double wide = 0;
            Kernels<S>::arOneWide(&x, &out, &wide, &state, 0);
            const double y = arOne(double(x), modelState);
            EXPECT_EQ(firstBitDifference(&wide, &y, 1), "");
            EXPECT_EQ(firstBitDifference(delay.values(), modelDelay), "");
            Kernels<S>::bqOne(&x, &out, &bq, 0);
            const S expected = Kernels<S>::out(biquadOne(double(x), modelBq), 0);
            EXPECT_EQ(firstBitDifference(&out, &expected, 1), "");
            EXPECT_EQ(firstBitDifference(pair.values(), modelPair), "");
        }
    }
}

// The block scheme over blocks of random length: one-sample steps with the
// wide output for a block's first N samples, the feed-forward and recursive
// passes for the rest, the delay line rebuilt from the block's last N inputs
// and outputs; blocks of N samples or fewer go through one-sample steps
// alone. The double outputs follow the long-double recursion and the
// one-sample kernel run over the whole signal; the stored samples are those
// outputs converted.
TYPED_TEST(Mixed64fKernelTest, BlockSchemeFollowsTheReferenceAndTheOneSampleKernel)
{
    using S = TypeParam;
    std::mt19937 rng(14);
    const int32_t scale = typicalScale<S>();
    for (const int32_t order : {1, 2, 3, 4, 5, 7, 9}) {
        SCOPED_TRACE("order " + std::to_string(order));
        const RealFilter filter = randomRealFilter(order, rng, 0.8);
        const std::vector<double> stateTapValues = stateTaps(filter.b, filter.a);
        GuardedArray<double> ffTaps = guarded(feedForwardPairs(filter.b));
        GuardedArray<double> matrix = guarded(recursionMatrix(filter.a));
        std::vector<long double> b, a;
        for (int k = 0; k <= order; ++k) {
            b.push_back(stateTapValues[size_t(k)]);
            a.push_back(k == 0 ? 1.0L : (long double)stateTapValues[size_t(order + k)]);
        }
        const std::vector<S> signal = randomSamples<S>(700, rng);

        // Pure one-sample steps.
        std::vector<double> taps = stateTapValues;
        GuardedArray<double> oneDelay(size_t(order) + 1);
        std::fill(oneDelay.data(), oneDelay.data() + order + 1, 0.0);
        const IIRState_64f oneState = arState(taps.data(), oneDelay.data(), order);
        std::vector<double> oneSample(signal.size());
        for (size_t i = 0; i < signal.size(); ++i) {
            S out{};
            Kernels<S>::arOneWide(&signal[i], &out, &oneSample[i], &oneState, scale);
        }

        // The block scheme.
        GuardedArray<double> delay(size_t(order) + 1);
        std::fill(delay.data(), delay.data() + order + 1, 0.0);
        const IIRState_64f state = arState(taps.data(), delay.data(), order);
        std::vector<double> wide(signal.size());
        std::vector<S> stored(signal.size());
        std::uniform_int_distribution<int64_t> blockLength(1, 3 * order + 24);
        for (size_t done = 0; done < signal.size();) {
            const int64_t n = std::min<int64_t>(blockLength(rng), int64_t(signal.size() - done));
            const S* in = &signal[done];
            if (n <= order) {
                for (int64_t i = 0; i < n; ++i)
                    Kernels<S>::arOneWide(in + i, &stored[done + size_t(i)], &wide[done + size_t(i)], &state, scale);
            } else {
                GuardedArray<double> work{static_cast<size_t>(n - order)};
                GuardedArray<double> hist{static_cast<size_t>(n)};
                Kernels<S>::x(iirMixed64fAvx2, in, work.data(), n - order, ffTaps.data(), order);
                for (int32_t i = 0; i < order; ++i)
                    Kernels<S>::arOneWide(in + i, &stored[done + size_t(i)], &hist[i], &state, scale);
                Kernels<S>::y(iirMixed64fSse, work.data(), hist.data(), n - order, matrix.data(), order,
                              &stored[done], scale);
                // hist holds the first N outputs and the last N; the ones
                // between may be left unwritten.
                for (int64_t i = 0; i < n; ++i)
                    wide[done + size_t(i)] = (i < order || i >= n - order) ? hist[i] : std::nan("");
                const std::vector<long double> lastIn(in + n - order, in + n);
                const std::vector<long double> lastOut(hist.data() + n - order, hist.data() + n);
                const std::vector<double> rebuilt = delayLineAfter(b, a, lastIn, lastOut);
                std::copy(rebuilt.begin(), rebuilt.end(), delay.data());
            }
            done += size_t(n);
        }

        const std::vector<long double> reference =
            referenceDirectForm(b, a, std::vector<long double>(signal.begin(), signal.end()));
        long double peak = 0;
        for (const long double v : reference)
            peak = std::max(peak, std::fabs(v));
        for (size_t i = 0; i < signal.size(); ++i) {
            const long double tolerance = 1e-12L * peak;
            EXPECT_NEAR(double(oneSample[i]), double(reference[i]), double(tolerance)) << "sample " << i;
            if (!std::isnan(wide[i])) {
                EXPECT_NEAR(wide[i], double(reference[i]), double(tolerance)) << "sample " << i;
            }
            const double expected = double(Kernels<S>::out(double(reference[i]), scale));
            const double storedTolerance = std::is_same_v<S, float> ? 1e-6 * double(peak) : 1.0;
            EXPECT_NEAR(double(stored[i]), expected, storedTolerance)
                << "sample " << i;
        }
    }
}

TYPED_TEST(Mixed64fKernelTest, AllVariantsGiveTheSameBitsUnderAnotherControlState)
{
    using S = TypeParam;
    // Rounding toward +infinity, flush-to-zero and denormals-are-zero, all
    // exceptions masked: every variant applies the caller's control state alike.
    const ControlState control(0x1F80u | 0x4000u | 0x8000u | 0x0040u);
    std::mt19937 rng(15);
    for (const int32_t order : {0, 1, 2, 3, 4, 5, 6, 9})
        for (const int64_t len : {5, 9, 18, 37}) {
            const RealFilter filter = randomRealFilter(std::max(order, 1), rng);
            GuardedArray<double> taps = guarded(
                feedForwardPairs(std::vector<long double>(filter.b.begin(), filter.b.begin() + order + 1)));
            GuardedArray<double> matrix = guarded(recursionMatrix(filter.a));
            const int32_t n = std::max(order, 1);
            GuardedArray<S> src = guarded(randomSamples<S>(size_t(len + order), rng, Spread::Extreme));
            std::vector<double> entry = randomSamples<double>(size_t(n + len), rng, Spread::Extreme);
            std::vector<double> firstWork, firstHist;
            std::vector<S> firstDst;
            forEachVariant(kTables, [&](int index, const IIRMixed64fKernels& k) {
                GuardedArray<double> work{static_cast<size_t>(len)};
                GuardedArray<double> hist = guarded(entry);
                GuardedArray<S> dst{static_cast<size_t>(n + len)};
                Kernels<S>::x(k, src.data(), work.data(), len, taps.data(), order);
                Kernels<S>::y(k, work.data(), hist.data(), len, matrix.data(), n, dst.data(), typicalScale<S>());
                if (index == 0) {
                    firstWork = work.values();
                    firstHist = hist.values();
                    firstDst = dst.values();
                    return;
                }
                EXPECT_EQ(firstBitDifference(work.values(), firstWork), "");
                EXPECT_EQ(firstBitDifference(hist.values(), firstHist), "");
                EXPECT_EQ(firstBitDifference(dst.values(), firstDst), "");
            });
        }
}

TYPED_TEST(Mixed64fKernelTest, RecursivePassWritesExactlyTheFixedHistoryEntries)
{
    using S = TypeParam;
    struct Case {
        int32_t order;
        int64_t len;
        std::vector<ptrdiff_t> hist;
    };
    const Case cases[] = {
        {1, 0, {}},
        {3, 0, {}},
        {1, 3, indexRange(1, 4)},                           // one at a time: every output
        {1, 9, indexRange(7, 10)},                          // outputs 6, 7 (last grouped) and 8
        {2, 5, indexRange(4, 7)},                           // outputs 2, 3 and 4
        {2, 8, indexRange(8, 10)},                          // outputs 6 and 7 only
        {3, 9, indexRange(7, 12)},                          // outputs 4 to 8
        {4, 4, indexRange(4, 8)},                           // the only group
        {6, 3, indexRange(6, 9)},                           // hist[3 .. 5] keep their values
        {6, 9, indexRange(6, 15)},                          // every output
        {5, 13, indexRange(5, 18)},
    };
    std::mt19937 rng(16);
    for (const Case& c : cases) {
        SCOPED_TRACE("order " + std::to_string(c.order) + ", len " + std::to_string(c.len));
        const RealFilter filter = randomRealFilter(c.order, rng);
        GuardedArray<double> matrix = guarded(recursionMatrix(filter.a));
        GuardedArray<double> work = guarded(randomSamples<double>(size_t(c.len), rng));
        forEachVariant(kTables, [&](int, const IIRMixed64fKernels& k) {
            std::vector<double> entry = randomSamples<double>(size_t(c.order), rng);
            entry.resize(size_t(c.order + c.len), sentinelValue<double>());
            GuardedArray<double> hist = guarded(entry);
            GuardedArray<S> dst{static_cast<size_t>(c.order + c.len)};
            Kernels<S>::y(k, work.data(), hist.data(), c.len, matrix.data(), c.order, dst.data(), 0);
            EXPECT_EQ(hist.changed(), c.hist);
            EXPECT_EQ(outside(dst.changed(), c.order, c.order + c.len), std::vector<ptrdiff_t>{});
            EXPECT_TRUE(work.changed().empty());
        });
    }
}

TYPED_TEST(Mixed64fKernelTest, OneSampleKernelsWriteOnlyTheirDelayLine)
{
    using S = TypeParam;
    // Arbitrary order: dly[0 .. N-1] change, dly[N] is read (a non-zero value
    // there enters dly[N-1]) and never written; order 0 touches nothing.
    for (const int32_t order : {0, 1, 2, 3, 6}) {
        SCOPED_TRACE("order " + std::to_string(order));
        std::vector<double> tapValues(size_t(2 * order + 1), 0.25);  // b_k 0.5, a_k 0.25
        std::fill(tapValues.begin(), tapValues.begin() + order + 1, 0.5);
        GuardedArray<double> taps = guarded(tapValues);
        std::vector<double> line(size_t(order) + 1, 1.0);
        line[size_t(order)] = 4.0;
        GuardedArray<double> delay = guarded(line);
        const IIRState_64f state = arState(taps.data(), delay.data(), order);
        const S x = S(2);
        S out{};
        double wide = 0;
        Kernels<S>::arOneWide(&x, &out, &wide, &state, 0);
        EXPECT_EQ(delay.changed(), indexRange(0, order));
        if (order > 0) {
            // y = 0.5·2 + 1 = 2; the last element takes (0.5·2 - 0.25·2) + dly[N].
            EXPECT_EQ(wide, 2.0);
            EXPECT_EQ(delay[order - 1], 4.5);
        } else {
            EXPECT_EQ(wide, 1.0);
        }
        EXPECT_TRUE(taps.changed().empty());
    }
    // Biquad cascade: the whole delay line of its length / 2 sections, no
    // more: an odd length ends with its last whole section, and lengths
    // below 2 read no section at all.
    struct Case {
        int32_t length;
        std::vector<ptrdiff_t> written;
    };
    for (const Case& c : {Case{4, indexRange(0, 4)}, Case{3, indexRange(0, 2)}, Case{1, {}}, Case{0, {}}}) {
        SCOPED_TRACE("delay-line length " + std::to_string(c.length));
        GuardedArray<double> rows = guarded(std::vector<double>{1.0, 1.0, 0.5, 0.25, -0.5, -0.25, 1.0, 1.0, 0.5, 0.25,
                                                                -0.5, -0.25});
        GuardedArray<double> delay = guarded(std::vector<double>{1.0, 2.0, 1.0, 2.0});
        const IIRState_64f state = biquadState(rows.data(), delay.data(), c.length);
        const S x = S(10);
        S out{};
        Kernels<S>::bqOne(&x, &out, &state, 0);
        EXPECT_EQ(delay.changed(), c.written);
        EXPECT_EQ(double(out), c.length >= 2 ? 11.0 + (c.length >= 4 ? 1.0 : 0.0) : 10.0);
    }
}

TYPED_TEST(Mixed64fKernelTest, EmptyCascadeReadsNoSectionAndPassesTheSampleThrough)
{
    using S = TypeParam;
    // Neither rows nor delay line exist: reading a section would fault.
    const IIRState_64f state = biquadState(nullptr, nullptr, 0);
    const S x = S(-12);
    S out{};
    Kernels<S>::bqOne(&x, &out, &state, std::is_same_v<S, float> ? 0 : 2);
    EXPECT_EQ(double(out), (std::is_same_v<S, float> ? -12.0 : -3.0));
}

TEST(Mixed64fKernels, OneSampleKernelsExistInSseOnly)
{
    for (const IIRMixed64fKernels* table : {&iirMixed64fAvx, &iirMixed64fAvx2, &iirMixed64fAvx512}) {
        EXPECT_EQ(table->ownsIIRAROne64f_32f, nullptr);
        EXPECT_EQ(table->ownsIIRAROne64f_32s_64f, nullptr);
        EXPECT_EQ(table->ownsIIRBQOne64f_16s, nullptr);
        EXPECT_NE(table->ownsIIRyAR64f_16s, nullptr);
    }
    EXPECT_NE(iirMixed64fSse.ownsIIRAROne64f_16s_64f, nullptr);
    EXPECT_NE(iirMixed64fSse.ownsIIRBQOne64f_32f, nullptr);
}

namespace mixed64ftest {

/// The recursion matrix of y_i = w_i + 0.5·y_(i-1); elements 4N+4 and 4N+5
/// are read by no kernel.
const std::vector<double> kHalfMatrix = {0.5, 0.25, 0.125, 0.0625, 1.0, 0.5, 0.25, 0.125, -7.0, -7.0, 0.5, 0.25};

struct WorkedRecursion {
    std::vector<double> work;
    double previous;  ///< hist[0]
    int32_t scale;
    std::vector<double> dst;  ///< dst[1 ...]
};

/// Runs the order-1 recursion of kHalfMatrix through every variant and
/// checks dst[1 ...]; dst[0] must stay untouched. Returns sse_'s hist.
template <typename S>
std::vector<double> checkWorkedRecursion(const WorkedRecursion& c)
{
    std::vector<double> sseHist;
    GuardedArray<double> matrix = guarded(kHalfMatrix);
    GuardedArray<double> work = guarded(c.work);
    forEachVariant(kTables, [&](int index, const IIRMixed64fKernels& k) {
        std::vector<double> entry(c.work.size() + 1, sentinelValue<double>());
        entry[0] = c.previous;
        GuardedArray<double> hist = guarded(entry);
        GuardedArray<S> dst{c.work.size() + 1};
        Kernels<S>::y(k, work.data(), hist.data(), int64_t(c.work.size()), matrix.data(), 1, dst.data(), c.scale);
        for (size_t i = 0; i < c.dst.size(); ++i)
            EXPECT_EQ(double(dst[ptrdiff_t(i + 1)]), c.dst[i]) << "dst[" << i + 1 << "]";
        EXPECT_EQ(dst.changed(), indexRange(1, ptrdiff_t(c.work.size()) + 1));
        if (index == 0)
            sseHist = hist.values();
    });
    return sseHist;
}

/// One sample through the state of b0 = 1, b1 = 0.5, a1 = 0.25 with the
/// delay line 3, 0: the output 7, the delay line 0.25, 0.
template <typename S>
void checkWorkedOneSample()
{
    GuardedArray<double> taps = guarded(std::vector<double>{1.0, 0.5, 0.25});
    GuardedArray<double> delay = guarded(std::vector<double>{3.0, 0.0});
    const IIRState_64f ar = arState(taps.data(), delay.data(), 1);
    const S x = S(4);
    S out{};
    double wide = 0;
    Kernels<S>::arOneWide(&x, &out, &wide, &ar, 0);
    EXPECT_EQ(double(out), 7.0);
    EXPECT_EQ(wide, 7.0);
    EXPECT_EQ(delay.values(), (std::vector<double>{0.25, 0.0}));
    EXPECT_EQ(delay.changed(), std::vector<ptrdiff_t>{0});

    // Biquad b0 = 1, b1 = 0.5, b2 = 0.25, a1 = 0.5, a2 = 0.25 from the delay
    // line 1, 2: the output 11, the delay line 1.5, -0.25.
    GuardedArray<double> rows = guarded(std::vector<double>{1.0, 1.0, 0.5, 0.25, -0.5, -0.25});
    GuardedArray<double> pair = guarded(std::vector<double>{1.0, 2.0});
    const IIRState_64f bq = biquadState(rows.data(), pair.data(), 2);
    const S ten = S(10);
    Kernels<S>::bqOne(&ten, &out, &bq, 0);
    EXPECT_EQ(double(out), 11.0);
    EXPECT_EQ(pair.values(), (std::vector<double>{1.5, -0.25}));
}

/// Order-0 one-sample outputs of single samples: {b0, scale, sample, output}.
template <typename S>
void checkWorkedOrderZero(const std::vector<std::array<double, 4>>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE("b0 " + std::to_string(c[0]) + ", scale " + std::to_string(c[1]) + ", sample " +
                     std::to_string(c[2]));
        GuardedArray<double> taps = guarded(std::vector<double>{c[0]});
        GuardedArray<double> delay = guarded(std::vector<double>{0.0});
        const IIRState_64f state = arState(taps.data(), delay.data(), 0);
        const S x = S(c[2]);
        S out{};
        Kernels<S>::arOne(&x, &out, &state, int32_t(c[1]));
        EXPECT_EQ(double(out), c[3]);
        EXPECT_TRUE(delay.changed().empty());
    }
}

/// Every output of the block kernels of sample type S when every sample, tap,
/// work and history value is a NaN of its own (integer samples cannot be
/// NaN): x pass work, then y pass history and destination.
template <typename S>
std::vector<double> outputsFromNaNs(const IIRMixed64fKernels& k, int32_t order, int64_t len)
{
    const size_t n = size_t(order + len);
    std::vector<S> src(n);
    if constexpr (std::is_same_v<S, float>)
        src = distinctNaNs<float>(n, 0x100);
    else
        for (size_t i = 0; i < n; ++i)
            src[i] = S(int(i) * 1000 - 7000);
    const std::vector<long double> coefficients(size_t(order + 1), 0.5L);
    GuardedArray<double> taps = guarded(distinctNaNs<double>(feedForwardPairs(coefficients).size(), 0x200));
    GuardedArray<double> matrix = guarded(distinctNaNs<double>(recursionMatrix(coefficients).size(), 0x300));
    GuardedArray<double> work{size_t(len)};
    Kernels<S>::x(k, src.data(), work.data(), len, taps.data(), order);
    std::vector<double> all = work.values();
    if (order >= 1) {
        GuardedArray<double> sums = guarded(distinctNaNs<double>(size_t(len), 0x400));
        GuardedArray<double> hist = guarded(distinctNaNs<double>(n, 0x500));
        std::vector<S> dst(n);
        Kernels<S>::y(k, sums.data(), hist.data(), len, matrix.data(), order, dst.data(), 0);
        const std::vector<double> h = hist.values();
        all.insert(all.end(), h.begin(), h.end());
        all.insert(all.end(), dst.begin(), dst.end());
    }
    return all;
}

}  // namespace mixed64ftest

TEST(Mixed64fKernels, WorkedValuesOf32BitIntegerSamples)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double top = 2147483647.0, bottom = -2147483648.0;
    // 2.5 and 2.25 round to 2; 2^31 clamps; 1.5 rounds to 2 and 0.375 to 0;
    // NaN gives the upper bound; the scale's extremes are exact powers of two.
    const WorkedRecursion cases[] = {
        {{1, 1, 1, 1, 1}, 10.0, 0, {6, 4, 3, 2, 2}},
        {{1073741824.0, -1610612736.0, 0, 0}, 0.0, -1, {top, bottom, -1073741824.0, -536870912.0}},
        {{3221225472.0, 0, 0}, 0.0, 31, {2, 1, 0}},
        {{nan, 1, 1, 1, 1}, 0.0, 0, {top, top, top, top, top}},
        {{3.0 * std::ldexp(1.0, 1022)}, 0.0, 1022, {3}},
        {{5.0 * std::ldexp(1.0, -1023)}, 0.0, -1023, {5}},
        {{std::ldexp(1.0, 1000), -std::ldexp(1.0, 1001)}, 0.0, -1023, {top, bottom}},
    };
    for (const WorkedRecursion& c : cases) {
        SCOPED_TRACE("scale " + std::to_string(c.scale) + ", work[0] " + std::to_string(c.work[0]));
        const std::vector<double> hist = checkWorkedRecursion<int32_t>(c);
        if (c.previous == 10.0) {
            // Outputs 3 and 4 end the group, output 5 is made alone; the
            // group's first two are not stored.
            EXPECT_EQ(hist[3], 3.0);
            EXPECT_EQ(hist[4], 2.5);
            EXPECT_EQ(hist[5], 2.25);
            const double kept[2] = {sentinelValue<double>(), sentinelValue<double>()};
            EXPECT_EQ(firstBitDifference(&hist[1], kept, 2), "") << "hist[1] and hist[2] keep their contents";
        }
        if (std::isnan(c.work[0])) {
            EXPECT_TRUE(std::isnan(hist[5]));
        }
    }

    // Feed-forward: b0 = 0.5, b1 = 0.25 on 4, -8, 3, -1, 5; nothing past
    // work[3]. Order 0 with b0 = 1 widens the extremes exactly.
    GuardedArray<double> taps = guarded(std::vector<double>{0.5, 0.5, 0.25, 0.25});
    GuardedArray<int32_t> src = guarded(std::vector<int32_t>{4, -8, 3, -1, 5});
    GuardedArray<double> unit = guarded(std::vector<double>{1.0, 1.0});
    GuardedArray<int32_t> extremes = guarded(std::vector<int32_t>{INT32_MIN, INT32_MAX});
    forEachVariant(kTables, [&](int, const IIRMixed64fKernels& k) {
        GuardedArray<double> work{4};
        k.ownsIIRxAR64f_32s(src.data(), work.data(), 4, taps.data(), 1);
        EXPECT_EQ(work.values(), (std::vector<double>{-3.0, -0.5, 0.25, 2.25}));
        EXPECT_EQ(work.changed(), indexRange(0, 4));
        GuardedArray<double> wide{2};
        k.ownsIIRxAR64f_32s(extremes.data(), wide.data(), 2, unit.data(), 0);
        EXPECT_EQ(wide.values(), (std::vector<double>{bottom, top}));
    });

    checkWorkedOneSample<int32_t>();
    checkWorkedOrderZero<int32_t>({{1.0, 2, 10, 2}, {1.0, 2, 14, 4}, {1.0, 2, -10, -2}});
}

TEST(Mixed64fKernels, WorkedValuesOf16BitIntegerSamples)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const WorkedRecursion cases[] = {
        {{1, 1, 1, 1, 1}, 10.0, 0, {6, 4, 3, 2, 2}},
        {{1, 1, 1}, 10.0, 1, {3, 2, 2}},
        {{600, -900, 400, 0}, 0.0, -6, {32767, -32768, 6400, 3200}},
        {{nan, 1, 1, 1, 1}, 0.0, 0, {32767, 32767, 32767, 32767, 32767}},
    };
    for (const WorkedRecursion& c : cases) {
        SCOPED_TRACE("scale " + std::to_string(c.scale) + ", len " + std::to_string(c.work.size()));
        const std::vector<double> hist = checkWorkedRecursion<int16_t>(c);
        if (c.previous == 10.0 && c.work.size() == 5) {
            EXPECT_EQ(hist[5], 2.25);
        }
    }
    checkWorkedOneSample<int16_t>();
    // Ties go to even; 32768.0 clamps.
    checkWorkedOrderZero<int16_t>({{1.0, 2, 10, 2}, {1.0, 2, 14, 4}, {0.5, 0, -5, -2}, {1.0, -1, 16384, 32767}});
}

TEST(Mixed64fKernels, WorkedValuesOfFloatSamples)
{
    const double inf = std::numeric_limits<double>::infinity();
    const WorkedRecursion cases[] = {
        {{1, 1, 1, 1, 1}, 10.0, 0, {6, 4, 3, 2.5, 2.25}},
        // Beyond the float range the sample is an infinity; the recursion
        // goes on from the double: 1e39·0.5 - 4e38.
        {{1e39, -4e38}, 0.0, 0, {inf, double(1e38f)}},
    };
    for (const WorkedRecursion& c : cases) {
        const std::vector<double> hist = checkWorkedRecursion<float>(c);
        if (c.previous == 0.0) {
            EXPECT_EQ(hist[1], 1e39);
        }
    }
    checkWorkedOneSample<float>();
    // The wide output rounds to the stored sample.
    GuardedArray<double> taps = guarded(std::vector<double>{0.1});
    GuardedArray<double> delay = guarded(std::vector<double>{0.0});
    const IIRState_64f state = arState(taps.data(), delay.data(), 0);
    const float x = 1.0f;
    float out = 0;
    double wide = 0;
    Kernels<float>::arOneWide(&x, &out, &wide, &state, 0);
    EXPECT_EQ(wide, 0.1);
    EXPECT_EQ(out, 0.1f);
}

TYPED_TEST(Mixed64fKernelTest, VariantsAgreeOnWhichNaNWinsWhereTwoMeet)
{
    // Which operand's payload a sum or product of two NaNs returns depends on
    // the operand order of the instruction: the variants must not differ in it.
    // Fifteen outputs reach every step width and remainder of both passes.
    constexpr int64_t len = 15;
    for (int32_t order = 0; order <= 10; ++order) {
        SCOPED_TRACE("order " + std::to_string(order));
        std::vector<double> first;
        forEachVariant(kTables, [&](int v, const IIRMixed64fKernels& k) {
            const std::vector<double> all = outputsFromNaNs<TypeParam>(k, order, len);
            if (v == 0)
                first = all;
            EXPECT_EQ(firstBitDifference(all, first), "");
        });
    }
}
