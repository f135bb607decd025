// The complex direct-form kernels with 64fc taps on 64fc and 32fc samples:
// every variant against the scalar association model bit for bit (orders and
// lengths that reach every path, aligned and misaligned arrays), exactly the
// elements each kernel writes, the four variants identical on extreme values,
// block-split filtering against the long-double recursion, and the worked
// values that pin signs, pair rows and the rounding of the outputs.
#include "Complex64Model.h"
#include "Complex64Taps.h"
#include "KernelHarness.h"
#include "iir/IIRComplex64Kernels.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <utility>

using namespace iirtest;

// A named namespace: the test files of one executable share unity
// translation units.
namespace complex64_kernel_test {

const IIRComplex64Kernels* const kComplex64Tables[4] = {&iirComplex64Sse, &iirComplex64Avx, &iirComplex64Avx2,
                                                        &iirComplex64Avx512};

/// Lengths around every pair/lone split, and one long odd run.
constexpr int64_t kLengths[] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 33};
constexpr int kMaxOrder = 18;

std::string caseName(int order, int64_t len, int offset)
{
    return "order " + std::to_string(order) + ", len " + std::to_string(len) + ", offset " + std::to_string(offset);
}

/// Calls f(order, len, offset) for the orders firstOrder .. kMaxOrder, every
/// length of kLengths and the element offsets 0 and 1 of the array whose
/// alignment the kernel may look at.
template <typename F>
void forEachShape(int firstOrder, F&& f)
{
    for (int order = firstOrder; order <= kMaxOrder; ++order)
        for (const int64_t len : kLengths)
            for (const int offset : {0, 1}) {
                SCOPED_TRACE(caseName(order, len, offset));
                f(order, len, offset);
            }
}

/// n random complex values with parts in [-scale, scale).
std::vector<ComplexL> randomComplex(size_t n, std::mt19937& rng, long double scale)
{
    const std::vector<double> parts = randomSamples<double>(2 * n, rng);
    std::vector<ComplexL> values;
    for (size_t i = 0; i < n; ++i)
        values.emplace_back(scale * parts[2 * i], scale * parts[2 * i + 1]);
    return values;
}

/// A feedback array whose pair rows are independent random values: the model
/// must follow every row as stored, consistent or not.
TapArray randomFeedback(int order, std::mt19937& rng)
{
    const long double scale = 1.0L / order;
    return yTapTable(randomComplex(size_t(order), rng, scale), randomComplex(size_t(order), rng, scale));
}

/// Random inputs of a recursive kernel: len sums (16-byte aligned), a
/// feedback array and order previous outputs.
struct RecursionInputs {
    TapArray work;
    TapArray taps;
    std::vector<double> history;
};

RecursionInputs randomRecursionInputs(int order, int64_t len, std::mt19937& rng)
{
    const std::vector<double> work = randomSamples<double>(2 * size_t(len), rng);
    return {TapArray(work.begin(), work.end()), randomFeedback(order, rng),
            randomSamples<double>(2 * size_t(order), rng)};
}

/// Elements [2 first, 2 last) of a complex array: the doubles or floats that
/// complex elements first .. last - 1 occupy.
std::vector<ptrdiff_t> complexRange(int64_t first, int64_t last)
{
    return indexRange(2 * first, 2 * last);
}

TEST(Complex64Kernels, FeedForward64fcMatchesTheModelAndWritesOnlyItsSums)
{
    std::mt19937 rng(2101);
    forEachShape(0, [&](int order, int64_t len, int offset) {
        const std::vector<double> src = randomSamples<double>(2 * size_t(len + order), rng);
        const TapArray taps = xTapTable(randomComplex(size_t(order + 1), rng, 1.0L));
        GuardedArray<double> expected(2 * size_t(len), 16, size_t(offset));
        c64model::xAR64fc(src.data(), expected.data(), len, taps.data(), order, offset == 0);
        forEachVariant(kComplex64Tables, [&](int, const IIRComplex64Kernels& k) {
            GuardedArray<double> work(2 * size_t(len), 16, size_t(offset));
            k.ownsIIRxAR_64fc(src.data(), work.data(), len, taps.data(), order);
            EXPECT_EQ(work.changed(), complexRange(0, len));
            EXPECT_EQ(firstBitDifference(work.values(), expected.values()), "");
        });
    });
}

TEST(Complex64Kernels, Recursive64fcMatchesTheModelAndWritesOnlyItsOutputs)
{
    std::mt19937 rng(2102);
    forEachShape(1, [&](int order, int64_t len, int offset) {
        const RecursionInputs in = randomRecursionInputs(order, len, rng);
        GuardedArray<double> expected(2 * size_t(order + len), 16, size_t(offset));
        expected.assign(in.history);
        c64model::yAR64fc(in.work.data(), expected.data(), len, in.taps.data(), order, offset == 0);
        forEachVariant(kComplex64Tables, [&](int, const IIRComplex64Kernels& k) {
            GuardedArray<double> dst(2 * size_t(order + len), 16, size_t(offset));
            dst.assign(in.history);
            dst.snapshot();
            k.ownsIIRyAR_64fc(in.work.data(), dst.data(), len, in.taps.data(), order);
            EXPECT_EQ(dst.changed(), complexRange(order, order + len));
            EXPECT_EQ(firstBitDifference(dst.values(), expected.values()), "");
        });
    });
}

TEST(Complex64Kernels, FeedForward32fcMatchesTheModelAndLeavesTheWidenedHistory)
{
    std::mt19937 rng(2103);
    forEachShape(0, [&](int order, int64_t len, int offset) {
        GuardedArray<float> src(2 * size_t(len + order), 16, size_t(offset));
        const std::vector<float> samples = randomSamples<float>(2 * size_t(len + order), rng);
        if (!samples.empty())  // assign copies with memcpy, which an empty vector's null data may not meet
            src.assign(samples);
        const TapArray taps = xTapTable(randomComplex(size_t(order + 1), rng, 1.0L));
        GuardedArray<double> expected(2 * size_t(len + order));
        c64model::xAR64fc32fc(src.data(), expected.data(), len, taps.data(), order);
        // From order 2 and length 2 on the sums are formed over the
        // widened samples in work, which keeps the last `order` of them.
        const std::vector<ptrdiff_t> written =
            order >= 2 && len >= 2 ? complexRange(0, len + order) : complexRange(0, len);
        forEachVariant(kComplex64Tables, [&](int, const IIRComplex64Kernels& k) {
            GuardedArray<double> work(2 * size_t(len + order));
            k.ownsIIRxAR64fc_32fc(src.data(), work.data(), int32_t(len), taps.data(), order);
            EXPECT_EQ(work.changed(), written);
            EXPECT_EQ(firstBitDifference(work.values(), expected.values()), "");
        });
    });
}

TEST(Complex64Kernels, Recursive32fcMatchesTheModel)
{
    std::mt19937 rng(2104);
    forEachShape(1, [&](int order, int64_t len, int offset) {
        const RecursionInputs in = randomRecursionInputs(order, len, rng);
        GuardedArray<double> expectedHist(2 * size_t(order + len));
        GuardedArray<float> expectedDst(2 * size_t(order + len), 16, size_t(offset));
        expectedHist.assign(in.history);
        c64model::yAR64fc32fc(in.work.data(), expectedHist.data(), len, in.taps.data(), order, expectedDst.data());
        forEachVariant(kComplex64Tables, [&](int, const IIRComplex64Kernels& k) {
            GuardedArray<double> hist(2 * size_t(order + len));
            GuardedArray<float> dst(2 * size_t(order + len), 16, size_t(offset));
            hist.assign(in.history);
            k.ownsIIRyAR64fc_32fc(in.work.data(), hist.data(), int32_t(len), in.taps.data(), order, dst.data());
            EXPECT_EQ(dst.changed(), complexRange(order, order + len));
            EXPECT_EQ(firstBitDifference(hist.values(), expectedHist.values()), "");
            EXPECT_EQ(firstBitDifference(dst.values(), expectedDst.values()), "");
        });
    });
}

TEST(Complex64Kernels, Recursive32fcStoresTheHistoryItsPathNeeds)
{
    // Orders 1 and 2 carry the history in registers and store only what the
    // next block needs (the last `order` outputs of the pairs, then a lone
    // output); the other paths read every output back.
    struct Case {
        int order;
        int32_t len;
        std::vector<ptrdiff_t> elements;  // complex elements of hist written
    };
    const Case cases[] = {
        {1, 0, {}},           {1, 1, {1}},          {1, 2, {2}},       {1, 4, {4}},
        {1, 5, {4, 5}},       {2, 1, {2}},          {2, 2, {2, 3}},    {2, 6, {6, 7}},
        {2, 5, {4, 5, 6}},    {3, 4, {3, 4, 5, 6}}, {4, 1, {4}},       {4, 3, {4, 5, 6}},
        {5, 2, {5, 6}},
    };
    std::mt19937 rng(2105);
    for (const Case& c : cases) {
        SCOPED_TRACE(caseName(c.order, c.len, 0));
        const RecursionInputs in = randomRecursionInputs(c.order, c.len, rng);
        std::vector<ptrdiff_t> expected;
        for (const ptrdiff_t e : c.elements)
            expected = joinIndices(expected, complexRange(e, e + 1));
        forEachVariant(kComplex64Tables, [&](int, const IIRComplex64Kernels& k) {
            GuardedArray<double> hist(2 * size_t(c.order + c.len));
            GuardedArray<float> dst(2 * size_t(c.order + c.len));
            hist.assign(in.history);
            hist.snapshot();
            k.ownsIIRyAR64fc_32fc(in.work.data(), hist.data(), c.len, in.taps.data(), c.order, dst.data());
            EXPECT_EQ(hist.changed(), expected);
        });
    }
}

TEST(Complex64Kernels, VariantsAgreeBitForBitOnExtremeValues)
{
    std::mt19937 rng(2106);
    constexpr int64_t len = 21;
    for (int order = 0; order <= 12; ++order) {
        SCOPED_TRACE("order " + std::to_string(order));
        const size_t n = size_t(len + order);
        std::vector<double> src64 = randomSamples<double>(2 * n, rng, Spread::Extreme);
        std::vector<float> src32 = randomSamples<float>(2 * n, rng, Spread::Extreme);
        // An infinity and a NaN among the inputs, so that NaN payloads and
        // signs meet in the sums as well.
        src64[2 * n - 3] = src32[2 * n - 3] = -INFINITY;
        src64[2 * n - 8] = src32[2 * n - 8] = NAN;
        const std::vector<double> tapParts = randomSamples<double>(2 * size_t(order + 1), rng, Spread::Extreme);
        const TapArray xTaps = xTapTable(complexValues(tapParts.data(), size_t(order + 1)));
        const std::vector<double> fbParts = randomSamples<double>(4 * size_t(order), rng, Spread::Extreme);
        const TapArray yTaps = yTapTable(complexValues(fbParts.data(), size_t(order)),
                                         complexValues(fbParts.data() + 2 * order, size_t(order)));
        std::vector<double> first[4];
        forEachVariant(kComplex64Tables, [&](int v, const IIRComplex64Kernels& k) {
            TapArray work64(2 * n), work32(2 * n), hist(2 * n);
            std::vector<double> dst64(src64);
            std::vector<float> dst32(2 * n);
            k.ownsIIRxAR_64fc(src64.data(), work64.data(), len, xTaps.data(), order);
            k.ownsIIRxAR64fc_32fc(src32.data(), work32.data(), int32_t(len), xTaps.data(), order);
            if (order >= 1) {
                k.ownsIIRyAR_64fc(work64.data(), dst64.data(), len, yTaps.data(), order);
                std::copy(src64.begin(), src64.begin() + 2 * order, hist.begin());
                k.ownsIIRyAR64fc_32fc(work32.data(), hist.data(), int32_t(len), yTaps.data(), order, dst32.data());
            }
            std::vector<double>& all = first[v];
            all.insert(all.end(), work64.begin(), work64.end());
            all.insert(all.end(), work32.begin(), work32.end());
            all.insert(all.end(), dst64.begin(), dst64.end());
            all.insert(all.end(), hist.begin(), hist.end());
            all.insert(all.end(), dst32.begin(), dst32.end());
            if (v > 0) {
                EXPECT_EQ(firstBitDifference(all, first[0]), "");
            }
        });
    }
}

/// Filters `x` block by block through the 64fc kernels on one array per block
/// (the feed-forward kernel reads the block with the previous inputs in
/// front, then the previous outputs take their place for the recursive
/// kernel), starting at rest.
std::vector<ComplexL> filterBlocks64fc(const IIRComplex64Kernels& k, const KernelTaps64fc& filter,
                                       const std::vector<double>& x, const std::vector<int64_t>& blocks)
{
    const int order = filter.order();
    const TapArray xTaps = xTapTable(filter.b);
    const TapArray yTaps = yTapTable(filter.a);
    std::vector<double> inputs(2 * size_t(order), 0.0), outputs(2 * size_t(order), 0.0), y;
    size_t done = 0;
    for (size_t b = 0; done < x.size() / 2; ++b) {
        const int64_t len = std::min<int64_t>(blocks[b % blocks.size()], int64_t(x.size() / 2 - done));
        std::vector<double> window(inputs);
        window.insert(window.end(), x.begin() + long(2 * done), x.begin() + long(2 * (done + size_t(len))));
        TapArray work(2 * size_t(len));
        k.ownsIIRxAR_64fc(window.data(), work.data(), len, xTaps.data(), order);
        inputs.assign(window.end() - 2 * order, window.end());
        std::copy(outputs.begin(), outputs.end(), window.begin());
        k.ownsIIRyAR_64fc(work.data(), window.data(), len, yTaps.data(), order);
        outputs.assign(window.end() - 2 * order, window.end());
        y.insert(y.end(), window.begin() + 2 * order, window.end());
        done += size_t(len);
    }
    return complexValues(y.data(), y.size() / 2);
}

/// The same through the 32fc kernels: one float array per block serves as
/// source and destination, and the next block's histories are the block's
/// last inputs and the history window's last outputs. Returns the rounded
/// outputs; `kept` receives (time, value) of the unrounded outputs that the
/// history window holds after each block.
std::vector<ComplexL> filterBlocks32fc(const IIRComplex64Kernels& k, const KernelTaps64fc& filter,
                                       const std::vector<float>& x, const std::vector<int64_t>& blocks,
                                       std::vector<std::pair<size_t, ComplexL>>& kept)
{
    const int order = filter.order();
    const TapArray xTaps = xTapTable(filter.b);
    const TapArray yTaps = yTapTable(filter.a);
    std::vector<float> inputs(2 * size_t(order), 0.0f);
    TapArray outputs(2 * size_t(order), 0.0);
    std::vector<ComplexL> y;
    kept.clear();
    size_t done = 0;
    for (size_t b = 0; done < x.size() / 2; ++b) {
        const int64_t len = std::min<int64_t>(blocks[b % blocks.size()], int64_t(x.size() / 2 - done));
        std::vector<float> window(inputs);
        window.insert(window.end(), x.begin() + long(2 * done), x.begin() + long(2 * (done + size_t(len))));
        TapArray work(2 * size_t(len + order)), hist(outputs);
        hist.resize(2 * size_t(len + order));
        k.ownsIIRxAR64fc_32fc(window.data(), work.data(), int32_t(len), xTaps.data(), order);
        inputs.assign(window.end() - 2 * order, window.end());
        k.ownsIIRyAR64fc_32fc(work.data(), hist.data(), int32_t(len), yTaps.data(), order, window.data());
        outputs.assign(hist.end() - 2 * order, hist.end());
        for (int64_t i = 0; i < len; ++i) {
            y.emplace_back(window[size_t(2 * (order + i))], window[size_t(2 * (order + i) + 1)]);
            if (i >= len - order)
                kept.emplace_back(done + size_t(i), ComplexL(hist[size_t(2 * (order + i))],
                                                             hist[size_t(2 * (order + i) + 1)]));
        }
        done += size_t(len);
    }
    return y;
}

TEST(Complex64Kernels, BlockSplitFilteringFollowsTheLongDoubleRecursion)
{
    // Random stable filters, random block lengths from 0 up (shorter and
    // longer than the order, odd and even); every output against the
    // recursion in long double on the same taps.
    std::mt19937 rng(2107);
    std::uniform_int_distribution<int64_t> blockLength(0, 40);
    for (const int order : {1, 2, 3, 4, 5, 8, 13}) {
        SCOPED_TRACE("order " + std::to_string(order));
        const ComplexFilter f = randomComplexFilter(order, rng);
        const KernelTaps64fc taps = kernelTapsOf(f.b, f.a);
        std::vector<int64_t> blocks(16);
        for (int64_t& b : blocks)
            b = blockLength(rng);
        const std::vector<double> x64 = randomSamples<double>(2 * 300, rng);
        const std::vector<float> x32 = randomSamples<float>(2 * 300, rng);
        const std::vector<ComplexL> den = denominatorOf(taps);
        const auto reference64 = referenceDirectForm(taps.b, den, complexValues(x64.data(), 300));
        std::vector<ComplexL> x32values;
        for (size_t i = 0; i < 300; ++i)
            x32values.emplace_back(x32[2 * i], x32[2 * i + 1]);
        const auto reference32 = referenceDirectForm(taps.b, den, x32values);
        forEachVariant(kComplex64Tables, [&](int, const IIRComplex64Kernels& k) {
            EXPECT_LT(relativeDeviation(filterBlocks64fc(k, taps, x64, blocks), reference64), 1e-13);
            std::vector<std::pair<size_t, ComplexL>> kept;
            EXPECT_LT(relativeDeviation(filterBlocks32fc(k, taps, x32, blocks, kept), reference32), 1e-7);
            std::vector<ComplexL> keptValues, keptReference;
            for (const auto& [t, v] : kept) {
                keptValues.push_back(v);
                keptReference.push_back(reference32[t]);
            }
            EXPECT_LT(relativeDeviation(keptValues, keptReference), 1e-13);
        });
    }
}

// ---- worked values ----

TEST(Complex64Kernels, PairRowsOfARotationGiveTheFourStepCycle)
{
    // c = i with its pair row d = i * i = -1, history 0, every sum 1: the
    // outputs run 1, 1+i, i, 0 and again, exactly, for even and odd lengths.
    const std::vector<ComplexL> c{ComplexL(0, 1)};
    const TapArray taps = yTapTable(c, {ComplexL(-1, 0)});
    const double cycle[4][2] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
    for (const int32_t len : {1, 2, 7, 8}) {
        SCOPED_TRACE("len " + std::to_string(len));
        TapArray work(2 * size_t(len), 0.0);
        for (int32_t i = 0; i < len; ++i)
            work[size_t(2 * i)] = 1.0;
        forEachVariant(kComplex64Tables, [&](int, const IIRComplex64Kernels& k) {
            for (const int offset : {0, 1}) {
                GuardedArray<double> dst(2 * size_t(1 + len), 4, size_t(offset));
                dst[0] = dst[1] = 0.0;
                k.ownsIIRyAR_64fc(work.data(), dst.data(), len, taps.data(), 1);
                TapArray hist(2 * size_t(1 + len), 0.0);
                std::vector<float> out(2 * size_t(1 + len));
                k.ownsIIRyAR64fc_32fc(work.data(), hist.data(), len, taps.data(), 1, out.data());
                for (int32_t i = 0; i < len; ++i) {
                    EXPECT_EQ(dst[2 * (1 + i)], cycle[i % 4][0]) << "output " << i;
                    EXPECT_EQ(dst[2 * (1 + i) + 1], cycle[i % 4][1]) << "output " << i;
                    EXPECT_EQ(out[size_t(2 * (1 + i))], float(cycle[i % 4][0])) << "output " << i;
                    EXPECT_EQ(out[size_t(2 * (1 + i) + 1)], float(cycle[i % 4][1])) << "output " << i;
                }
                EXPECT_EQ(hist[size_t(2 * len)], cycle[(len - 1) % 4][0]);
                EXPECT_EQ(hist[size_t(2 * len + 1)], cycle[(len - 1) % 4][1]);
            }
        });
    }
}

TEST(Complex64Kernels, HalvingFeedbackGivesExactPowersOfTwo)
{
    // a = 0.5 (pair row 0.25), zero history, sums 1, 0, 0, ...: 1, 1/2, 1/4, ...
    const TapArray taps = yTapTable({ComplexL(0.5L, 0)});
    constexpr int32_t len = 9;
    TapArray work(2 * len, 0.0);
    work[0] = 1.0;
    forEachVariant(kComplex64Tables, [&](int, const IIRComplex64Kernels& k) {
        TapArray dst(2 * (1 + len), 0.0), hist(2 * (1 + len), 0.0);
        std::vector<float> out(2 * (1 + len));
        k.ownsIIRyAR_64fc(work.data(), dst.data(), len, taps.data(), 1);
        k.ownsIIRyAR64fc_32fc(work.data(), hist.data(), len, taps.data(), 1, out.data());
        for (int32_t i = 0; i < len; ++i) {
            EXPECT_EQ(dst[size_t(2 * (1 + i))], std::ldexp(1.0, -i));
            EXPECT_EQ(dst[size_t(2 * (1 + i) + 1)], 0.0);
            EXPECT_EQ(out[size_t(2 * (1 + i))], std::ldexp(1.0f, -i));
        }
    });
}

/// Bits of a double, so that signed zeros and NaNs compare exactly.
uint64_t bitsOf(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

TEST(Complex64Kernels, FeedForwardSignsAndSpecialValues)
{
    // Order 0 with b0 = 1 on (-0, +0): pairs keep the bare product (-0, +0),
    // the lone last output starts from +0 and gives (+0, +0). The complex
    // product forms all four real products, so (+inf, 0) times 1 is (+inf, NaN).
    const TapArray one = xTapTable({ComplexL(1, 0)});
    const std::vector<double> zeros{-0.0, 0.0, -0.0, 0.0, -0.0, 0.0};
    const std::vector<float> zeros32(zeros.begin(), zeros.end());
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> infinite{inf, 0.0};
    forEachVariant(kComplex64Tables, [&](int, const IIRComplex64Kernels& k) {
        TapArray work(6), work32(6);
        k.ownsIIRxAR_64fc(zeros.data(), work.data(), 3, one.data(), 0);
        k.ownsIIRxAR64fc_32fc(zeros32.data(), work32.data(), 3, one.data(), 0);
        const double expected[6] = {-0.0, 0.0, -0.0, 0.0, 0.0, 0.0};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(bitsOf(work[size_t(i)]), bitsOf(expected[i])) << "part " << i;
            EXPECT_EQ(bitsOf(work32[size_t(i)]), bitsOf(expected[i])) << "part " << i;
        }
        TapArray product(2);
        k.ownsIIRxAR_64fc(infinite.data(), product.data(), 1, one.data(), 0);
        EXPECT_EQ(product[0], inf);
        EXPECT_TRUE(std::isnan(product[1]));
    });
}

TEST(Complex64Kernels, FeedForward32fcFormsTrueComplexProducts)
{
    struct Case {
        const char* what;
        int order;
        int32_t len;
        ComplexL tap;     // every tap
        ComplexL sample;  // every sample
        double re, im;    // every sum
    };
    const Case cases[] = {
        {"b0 = i on (3, 4)", 0, 1, {0, 1}, {3, 4}, -4, 3},
        {"eight taps i on samples i, pairs and a lone output", 7, 5, {0, 1}, {0, 1}, -8, 0},
        {"eight taps i on samples i, one output", 7, 1, {0, 1}, {0, 1}, -8, 0},
        {"three taps i on samples i", 2, 4, {0, 1}, {0, 1}, -3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TapArray taps = xTapTable(std::vector<ComplexL>(size_t(c.order + 1), c.tap));
        std::vector<float> src;
        for (int i = 0; i < c.order + c.len; ++i) {
            src.push_back(float(c.sample.real()));
            src.push_back(float(c.sample.imag()));
        }
        forEachVariant(kComplex64Tables, [&](int, const IIRComplex64Kernels& k) {
            TapArray work(2 * size_t(c.order + c.len));
            k.ownsIIRxAR64fc_32fc(src.data(), work.data(), c.len, taps.data(), c.order);
            for (int32_t i = 0; i < c.len; ++i) {
                EXPECT_EQ(work[size_t(2 * i)], c.re) << "output " << i;
                EXPECT_EQ(work[size_t(2 * i + 1)], c.im) << "output " << i;
            }
        });
    }
}

TEST(Complex64Kernels, LoneLastOutputOfLongFiltersAddsTheProductHalvesOneByOne)
{
    // Order 8, three outputs: the pairs add full products, the lone last one
    // adds each product's halves in turn. b8 = 1 meets the input 1, b0 =
    // (2^23, 2^23) meets (-2^31, -2^31): a full product has the real part 0,
    // so the sum keeps the 1; its halves -2^54 and +2^54 swallow the 1 first.
    std::vector<ComplexL> b(9, ComplexL(0, 0));
    b[8] = ComplexL(1, 0);
    b[0] = ComplexL(0x1p23L, 0x1p23L);
    const TapArray taps = xTapTable(b);
    std::vector<float> src(2 * 11, 0.0f);
    for (int i = 0; i < 3; ++i) {
        src[size_t(2 * i)] = 1.0f;
        src[size_t(2 * (8 + i))] = src[size_t(2 * (8 + i) + 1)] = -0x1p31f;
    }
    const double expected[3][2] = {{1, -0x1p55}, {1, -0x1p55}, {0, -0x1p55}};
    forEachVariant(kComplex64Tables, [&](int, const IIRComplex64Kernels& k) {
        TapArray work(2 * 11);
        k.ownsIIRxAR64fc_32fc(src.data(), work.data(), 3, taps.data(), 8);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(work[size_t(2 * i)], expected[i][0]) << "output " << i;
            EXPECT_EQ(work[size_t(2 * i + 1)], expected[i][1]) << "output " << i;
        }
    });
}

/// x rounded to float toward zero, whatever the current rounding mode.
float truncatedToFloat(double x)
{
    const float f = float(x);
    return std::fabs(double(f)) > std::fabs(x) ? std::nextafter(f, 0.0f) : f;
}

TEST(Complex64Kernels, Recursive32fcRoundsOnlyTheStoredOutputs)
{
    // Halving feedback on (1e300, -1/3): every double step is exact. The
    // stored outputs round in the caller's mode: to nearest the real parts
    // overflow to +inf while the history keeps the doubles; toward zero they
    // become the largest float, the imaginary parts truncate, and the
    // history is the same to the bit.
    const TapArray taps = yTapTable({ComplexL(0.5L, 0)});
    constexpr int32_t len = 5;
    TapArray work(2 * len, 0.0);
    work[0] = 1e300;
    work[1] = -1.0 / 3.0;
    forEachVariant(kComplex64Tables, [&](int, const IIRComplex64Kernels& k) {
        TapArray nearestHist(2 * (1 + len), 0.0), zeroHist(2 * (1 + len), 0.0);
        std::vector<float> nearest(2 * (1 + len)), towardZero(2 * (1 + len));
        k.ownsIIRyAR64fc_32fc(work.data(), nearestHist.data(), len, taps.data(), 1, nearest.data());
        const int mode = std::fegetround();
        std::fesetround(FE_TOWARDZERO);
        k.ownsIIRyAR64fc_32fc(work.data(), zeroHist.data(), len, taps.data(), 1, towardZero.data());
        std::fesetround(mode);
        EXPECT_EQ(nearestHist[2 * len], std::ldexp(1e300, 1 - len));
        EXPECT_EQ(firstBitDifference(zeroHist.data(), nearestHist.data(), nearestHist.size()), "");
        for (int32_t i = 0; i < len; ++i) {
            const double im = std::ldexp(-1.0 / 3.0, -i);
            EXPECT_EQ(nearest[size_t(2 * (1 + i))], std::numeric_limits<float>::infinity()) << "output " << i;
            EXPECT_EQ(towardZero[size_t(2 * (1 + i))], std::numeric_limits<float>::max()) << "output " << i;
            EXPECT_EQ(nearest[size_t(2 * (1 + i) + 1)], float(im)) << "output " << i;
            EXPECT_EQ(towardZero[size_t(2 * (1 + i) + 1)], truncatedToFloat(im)) << "output " << i;
        }
    });
}

TEST(Complex64Kernels, ANaNSumPoisonsItsOutputAndEveryLaterOne)
{
    const TapArray taps = yTapTable({ComplexL(0.5L, 0.25L)});
    constexpr int32_t len = 6;
    TapArray work(2 * len, 1.0);
    work[2] = work[3] = std::numeric_limits<double>::quiet_NaN();
    forEachVariant(kComplex64Tables, [&](int, const IIRComplex64Kernels& k) {
        TapArray dst(2 * (1 + len), 0.0), hist(2 * (1 + len), 0.0);
        std::vector<float> out(2 * (1 + len));
        k.ownsIIRyAR_64fc(work.data(), dst.data(), len, taps.data(), 1);
        k.ownsIIRyAR64fc_32fc(work.data(), hist.data(), len, taps.data(), 1, out.data());
        for (int32_t i = 0; i < len; ++i)
            for (int part = 0; part < 2; ++part) {
                const size_t at = size_t(2 * (1 + i) + part);
                EXPECT_EQ(std::isnan(dst[at]), i >= 1) << "output " << i << " part " << part;
                EXPECT_EQ(std::isnan(out[at]), i >= 1) << "output " << i << " part " << part;
            }
    });
}

TEST(Complex64Kernels, VariantsAgreeOnWhichNaNWinsWhereTwoMeet)
{
    // Which operand's payload a sum or product of two NaNs returns depends on
    // the operand order of the instruction: the variants must not differ in it.
    constexpr int64_t len = 9;
    for (int order = 0; order <= 10; ++order)
        for (const int offset : {0, 1}) {
            SCOPED_TRACE(caseName(order, len, offset));
            const size_t n = size_t(len + order);
            const std::vector<double> src64 = distinctNaNs<double>(2 * n, 0x100);
            const std::vector<float> src32 = distinctNaNs<float>(2 * n, 0x200);
            const std::vector<double> xParts = distinctNaNs<double>(4 * size_t(order + 1), 0x300);
            const TapArray xTaps(xParts.begin(), xParts.end());
            const std::vector<double> yParts = distinctNaNs<double>(16 * size_t(order), 0x400);
            const TapArray yTaps(yParts.begin(), yParts.end());
            const std::vector<double> sums = distinctNaNs<double>(2 * size_t(len), 0x500);
            const std::vector<double> previous = distinctNaNs<double>(2 * n, 0x600);
            std::vector<double> first[4];
            forEachVariant(kComplex64Tables, [&](int v, const IIRComplex64Kernels& k) {
                GuardedArray<double> work64(2 * n, 2, size_t(offset));
                TapArray work32(2 * n);
                k.ownsIIRxAR_64fc(src64.data(), work64.data(), len, xTaps.data(), order);
                k.ownsIIRxAR64fc_32fc(src32.data(), work32.data(), int32_t(len), xTaps.data(), order);
                std::vector<double>& all = first[v];
                all = work64.values();
                all.insert(all.end(), work32.begin(), work32.end());
                if (order >= 1) {
                    const TapArray work(sums.begin(), sums.end());
                    GuardedArray<double> dst64(2 * n, 2, size_t(offset));
                    dst64.assign(previous);
                    TapArray hist(previous.begin(), previous.end());
                    std::vector<float> dst32(2 * n);
                    k.ownsIIRyAR_64fc(work.data(), dst64.data(), len, yTaps.data(), order);
                    k.ownsIIRyAR64fc_32fc(work.data(), hist.data(), int32_t(len), yTaps.data(), order, dst32.data());
                    const std::vector<double> out64 = dst64.values();
                    all.insert(all.end(), out64.begin(), out64.end());
                    all.insert(all.end(), hist.begin(), hist.end());
                    all.insert(all.end(), dst32.begin(), dst32.end());
                }
                if (v > 0) {
                    EXPECT_EQ(firstBitDifference(all, first[0]), "");
                }
            });
        }
}

}  // namespace complex64_kernel_test
