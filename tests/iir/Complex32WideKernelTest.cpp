// The 256-bit kernels for single-precision complex taps on 32fc and 16sc
// samples (avx_, avx2_, avx512_): bit for bit against their scalar models on
// every path, exactly the elements they may write, identical bits in the three
// variants, the filter they compute against a long-double reference in blocks,
// and the exact values of the tap forms, conversions and signed zeros.
#include "Complex32WideModel.h"
#include "KernelHarness.h"
#include "iir/IIRComplex32WideKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

using namespace iirtest;
namespace c32w = iirtest::complex32wide;

namespace {

// The three variants in order; forEachWideVariant walks indices 0..2 and names them with
// variantName(i + 1).
const IIRComplex32WideKernels* const kWideTables[3] = {&iirComplex32WideAvx, &iirComplex32WideAvx2,
                                                       &iirComplex32WideAvx512};

/// Calls f(table) for avx_, avx2_ and avx512_ under a trace naming the variant.
template <typename F>
void forEachWideVariant(F&& f)
{
    // Each variant runs under its own trace, so a failure names it; the count 3 must match
    // kWideTables.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("variant " + variantName(i + 1));
        f(*kWideTables[i]);
    }
}

/// A heap block of exactly `count` elements starting `offsetBytes` after a
/// 64-byte boundary, so that the address sanitizer sees any read past its end.
template <typename T>
class WideExactArray {
public:
    // The block is 64-byte aligned, so offset 0 is also 32-byte aligned, and an offset of 8 puts
    // the data 8 bytes past that. The block ends right after the last element, so any read past
    // the end leaves the allocation.
    explicit WideExactArray(const std::vector<T>& values, size_t offsetBytes = 0)
    {
        void* block = nullptr;
        // An empty vector still asks for one byte, so the request is never zero bytes. A failure
        // throws like new.
        if (posix_memalign(&block, 64, offsetBytes + values.size() * sizeof(T) + (values.empty() ? 1 : 0)) != 0)
            throw std::bad_alloc();
        block_ = block;
        data_ = reinterpret_cast<T*>(static_cast<char*>(block) + offsetBytes);
        std::copy(values.begin(), values.end(), data_);
    }
    // Frees the block base, not data_, which may sit offsetBytes in.
    ~WideExactArray() { std::free(block_); }
    // A copy would free the same block a second time.
    WideExactArray(const WideExactArray&) = delete;
    WideExactArray& operator=(const WideExactArray&) = delete;
    T* data() { return data_; }

private:
    void* block_ = nullptr;
    T* data_ = nullptr;
};

/// Equal bits, or both NaN (the kernels and the models may pick different NaN
/// payloads when two meet).
std::string wideDifferenceBesidesNaN(const std::vector<float>& a, const std::vector<float>& b)
{
    // Walks a, so b must be at least as long. A pair of NaNs passes whatever their payloads.
    // Anything else, +0 against -0 included, must match in every bit. The first mismatch is
    // returned, or "" if there is none.
    for (size_t i = 0; i < a.size(); ++i)
        if (!(std::isnan(a[i]) && std::isnan(b[i])) && firstBitDifference(&a[i], &b[i], 1) != "")
            return "index " + std::to_string(i) + ": " + std::to_string(a[i]) + " and " + std::to_string(b[i]);
    return "";
}

/// Float pairs of complex values.
std::vector<float> widePairs(const std::vector<c32w::Complex>& v)
{
    // Each part is rounded to float, two floats per value, real part first.
    std::vector<float> out;
    for (const c32w::Complex& z : v) {
        out.push_back(float(z.real()));
        out.push_back(float(z.imag()));
    }
    return out;
}

/// The float indices of complex elements first .. last - 1.
std::vector<ptrdiff_t> wideFloatIndices(int64_t first, int64_t last)
{
    // Complex element k occupies floats 2k and 2k + 1, so elements 2..3 are floats 4..7.
    return indexRange(ptrdiff_t(2 * first), ptrdiff_t(2 * last));
}

// Zero, plus lengths just below, at and above 4, 8, 16 and 32, so that empty runs, full steps and
// every remainder occur.
const int64_t kWideFeedLengths[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33};
// Lengths around steps of four outputs: 12 gives three steps with nothing over, 13 adds one single
// output.
const int64_t kWideRecursionLengths[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 12, 13, 31};

/// Runs one feed-forward kernel of every variant against its model on random
/// taps in all sixteen values (so the lane each step reads matters).
template <typename Sample, typename Kernel, typename Model>
void checkWideFeedForward(Kernel kernel, Model model, const std::vector<size_t>& offsetsBytes, Spread spread)
{
    // A fixed seed makes any failing case reproduce.
    std::mt19937 rng(20261213);
    for (int32_t order = 0; order <= 9; ++order) {
        for (const int64_t len : kWideFeedLengths) {
            for (const size_t offset : offsetsBytes) {
                SCOPED_TRACE("order " + std::to_string(order) + ", len " + std::to_string(len) + ", src offset " +
                             std::to_string(offset) + " bytes");
                // len + order complex samples is exactly the window read for len outputs, so any
                // read beyond it leaves the block.
                WideExactArray<Sample> src(randomSamples<Sample>(size_t(2 * (len + order)), rng, spread), offset);
                // Sixteen random floats per tap, so taking a value from the wrong lane changes the
                // result.
                WideExactArray<float> taps(randomSamples<float>(size_t(16 * (order + 1)), rng));
                std::vector<float> expected(size_t(2 * len));
                // The flag tells the 32fc model whether the samples are 32-byte aligned: offsets 0
                // and 32 on the 64-byte base are.
                model(src.data(), expected.data(), len, taps.data(), order, offset % 32 == 0);
                forEachWideVariant([&](const IIRComplex32WideKernels& table) {
                    // A fresh work array per variant. The expected changed set is every float of
                    // the len outputs, so each output is written and nothing else.
                    GuardedArray<float> work(size_t(2 * len));
                    (table.*kernel)(src.data(), work.data(), len, taps.data(), order);
                    EXPECT_EQ(work.changed(), wideFloatIndices(0, len));
                    EXPECT_EQ(firstBitDifference(work.values(), expected), "");
                });
            }
        }
    }
}

}  // namespace

TEST(Complex32WideKernels, FeedForward32fcMatchesItsModelOnEveryPathAndAlignment)
{
    // 32-byte aligned (256-bit groupings), 8 and 24 bytes off, 16 bytes off
    // (order 0's aligned loads, orders 2 and up on the 128-bit groupings).
    checkWideFeedForward<float>(&IIRComplex32WideKernels::ownsIIRxAR_32fc, c32w::modelFeedForward32fc, {0, 8, 16, 24},
                            Spread::Extreme);
}

TEST(Complex32WideKernels, FeedForward16scMatchesItsModelAtAnyAlignment)
{
    // The 16sc model takes no alignment flag, so the adapter drops it.
    const auto model = [](const int16_t* src, float* work, int64_t len, const float* taps, int32_t order, bool) {
        c32w::modelFeedForward16sc(src, work, len, taps, order);
    };
    checkWideFeedForward<int16_t>(&IIRComplex32WideKernels::ownsIIRxAR32fc_16sc, model, {0, 4, 8, 16}, Spread::Extreme);
}

TEST(Complex32WideKernels, Recursion32fcMatchesItsModelAndWritesOnlyTheNewOutputs)
{
    std::mt19937 rng(7);
    for (int32_t order = 1; order <= 9; ++order) {
        for (const int64_t len : kWideRecursionLengths) {
            for (const size_t offset : {0, 1}) {
                SCOPED_TRACE("order " + std::to_string(order) + ", len " + std::to_string(len) + ", dst offset " +
                             std::to_string(offset) + " floats");
                WideExactArray<float> work(randomSamples<float>(size_t(2 * len), rng));
                // order + 3 blocks of sixteen random floats, so every weight counts.
                WideExactArray<float> matrix(randomSamples<float>(size_t(16 * (order + 3)), rng));
                const auto history = randomSamples<float>(size_t(2 * order), rng);
                // Expected holds the history and then the len outputs, which the model writes
                // after it.
                std::vector<float> expected(size_t(2 * (order + len)));
                std::copy(history.begin(), history.end(), expected.begin());
                c32w::modelRecursion32fc(work.data(), expected.data(), len, matrix.data(), order);
                forEachWideVariant([&](const IIRComplex32WideKernels& table) {
                    // An offset of one float moves each complex element off 8-byte alignment.
                    GuardedArray<float> dst(size_t(2 * (order + len)), 16, offset);
                    dst.assign(history);
                    // The snapshot is taken after the history is written, so the changed set
                    // covers only the kernel's writes and must be exactly the new outputs.
                    dst.snapshot();
                    table.ownsIIRyAR_32fc(work.data(), dst.data(), len, matrix.data(), order);
                    EXPECT_EQ(dst.changed(), wideFloatIndices(order, order + len));
                    EXPECT_EQ(firstBitDifference(dst.values(), expected), "");
                });
            }
        }
    }
}

TEST(Complex32WideKernels, Recursion16scMatchesItsModelAndKeepsTheDocumentedHistory)
{
    std::mt19937 rng(11);
    for (int32_t order = 1; order <= 9; ++order) {
        for (const int64_t len : kWideRecursionLengths) {
            // Order 1 gives -8, order 2 gives -12, order 3 gives -4, and the pattern repeats.
            // Negative scales enlarge the outputs before conversion (scale -1 doubles, per the
            // conversion test).
            const int32_t scale = -4 * (1 + order % 3);
            SCOPED_TRACE("order " + std::to_string(order) + ", len " + std::to_string(len));
            WideExactArray<float> work(randomSamples<float>(size_t(2 * len), rng));
            WideExactArray<float> matrix(randomSamples<float>(size_t(16 * (order + 3)), rng));
            const auto history = randomSamples<float>(size_t(2 * order), rng);
            // The model's history array starts as the kernel's: history, then sentinels.
            GuardedArray<float> modelHist(size_t(2 * (order + len)));
            modelHist.assign(history);
            std::vector<float> expectedHist = modelHist.values();
            // Only outputs are converted, so the history region of dst stays at the sentinel.
            std::vector<int16_t> expectedDst(size_t(2 * (order + len)), sentinelValue<int16_t>());
            c32w::modelRecursion16sc(work.data(), expectedHist.data(), len, matrix.data(), order, expectedDst.data(), scale);
            // Orders 1 and 2 store only the last four-output step and the single outputs.
            const int64_t steps = len - len % 4;
            // Example: order 2 with len 9 gives steps 8 and firstKept 4, so hist changes only for
            // outputs 4..8 (elements 6..10). len 3 has no step and keeps every output.
            const int64_t firstKept = order <= 2 && steps > 0 ? steps - 4 : 0;
            forEachWideVariant([&](const IIRComplex32WideKernels& table) {
                GuardedArray<float> hist(size_t(2 * (order + len)), 16, 1);
                hist.assign(history);
                hist.snapshot();
                GuardedArray<int16_t> dst(size_t(2 * (order + len)), 16, 1);
                table.ownsIIRyAR32fc_16sc(work.data(), hist.data(), len, matrix.data(), order, dst.data(), scale);
                EXPECT_EQ(hist.changed(), wideFloatIndices(order + firstKept, order + len));
                EXPECT_EQ(dst.changed(), wideFloatIndices(order, order + len));
                EXPECT_EQ(firstBitDifference(hist.values(), expectedHist), "");
                EXPECT_EQ(firstBitDifference(dst.values(), expectedDst), "");
            });
        }
    }
}

TEST(Complex32WideKernels, InfinitiesAndNaNsFollowTheModelAndTheVariantsAgreeInEveryBit)
{
    std::mt19937 rng(3);
    const float specials[] = {INFINITY, -INFINITY, std::numeric_limits<float>::quiet_NaN()};
    const auto sprinkle = [&](std::vector<float> v) {
        // The first element is always replaced, then one every 1 to 13 positions.
        for (size_t k = 0; k < v.size(); k += 1 + rng() % 13)
            v[k] = specials[rng() % 3];
        return v;
    };
    for (int32_t order = 1; order <= 6; ++order) {
        for (const int64_t len : {5, 16, 19}) {
            SCOPED_TRACE("order " + std::to_string(order) + ", len " + std::to_string(len));
            WideExactArray<float> src(sprinkle(randomSamples<float>(size_t(2 * (len + order)), rng, Spread::Extreme)));
            // Every tap is (0.5, -0.25), which is exact in float.
            WideExactArray<float> taps(c32w::feedForwardTaps(std::vector<c32w::Complex>(size_t(order + 1), c32w::Complex(0.5L, -0.25L))));
            WideExactArray<float> work(sprinkle(randomSamples<float>(size_t(2 * len), rng)));
            WideExactArray<float> matrix(randomSamples<float>(size_t(16 * (order + 3)), rng));
            std::vector<float> expectedWork(size_t(2 * len));
            // true: src has offset 0 on a 64-byte base.
            c32w::modelFeedForward32fc(src.data(), expectedWork.data(), len, taps.data(), order, true);
            std::vector<float> expectedDst(size_t(2 * (order + len)), 0.0f);
            c32w::modelRecursion32fc(work.data(), expectedDst.data(), len, matrix.data(), order);
            std::vector<float> expectedHist(size_t(2 * (order + len)), 0.0f);
            std::vector<int16_t> expectedShorts(size_t(2 * (order + len)), 0);
            c32w::modelRecursion16sc(work.data(), expectedHist.data(), len, matrix.data(), order, expectedShorts.data(), 0);

            std::vector<float> firstWork, firstDst;
            forEachWideVariant([&](const IIRComplex32WideKernels& table) {
                GuardedArray<float> out(size_t(2 * len));
                table.ownsIIRxAR_32fc(src.data(), out.data(), len, taps.data(), order);
                EXPECT_EQ(wideDifferenceBesidesNaN(out.values(), expectedWork), "");
                std::vector<float> dst(size_t(2 * (order + len)), 0.0f), hist = dst;
                std::vector<int16_t> shorts(dst.size(), 0);
                table.ownsIIRyAR_32fc(work.data(), dst.data(), len, matrix.data(), order);
                table.ownsIIRyAR32fc_16sc(work.data(), hist.data(), len, matrix.data(), order, shorts.data(), 0);
                EXPECT_EQ(wideDifferenceBesidesNaN(dst, expectedDst), "");
                EXPECT_EQ(wideDifferenceBesidesNaN(hist, expectedHist), "");
                EXPECT_EQ(shorts, expectedShorts);
                // The first variant becomes the reference. The later ones must match it in every
                // bit, NaN payloads included, which is stricter than the model check. Every len
                // here is nonzero, so firstWork is filled after the first variant.
                if (firstWork.empty()) {
                    firstWork = out.values();
                    firstDst = dst;
                }
                EXPECT_EQ(firstBitDifference(out.values(), firstWork), "");
                EXPECT_EQ(firstBitDifference(dst, firstDst), "");
            });
        }
    }
}

TEST(Complex32WideKernels, BlocksOfAnyLengthFilterLikeTheLongDoubleReference)
{
    std::mt19937 rng(2026);
    const int64_t blockLengths[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 13, 16, 17, 40, 100};
    constexpr int64_t kLength = 400;
    for (int32_t order = 1; order <= 8; ++order) {
        SCOPED_TRACE("order " + std::to_string(order));
        const ComplexFilter filter = randomComplexFilter(order, rng, 0.8);
        std::vector<c32w::Complex> b(filter.b), c(size_t(order + 1));
        for (int32_t j = 1; j <= order; ++j)
            c[size_t(j)] = -filter.a[size_t(j)];
        WideExactArray<float> ff(c32w::feedForwardTaps(b));
        WideExactArray<float> matrix(c32w::recursionMatrix(c));

        // 16-bit complex input (the same values feed the 32fc kernels); every
        // array below holds the order's zeros first, then one time axis.
        std::vector<c32w::Complex> input(kLength);
        // Order zero samples lead, so the first outputs read a zero window.
        std::vector<int16_t> input16(2 * size_t(order + kLength), 0);
        for (int64_t t = 0; t < kLength; ++t) {
            // Integers from -2000 to 2000 (4001 values).
            input16[size_t(2 * (order + t))] = int16_t(int(rng() % 4001) - 2000);
            input16[size_t(2 * (order + t) + 1)] = int16_t(int(rng() % 4001) - 2000);
            input[size_t(t)] = c32w::Complex(input16[size_t(2 * (order + t))], input16[size_t(2 * (order + t) + 1)]);
        }
        const auto reference = referenceDirectForm<c32w::Complex>(filter.b, filter.a, input);
        long double peak = 0;
        for (const c32w::Complex& z : reference)
            peak = std::max({peak, std::fabs(z.real()), std::fabs(z.imag())});
        // 16sc: a scale that keeps the outputs within 16 bits.
        int32_t scale = 0;
        // The smallest non-negative scale that brings the peak to 30000 or below. A peak of 70000
        // gives 35000 at scale 1 and 17500 at scale 2, so the scale is 2.
        while (std::ldexp(peak, -scale) > 30000)
            ++scale;

        // The same input as floats, behind the same order zero samples.
        std::vector<float> x(size_t(2 * order), 0.0f);
        const std::vector<float> samples = widePairs(input);
        x.insert(x.end(), samples.begin(), samples.end());
        forEachWideVariant([&](const IIRComplex32WideKernels& table) {
            std::vector<float> y(x.size(), 0.0f), hist(x.size(), 0.0f);
            std::vector<int16_t> y16(x.size(), 0);
            // Large enough for the longest block (100 outputs); reused by every call.
            GuardedArray<float> work(2 * 100);
            for (int64_t at = 0, call = 0; at < kLength; ++call) {
                // 5 and 14 share no factor, so every 14 calls visit all lengths once, zero
                // included. The min cuts the last block to what remains, and the nonzero lengths
                // that recur keep the loop finite.
                const int64_t len = std::min(blockLengths[(call * 5 + order) % 14], kLength - at);
                // x at `at` starts order samples before time at. The y pointer puts the order
                // previous outputs, from earlier blocks or the zeros, in front as history.
                table.ownsIIRxAR_32fc(&x[size_t(2 * at)], work.data(), len, ff.data(), order);
                table.ownsIIRyAR_32fc(work.data(), &y[size_t(2 * at)], len, matrix.data(), order);
                // The 16sc x pass overwrites work only after the 32fc y pass has read it, so these
                // four calls must stay in this order.
                table.ownsIIRxAR32fc_16sc(&input16[size_t(2 * at)], work.data(), len, ff.data(), order);
                table.ownsIIRyAR32fc_16sc(work.data(), &hist[size_t(2 * at)], len, matrix.data(), order,
                                          &y16[size_t(2 * at)], scale);
                at += len;
            }
            std::vector<std::complex<float>> out(kLength);
            for (int64_t t = 0; t < kLength; ++t)
                out[size_t(t)] = {y[size_t(2 * (order + t))], y[size_t(2 * (order + t) + 1)]};
            EXPECT_LT(relativeDeviation(out, reference), 1e-5);
            // The scaled 16-bit outputs round the reference to within one step.
            for (int64_t k = 2 * order; k < 2 * (order + kLength); ++k) {
                // Even k is a real part and odd k an imaginary part; both belong to reference
                // element k/2 - order.
                const c32w::Complex& z = reference[size_t(k / 2 - order)];
                const long double expected = std::ldexp(k % 2 ? z.imag() : z.real(), -scale);
                ASSERT_LE(std::fabs(y16[size_t(k)] - expected), 1.0L) << "part " << k;
            }
        });
    }
}

TEST(Complex32WideKernels, WorkedValues)
{
    using C = c32w::Complex;
    const C i(0, 1);
    forEachWideVariant([&](const IIRComplex32WideKernels& table) {
        // Feed-forward order 0 with b0 = i: (3, 4) gives (-4, 3), in steps and alone.
        {
            WideExactArray<float> taps(c32w::feedForwardTaps({i}));
            // Nine outputs: full steps plus one alone.
            std::vector<float> src(2 * 9);
            std::vector<int16_t> src16(2 * 9);
            for (size_t k = 0; k < 9; ++k) {
                src[2 * k] = 3;
                src[2 * k + 1] = 4;
                src16[2 * k] = 3;
                src16[2 * k + 1] = 4;
            }
            // The 32fc kernel reads an aligned copy; the 16sc kernel reads the plain vector.
            WideExactArray<float> aligned(src);
            GuardedArray<float> out(2 * 9);
            table.ownsIIRxAR_32fc(aligned.data(), out.data(), 9, taps.data(), 0);
            for (size_t k = 0; k < 9; ++k)
                EXPECT_EQ(std::make_pair(out[ptrdiff_t(2 * k)], out[ptrdiff_t(2 * k + 1)]), std::make_pair(-4.0f, 3.0f));
            // Overwrites every output of the previous call, so the same values are expected again.
            table.ownsIIRxAR32fc_16sc(src16.data(), out.data(), 9, taps.data(), 0);
            for (size_t k = 0; k < 9; ++k)
                EXPECT_EQ(std::make_pair(out[ptrdiff_t(2 * k)], out[ptrdiff_t(2 * k + 1)]), std::make_pair(-4.0f, 3.0f));
        }
        // Feed-forward order 2 with b = (1, i, 2) on the real ramp: work[n] =
        // (3n + 2, n + 1) at any alignment and on every path.
        {
            // b[0] weighs the newest sample: work[n] = x[n+2] + i·x[n+1] + 2·x[n]. For n = 4 that
            // is 6 + 5i + 8 = (14, 5). Small integers are exact in any grouping.
            WideExactArray<float> taps(c32w::feedForwardTaps({C(1), i, C(2)}));
            constexpr int64_t kLen = 13;
            std::vector<float> ramp(2 * (kLen + 2), 0.0f);
            std::vector<int16_t> ramp16(ramp.size(), 0);
            for (int64_t k = 0; k < kLen + 2; ++k) {
                ramp[size_t(2 * k)] = float(k);
                ramp16[size_t(2 * k)] = int16_t(k);
            }
            // The same alignments as the first feed-forward test.
            for (const size_t offset : {0, 8, 16}) {
                WideExactArray<float> src(ramp, offset);
                GuardedArray<float> work(2 * kLen);
                table.ownsIIRxAR_32fc(src.data(), work.data(), kLen, taps.data(), 2);
                for (int64_t n = 0; n < kLen; ++n)
                    EXPECT_EQ(std::make_pair(work[2 * n], work[2 * n + 1]), std::make_pair(float(3 * n + 2), float(n + 1)))
                        << "offset " << offset << ", n " << n;
            }
            GuardedArray<float> work(2 * kLen);
            table.ownsIIRxAR32fc_16sc(ramp16.data(), work.data(), kLen, taps.data(), 2);
            for (int64_t n = 0; n < kLen; ++n)
                EXPECT_EQ(std::make_pair(work[2 * n], work[2 * n + 1]), std::make_pair(float(3 * n + 2), float(n + 1)));
        }
        // Recursions on work values all (1, 0) from a zero history.
        struct Case {
            std::vector<C> c;           // c[0] unused
            std::vector<float> output;  // one period of the outputs, float pairs
            int period;
        };
        // Trace for c1 = i: y0 = 1, y1 = 1 + i, y2 = 1 + i(1 + i) = i, y3 = 1 + i·i = 0, and y4 =
        // 1 starts the cycle again.
        const Case cases[] = {
            // c1 = i: 1, 1 + i, i, 0, then again.
            {{C(0), i}, {1, 0, 1, 1, 0, 1, 0, 0}, 4},
            // c3 = 1: 1, 1, 1, 2, 2, 2, 3, 3, 3, ...: output t is t / 3 + 1.
            {{C(0), C(0), C(0), C(1)}, {}, 0},
        };
        for (const Case& test : cases) {
            const int32_t order = int32_t(test.c.size()) - 1;
            WideExactArray<float> matrix(c32w::recursionMatrix(test.c));
            // Lengths below, at and past the four-output steps.
            for (const int64_t len : {1, 3, 4, 5, 8, 9, 14}) {
                SCOPED_TRACE("order " + std::to_string(order) + ", len " + std::to_string(len));
                const std::vector<float> ones = widePairs(std::vector<C>(size_t(len), C(1)));
                WideExactArray<float> work(ones);
                std::vector<float> dst(size_t(2 * (order + len)), 0.0f), hist = dst;
                std::vector<int16_t> dst16(dst.size(), 0);
                table.ownsIIRyAR_32fc(work.data(), dst.data(), len, matrix.data(), order);
                // At scale 0 the 16-bit outputs equal the small integer results.
                table.ownsIIRyAR32fc_16sc(work.data(), hist.data(), len, matrix.data(), order, dst16.data(), 0);
                for (int64_t t = 0; t < len; ++t) {
                    for (int part = 0; part < 2; ++part) {
                        // The case with period 0 expects t/3 + 1 as the real part; t = 7 gives 3.
                        const float expected = test.period ? test.output[size_t(2 * (t % test.period) + part)]
                                                           : (part ? 0.0f : float(t / 3 + 1));
                        EXPECT_EQ(dst[size_t(2 * (order + t) + part)], expected) << "output " << t;
                        EXPECT_EQ(dst16[size_t(2 * (order + t) + part)], int16_t(expected)) << "output " << t;
                    }
                }
            }
        }
    });
    // The matrix of c1 = i: weights (i, -1, -i, 1) of y[n-1].
    const std::vector<float> matrix = c32w::recursionMatrix({C(0), i});
    // The first eight floats are the weights i, -1, -i, 1 as (re, im); the next eight are each
    // weight as (-im, re): (-1, 0), (0, -1), (1, 0), (0, 1).
    EXPECT_EQ(std::vector<float>(matrix.begin(), matrix.begin() + 16),
              (std::vector<float>{0, 1, -1, 0, 0, -1, 1, 0, -1, 0, 0, -1, 1, 0, 0, 1}));
    // For order 1 the matrix has four blocks. The last holds weights (0, 0, 0, i) in the same two
    // halves, and negating the zero imaginary parts gives the -0 entries.
    EXPECT_EQ(std::vector<float>(matrix.begin() + 16 * 3, matrix.end()),
              (std::vector<float>{0, 0, 0, 0, 0, 0, 0, 1, -0.0f, 0, -0.0f, 0, -0.0f, 0, -1, 0}));
}

TEST(Complex32WideKernels, OutputConversionRoundsScalesAndSaturatesEachPart)
{
    const float inf = INFINITY, nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float value;
        int32_t scale;
        int16_t expected;
    };
    // Ties round to even: 2.5 to 2, 3.5 to 4, and 6·2^-2 = 1.5 to 2. Scale -1 doubles: -6 gives
    // -12. 1e5 clamps to 32767, but 3e9, both infinities, NaN and 1·2^128 give -32768.
    // 12345·2^-127 rounds to 0.
    const Case cases[] = {
        {2.5f, 0, 2},          {-2.5f, 0, -2},          {3.5f, 0, 4},           {1e5f, 0, 32767},
        {-1e5f, 0, -32768},    {3e9f, 0, -32768},       {inf, 0, -32768},       {-inf, 0, -32768},
        {nan, 0, -32768},      {std::ldexp(3.0f, 126), 126, 3}, {std::ldexp(5.0f, -127), -127, 5},
        {12345.0f, 127, 0},    {1.0f, -128, -32768},    {-6.0f, -1, -12},       {6.0f, 2, 2},
    };
    // Order 1 with a zero matrix and history passes each work value through:
    // alone (one output), and in the last place of a four-output step.
    const std::vector<float> zeroMatrix(16 * 4, 0.0f);
    // order + 3 = 4 zero blocks for order 1. With a zero history, each output equals its work
    // value.
    WideExactArray<float> matrix(zeroMatrix);
    forEachWideVariant([&](const IIRComplex32WideKernels& table) {
        for (const Case& test : cases) {
            for (const int64_t len : {1, 4}) {
                SCOPED_TRACE(std::to_string(test.value) + " at scale " + std::to_string(test.scale) + ", len " +
                             std::to_string(len));
                std::vector<float> values(size_t(2 * len), 0.0f);
                // Only the last output carries the value: with len 1 it is computed alone, with
                // len 4 it is the last of a step.
                values[size_t(2 * len - 2)] = test.value;
                values[size_t(2 * len - 1)] = -test.value;
                WideExactArray<float> work(values);
                std::vector<float> hist(size_t(2 * (1 + len)), 0.0f);
                std::vector<int16_t> dst(hist.size(), 0);
                table.ownsIIRyAR32fc_16sc(work.data(), hist.data(), len, matrix.data(), 1, dst.data(), test.scale);
                // Output len - 1 follows one history element, so its real part is at float 2·len.
                EXPECT_EQ(dst[size_t(2 * len)], test.expected);
                // The imaginary part, -value, is checked against convertPart rather than a table
                // entry.
                EXPECT_EQ(dst[size_t(2 * len + 1)], c32w::convertPart(-test.value, test.scale));
                // Checks convertPart itself against the table.
                EXPECT_EQ(c32w::convertPart(test.value, test.scale), test.expected);
            }
        }
    });
}

TEST(Complex32WideKernels, SumsStartingFromZeroTurnNegativeZerosPositive)
{
    // Every term -0: taps with multiplier half 1 and swap half +0 on samples
    // (-0, -0); a zero matrix on a history and work values of (-0, -0).
    forEachWideVariant([&](const IIRComplex32WideKernels& table) {
        for (int32_t order = 0; order <= 6; ++order) {
            // By the weight layout checked at the end of WorkedValues, the first eight floats are
            // multipliers of 1 and the last eight are +0. With samples (-0, -0), every term is
            // -0·1 or -0·+0, which is -0.
            std::vector<float> tap(16, 0.0f);
            std::fill(tap.begin(), tap.begin() + 8, 1.0f);
            std::vector<float> taps;
            for (int32_t k = 0; k <= order; ++k)
                taps.insert(taps.end(), tap.begin(), tap.end());
            WideExactArray<float> ff(taps);
            WideExactArray<float> matrix(std::vector<float>(size_t(16 * (order + 3)), 0.0f));
            for (const int64_t len : {3, 8, 11, 16, 19}) {
                SCOPED_TRACE("order " + std::to_string(order) + ", len " + std::to_string(len));
                const std::vector<float> negativeZeros(size_t(2 * (order + len)), -0.0f);
                // Feed-forward sums: -0 up to order 3, +0 from the groupings that start at +0.
                for (const size_t offset : {0, 8}) {
                    WideExactArray<float> src(negativeZeros, offset);
                    GuardedArray<float> work(size_t(2 * len));
                    table.ownsIIRxAR_32fc(src.data(), work.data(), len, ff.data(), order);
                    // signbit set means -0: kept up to order 3, turned to +0 from order 4 on.
                    for (int64_t k = 0; k < 2 * len; ++k)
                        EXPECT_EQ(std::signbit(work[k]), order <= 3) << "offset " << offset << ", part " << k;
                }
                // Recursions start at order 1.
                if (order == 0)
                    continue;
                // Recursions: -0 at orders 1 and 2, +0 from order 3 on.
                WideExactArray<float> work(std::vector<float>(size_t(2 * len), -0.0f));
                // History and work are -0, so the zero matrix gives -0 terms.
                std::vector<float> dst = negativeZeros;
                table.ownsIIRyAR_32fc(work.data(), dst.data(), len, matrix.data(), order);
                // Skips the history and checks only the new outputs.
                for (int64_t k = 2 * order; k < 2 * (order + len); ++k)
                    EXPECT_EQ(std::signbit(dst[size_t(k)]), order <= 2) << "part " << k;
            }
        }
    });
}

TEST(Complex32WideKernels, EmptyRunsTouchNoArray)
{
    // Null arrays: any read or write of an empty run would crash.
    forEachWideVariant([&](const IIRComplex32WideKernels& table) {
        for (int32_t order = 0; order <= 5; ++order) {
            // Length 0 with every pointer null.
            table.ownsIIRxAR_32fc(nullptr, nullptr, 0, nullptr, order);
            table.ownsIIRxAR32fc_16sc(nullptr, nullptr, 0, nullptr, order);
            if (order == 0)
                continue;
            table.ownsIIRyAR_32fc(nullptr, nullptr, 0, nullptr, order);
            table.ownsIIRyAR32fc_16sc(nullptr, nullptr, 0, nullptr, order, nullptr, 0);
        }
    });
}
