// The kernels of complex double taps on complex integer samples (32-bit and
// 16-bit parts), in every variant: bit for bit against the scalar model on
// every path (orders 0 to 12, lengths around the pair steps), exactly which
// work, history and destination elements each call writes, the long-double
// recursion across blocks of random lengths, the output conversion (scale,
// clamp, rounding mode) and the worked values.
#include "Complex64Taps.h"
#include "ComplexIntModel.h"
#include "KernelHarness.h"
#include "iir/IIRComplex64Kernels.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <type_traits>

using namespace iirtest;

namespace cintest {

const IIRComplexIntKernels* const kTables[4] = {&iirComplexIntSse, &iirComplexIntAvx, &iirComplexIntAvx2,
                                                 &iirComplexIntAvx512};

/// The kernels and output range of one integer part type (int32_t: 32sc,
/// int16_t: 16sc).
template <typename Part>
struct Kernels {
    static constexpr bool kWide = std::is_same_v<Part, int32_t>;
    static constexpr const char* kName = kWide ? "32sc" : "16sc";
    static constexpr double kLow = double(std::numeric_limits<Part>::min());
    static constexpr double kHigh = double(std::numeric_limits<Part>::max());
    static void x(const IIRComplexIntKernels& k, const Part* src, double* work, int64_t len, const double* taps,
                  int32_t order)
    {
        if constexpr (kWide)
            k.ownsIIRxAR64fc_32sc(src, work, len, taps, order);
        else
            k.ownsIIRxAR64fc_16sc(src, work, len, taps, order);
    }
    static void y(const IIRComplexIntKernels& k, const double* work, double* hist, int64_t len, const double* taps,
                  int32_t order, Part* dst, int32_t scale)
    {
        if constexpr (kWide)
            k.ownsIIRyAR64fc_32sc(work, hist, len, taps, order, dst, scale);
        else
            k.ownsIIRyAR64fc_16sc(work, hist, len, taps, order, dst, scale);
    }
};

/// Interleaved parts (re, im, re, im, ...) as complex values.
std::vector<ModelComplex> toComplex(const double* parts, size_t count)
{
    std::vector<ModelComplex> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = {parts[2 * i], parts[2 * i + 1]};
    return out;
}

template <typename Part>
std::vector<ModelComplex> widened(const std::vector<Part>& parts)
{
    std::vector<ModelComplex> out(parts.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = {double(parts[2 * i]), double(parts[2 * i + 1])};
    return out;
}

std::vector<double> toParts(const std::vector<ModelComplex>& values)
{
    std::vector<double> out;
    for (const ModelComplex& v : values) {
        out.push_back(v.re);
        out.push_back(v.im);
    }
    return out;
}

/// Complex taps with parts of random sign and size (2^-20 .. 2^20), so that
/// sums round differently under different groupings.
std::vector<ComplexL> roughTaps(int count, std::mt19937& rng)
{
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-20, 20);
    std::vector<ComplexL> taps;
    for (int k = 0; k < count; ++k)
        taps.emplace_back(std::ldexp(unit(rng), exponent(rng)), std::ldexp(unit(rng), exponent(rng)));
    return taps;
}

/// A random stable filter's taps as the kernels add them.
KernelTaps64fc randomKernelTaps(int32_t order, std::mt19937& rng)
{
    const ComplexFilter filter = randomComplexFilter(order, rng);
    return kernelTapsOf(filter.b, filter.a);
}

/// `count` random doubles of random sign and size up to `magnitude`.
std::vector<double> roughValues(size_t count, double magnitude, std::mt19937& rng)
{
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> shift(0, 12);
    std::vector<double> out(count);
    for (double& v : out)
        v = std::ldexp(unit(rng) * magnitude, -shift(rng));
    return out;
}

/// Element indices (complex) as part indices: 2i and 2i + 1 for each.
std::vector<ptrdiff_t> partIndices(ptrdiff_t first, ptrdiff_t last)
{
    return indexRange(2 * first, 2 * last);
}

/// The history elements that the recursive pass stores: orders 1 and 2 keep
/// the newest outputs in registers and store the last `order` outputs of the
/// pairs, then an odd last output; the other orders store every output.
std::vector<ptrdiff_t> storedHistory(int32_t order, int64_t len)
{
    if (len == 0)
        return {};
    if (order > 2)
        return partIndices(order, order + len);
    if (len == 1)
        return partIndices(order, order + 1);
    if (len % 2 == 0)
        return partIndices(len, len + order);
    return partIndices(len - 1, len + order);
}

template <typename Part>
void expectFeedForwardMatchesModel()
{
    SCOPED_TRACE(Kernels<Part>::kName);
    std::mt19937 rng(2024);
    for (int32_t order = 0; order <= 12; ++order)
        for (int64_t len : {0, 1, 2, 3, 4, 5, 8, 9, 17}) {
            SCOPED_TRACE("order " + std::to_string(order) + ", len " + std::to_string(len));
            const size_t window = size_t(len + order);
            const std::vector<Part> src = randomSamples<Part>(2 * window, rng, Spread::Extreme);
            const TapArray taps = xTapTable(roughTaps(order + 1, rng));
            const std::vector<ModelComplex> x = widened(src);
            std::vector<double> expected = toParts(modelComplexFeedForward(x, len, taps.data(), order));
            // The widening step leaves the last `order` samples, exactly
            // converted, behind the sums.
            if (order >= 2 && len >= 2)
                for (size_t j = size_t(len); j < window; ++j)
                    expected.insert(expected.end(), {x[j].re, x[j].im});
            forEachVariant(kTables, [&](int, const IIRComplexIntKernels& k) {
                GuardedArray<double> work(2 * window, 8);
                GuardedArray<Part> input(2 * window, 4);
                if (!src.empty())  // assign() hands an empty vector's null data to memcpy
                    input.assign(src);
                input.snapshot();
                Kernels<Part>::x(k, input.data(), work.data(), len, taps.data(), order);
                const std::vector<double> got = work.values();
                EXPECT_EQ(work.changed(), indexRange(0, ptrdiff_t(expected.size())));
                EXPECT_EQ(firstBitDifference(got.data(), expected.data(), expected.size()), "");
                EXPECT_TRUE(input.changed().empty());
            });
        }
}

TEST(ComplexIntKernels, FeedForwardMatchesTheModelAndWritesOnlyItsOutputs)
{
    expectFeedForwardMatchesModel<int32_t>();
    expectFeedForwardMatchesModel<int16_t>();
}

/// Runs the recursive pass of every variant on one fixture and checks hist
/// and dst element by element against the model: stored history elements
/// and converted outputs, everything else untouched.
template <typename Part>
void expectRecursiveMatchesModel(const std::vector<double>& workParts, const std::vector<double>& history,
                                 const TapArray& taps, int32_t order, int32_t scale)
{
    const int64_t len = int64_t(workParts.size() / 2);
    const size_t total = size_t(order + len);
    // Elements that the kernel does not store keep the guarded array's sentinel.
    std::vector<double> histParts(2 * total, sentinelValue<double>());
    std::copy(history.begin(), history.end(), histParts.begin());
    std::vector<ModelComplex> modelHist = toComplex(histParts.data(), total);
    const std::vector<ModelComplex> y =
        modelComplexRecursive(toComplex(workParts.data(), size_t(len)), modelHist, len, taps.data(), order);
    const std::vector<double> expectedHist = toParts(modelHist);
    std::vector<Part> expectedDst(2 * total, sentinelValue<Part>());
    for (int64_t i = 0; i < len; ++i) {
        expectedDst[size_t(2 * (order + i))] = Part(modelComplexStore(y[size_t(i)].re, scale, Kernels<Part>::kLow,
                                                                      Kernels<Part>::kHigh));
        expectedDst[size_t(2 * (order + i) + 1)] = Part(modelComplexStore(y[size_t(i)].im, scale, Kernels<Part>::kLow,
                                                                          Kernels<Part>::kHigh));
    }
    forEachVariant(kTables, [&](int, const IIRComplexIntKernels& k) {
        GuardedArray<double> work(2 * size_t(len), 4);
        if (len > 0)  // assign() hands an empty vector's null data to memcpy
            work.assign(workParts);
        work.snapshot();
        GuardedArray<double> hist(2 * total, 8);
        hist.assign(history);
        hist.snapshot();
        GuardedArray<Part> dst(2 * total, 8);
        Kernels<Part>::y(k, work.data(), hist.data(), len, taps.data(), order, dst.data(), scale);
        EXPECT_TRUE(work.changed().empty());
        EXPECT_EQ(hist.changed(), storedHistory(order, len));
        EXPECT_EQ(firstBitDifference(hist.values(), expectedHist), "");
        const std::vector<ptrdiff_t> written = dst.changed();
        EXPECT_TRUE(written.empty() || (written.front() >= 2 * order && written.back() < ptrdiff_t(2 * total)));
        EXPECT_EQ(firstBitDifference(dst.values(), expectedDst), "");
    });
}

template <typename Part>
void expectRecursiveMatchesModelOnRandomData()
{
    SCOPED_TRACE(Kernels<Part>::kName);
    std::mt19937 rng(77);
    const double magnitude = 2.0 * Kernels<Part>::kHigh;
    for (int32_t order = 1; order <= 9; ++order)
        for (int64_t len : {0, 1, 2, 3, 4, 5, 6, 7, 10, 11}) {
            SCOPED_TRACE("order " + std::to_string(order) + ", len " + std::to_string(len));
            const KernelTaps64fc filter = randomKernelTaps(order, rng);
            // Unread row values are NaN in the builder: they must not matter.
            const TapArray taps = yTapTable(filter.a);
            const std::vector<double> work = roughValues(2 * size_t(len), magnitude / 4, rng);
            const std::vector<double> history = roughValues(2 * size_t(order), magnitude, rng);
            const int32_t scale = std::uniform_int_distribution<int32_t>(-3, 3)(rng);
            expectRecursiveMatchesModel<Part>(work, history, taps, order, scale);
        }
}

TEST(ComplexIntKernels, RecursiveMatchesTheModelAndWritesOnlyItsOutputs)
{
    expectRecursiveMatchesModelOnRandomData<int32_t>();
    expectRecursiveMatchesModelOnRandomData<int16_t>();
}

TEST(ComplexIntKernels, RecursiveRowsAreTakenAsStored)
{
    // Pair rows that do not follow from the taps: the second output of each
    // pair uses them as they are, so outputs at odd offsets leave the
    // recursion; the model knows the grouping of each path.
    std::mt19937 rng(8);
    for (int32_t order : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE("order " + std::to_string(order));
        const std::vector<ComplexL> a = roughTaps(order, rng);
        const TapArray taps = yTapTable(a, roughTaps(order, rng), 1.0);
        expectRecursiveMatchesModel<int32_t>(roughValues(14, 1e6, rng), roughValues(2 * size_t(order), 1e6, rng),
                                             taps, order, 0);
    }
}

TEST(ComplexIntKernels, EveryVariantGivesTheSameBitsForSpecialValues)
{
    // NaN, infinities and signed zeros in the taps, the sums and the history
    // travel through both passes and the conversion identically in every
    // variant, down to which NaN an output carries.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::mt19937 rng(3);
    for (int32_t order : {0, 1, 3, 8}) {
        SCOPED_TRACE("feed-forward order " + std::to_string(order));
        std::vector<ComplexL> b = roughTaps(order + 1, rng);
        b[0] = ComplexL(inf, -0.0);
        b[size_t(order)] = ComplexL(nan, 1.0);
        const TapArray taps = xTapTable(b);
        const std::vector<int32_t> src = randomSamples<int32_t>(2 * size_t(order + 5), rng, Spread::Extreme);
        std::vector<double> first;
        forEachVariant(kTables, [&](int index, const IIRComplexIntKernels& k) {
            TapArray work(2 * size_t(order + 5));
            k.ownsIIRxAR64fc_32sc(src.data(), work.data(), 5, taps.data(), order);
            if (index == 0)
                first.assign(work.begin(), work.end());
            EXPECT_EQ(firstBitDifference(std::vector<double>(work.begin(), work.end()), first), "");
        });
    }
    for (int32_t order : {1, 2, 3, 4, 6}) {
        SCOPED_TRACE("order " + std::to_string(order));
        const TapArray taps = yTapTable(roughTaps(order, rng));
        std::vector<double> work = roughValues(18, 1e4, rng);
        work[2] = inf;
        work[7] = -inf;
        work[12] = -0.0;
        work[15] = nan;
        std::vector<double> history = roughValues(2 * size_t(order), 1e4, rng);
        history[0] = -0.0;
        std::vector<double> firstHist;
        std::vector<int32_t> firstDst;
        forEachVariant(kTables, [&](int index, const IIRComplexIntKernels& k) {
            GuardedArray<double> hist(2 * size_t(order) + 18, 2);
            hist.assign(history);
            GuardedArray<int32_t> dst(2 * size_t(order) + 18, 2);
            const TapArray workArray(work.begin(), work.end());
            k.ownsIIRyAR64fc_32sc(workArray.data(), hist.data(), 9, taps.data(), order, dst.data(), 1);
            if (index == 0) {
                firstHist = hist.values();
                firstDst = dst.values();
                return;
            }
            EXPECT_EQ(firstBitDifference(hist.values(), firstHist), "");
            EXPECT_EQ(firstBitDifference(dst.values(), firstDst), "");
        });
    }
}

/// Filters `signal` (interleaved parts) through the kernels of one variant
/// in blocks of the given lengths, carrying the inputs and the unscaled
/// outputs before each block as a caller does; checks after every block that
/// the carried history follows the long-double recursion and that every
/// stored output is the clamped, scaled reference rounded to an integer.
template <typename Part>
void expectBlocksFollowTheRecursion(const IIRComplexIntKernels& k, const KernelTaps64fc& filter,
                                    const std::vector<Part>& signal, const std::vector<int64_t>& blocks,
                                    int32_t scale)
{
    const int32_t order = filter.order();
    std::vector<ComplexL> x;
    for (size_t i = 0; i < signal.size() / 2; ++i)
        x.emplace_back(signal[2 * i], signal[2 * i + 1]);
    const std::vector<ComplexL> reference = referenceDirectForm<ComplexL>(filter.b, denominatorOf(filter), x);
    long double peak = 1;
    for (const ComplexL& v : reference)
        peak = std::max(peak, std::abs(v));

    const TapArray xTaps = xTapTable(filter.b);
    const TapArray yTaps = yTapTable(filter.a);
    std::vector<Part> inputHistory(2 * size_t(order), Part(0));
    TapArray outputHistory(2 * size_t(order), 0.0);
    size_t done = 0;
    for (size_t b = 0; done < x.size(); ++b) {
        const int64_t len = std::min<int64_t>(blocks[b % blocks.size()], int64_t(x.size() - done));
        SCOPED_TRACE("block at " + std::to_string(done) + ", len " + std::to_string(len));
        std::vector<Part> src = inputHistory;
        src.insert(src.end(), signal.begin() + long(2 * done), signal.begin() + long(2 * (done + size_t(len))));
        TapArray work(2 * size_t(len + order) + 2);
        TapArray hist = outputHistory;
        hist.resize(2 * size_t(order + len));
        std::vector<Part> dst(2 * size_t(order + len) + 2);
        Kernels<Part>::x(k, src.data(), work.data(), len, xTaps.data(), order);
        Kernels<Part>::y(k, work.data(), hist.data(), len, yTaps.data(), order, dst.data(), scale);
        inputHistory.assign(src.end() - 2 * order, src.end());
        outputHistory.assign(hist.begin() + 2 * len, hist.begin() + 2 * (len + order));
        done += size_t(len);
        // Entry j of the carried history is output done - order + j (the
        // zeros before the signal while that is negative).
        for (int32_t j = 0; j < order; ++j) {
            const int64_t at = int64_t(done) - order + j;
            const ComplexL expected = at < 0 ? ComplexL(0) : reference[size_t(at)];
            const ComplexL carried(outputHistory[2 * size_t(j)], outputHistory[2 * size_t(j) + 1]);
            ASSERT_LE(std::abs(carried - expected), 1e-12L * peak) << "history " << j;
        }
        // A stored part is the scaled reference rounded: within half a unit,
        // plus the recursion's rounding error scaled alike.
        const long double factor = std::ldexp(1.0L, -scale);
        const long double slack = 0.5L + 1e-12L * peak * factor;
        for (int64_t i = 0; i < len; ++i)
            for (int part = 0; part < 2; ++part) {
                const ComplexL ref = reference[done - size_t(len) + size_t(i)];
                const long double scaled = std::clamp<long double>((part == 0 ? ref.real() : ref.imag()) * factor,
                                                                   Kernels<Part>::kLow, Kernels<Part>::kHigh);
                ASSERT_LE(std::fabs((long double)dst[size_t(2 * (order + i) + part)] - scaled), slack)
                    << "output " << i;
            }
    }
}

template <typename Part>
void expectBlocksFollowTheRecursionForOrders()
{
    SCOPED_TRACE(Kernels<Part>::kName);
    std::mt19937 rng(11);
    std::uniform_int_distribution<int64_t> blockLength(0, 13);
    for (int32_t order : {1, 2, 3, 4, 5, 8, 9}) {
        SCOPED_TRACE("order " + std::to_string(order));
        const KernelTaps64fc filter = randomKernelTaps(order, rng);
        const std::vector<Part> signal = randomSamples<Part>(2 * 160, rng);
        std::vector<int64_t> blocks;
        for (int i = 0; i < 40; ++i)
            blocks.push_back(blockLength(rng));
        blocks.push_back(1);
        forEachVariant(kTables, [&](int, const IIRComplexIntKernels& k) {
            expectBlocksFollowTheRecursion<Part>(k, filter, signal, blocks, 2);
        });
    }
}

TEST(ComplexIntKernels, BlocksOfAnyLengthFollowTheLongDoubleRecursion)
{
    expectBlocksFollowTheRecursionForOrders<int32_t>();
    expectBlocksFollowTheRecursionForOrders<int16_t>();
}

/// The feed-forward sums of one call on the given samples, as complex values.
template <typename Part>
std::vector<ModelComplex> feedForward(const IIRComplexIntKernels& k, const std::vector<Part>& src, int64_t len,
                                      const TapArray& taps, int32_t order)
{
    TapArray work(2 * size_t(len + order) + 2);
    Kernels<Part>::x(k, src.data(), work.data(), len, taps.data(), order);
    return toComplex(work.data(), size_t(len));
}

template <typename Part>
void expectOddLastOutputAddsProductHalves(const std::vector<Part>& big, double bigTap)
{
    // Order 8, length 3: the oldest tap 1 meets a sample 1, the newest tap
    // (t, t) meets (-s, -s), whose product (0, -2 t s) has a real part of
    // exactly 0 but halves of magnitude t s = 2^54.
    // Full products keep the 1 (the pair outputs and a lone output of a call
    // of length 1); the last output of an odd length adds the halves in turn,
    // so the 1 vanishes in -t s and the real part is 0.
    std::vector<ComplexL> b(9, ComplexL(0));
    b[8] = 1;
    b[0] = ComplexL(bigTap, bigTap);
    const TapArray taps = xTapTable(b);
    std::vector<Part> src(2 * 11, Part(0));
    for (int i = 0; i < 3; ++i) {
        src[size_t(2 * i)] = 1;
        src[size_t(2 * (8 + i))] = big[0];
        src[size_t(2 * (8 + i) + 1)] = big[1];
    }
    forEachVariant(kTables, [&](int, const IIRComplexIntKernels& k) {
        const std::vector<ModelComplex> work = feedForward(k, src, 3, taps, 8);
        EXPECT_EQ(work[0].re, 1.0);
        EXPECT_EQ(work[1].re, 1.0);
        EXPECT_EQ(work[2].re, 0.0);
        EXPECT_EQ(work[2].im, -2.0 * bigTap * -double(big[1]));
        const std::vector<Part> lastWindow(src.begin() + 4, src.end());
        EXPECT_EQ(feedForward(k, lastWindow, 1, taps, 8)[0].re, 1.0);
    });
}

TEST(ComplexIntKernels, OddLastOutputOfLongOrdersAddsProductHalvesInTurn)
{
    {
        SCOPED_TRACE("32sc");
        expectOddLastOutputAddsProductHalves<int32_t>({INT32_MIN, INT32_MIN}, 0x1p23);
    }
    {
        SCOPED_TRACE("16sc");
        expectOddLastOutputAddsProductHalves<int16_t>({INT16_MIN, INT16_MIN}, 0x1p39);
    }
}

template <typename Part>
void expectFeedForwardWorkedValues()
{
    SCOPED_TRACE(Kernels<Part>::kName);
    const ComplexL i(0, 1);
    std::mt19937 rng(21);
    forEachVariant(kTables, [&](int, const IIRComplexIntKernels& k) {
        // Order 0, tap i: (3, 4) becomes (-4, 3), in pairs and alone.
        for (int64_t len : {1, 2, 3}) {
            const std::vector<ModelComplex> w = feedForward<Part>(k, {3, 4, 3, 4, 3, 4}, len, xTapTable({i}), 0);
            for (const ModelComplex& v : w)
                EXPECT_TRUE(v.re == -4.0 && v.im == 3.0) << "len " << len;
        }
        // Order 10, only the oldest tap i: every sum is i times its oldest sample.
        std::vector<ComplexL> b(11, ComplexL(0));
        b[10] = i;
        for (int64_t len : {1, 2, 3, 6, 7}) {
            const std::vector<Part> src = randomSamples<Part>(2 * size_t(len + 10), rng, Spread::Extreme);
            const std::vector<ModelComplex> w = feedForward(k, src, len, xTapTable(b), 10);
            for (int64_t n = 0; n < len; ++n)
                EXPECT_TRUE(w[size_t(n)].re == -double(src[size_t(2 * n + 1)]) &&
                            w[size_t(n)].im == double(src[size_t(2 * n)]))
                    << "len " << len << ", output " << n;
        }
        // Order 9: the first sum does not depend on the length of the call.
        const TapArray taps = xTapTable(roughTaps(10, rng));
        const std::vector<Part> src = randomSamples<Part>(2 * (1024 + 9), rng);
        const ModelComplex alone = feedForward(k, src, 1, taps, 9)[0];
        for (int64_t len : {2, 3, 1024}) {
            const ModelComplex first = feedForward(k, src, len, taps, 9)[0];
            EXPECT_EQ(firstBitDifference(&first.re, &alone.re, 2), "") << "len " << len;
        }
    });
}

TEST(ComplexIntKernels, FeedForwardWorkedValues)
{
    expectFeedForwardWorkedValues<int32_t>();
    expectFeedForwardWorkedValues<int16_t>();
}

template <typename Part>
void expectOrderOneWorkedValues(ComplexL c, const std::vector<ModelComplex>& outputs, const std::vector<Part>& stored)
{
    const TapArray taps = yTapTable({c});
    for (int64_t len : {int64_t(outputs.size()) - 1, int64_t(outputs.size())}) {
        SCOPED_TRACE("len " + std::to_string(len));
        TapArray work(2 * size_t(len));
        for (int64_t n = 0; n < len; ++n)
            work[size_t(2 * n)] = 1.0;
        forEachVariant(kTables, [&](int, const IIRComplexIntKernels& k) {
            TapArray hist(2 * size_t(len + 1), 0.0);
            std::vector<Part> dst(2 * size_t(len + 1), Part(0));
            Kernels<Part>::y(k, work.data(), hist.data(), len, taps.data(), 1, dst.data(), 0);
            for (int64_t n = 0; n < len; ++n) {
                EXPECT_EQ(dst[size_t(2 * n + 2)], stored[size_t(2 * n)]) << "output " << n;
                EXPECT_EQ(dst[size_t(2 * n + 3)], stored[size_t(2 * n + 1)]) << "output " << n;
            }
            const ModelComplex last = outputs[size_t(len - 1)];
            EXPECT_TRUE(hist[size_t(2 * len)] == last.re && hist[size_t(2 * len + 1)] == last.im);
        });
    }
}

TEST(ComplexIntKernels, RecursiveWorkedValues)
{
    // Feedback tap i on unit sums: 1, 1 + i, i, 0, 1, 1 + i, i exactly (the
    // pair row holds i^2 = -1).
    const std::vector<ModelComplex> rotating{{1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const std::vector<int32_t> rotatingStored{1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1};
    expectOrderOneWorkedValues<int32_t>(ComplexL(0, 1), rotating, rotatingStored);
    expectOrderOneWorkedValues<int16_t>(ComplexL(0, 1), rotating,
                                        std::vector<int16_t>(rotatingStored.begin(), rotatingStored.end()));
    // Feedback tap 0.5: 1, 1.5, 1.75, 1.875 stored as 1, 2, 2, 2 (ties to even).
    expectOrderOneWorkedValues<int16_t>(0.5L, {{1, 0}, {1.5, 0}, {1.75, 0}, {1.875, 0}}, {1, 0, 2, 0, 2, 0, 2, 0});
}

/// One unscaled output (re, im) and the integers it is stored as.
struct ConversionCase {
    int32_t scale;
    double re;
    double im;
    int32_t storedRe;
    int32_t storedIm;
};

/// Each case as the only output of an order-1 call with a zero tap and zero
/// history, so the output is the sum itself; hist keeps it unscaled.
template <typename Part>
void expectConversions(const std::vector<ConversionCase>& cases)
{
    SCOPED_TRACE(Kernels<Part>::kName);
    const TapArray taps = yTapTable({ComplexL(0)});
    forEachVariant(kTables, [&](int, const IIRComplexIntKernels& k) {
        for (const ConversionCase& c : cases) {
            SCOPED_TRACE("scale " + std::to_string(c.scale) + ", output " + std::to_string(c.re) + ", " +
                         std::to_string(c.im));
            const TapArray work{c.re, c.im};
            TapArray hist(4, 0.0);
            Part dst[4] = {7, 7, 7, 7};
            Kernels<Part>::y(k, work.data(), hist.data(), 1, taps.data(), 1, dst, c.scale);
            EXPECT_EQ(dst[2], c.storedRe);
            EXPECT_EQ(dst[3], c.storedIm);
            EXPECT_EQ(firstBitDifference(&hist[2], work.data(), 2), "");
        }
    });
}

TEST(ComplexIntKernels, OutputsAreScaledClampedAndRounded)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    expectConversions<int32_t>({
        {0, 2.5, 3.5, 2, 4},                         // ties to even
        {1, 5.0, 7.0, 2, 4},                         // 2.5 and 3.5
        {1, -5.0, 0.0, -2, 0},
        {-3, 0.75, -0.75, 6, -6},
        {-1, 0x1p30, -(0x1p30 + 1), INT32_MAX, INT32_MIN},
        {0, 3.0e9, -1.0e300, INT32_MAX, INT32_MIN},
        {0, 2147483647.0 + 0.6, -2147483648.0 - 0.6, INT32_MAX, INT32_MIN},
        {0, inf, -inf, INT32_MAX, INT32_MIN},
        {0, nan, -nan, INT32_MAX, INT32_MAX},
        {1022, 0x1.8p1023, -0x1p1022, 3, -1},        // factor 2^-1022
        {-1023, 0x1.8p-1020, -0x1p-1023, 12, -1},    // factor 2^1023
    });
    expectConversions<int16_t>({
        {0, 2.5, -2.5, 2, -2},
        {0, 3.5, 100.5, 4, 100},
        {1, 5.0, 7.0, 2, 4},
        {-3, 0.75, -0.75, 6, -6},
        {0, 4.0e4, -32768.0 - 0.4, 32767, -32768},
        {0, 32767.0 + 0.6, -32768.0 - 0.6, 32767, -32768},
        {0, 1.0e5, -1.0e5, 32767, -32768},
        {0, inf, -inf, 32767, -32768},
        {0, nan, 0.0, 32767, 0},
        {1022, 0x1.8p1023, -0x1p1022, 3, -1},
        {-1023, 0x1.8p-1020, -0x1p-1023, 12, -1},
        // Past the valid range the factor's bit pattern gives 0 and infinity.
        {1023, 12345.0, -1.0e300, 0, 0},
        {-1024, 3.0, -3.0, 32767, -32768},
        {-1024, 0.0, 0.0, 32767, 32767},
    });
}

TEST(ComplexIntKernels, OutputsRoundInTheCallersRoundingMode)
{
    const int saved = std::fegetround();
    ASSERT_EQ(std::fesetround(FE_TOWARDZERO), 0);
    expectConversions<int32_t>({{0, 2.7, -2.7, 2, -2}, {0, 2147483647.0 + 0.6, -0.5, INT32_MAX, 0}});
    expectConversions<int16_t>({{0, 2.7, -2.7, 2, -2}, {2, 11.0, -11.0, 2, -2}});
    std::fesetround(saved);
}

}  // namespace cintest
