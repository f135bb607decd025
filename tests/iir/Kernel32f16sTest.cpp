// The kernels that filter 16-bit integer samples with single-precision taps:
// every variant against the scalar models bit for bit (all paths by order and
// length), against long-double references, through the block scheme that
// combines one-sample steps with the passes, the exact elements each kernel
// writes, and a table of conversions and worked values.
#include "IIRTestSupport.h"
#include "Kernel32f16sModel.h"
#include "KernelHarness.h"
#include "iir/IIR32f16sKernels.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

using namespace iirtest;

namespace taps32f16s {

// Same index order as kVariants, so forEachVariant's index 0 is the SSE table.
const IIR32f16sKernels* const kTables[4] = {&iir32f16sSse, &iir32f16sAvx, &iir32f16sAvx2, &iir32f16sAvx512};
// Only the SSE table has the one-sample kernels, so every one-sample call goes through it.
const IIR32f16sKernels& kSse = iir32f16sSse;

/// Lengths that reach every step width (16, 8, 4) and every remainder.
const int64_t kLengths[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 23, 24, 31, 32, 33, 47, 64, 101};

// Stored by the kernels and expected to convert to -32768, like NaN.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

/// A filter with float taps: b[0 .. N], a[0 .. N], a[0] = 1.
struct Taps {
    // Both hold N + 1 floats for order N, with a[0] exactly 1 because recursionMatrix and rawTaps
    // never read it.
    std::vector<float> b, a;
};

// The filter is drawn in long double and each tap is rounded once to float; a[0] is then forced to
// 1 so that rounding cannot move it.
Taps randomTaps32(int order, std::mt19937& rng, double maxRadius = 0.9)
{
    const RealFilter f = randomRealFilter(order, rng, maxRadius);
    Taps t;
    for (long double v : f.b)
        t.b.push_back(float(v));
    for (long double v : f.a)
        t.a.push_back(float(v));
    t.a[0] = 1.0f;
    return t;
}

template <typename T>
std::vector<long double> wide(const std::vector<T>& v)
{
    // Widens each element exactly, so the reference filters run on the very values the kernels
    // see.
    return std::vector<long double>(v.begin(), v.end());
}

/// A guarded copy of `values` (size at least `size`), 64-byte aligned plus
/// `offset` elements.
template <typename T>
GuardedArray<T> guardedCopy(const std::vector<T>& values, size_t size, size_t offset = 0)
{
    // A size of 0 means the array is just the values; a larger size leaves room past them for
    // outputs.
    GuardedArray<T> array(std::max(size, values.size()), 8, offset);
    if (!values.empty())  // assign() copies from data(), which may be null
        array.assign(values);
    // Records the contents, so changed() later lists only the elements written after this call.
    array.snapshot();
    return array;
}

/// `count` random floats in [-range, range).
std::vector<float> randomFloats(size_t count, std::mt19937& rng, float range)
{
    std::vector<float> v = randomSamples<float>(count, rng);
    // Scales each sample in place to the requested range.
    for (float& x : v)
        x *= range;
    return v;
}

/// A state record for the one-sample kernels over caller-owned arrays.
IIRState_32f makeState(float* taps, float* delayLine, int32_t delayLength, float* oneSampleTaps = nullptr,
                       int32_t sections = 0)
{
    // Value-initialised, so every field not set below is zero. The state only points at the
    // caller's arrays, which must outlive it.
    IIRState_32f state{};
    state.kind = kIIRKindDirect32f;
    state.taps = taps;
    state.delayLine = delayLine;
    // delayLength is the order N, though the arrays passed in hold N + 1 floats with a trailing
    // zero that the transposed update reads.
    state.delayLength = delayLength;
    state.numSections = sections;
    state.oneSampleTaps = oneSampleTaps;
    return state;
}

/// The expected 16-bit value of a long-double output: rounded, saturated.
int16_t expected16(long double y, int32_t scale)
{
    // ldexp divides by 2^scale exactly, and nearbyint rounds in the current mode. For example, y =
    // 5 with scale -1 gives 10, and 40000 saturates to 32767.
    const long double r = std::nearbyint(std::ldexp(y, -scale));
    return int16_t(std::max(-32768.0L, std::min(32767.0L, r)));
}

/// One variant's passes on guarded copies, source and history one element
/// past alignment, compared bit for bit with what the model left in `work`,
/// `hist` and `dst` (entries it never wrote hold the sentinel): x(src, work)
/// runs the feed-forward pass, y(hist, dst) the recursive pass on the model's
/// work, from the history `entry`.
template <typename X, typename Y>
void expectModelBits(const std::vector<int16_t>& src, const std::vector<float>& work, const std::vector<float>& entry,
                     const std::vector<float>& hist, const std::vector<int16_t>& dst, X x, Y y)
{
    // Source and history start one element past alignment, so kernels must not assume aligned
    // pointers.
    auto s = guardedCopy(src, src.size(), 1);
    GuardedArray<float> w(work.size());
    x(s.data(), w.data());
    EXPECT_EQ(firstBitDifference(w.values(), work), "");
    // History starts from entry only; its remaining elements must match the model's sentinel
    // padding, so any stray write shows up as a bit difference.
    auto h = guardedCopy(entry, hist.size(), 1);
    GuardedArray<int16_t> d(dst.size(), 8, 1);
    y(h.data(), d.data());
    EXPECT_EQ(firstBitDifference(h.values(), hist), "");
    EXPECT_EQ(firstBitDifference(d.values(), dst), "");
}

/// `count` random 16-bit samples divided by `divisor`, so that filters with
/// gain stay clear of saturation.
std::vector<int16_t> quietSamples(size_t count, std::mt19937& rng, int divisor)
{
    // Integer division truncates toward zero, so a divisor of 8 keeps every sample within ±4096.
    std::vector<int16_t> samples = randomSamples<int16_t>(count, rng);
    for (int16_t& x : samples)
        x = int16_t(x / divisor);
    return samples;
}

/// Calls f(start, length) for consecutive blocks that cover `total` samples,
/// their lengths taken from `lengths` in turn (the last one cut short).
template <size_t Count, typename F>
void forEachBlock(size_t total, const int64_t (&lengths)[Count], F&& f)
{
    // For example, a total of 10 with lengths {4, 5} gives blocks of 4, 5 and 1.
    size_t at = 0;
    for (size_t b = 0; at < total; ++b) {
        const int64_t L = std::min<int64_t>(lengths[b % Count], int64_t(total - at));
        f(at, L);
        at += size_t(L);
    }
}

/// Restores the rounding mode on scope exit.
struct RoundingMode {
    // The old mode is saved before the new one is set, so the destructor restores what was in
    // force before.
    explicit RoundingMode(int mode) : saved(std::fegetround()) { std::fesetround(mode); }
    ~RoundingMode() { std::fesetround(saved); }
    int saved;
};


// ---- bit for bit against the models ----

TEST(Kernel32f16s, ArbitraryOrderPassesMatchTheModelBitForBit)
{
    // The seed goes into every failure trace, so a failing case can be rerun alone.
    const uint32_t seed = 3201;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // Negative scales multiply the output up; a scale of 9 divides by 512.
    const int32_t scales[] = {0, 1, -1, 4, 9};
    for (int32_t N = 0; N <= 13; ++N) {
        SCOPED_TRACE("order " + std::to_string(N));
        const Taps taps = randomTaps32(N, rng);
        // A minimum size of 0 makes each guarded array exactly as long as the layout.
        const auto ff = guardedCopy(model32f16s::feedForwardTaps(taps.b), 0);
        // Order 0 has no recursion: its matrix is empty and the recursive pass is never run, here
        // or in the kernels' lambda.
        const auto matrix = guardedCopy(N > 0 ? model32f16s::recursionMatrix(taps.a) : std::vector<float>{}, 0);
        for (int64_t len : kLengths) {
            SCOPED_TRACE("len " + std::to_string(len));
            // The feed-forward pass reads N samples before each output, so the source holds len +
            // N samples.
            const auto src = randomSamples<int16_t>(size_t(len + N), rng, Spread::Extreme);
            std::vector<float> work(static_cast<size_t>(len));
            model32f16s::xAR(src.data(), work.data(), len, ff.data(), N);
            // Cycling through five scales by (N + len) % 5 gives each order and length a different
            // scale.
            const int32_t scale = scales[(N + len) % 5];
            // The first N history values are the entry outputs y(-N) .. y(-1), up to 40000 in
            // magnitude.
            std::vector<float> hist = randomFloats(size_t(N), rng, 40000.0f);
            // Output positions start as the sentinel, so the model's result shows exactly which
            // elements were written.
            hist.resize(size_t(N + len), sentinelValue<float>());
            // dst uses the same indices as hist, so its first N entries stay sentinel.
            std::vector<int16_t> dst(static_cast<size_t>(N + len), sentinelValue<int16_t>());
            if (N > 0)
                model32f16s::yAR(work.data(), hist.data(), len, matrix.data(), N, dst.data(), scale);
            // entry is copied after the model ran, which gives the original values because yAR
            // writes hist only from index N on.
            const std::vector<float> entry(hist.begin(), hist.begin() + N);
            // Each table is run on the model's own work, so a difference in the recursive pass
            // cannot come from the feed-forward pass.
            forEachVariant(kTables, [&](int, const IIR32f16sKernels& k) {
                expectModelBits(
                    src, work, entry, hist, dst,
                    [&](const int16_t* s, float* w) { k.ownsIIRxAR32f_16s(s, w, len, ff.data(), N); },
                    [&](float* h, int16_t* d) {
                        if (N > 0)
                            k.ownsIIRyAR32f_16s(work.data(), h, len, matrix.data(), N, d, scale);
                    });
            });
        }
    }
}

TEST(Kernel32f16s, BiquadPassesMatchTheModelBitForBit)
{
    const uint32_t seed = 3202;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    for (int64_t len : kLengths) {
        SCOPED_TRACE("len " + std::to_string(len));
        // A pole radius of up to 0.98 puts poles near the unit circle, where the recursion
        // amplifies and saturation is reached.
        const Taps taps = randomTaps32(2, rng, 0.98);
        const auto ff = guardedCopy(model32f16s::feedForwardTaps(taps.b), 0);
        const auto matrix = guardedCopy(model32f16s::recursionMatrix(taps.a), 0);
        const auto src = randomSamples<int16_t>(size_t(len + 2), rng, Spread::Extreme);
        std::vector<float> work(static_cast<size_t>(len));
        model32f16s::xBQ(src.data(), work.data(), len, ff.data());
        // Scales -1, 0 and 1 in turn as len varies.
        const int32_t scale = int32_t(len % 3) - 1;
        std::vector<float> hist = randomFloats(2, rng, 40000.0f);
        hist.resize(size_t(len + 2), sentinelValue<float>());
        std::vector<int16_t> dst(static_cast<size_t>(len + 2), sentinelValue<int16_t>());
        // The biquad history entry is y(-2), y(-1), and outputs start at index 2.
        const std::vector<float> entry(hist.begin(), hist.begin() + 2);
        model32f16s::yBQ(work.data(), hist.data(), len, matrix.data(), dst.data(), scale);
        forEachVariant(kTables, [&](int, const IIR32f16sKernels& k) {
            expectModelBits(
                src, work, entry, hist, dst,
                [&](const int16_t* s, float* w) { k.ownsIIRxBQ_32f_16s(s, w, len, ff.data()); },
                [&](float* h, int16_t* d) { k.ownsIIRyBQ_32f_16s(work.data(), h, len, matrix.data(), d, scale); });
        });
    }
}

TEST(Kernel32f16s, OneSampleKernelsMatchTheModelBitForBit)
{
    const uint32_t seed = 3203;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    for (int32_t N = 0; N <= 13; ++N) {
        SCOPED_TRACE("order " + std::to_string(N));
        const Taps taps = randomTaps32(N, rng);
        // The raw taps start one element past alignment.
        auto raw = guardedCopy(model32f16s::rawTaps(taps.b, taps.a), 0, 1);
        std::vector<float> delay = randomFloats(size_t(N), rng, 1000.0f);
        // d[N] is read by the last update of the transposed form and must stay zero.
        delay.push_back(0.0f);
        // The model advances its own copy of the delay line, which after each sample must equal
        // the kernel's bit for bit.
        std::vector<float> modelDelay = delay;
        auto dly = guardedCopy(delay, delay.size(), 1);
        const IIRState_32f state = makeState(raw.data(), dly.data(), N);
        const auto src = randomSamples<int16_t>(60, rng, Spread::Extreme);
        for (size_t i = 0; i < src.size(); ++i) {
            // The scale cycles through 0 .. 3 per sample, so a scale is not fixed in the state.
            const int32_t scale = int32_t(i % 4);
            int16_t expected = 0;
            const float y = model32f16s::arOne(src[i], raw.data(), modelDelay.data(), N, &expected, scale);
            int16_t out = 0;
            float outWide = 0;
            // Even samples use the variant with float output and odd ones the plain one; both
            // advance the same delay line, so they must update it identically.
            if (i % 2 == 0) {
                kSse.ownsIIRAROne32f_16s_32f(&src[i], &out, &outWide, &state, scale);
                EXPECT_EQ(firstBitDifference(&outWide, &y, 1), "") << "sample " << i;
            } else {
                kSse.ownsIIRAROne32f_16s(&src[i], &out, &state, scale);
            }
            EXPECT_EQ(out, expected) << "sample " << i;
            // An assertion, because once the delay line differs every later sample would differ as
            // well.
            ASSERT_EQ(firstBitDifference(dly.values(), modelDelay), "") << "sample " << i;
        }
    }
    // The unused fourth and last two floats of each section hold NaN: the
    // model never reads them, so matching it shows they have no effect.
    for (int32_t sections = 1; sections <= 5; ++sections) {
        SCOPED_TRACE("sections " + std::to_string(sections));
        std::vector<float> six;
        for (int k = 0; k < sections; ++k) {
            const Taps t = randomTaps32(2, rng);
            // Six taps per section in the order biquadOneSampleTaps expects, with a0 = 1.
            six.insert(six.end(), {t.b[0], t.b[1], t.b[2], 1.0f, t.a[1], t.a[2]});
        }
        auto taps = guardedCopy(model32f16s::biquadOneSampleTaps(six, kNaN, kNaN), 0);
        std::vector<float> modelDelay = randomFloats(size_t(2 * sections), rng, 1000.0f);
        auto dly = guardedCopy(modelDelay, modelDelay.size(), 1);
        // No raw taps: the biquad one-sample kernel is given only its eight-float section layout
        // and the delay pairs.
        const IIRState_32f state = makeState(nullptr, dly.data(), 2 * sections, taps.data(), sections);
        const auto src = randomSamples<int16_t>(60, rng, Spread::Extreme);
        for (size_t i = 0; i < src.size(); ++i) {
            // The scale cycles through 0 .. 2 per sample.
            const int32_t scale = int32_t(i % 3);
            const int16_t expected = model32f16s::bqOne(src[i], taps.data(), modelDelay.data(), sections, scale);
            int16_t out = 0;
            kSse.ownsIIRBQOne32f_16s(&src[i], &out, &state, scale);
            EXPECT_EQ(out, expected) << "sample " << i;
            ASSERT_EQ(firstBitDifference(dly.values(), modelDelay), "") << "sample " << i;
        }
    }
}

TEST(Kernel32f16s, OneSampleKernelsExistInSseOnly)
{
    for (const IIR32f16sKernels* k : kTables) {
        // Every variant other than SSE must leave all three one-sample entries null.
        const bool sse = k == &iir32f16sSse;
        EXPECT_EQ(k->ownsIIRAROne32f_16s != nullptr, sse);
        EXPECT_EQ(k->ownsIIRAROne32f_16s_32f != nullptr, sse);
        EXPECT_EQ(k->ownsIIRBQOne32f_16s != nullptr, sse);
    }
}

TEST(Kernel32f16s, EveryVariantGivesTheSameResultsWithNonFiniteWork)
{
    // Every bit agrees, the sign and payload of each NaN included.
    const uint32_t seed = 3204;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // 203 is 50 steps of four plus 3, so the single-output tail runs too.
    const int64_t len = 203;
    for (int32_t N : {1, 2, 3, 4, 5, 8, 9}) {
        SCOPED_TRACE("order " + std::to_string(N));
        const auto matrix = guardedCopy(model32f16s::recursionMatrix(randomTaps32(N, rng).a), 0);
        auto work = guardedCopy(randomSamples<float>(size_t(len), rng, Spread::Extreme), size_t(len));
        // The infinities sit at the start of a step and the NaN in the middle of another, so both
        // the step path and the later outputs are covered.
        work[120] = kInf;
        work[121] = -kInf;
        work[190] = kNaN;
        std::vector<float> firstHist;
        std::vector<int16_t> firstDst;
        forEachVariant(kTables, [&](int index, const IIR32f16sKernels& k) {
            GuardedArray<float> h(static_cast<size_t>(N + len));
            // Every variant starts from the same history: 0, 0.25, 0.5, and so on.
            for (int32_t i = 0; i < N; ++i)
                h[i] = 0.25f * float(i);
            GuardedArray<int16_t> d(static_cast<size_t>(N + len));
            k.ownsIIRyAR32f_16s(work.data(), h.data(), len, matrix.data(), N, d.data(), 0);
            // The SSE result becomes the baseline; its own comparison is trivially equal.
            if (index == 0) {
                firstHist = h.values();
                firstDst = d.values();
            }
            EXPECT_EQ(firstBitDifference(h.values(), firstHist), "");
            EXPECT_EQ(firstBitDifference(d.values(), firstDst), "");
        });
    }
}

TEST(Kernel32f16s, VariantsAgreeOnWhichNaNWinsWhereTwoMeet)
{
    // Which operand's payload a sum or product of two NaNs returns depends on
    // the operand order of the instruction: the variants must not differ in
    // it. Every tap, work and history value is a NaN of its own (the 16-bit
    // samples cannot be); 31 outputs reach every step width and remainder.
    constexpr int64_t len = 31;
    // Ten extra samples cover the look-back of the highest order tested, and values i * 1000 -
    // 20000 stay within 16 bits.
    std::vector<int16_t> src(size_t(len + 10));
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = int16_t(int(i) * 1000 - 20000);
    // Each array gets its own payload base, so any NaN in an output identifies the operand it came
    // from.
    const auto nans = [](size_t count, uint64_t payload) {
        return guardedCopy(distinctNaNs<float>(count, payload), 0);
    };
    for (int32_t N = 0; N <= 10; ++N) {
        SCOPED_TRACE("order " + std::to_string(N));
        // The coefficients only fix the layout sizes; every tap actually passed in is a NaN.
        const std::vector<float> coefficients(size_t(N + 1), 0.5f);
        const auto ff = nans(model32f16s::feedForwardTaps(coefficients).size(), 0x100);
        const auto matrix = nans(model32f16s::recursionMatrix(coefficients).size(), 0x200);
        const auto work = nans(size_t(len), 0x300);
        std::vector<float> first;
        forEachVariant(kTables, [&](int index, const IIR32f16sKernels& k) {
            GuardedArray<float> w(static_cast<size_t>(len));
            // With NaN feed-forward taps, every product in the work is NaN, so the outcome depends
            // only on which payload each sum keeps.
            k.ownsIIRxAR32f_16s(src.data(), w.data(), len, ff.data(), N);
            std::vector<float> all = w.values();
            // The recursive pass needs an order of at least 1.
            if (N >= 1) {
                auto h = nans(size_t(N + len), 0x400);
                std::vector<int16_t> d(static_cast<size_t>(N + len));
                // The NaN outputs also go through conversion, and the 16-bit results are appended
                // to the compared values too.
                k.ownsIIRyAR32f_16s(work.data(), h.data(), len, matrix.data(), N, d.data(), 0);
                const std::vector<float> hist = h.values();
                all.insert(all.end(), hist.begin(), hist.end());
                all.insert(all.end(), d.begin(), d.end());
            }
            // Only at order 2 do the layouts have the 12 and 20 floats the biquad passes take.
            if (N == 2) {
                GuardedArray<float> bw(static_cast<size_t>(len));
                k.ownsIIRxBQ_32f_16s(src.data(), bw.data(), len, ff.data());
                auto h = nans(size_t(len + 2), 0x500);
                std::vector<int16_t> d(static_cast<size_t>(len + 2));
                k.ownsIIRyBQ_32f_16s(work.data(), h.data(), len, matrix.data(), d.data(), 0);
                for (const std::vector<float>& part : {bw.values(), h.values()})
                    all.insert(all.end(), part.begin(), part.end());
                all.insert(all.end(), d.begin(), d.end());
            }
            if (index == 0)
                first = all;
            EXPECT_EQ(firstBitDifference(all, first), "");
        });
    }
}

// ---- long-double references and the block scheme ----

TEST(Kernel32f16s, ArbitraryOrderPassesFollowTheLongDoubleReference)
{
    const uint32_t seed = 3205;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const int64_t len = 400;
    for (int32_t N = 1; N <= 10; ++N) {
        SCOPED_TRACE("order " + std::to_string(N));
        // A pole radius of at most 0.85 keeps the impulse response short, so float rounding stays
        // well within the tolerance.
        const Taps taps = randomTaps32(N, rng, 0.85);
        const auto ff = guardedCopy(model32f16s::feedForwardTaps(taps.b), 0);
        const auto matrix = guardedCopy(model32f16s::recursionMatrix(taps.a), 0);
        // Inputs divided by 8 keep the outputs of filters with gain away from saturation.
        const std::vector<int16_t> src = quietSamples(size_t(len + N), rng, 8);
        // The random entry history makes the reference start from a non-rest state.
        const std::vector<float> entry = randomFloats(size_t(N), rng, 3000.0f);
        // The first N source samples are only earlier inputs; the outputs belong to the rest.
        const std::vector<int16_t> inputs(src.begin() + N, src.end());
        const auto reference = referenceDirectForm(wide(taps.b), wide(taps.a), wide(inputs),
                                                   wide(std::vector<int16_t>(src.begin(), src.begin() + N)),
                                                   wide(entry));
        // The scale is N % 3 - 1, so -1, 0 or 1.
        const int32_t scale = N % 3 - 1;
        forEachVariant(kTables, [&](int, const IIR32f16sKernels& k) {
            GuardedArray<float> work(static_cast<size_t>(len));
            k.ownsIIRxAR32f_16s(src.data(), work.data(), len, ff.data(), N);
            auto hist = guardedCopy(entry, size_t(N + len));
            std::vector<int16_t> dst(static_cast<size_t>(N + len));
            k.ownsIIRyAR32f_16s(work.data(), hist.data(), len, matrix.data(), N, dst.data(), scale);
            // Outputs start at hist index N, after the entry.
            const std::vector<float> outputs(hist.data() + N, hist.data() + N + len);
            EXPECT_LT(relativeDeviation(outputs, reference), 1e-5);
            for (int64_t i = 0; i < len; ++i)
                ASSERT_LE(std::abs(dst[size_t(N + i)] - expected16(reference[size_t(i)], scale)), 1) << "output " << i;
        });
    }
}

/// An arbitrary-order filter run block by block as the kernels combine: the
/// one-sample kernel with float output for the first N samples of a block
/// (all of a block of N or fewer), the two passes for the rest, then the delay
/// line rebuilt in long double from the block's last N inputs and outputs.
class ArBlockRunner {
public:
    // state_ is declared after raw_ and delay_ and points into their data, so it is built last and
    // the vectors must never be resized.
    ArBlockRunner(const IIR32f16sKernels& passes, const Taps& taps, int32_t scale)
        : passes_(passes), taps_(taps), N_(int32_t(taps.a.size()) - 1), scale_(scale),
          raw_(model32f16s::rawTaps(taps.b, taps.a)), delay_(size_t(N_ + 1), 0.0f),
          ff_(guardedCopy(model32f16s::feedForwardTaps(taps.b), 0)),
          matrix_(guardedCopy(model32f16s::recursionMatrix(taps.a), 0)),
          state_(makeState(raw_.data(), delay_.data(), N_))
    {
    }

    /// Filters src[0 .. L-1] into dst and the unscaled outputs into wideOut.
    void block(const int16_t* src, int64_t L, int16_t* dst, float* wideOut)
    {
        // The first min(L, N) samples go through the one-sample kernel, whose float outputs are
        // the history the recursive pass needs.
        const int64_t first = std::min<int64_t>(L, N_);
        GuardedArray<float> work(static_cast<size_t>(std::max<int64_t>(L - N_, 0)));
        // The pass output i is block sample N + i, and it reads src[i .. i + N], which all lie
        // inside the block.
        if (L > N_)
            passes_.ownsIIRxAR32f_16s(src, work.data(), L - N_, ff_.data(), N_);
        // Each step reads and updates delay_ through state_, so these samples continue from the
        // previous block.
        for (int64_t i = 0; i < first; ++i)
            kSse.ownsIIRAROne32f_16s_32f(src + i, dst + i, wideOut + i, &state_, scale_);
        // A block of N or fewer samples leaves the delay line as the one-sample kernel updated it.
        if (L <= N_)
            return;
        // wideOut serves as the pass's history: its first N entries are the one-sample outputs,
        // and the pass writes entries N .. L-1 and dst at the same indices.
        passes_.ownsIIRyAR32f_16s(work.data(), wideOut, L - N_, matrix_.data(), N_, dst, scale_);
        // d_i collects the terms of future outputs from the block's last inputs and outputs: the
        // sum for t from i+1 to N of b_t x(L+i-t) - a_t y(L+i-t). At order 1 this is d_0 = b1
        // x(L-1) - a1 y(L-1), and d[N] stays zero.
        for (int32_t i = 0; i < N_; ++i) {
            long double d = 0;
            for (int32_t t = i + 1; t <= N_; ++t)
                d += (long double)taps_.b[size_t(t)] * src[L + i - t] -
                     (long double)taps_.a[size_t(t)] * wideOut[L + i - t];
            delay_[size_t(i)] = float(d);
        }
    }

private:
    const IIR32f16sKernels& passes_;
    Taps taps_;
    int32_t N_;
    int32_t scale_;
    std::vector<float> raw_;
    std::vector<float> delay_;
    GuardedArray<float> ff_;
    GuardedArray<float> matrix_;
    IIRState_32f state_;
};

TEST(Kernel32f16s, ArbitraryOrderBlocksFollowOneSampleStepsAndTheReference)
{
    const uint32_t seed = 3206;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const size_t total = 700;
    for (int32_t N : {1, 2, 3, 4, 5, 7, 10}) {
        SCOPED_TRACE("order " + std::to_string(N));
        const Taps taps = randomTaps32(N, rng, 0.85);
        const std::vector<int16_t> src = quietSamples(total, rng, 8);
        const int32_t scale = 1;
        // The reference starts from rest, as the stepped and block runs do.
        const auto reference = referenceDirectForm(wide(taps.b), wide(taps.a), wide(src));

        // Pure one-sample steps.
        auto raw = model32f16s::rawTaps(taps.b, taps.a);
        std::vector<float> delay(static_cast<size_t>(N + 1), 0.0f);
        const IIRState_32f state = makeState(raw.data(), delay.data(), N);
        std::vector<int16_t> stepped(total);
        std::vector<float> steppedWide(total);
        // Pure one-sample steps give the baseline that every block run is held to.
        for (size_t i = 0; i < total; ++i)
            kSse.ownsIIRAROne32f_16s_32f(&src[i], &stepped[i], &steppedWide[i], &state, scale);
        EXPECT_LT(relativeDeviation(steppedWide, reference), 1e-5);

        // The lengths include N, N + 1, N + 5 and 1 .. 4, so blocks at, below and just above the
        // order occur in sequence.
        const int64_t lengths[] = {N + 1, 1, 37, N, 4, 64, 2, N + 5, 9, 100, 3, 250};
        forEachVariant(kTables, [&](int, const IIR32f16sKernels& k) {
            ArBlockRunner runner(k, taps, scale);
            std::vector<int16_t> dst(total);
            std::vector<float> wideOut(total);
            forEachBlock(total, lengths, [&](size_t at, int64_t L) {
                runner.block(src.data() + at, L, dst.data() + at, wideOut.data() + at);
            });
            EXPECT_LT(relativeDeviation(wideOut, reference), 1e-5);
            for (size_t i = 0; i < total; ++i) {
                // Block runs may differ by one step from the stepped ones, because the rebuilt
                // delay line is rounded from long double.
                ASSERT_LE(std::abs(dst[i] - stepped[i]), 1) << "sample " << i;
                ASSERT_LE(std::abs(dst[i] - expected16(reference[i], scale)), 1) << "sample " << i;
            }
        });
    }
}

/// A biquad section run block by block as its kernels combine: the first two
/// outputs of a block from the delay line (in the one-sample kernel's float
/// grouping), the passes for the rest, the delay pair rebuilt in long double
/// from the last two inputs and outputs; a single-sample block goes through
/// the one-sample kernel.
class BiquadBlockRunner {
public:
    // c1_ and c2_ hold -a1 and -a2, in the sign the kernel's recursion adds. state_ is declared
    // last and points into oneSample_ and delay_.
    BiquadBlockRunner(const IIR32f16sKernels& passes, const Taps& taps, int32_t scale)
        : passes_(passes), taps_(taps), scale_(scale), c1_(-taps.a[1]), c2_(-taps.a[2]),
          ff_(guardedCopy(model32f16s::feedForwardTaps(taps.b), 0)),
          matrix_(guardedCopy(model32f16s::recursionMatrix(taps.a), 0)),
          oneSample_(guardedCopy(model32f16s::biquadOneSampleTaps(
                                     {taps.b[0], taps.b[1], taps.b[2], 1.0f, taps.a[1], taps.a[2]}),
                                 0)),
          delay_(2, 0.0f), state_(makeState(nullptr, delay_.data(), 2, oneSample_.data(), 1))
    {
    }

    void block(const int16_t* src, int64_t L, int16_t* dst)
    {
        // A single sample cannot feed the passes, which need two earlier outputs, so it goes
        // through the one-sample kernel, which updates delay_.
        if (L == 1) {
            kSse.ownsIIRBQOne32f_16s(src, dst, &state_, scale_);
            return;
        }
        // hist holds the block's outputs; the first two come from the delay line and yBQ writes
        // the rest.
        std::vector<float> hist(static_cast<size_t>(L));
        GuardedArray<float> work(static_cast<size_t>(L - 2));
        // With L = 2 the passes run on length 0 and write nothing.
        passes_.ownsIIRxBQ_32f_16s(src, work.data(), L - 2, ff_.data());
        // The steps follow model32f16s::bqOne's float grouping, including the added zero.
        for (int i = 0; i < 2; ++i) {
            const float u = float(src[i]);
            const float y = (taps_.b[0] * u) + delay_[0];
            const float d0 = ((taps_.b[1] * u) + delay_[1]) + (c1_ * y);
            delay_[1] = ((taps_.b[2] * u) + 0.0f) + (c2_ * y);
            delay_[0] = d0;
            hist[size_t(i)] = y;
            dst[i] = model32f16s::convertVia32(y, scale_);
        }
        // yBQ writes its last step and tail outputs back to hist, so hist[L-2] and hist[L-1]
        // always hold the last two outputs read below.
        passes_.ownsIIRyBQ_32f_16s(work.data(), hist.data(), L - 2, matrix_.data(), dst, scale_);
        // With x1 = x(L-2) and x0 = x(L-1): d0 = b2 x1 + b1 x0 + c2 y1 + c1 y0, and d1 = b2 x0 +
        // c2 y0, each computed in long double and rounded once.
        const long double x1 = src[L - 2], x0 = src[L - 1];
        const long double y1 = hist[size_t(L - 2)], y0 = hist[size_t(L - 1)];
        const long double b1 = taps_.b[1], b2 = taps_.b[2];
        delay_[0] = float(b2 * x1 + b1 * x0 + (long double)c2_ * y1 + (long double)c1_ * y0);
        delay_[1] = float(b2 * x0 + (long double)c2_ * y0);
    }

private:
    const IIR32f16sKernels& passes_;
    Taps taps_;
    int32_t scale_;
    float c1_, c2_;
    GuardedArray<float> ff_;
    GuardedArray<float> matrix_;
    GuardedArray<float> oneSample_;
    std::vector<float> delay_;
    IIRState_32f state_;
};

TEST(Kernel32f16s, BiquadBlocksFollowOneSampleStepsAndTheReference)
{
    const uint32_t seed = 3207;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const size_t total = 700;
    for (int trial = 0; trial < 4; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const Taps taps = randomTaps32(2, rng, 0.95);
        // Dividing by 16 allows for the larger gain of poles up to radius 0.95.
        const std::vector<int16_t> src = quietSamples(total, rng, 16);
        // The scale alternates between 0 and 1 across trials.
        const int32_t scale = trial % 2;
        const auto reference = referenceDirectForm(wide(taps.b), wide(taps.a), wide(src));

        auto oneSample = guardedCopy(model32f16s::biquadOneSampleTaps(
                                         {taps.b[0], taps.b[1], taps.b[2], 1.0f, taps.a[1], taps.a[2]}),
                                     0);
        std::vector<float> delay(2, 0.0f);
        const IIRState_32f state = makeState(nullptr, delay.data(), 2, oneSample.data(), 1);
        std::vector<int16_t> stepped(total);
        for (size_t i = 0; i < total; ++i)
            kSse.ownsIIRBQOne32f_16s(&src[i], &stepped[i], &state, scale);

        // The lengths include 1 for the one-sample path, 2 for empty passes, and 3 .. 6 around the
        // first four-output step.
        const int64_t lengths[] = {2, 1, 37, 3, 4, 64, 6, 9, 100, 5, 250};
        forEachVariant(kTables, [&](int, const IIR32f16sKernels& k) {
            BiquadBlockRunner runner(k, taps, scale);
            std::vector<int16_t> dst(total);
            forEachBlock(total, lengths,
                         [&](size_t at, int64_t L) { runner.block(src.data() + at, L, dst.data() + at); });
            for (size_t i = 0; i < total; ++i) {
                ASSERT_LE(std::abs(dst[i] - stepped[i]), 1) << "sample " << i;
                ASSERT_LE(std::abs(dst[i] - expected16(reference[i], scale)), 1) << "sample " << i;
            }
        });
    }
}

// ---- which elements each kernel writes ----

TEST(Kernel32f16s, ArbitraryOrderPassesWriteExactlyTheirOutputs)
{
    std::mt19937 rng(3208);
    const struct {
        int32_t order;
        int64_t len;
    } cases[] = {{0, 0}, {0, 1}, {0, 19}, {1, 0}, {1, 3}, {1, 17}, {2, 4}, {2, 13}, {3, 5},
                 {3, 12}, {4, 9}, {5, 7}, {6, 3}, {6, 8}, {9, 0}, {9, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE("order " + std::to_string(c.order) + ", len " + std::to_string(c.len));
        const Taps taps = randomTaps32(c.order, rng);
        const auto ff = guardedCopy(model32f16s::feedForwardTaps(taps.b), 0);
        // The source is offset by one element and snapshotted, so any write to it would show in
        // changed().
        const auto src = guardedCopy(randomSamples<int16_t>(size_t(c.len + c.order), rng), 0, 1);
        forEachVariant(kTables, [&](int, const IIR32f16sKernels& k) {
            GuardedArray<float> work(static_cast<size_t>(c.len));
            k.ownsIIRxAR32f_16s(src.data(), work.data(), c.len, ff.data(), c.order);
            // The feed-forward pass writes exactly work[0 .. len-1] and nothing around it.
            EXPECT_EQ(work.changed(), indexRange(0, c.len));
            EXPECT_TRUE(src.changed().empty());
            if (c.order == 0)
                return;
            const auto matrix = guardedCopy(model32f16s::recursionMatrix(taps.a), 0);
            auto hist = guardedCopy(randomFloats(size_t(c.order), rng, 100.0f), size_t(c.order + c.len), 1);
            GuardedArray<int16_t> dst(static_cast<size_t>(c.order + c.len), 8, 1);
            // A new snapshot, so that work.changed() covers only the recursive pass, which must
            // not write to its input.
            work.snapshot();
            k.ownsIIRyAR32f_16s(work.data(), hist.data(), c.len, matrix.data(), c.order, dst.data(), 4);
            // The recursive pass writes hist and dst from index order to order + len, leaving the
            // entry history untouched.
            EXPECT_EQ(hist.changed(), indexRange(c.order, c.order + c.len));
            EXPECT_EQ(dst.changed(), indexRange(c.order, c.order + c.len));
            EXPECT_TRUE(work.changed().empty());
        });
    }
}

TEST(Kernel32f16s, BiquadPassesWriteTheLastStepAndTheSingleOutputsToHistory)
{
    std::mt19937 rng(3209);
    const Taps taps = randomTaps32(2, rng);
    const auto ff = guardedCopy(model32f16s::feedForwardTaps(taps.b), 0);
    const auto matrix = guardedCopy(model32f16s::recursionMatrix(taps.a), 0);
    for (int64_t len : {0, 1, 2, 3, 4, 5, 8, 9, 12, 13, 19}) {
        SCOPED_TRACE("len " + std::to_string(len));
        const auto src = guardedCopy(randomSamples<int16_t>(size_t(len + 2), rng), 0, 1);
        // The start of the last four-output step. For len 9 the pass writes hist[6 .. 10]; for len
        // 3, where there is no step, it writes hist[2 .. 4].
        const int64_t lastStep = std::max<int64_t>(0, len / 4 * 4 - 4);
        forEachVariant(kTables, [&](int, const IIR32f16sKernels& k) {
            GuardedArray<float> work(static_cast<size_t>(len));
            k.ownsIIRxBQ_32f_16s(src.data(), work.data(), len, ff.data());
            EXPECT_EQ(work.changed(), indexRange(0, len));
            auto hist = guardedCopy(randomFloats(2, rng, 100.0f), size_t(len + 2), 1);
            GuardedArray<int16_t> dst(static_cast<size_t>(len + 2), 8, 1);
            work.snapshot();
            k.ownsIIRyBQ_32f_16s(work.data(), hist.data(), len, matrix.data(), dst.data(), 4);
            EXPECT_EQ(hist.changed(), indexRange(lastStep + 2, len + 2));
            // dst, unlike hist, receives every output.
            EXPECT_EQ(dst.changed(), indexRange(2, len + 2));
            EXPECT_TRUE(work.changed().empty());
        });
    }
}

TEST(Kernel32f16s, OneSampleKernelsWriteOnlyTheDelayLineAndTheirOutputs)
{
    std::mt19937 rng(3210);
    for (int32_t N : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) {
        SCOPED_TRACE("order " + std::to_string(N));
        const Taps taps = randomTaps32(N, rng);
        auto raw = guardedCopy(model32f16s::rawTaps(taps.b, taps.a), 0, 1);
        std::vector<float> delay = randomFloats(size_t(N), rng, 100.0f);
        delay.push_back(0.0f);
        auto dly = guardedCopy(delay, delay.size(), 1);
        const IIRState_32f state = makeState(raw.data(), dly.data(), N);
        GuardedArray<int16_t> dst(1);
        GuardedArray<float> dstWide(1);
        const int16_t x = 1234;
        // The input 1234 is nonzero, so every tap contributes to the update.
        kSse.ownsIIRAROne32f_16s_32f(&x, dst.data(), dstWide.data(), &state, 0);
        // d[N], the trailing zero, is read but never written; at order 0 the delay line is
        // untouched.
        EXPECT_EQ(dly.changed(), indexRange(0, N));
        EXPECT_EQ(dst.changed(), indexRange(0, 1));
        EXPECT_EQ(dstWide.changed(), indexRange(0, 1));
        // The raw taps are only read.
        EXPECT_TRUE(raw.changed().empty());
    }
    // A cascade of no sections (outside the contract) reads no section and
    // passes the sample through.
    for (int32_t sections : {0, 1, 2, 3}) {
        SCOPED_TRACE("sections " + std::to_string(sections));
        std::vector<float> six;
        for (int k = 0; k < sections; ++k)
            six.insert(six.end(), {0.5f, 0.25f, 0.125f, 1.0f, -0.5f, 0.25f});
        auto taps = guardedCopy(model32f16s::biquadOneSampleTaps(six), 0);
        auto dly = guardedCopy(randomFloats(size_t(2 * sections), rng, 100.0f), size_t(2 * sections), 1);
        const IIRState_32f state = makeState(nullptr, dly.data(), 2 * sections, taps.data(), sections);
        GuardedArray<int16_t> dst(1);
        const int16_t x = -300;
        kSse.ownsIIRBQOne32f_16s(&x, dst.data(), &state, 0);
        // Every delay pair is rewritten, and with no sections nothing is touched.
        EXPECT_EQ(dly.changed(), indexRange(0, 2 * sections));
        EXPECT_EQ(dst.changed(), indexRange(0, 1));
        if (sections == 0) {
            // With no sections the input reaches conversion unchanged, at scale 0.
            EXPECT_EQ(dst[0], -300);
        }
    }
}

// ---- worked values and conversions ----

TEST(Kernel32f16s, OrderOneRecursionGivesTheWorkedValues)
{
    // c1 = 0.5, history 0, four work values of 1, scale 0: outputs 1, 1.5,
    // 1.75, 1.875, stored as 1, 2, 2, 2 under round to nearest; the same
    // through the four-output step (len 4) and the single outputs (len 3).
    const auto matrix = guardedCopy(model32f16s::recursionMatrix({1.0f, -0.5f}), 0);
    // The recursion matrix for c1 = 0.5: the history vector c1 h_j, then work vectors shifted by
    // one lane each.
    EXPECT_EQ(matrix.values(), (std::vector<float>{0.5f, 0.25f, 0.125f, 0.0625f, 1, 0.5f, 0.25f, 0.125f, 0, 1, 0.5f,
                                                   0.25f, 0, 0, 1, 0.5f}));
    const auto work = guardedCopy(std::vector<float>{1, 1, 1, 1}, 4);
    forEachVariant(kTables, [&](int, const IIR32f16sKernels& k) {
        // len 4 runs one four-output step and len 3 three single outputs; both must give the same
        // values.
        for (int64_t len : {4, 3}) {
            // hist[0] is the entry y(-1) = 0, and -9 marks the elements that must be written.
            std::vector<float> hist(5, -9.0f);
            hist[0] = 0.0f;
            std::vector<int16_t> dst(5, -9);
            k.ownsIIRyAR32f_16s(work.data(), hist.data(), len, matrix.data(), 1, dst.data(), 0);
            const std::vector<float> outputs{0.0f, 1.0f, 1.5f, 1.75f, 1.875f};
            // Under ties to even, 1.5 rounds to 2, and 1.75 and 1.875 also round to 2; dst[0] is
            // never written.
            const std::vector<int16_t> stored{-9, 1, 2, 2, 2};
            for (int64_t i = 0; i <= len; ++i) {
                EXPECT_EQ(hist[size_t(i)], outputs[size_t(i)]) << "len " << len << ", element " << i;
                EXPECT_EQ(dst[size_t(i)], stored[size_t(i)]) << "len " << len << ", element " << i;
            }
        }
    });
}

/// One output value y, unscaled, through every kernel that converts: the
/// recursive passes with a pass-through matrix (four-output step and single
/// output), and the one-sample kernels with the value as b0 (order 0) or as
/// the delay-line value d0 (zero input). Returns {via 32 bits: four-lane AR,
/// single AR, four-lane BQ, single BQ, BQOne; via 64 bits: AROne, AROne_32f}
/// for one variant's block kernels.
std::vector<int16_t> convertEverywhere(const IIR32f16sKernels& k, float y, int32_t scale)
{
    // With all recursion coefficients zero, h is 1, 0, 0, 0, so each output equals its work value:
    // y itself.
    const auto arMatrix = guardedCopy(model32f16s::recursionMatrix({1.0f, 0.0f}), 0);
    const auto bqMatrix = guardedCopy(model32f16s::recursionMatrix({1.0f, 0.0f, 0.0f}), 0);
    const auto work = guardedCopy(std::vector<float>(4, y), 4);
    std::vector<int16_t> results;
    // len 4 converts through the four-output step and len 1 through the single-output path; at
    // order 1 the first output is dst[1].
    for (int64_t len : {4, 1}) {
        std::vector<float> hist(5, 0.0f);
        std::vector<int16_t> dst(5, 0);
        k.ownsIIRyAR32f_16s(work.data(), hist.data(), len, arMatrix.data(), 1, dst.data(), scale);
        results.push_back(dst[1]);
    }
    // At order 2 the first output sits at dst[2].
    for (int64_t len : {4, 1}) {
        std::vector<float> hist(6, 0.0f);
        std::vector<int16_t> dst(6, 0);
        k.ownsIIRyBQ_32f_16s(work.data(), hist.data(), len, bqMatrix.data(), dst.data(), scale);
        results.push_back(dst[2]);
    }
    const int16_t zero = 0, one = 1;
    // With b0 = 1, input 0 and d0 = y, the section outputs 1 * 0 + y, which is y.
    auto biquad = guardedCopy(model32f16s::biquadOneSampleTaps({1, 0, 0, 1, 0, 0}), 0);
    std::vector<float> biquadDelay{y, 0.0f};
    const IIRState_32f biquadState = makeState(nullptr, biquadDelay.data(), 2, biquad.data(), 1);
    int16_t out = 0;
    kSse.ownsIIRBQOne32f_16s(&zero, &out, &biquadState, scale);
    results.push_back(out);
    // Order 0 with b0 = y and input 1 outputs 1 * y, so no delay line is needed.
    float raw[1] = {y};
    const IIRState_32f direct = makeState(raw, nullptr, 0);
    kSse.ownsIIRAROne32f_16s(&one, &out, &direct, scale);
    results.push_back(out);
    float wideOut = 0;
    kSse.ownsIIRAROne32f_16s_32f(&one, &out, &wideOut, &direct, scale);
    results.push_back(out);
    return results;
}

TEST(Kernel32f16s, OutputConversionsRoundSaturateAndMapNonFiniteValues)
{
    // Block kernels and the biquad one-sample kernel convert through a 32-bit
    // integer: from 2^31 on (and NaN, infinities) the integer-indefinite value
    // saturates to -32768. The arbitrary-order one-sample kernels convert
    // through a 64-bit integer, so only NaN, infinities and magnitudes from
    // 2^63 give -32768.
    const struct {
        float y;
        int32_t scale;
        int mode;
        int16_t via32, via64;
    } cases[] = {
        {2.5f, 0, FE_TONEAREST, 2, 2},
        {-2.5f, 0, FE_TONEAREST, -2, -2},
        {3.5f, 0, FE_TONEAREST, 4, 4},
        {1.5f, 0, FE_TONEAREST, 2, 2},
        {2.25f, 0, FE_UPWARD, 3, 3},
        {-2.75f, 0, FE_UPWARD, -2, -2},
        {2.75f, 0, FE_TOWARDZERO, 2, 2},
        {-2.25f, 0, FE_DOWNWARD, -3, -3},
        {32767.4f, 0, FE_TONEAREST, 32767, 32767},
        {32767.5f, 0, FE_TONEAREST, 32767, 32767},
        {40000.0f, 0, FE_TONEAREST, 32767, 32767},
        {-32768.5f, 0, FE_TONEAREST, -32768, -32768},
        {-40000.0f, 0, FE_TONEAREST, -32768, -32768},
        {2147483520.0f, 0, FE_TONEAREST, 32767, 32767},
        {2147483648.0f, 0, FE_TONEAREST, -32768, 32767},
        {3e9f, 0, FE_TONEAREST, -32768, 32767},
        {-2147483648.0f, 0, FE_TONEAREST, -32768, -32768},
        {-3e9f, 0, FE_TONEAREST, -32768, -32768},
        {9.2233715e18f, 0, FE_TONEAREST, -32768, 32767},
        {9.2233720e18f, 0, FE_TONEAREST, -32768, -32768},
        {1e30f, 0, FE_TONEAREST, -32768, -32768},
        {kInf, 0, FE_TONEAREST, -32768, -32768},
        {-kInf, 0, FE_TONEAREST, -32768, -32768},
        {kNaN, 0, FE_TONEAREST, -32768, -32768},
        {5.0f, -1, FE_TONEAREST, 10, 10},
        {3.0f, 1, FE_TONEAREST, 2, 2},
        {1000.0f, 127, FE_TONEAREST, 0, 0},
        {1.0f, -128, FE_TONEAREST, -32768, -32768},
        {-1000.0f, -128, FE_TONEAREST, -32768, -32768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("value " + std::to_string(c.y) + ", scale " + std::to_string(c.scale) + ", mode " +
                     std::to_string(c.mode));
        // Each case runs in its own rounding mode, which is restored afterwards, so the model and
        // every kernel convert under the same mode.
        const RoundingMode mode(c.mode);
        EXPECT_EQ(model32f16s::convertVia32(c.y, c.scale), c.via32);
        EXPECT_EQ(model32f16s::convertVia64(c.y, c.scale), c.via64);
        // Same order as convertEverywhere's results: five conversions through 32 bits, then the
        // two arbitrary-order one-sample kernels through 64 bits.
        const std::vector<int16_t> expected{c.via32, c.via32, c.via32, c.via32, c.via32, c.via64, c.via64};
        forEachVariant(kTables, [&](int, const IIR32f16sKernels& k) {
            EXPECT_EQ(convertEverywhere(k, c.y, c.scale), expected);
        });
    }
}

TEST(Kernel32f16s, ScaleGivesExactPowersOfTwo)
{
    // Ties in both directions pin the factor exactly: 2.5 -> 2 fails if it is
    // a little large, 3.5 -> 4 if it is a little small.
    const auto arMatrix = guardedCopy(model32f16s::recursionMatrix({1.0f, 0.0f}), 0);
    // At the ends, 2.5 * 2^-127 and 3.5 * 2^126 are still normal floats, so the work values and
    // their products with the factor are exact.
    for (int32_t scale = -127; scale <= 126; ++scale) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        EXPECT_EQ(model32f16s::scaleFactor(scale), std::ldexp(1.0f, -scale));
        const auto work = guardedCopy(std::vector<float>{std::ldexp(2.5f, scale), std::ldexp(3.5f, scale),
                                                         std::ldexp(-2.5f, scale), std::ldexp(-3.5f, scale)},
                                      4);
        forEachVariant(kTables, [&](int, const IIR32f16sKernels& k) {
            std::vector<float> hist(5, 0.0f);
            std::vector<int16_t> dst(5, 0);
            // The default rounding mode is in force here, so exact ties go to even.
            k.ownsIIRyAR32f_16s(work.data(), hist.data(), 4, arMatrix.data(), 1, dst.data(), scale);
            EXPECT_EQ(dst, (std::vector<int16_t>{0, 2, 4, -2, -4}));
        });
    }
}

TEST(Kernel32f16s, NonFiniteWorkReachesEarlierLanesOfItsStepOnly)
{
    // A NaN or infinity in w(n+m), m <= 2, meets a zero matrix coefficient in
    // the step's earlier outputs (zero times it is NaN); in w(n+3) it reaches
    // only y(n+3). The step before stays finite.
    const auto arMatrix = guardedCopy(model32f16s::recursionMatrix({1.0f, -0.5f}), 0);
    const auto bqMatrix = guardedCopy(model32f16s::recursionMatrix({1.0f, -0.5f, 0.25f}), 0);
    for (float bad : {kNaN, kInf}) {
        for (int m = 0; m < 4; ++m) {
            SCOPED_TRACE("value " + std::to_string(bad) + " at w(4 + " + std::to_string(m) + ")");
            std::vector<float> values(8, 1.0f);
            values[size_t(4 + m)] = bad;
            const auto work = guardedCopy(values, 8);
            // A bad value at w(4 + m) with m of 2 or less spoils outputs 4 on; at w(7) only output
            // 7. Outputs 0 .. 3 stay finite.
            const int firstBad = m == 3 ? 7 : 4;
            forEachVariant(kTables, [&](int, const IIR32f16sKernels& k) {
                std::vector<float> hist(9, 0.0f);
                std::vector<int16_t> dst(9, 0);
                k.ownsIIRyAR32f_16s(work.data(), hist.data(), 8, arMatrix.data(), 1, dst.data(), 0);
                for (int i = 0; i < 8; ++i) {
                    EXPECT_EQ(std::isfinite(hist[size_t(i + 1)]), i < firstBad) << "output " << i;
                    // Finite outputs here stay near 2, so -32768 marks only the non-finite ones.
                    EXPECT_EQ(dst[size_t(i + 1)] == -32768, i >= firstBad) << "output " << i;
                }
                std::vector<float> bqHist(10, 0.0f);
                std::vector<int16_t> bqDst(10, 0);
                // The biquad pass has the same lane structure, so the same outputs go bad.
                k.ownsIIRyBQ_32f_16s(work.data(), bqHist.data(), 8, bqMatrix.data(), bqDst.data(), 0);
                for (int i = 0; i < 8; ++i)
                    EXPECT_EQ(bqDst[size_t(i + 2)] == -32768, i >= firstBad) << "output " << i;
            });
        }
    }
}

TEST(Kernel32f16s, WorkedValuesOfTheSimpleFilters)
{
    std::mt19937 rng(3211);
    // b = (1, 0, 0), c1 = c2 = 0 passes samples through the biquad passes.
    const auto src = randomSamples<int16_t>(43, rng, Spread::Extreme);
    // Order 0 work uses the same four-copy layout with a single coefficient.
    const auto ff = guardedCopy(model32f16s::feedForwardTaps({1.0f, 0.0f, 0.0f}), 0);
    const auto matrix = guardedCopy(model32f16s::recursionMatrix({1.0f, 0.0f, 0.0f}), 0);
    forEachVariant(kTables, [&](int, const IIR32f16sKernels& k) {
        GuardedArray<float> work(41);
        k.ownsIIRxBQ_32f_16s(src.data(), work.data(), 41, ff.data());
        std::vector<float> hist(43, 0.0f);
        std::vector<int16_t> dst(43, 0);
        k.ownsIIRyBQ_32f_16s(work.data(), hist.data(), 41, matrix.data(), dst.data(), 0);
        // work[i] is src[i + 2], and the pass stores it at dst[i + 2], so every sample from index
        // 2 on comes through.
        for (size_t i = 2; i < 43; ++i)
            ASSERT_EQ(dst[i], src[i]) << "sample " << i;
        // Order 0 feed-forward: work[i] = src[i] * b0.
        const auto gain = guardedCopy(model32f16s::feedForwardTaps({0.75f}), 0);
        k.ownsIIRxAR32f_16s(src.data(), work.data(), 41, gain.data(), 0);
        for (size_t i = 0; i < 41; ++i)
            ASSERT_EQ(work[ptrdiff_t(i)], float(src[i]) * 0.75f) << "sample " << i;
    });

    // One section, b = (1, 0, 0), c = 0, d = (3, 7): 100 gives 103, and the
    // delay pair becomes (7, 0).
    auto taps = guardedCopy(model32f16s::biquadOneSampleTaps({1, 0, 0, 1, 0, 0}), 0);
    std::vector<float> delay{3.0f, 7.0f};
    const IIRState_32f biquad = makeState(nullptr, delay.data(), 2, taps.data(), 1);
    const int16_t hundred = 100;
    int16_t out = 0;
    // y = 1 * 100 + 3 = 103; the new d0 is 0 * 100 + 7 + 0 * y = 7, and the new d1 is 0.
    kSse.ownsIIRBQOne32f_16s(&hundred, &out, &biquad, 0);
    EXPECT_EQ(out, 103);
    EXPECT_EQ(delay, (std::vector<float>{7.0f, 0.0f}));

    // Order 0 one sample: x * b0, scaled; the float output unscaled.
    float raw[1] = {0.75f};
    const IIRState_32f direct = makeState(raw, nullptr, 0);
    const int16_t x = -1001;
    float wideOut = 0;
    // -1001 * 0.75 = -750.75, and scale -1 doubles it to -1501.5, which rounds to the even -1502.
    kSse.ownsIIRAROne32f_16s_32f(&x, &out, &wideOut, &direct, -1);
    EXPECT_EQ(wideOut, -750.75f);
    EXPECT_EQ(out, -1502);
}

}  // namespace taps32f16s
