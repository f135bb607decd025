// The sse_ passes of complex direct-form filters with single-precision
// complex taps, on float and 16-bit complex samples: bit for bit against the
// association model, within a tolerance of the long-double recursion, split
// into blocks, and writing exactly their outputs.
#include "Complex32SseModel.h"
#include "KernelHarness.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace complex32ssetest {
namespace {

using iirtest::GuardedArray;
using iirtest::indexRange;
using iirtest::joinIndices;

const IIRComplex32SseKernels& kernels()
{
    return iirComplex32Sse;
}

/// Lengths around the steps of both passes (two, four and eight outputs).
const int64_t kLengths[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 16, 19, 37};

PreparedTaps randomTaps(int32_t N, std::mt19937& rng, double maxRadius = 0.8)
{
    const iirtest::ComplexFilter f = iirtest::randomComplexFilter(N, rng, maxRadius);
    // A non-unit a0, so that the preparation's division matters.
    const CL a0(1.25L, -0.5L);
    std::vector<CL> a;
    std::vector<CL> b;
    for (const CL& v : f.a)
        a.push_back(v * a0);
    for (const CL& v : f.b)
        b.push_back(v * a0);
    return prepareTaps(b, a);
}

std::vector<float> interleave(const std::vector<CF>& v)
{
    std::vector<float> out;
    for (const CF& c : v) {
        out.push_back(c.real());
        out.push_back(c.imag());
    }
    return out;
}

/// `count` complex values from interleaved parts (16-bit parts widened).
template <typename T>
std::vector<CF> deinterleave(const T* p, size_t count)
{
    std::vector<CF> out;
    for (size_t i = 0; i < count; ++i)
        out.emplace_back(float(p[2 * i]), float(p[2 * i + 1]));
    return out;
}

std::vector<CF> widen(const std::vector<int16_t>& parts)
{
    return deinterleave(parts.data(), parts.size() / 2);
}

std::vector<CF> randomComplex(size_t count, std::mt19937& rng, iirtest::Spread spread)
{
    return deinterleave(iirtest::randomSamples<float>(2 * count, rng, spread).data(), count);
}

/// Both parts bit for bit.
std::string complexBitDifference(const std::vector<CF>& a, const std::vector<CF>& b)
{
    return iirtest::firstBitDifference(interleave(a), interleave(b));
}

/// Copies values into a guarded array; an empty run copies nothing (and
/// hands no null pointer to the copy).
template <typename T>
void assignValues(GuardedArray<T>& array, const std::vector<T>& values)
{
    if (!values.empty())
        array.assign(values);
}

/// Window positions (float indices) that the 16-bit y pass writes: every
/// output for N >= 3; for N = 1 and 2 the last four-output step's second pair
/// and the single outputs after it.
std::vector<ptrdiff_t> windowWrites16sc(int32_t N, int64_t len)
{
    const int64_t steps = len & ~int64_t(3);
    const int64_t first = (N >= 3 || steps == 0) ? 0 : steps - 2;
    return indexRange(2 * (N + first), 2 * (N + len));
}

TEST(Complex32SseKernel, XPassesMatchModelAndWriteOnlyTheirOutputs)
{
    std::mt19937 rng(1701);
    for (int32_t N = 0; N <= 10; ++N)
        for (const int64_t len : kLengths) {
            SCOPED_TRACE("N " + std::to_string(N) + ", len " + std::to_string(len));
            const PreparedTaps t = randomTaps(N, rng);
            const auto table = xTapTable32(t);
            const size_t count = size_t(len + N);
            // Float samples from a 16-byte boundary and 4 and 8 bytes past
            // one, extremes included.
            const std::vector<CF> samples = randomComplex(count, rng, iirtest::Spread::Extreme);
            const std::vector<CF> expected = modelXPass(samples, len, t);
            for (const size_t offset : {0, 1, 2}) {
                SCOPED_TRACE("float source offset " + std::to_string(offset));
                GuardedArray<float> src(2 * count, 16, offset);
                assignValues(src, interleave(samples));
                GuardedArray<float> work(2 * size_t(len));
                work.snapshot();
                kernels().ownsIIRxAR_32fc(src.data(), work.data(), len, table.data(), N);
                EXPECT_EQ(work.changed(), indexRange(0, 2 * len));
                EXPECT_EQ(complexBitDifference(deinterleave(work.data(), size_t(len)), expected), "");
            }
            const std::vector<int16_t> shorts = iirtest::randomSamples<int16_t>(2 * count, rng, iirtest::Spread::Extreme);
            const std::vector<CF> expected16 = modelXPass(widen(shorts), len, t);
            for (const size_t offset : {0, 1}) {
                SCOPED_TRACE("16-bit source offset " + std::to_string(offset));
                GuardedArray<int16_t> src(2 * count, 16, offset);
                assignValues(src, shorts);
                GuardedArray<float> work(2 * size_t(len));
                work.snapshot();
                kernels().ownsIIRxAR32fc_16sc(src.data(), work.data(), len, table.data(), N);
                EXPECT_EQ(work.changed(), indexRange(0, 2 * len));
                EXPECT_EQ(complexBitDifference(deinterleave(work.data(), size_t(len)), expected16), "");
            }
        }
}

TEST(Complex32SseKernel, YPassesMatchModelAndWriteOnlyTheirOutputs)
{
    std::mt19937 rng(1702);
    const int32_t s = 3;
    for (int32_t N = 1; N <= 9; ++N)
        for (const int64_t len : kLengths)
            for (const size_t offset : {0, 2}) {
                SCOPED_TRACE("N " + std::to_string(N) + ", len " + std::to_string(len) + ", window offset " +
                             std::to_string(offset));
                const PreparedTaps taps = randomTaps(N, rng);
                const auto table = yTapTable32(taps);
                // Sums and history of a few hundred, so the 16-bit outputs
                // stay clear of the guard value.
                std::vector<CF> work = randomComplex(size_t(len), rng, iirtest::Spread::Plain);
                std::vector<CF> history = randomComplex(size_t(N), rng, iirtest::Spread::Plain);
                for (CF& v : work)
                    v *= 300.0f;
                for (CF& v : history)
                    v *= 300.0f;
                const std::vector<CF> expected = modelYPass(work, history, len, taps);
                GuardedArray<float> workBuffer(2 * size_t(len));
                assignValues(workBuffer, interleave(work));

                GuardedArray<float> window(2 * size_t(N + len), 16, offset);
                assignValues(window, interleave(history));
                window.snapshot();
                kernels().ownsIIRyAR_32fc(workBuffer.data(), window.data(), len, table.data(), N);
                EXPECT_EQ(window.changed(), indexRange(2 * N, 2 * (N + len)));
                EXPECT_EQ(complexBitDifference(deinterleave(window.data() + 2 * N, size_t(len)), expected), "");

                GuardedArray<float> window16(2 * size_t(N + len), 16, offset);
                assignValues(window16, interleave(history));
                window16.snapshot();
                GuardedArray<int16_t> dst(2 * size_t(N + len), 16, offset / 2);
                dst.snapshot();
                kernels().ownsIIRyAR32fc_16sc(workBuffer.data(), window16.data(), len, table.data(), N, dst.data(), s);
                EXPECT_EQ(window16.changed(), windowWrites16sc(N, len));
                EXPECT_EQ(dst.changed(), indexRange(2 * N, 2 * (N + len)));
                for (const ptrdiff_t i : window16.changed())
                    EXPECT_EQ(iirtest::firstBitDifference(&window16[i], &window[i], 1), "") << "window " << i;
                std::vector<int16_t> converted;
                for (const CF& v : expected) {
                    converted.push_back(modelToInt16(v.real(), s));
                    converted.push_back(modelToInt16(v.imag(), s));
                }
                EXPECT_EQ(iirtest::firstBitDifference(dst.data() + 2 * N, converted.data(), converted.size()), "");
            }
}

TEST(Complex32SseKernel, ModelHoldsOnExtremeSums)
{
    // Subnormals, signed zeros and huge values through every y path.
    std::mt19937 rng(1703);
    for (int32_t N = 1; N <= 6; ++N) {
        SCOPED_TRACE("N " + std::to_string(N));
        const int64_t len = 23;
        const PreparedTaps taps = randomTaps(N, rng);
        const auto table = yTapTable32(taps);
        const std::vector<CF> work = randomComplex(size_t(len), rng, iirtest::Spread::Extreme);
        const std::vector<CF> history = randomComplex(size_t(N), rng, iirtest::Spread::Extreme);
        std::vector<float> workBuffer = interleave(work);
        std::vector<float> window = interleave(history);
        window.resize(2 * size_t(N + len));
        kernels().ownsIIRyAR_32fc(workBuffer.data(), window.data(), len, table.data(), N);
        EXPECT_EQ(complexBitDifference(deinterleave(window.data() + 2 * N, size_t(len)),
                                       modelYPass(work, history, len, taps)),
                  "");
    }
}

TEST(Complex32SseKernel, PreparedTablesHoldTheUnrolledRecursion)
{
    // Order 2 with a'1 = 0.5, a'2 = 0.25 (a1 = -1, a2 = -0.5 over a0 = 2):
    // R0 = (a'1, a'1^2 + a'2, ...), the W row the impulse response.
    const std::vector<CL> b{CL(2), CL(0, 2), CL(0)};
    const std::vector<CL> a{CL(2), CL(-1), CL(-0.5L)};
    const PreparedTaps t = prepareTaps(b, a);
    EXPECT_EQ(t.b, (std::vector<CF>{CF(1), CF(0, 1), CF(0)}));
    EXPECT_EQ(t.R[0], (std::array<CF, 4>{CF(0.5f), CF(0.5f), CF(0.375f), CF(0.3125f)}));
    EXPECT_EQ(t.R[1], (std::array<CF, 4>{CF(0.25f), CF(0.125f), CF(0.125f), CF(0.09375f)}));
    EXPECT_EQ(t.W, (std::array<CF, 4>{CF(1), CF(0.5f), CF(0.5f), CF(0.375f)}));
    const auto x = xTapTable32(t);
    EXPECT_EQ(x[1].direct[0], 0.0f);
    EXPECT_EQ(x[1].swapped[0], -1.0f);
    EXPECT_EQ(x[1].swapped[1], 1.0f);
    const auto y = yTapTable32(t);
    ASSERT_EQ(y.size(), 3u);
    EXPECT_EQ(y[2].first.byRe[0], 1.0f);  // W[0]
    EXPECT_EQ(y[0].second.byRe[2], 0.3125f);  // R0[3]
    EXPECT_EQ(y[1].first.byIm[1], 0.25f);  // R1[0].re in the imaginary half
}

TEST(Complex32SseKernel, WorkedValues)
{
    // y[n] = w[n] + 0.5 y[n-1] from an impulse: 1, 0.5, 0.25, ... exactly,
    // through both four-output steps and single outputs.
    const PreparedTaps t = prepareTaps({CL(1), CL(0)}, {CL(1), CL(-0.5L)});
    const auto table = yTapTable32(t);
    std::vector<float> work(2 * 7, 0.0f);
    work[0] = 1.0f;
    std::vector<float> window(2 * 8, 0.0f);
    kernels().ownsIIRyAR_32fc(work.data(), window.data(), 7, table.data(), 1);
    for (int n = 0; n < 7; ++n) {
        EXPECT_EQ(window[size_t(2 * (1 + n))], std::ldexp(1.0f, -n)) << n;
        EXPECT_EQ(window[size_t(2 * (1 + n) + 1)], 0.0f) << n;
    }
    // x pass with b = (0, 1) for every tap of order 5 and samples (0, 1):
    // each output is 6 * (i * i) = (-6, 0); odd lengths end with a lone output.
    PreparedTaps x = prepareTaps(std::vector<CL>(6, CL(0, 1)), {CL(1), CL(0), CL(0), CL(0), CL(0), CL(0)});
    const auto xTable = xTapTable32(x);
    std::vector<float> src(2 * 8);
    for (size_t i = 0; i < 8; ++i)
        src[2 * i + 1] = 1.0f;
    std::vector<float> out(2 * 3, 1.0f);
    kernels().ownsIIRxAR_32fc(src.data(), out.data(), 3, xTable.data(), 5);
    EXPECT_EQ(out, (std::vector<float>{-6, 0, -6, 0, -6, 0}));
}

TEST(Complex32SseKernel, SumsFromPlusZeroTurnNegativeZerosPositive)
{
    // Every product of a positive real tap with (-0, +0) has a real part -0.
    // Orders 0 to 3 of the x pass and 1, 2 of the y pass add such terms
    // directly and keep -0; the longer sums start from +0 and give +0.
    const CF negZero(-0.0f, 0.0f);
    for (int32_t N = 0; N <= 5; ++N) {
        SCOPED_TRACE("x pass, N " + std::to_string(N));
        const PreparedTaps t = prepareTaps(std::vector<CL>(size_t(N) + 1, CL(1)), std::vector<CL>(size_t(N) + 1, CL(1)));
        const std::vector<float> src = interleave(std::vector<CF>(size_t(N) + 5, negZero));
        std::vector<float> work(2 * 5, 1.0f);
        kernels().ownsIIRxAR_32fc(src.data(), work.data(), 5, xTapTable32(t).data(), N);
        for (int n = 0; n < 5; ++n)
            EXPECT_EQ(std::signbit(work[size_t(2 * n)]), N <= 3) << n;
    }
    // Signs of the real parts ('-' for -0) of runs of six outputs (one
    // four-output step, two single outputs) and of two (single outputs from
    // the history alone), orders 1 to 4. The first output of each pair adds
    // +0 for (0, w[n+1]) in every order; a single output of order 2 meets the
    // +0 of output 2.
    const struct {
        int64_t len;
        const char* signs[4];
    } runs[] = {{6, {"+-+---", "+-+-++", "++++++", "++++++"}}, {2, {"--", "--", "++", "++"}}};
    for (const auto& run : runs)
        for (int32_t N = 1; N <= 4; ++N) {
            SCOPED_TRACE("y pass, N " + std::to_string(N) + ", len " + std::to_string(run.len));
            // Real positive coefficients with imaginary parts +0 (a prepared
            // -ak/a0 may carry -0 there).
            PreparedTaps t;
            t.N = N;
            t.R.assign(size_t(N), {CF(0.5f), CF(0.25f), CF(0.125f), CF(0.0625f)});
            t.W = {CF(1), CF(0.5f), CF(0.25f), CF(0.125f)};
            const std::vector<float> work = interleave(std::vector<CF>(size_t(run.len), negZero));
            std::vector<float> window = interleave(std::vector<CF>(size_t(N + run.len), negZero));
            kernels().ownsIIRyAR_32fc(work.data(), window.data(), run.len, yTapTable32(t).data(), N);
            std::string signs;
            for (int64_t n = 0; n < run.len; ++n)
                signs += std::signbit(window[size_t(2 * (N + n))]) ? '-' : '+';
            EXPECT_EQ(signs, run.signs[N - 1]);
        }
}

struct ConversionCase {
    float y;
    int32_t s;
    int mode;
    int16_t expected;
};

TEST(Complex32SseKernel, SixteenBitOutputRoundsInTheCurrentModeAndSaturates)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const ConversionCase cases[] = {
        {5.0f, 1, FE_TONEAREST, 2},           // 2.5 to even
        {7.0f, 1, FE_TONEAREST, 4},           // 3.5 to even
        {-5.0f, 1, FE_TONEAREST, -2},
        {5.0f, 1, FE_UPWARD, 3},
        {-5.0f, 1, FE_DOWNWARD, -3},
        {5.0f, 1, FE_TOWARDZERO, 2},
        {3.0f, -1, FE_TONEAREST, 6},
        {8.0e4f, 1, FE_TONEAREST, 32767},     // 4.0e4 scaled
        {6.0e9f, 1, FE_TONEAREST, 32767},     // 3.0e9 scaled
        {3.0e9f, 0, FE_TONEAREST, 32767},
        {-3.0e9f, 0, FE_TONEAREST, -32768},
        {32767.4f, 0, FE_UPWARD, 32767},
        {-32768.6f, 0, FE_DOWNWARD, -32768},
        {inf, 0, FE_TONEAREST, 32767},
        {-inf, 0, FE_TONEAREST, -32768},
        {nan, 0, FE_TONEAREST, -32768},
        {1.0f, 126, FE_TONEAREST, 0},
        {1.0e-30f, -127, FE_TONEAREST, 32767},
    };
    // a'1 = 0: every output is its sum.
    const PreparedTaps t = prepareTaps({CL(1), CL(0)}, {CL(1), CL(0)});
    const auto table = yTapTable32(t);
    const int savedMode = std::fegetround();
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE("y " + std::to_string(c.y) + ", s " + std::to_string(c.s) + ", mode " + std::to_string(c.mode));
        std::fesetround(c.mode);
        // Alone (a single output), and in the first pair of a four-output
        // step when finite (a non-finite sum would reach the other outputs).
        for (const int64_t len : {int64_t(1), int64_t(4)}) {
            if (len == 4 && !std::isfinite(c.y))
                continue;
            std::vector<float> work(2 * size_t(len), 0.0f);
            work[0] = c.y;
            std::vector<float> window(2 * size_t(1 + len), 0.0f);
            std::vector<int16_t> dst(2 * size_t(1 + len), 99);
            kernels().ownsIIRyAR32fc_16sc(work.data(), window.data(), len, table.data(), 1, dst.data(), c.s);
            EXPECT_EQ(dst[2], c.expected) << "len " << len;
            EXPECT_EQ(dst[3], 0) << "len " << len;
            EXPECT_EQ(modelToInt16(c.y, c.s), c.expected);
        }
    }
    std::fesetround(savedMode);
}

TEST(Complex32SseKernel, AScaleBeyondTheExponentRangeWrapsAsInTheOtherKernels)
{
    // 2^-s is 1.0f with s taken off its exponent bits: exact for -127 <= s <=
    // 126. A scale beyond (outside the contract) wraps around those bits as
    // every other kernel's does, instead of overflowing a signed integer: s
    // and s + 512 give one factor.
    const PreparedTaps t = prepareTaps({CL(1), CL(0)}, {CL(1), CL(0)});
    const auto table = yTapTable32(t);
    auto output = [&table](int32_t s) {
        std::vector<float> work {96.0f, -40.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        std::vector<float> window(10, 0.0f);
        std::vector<int16_t> dst(10, 99);
        kernels().ownsIIRyAR32fc_16sc(work.data(), window.data(), 4, table.data(), 1, dst.data(), s);
        return std::make_pair(dst[2], dst[3]);
    };
    const std::pair<int32_t, int32_t> sameFactor[] = {
        {2, 2 + 512}, {-2, -2 - 512}, {3, 3 + 4096}, {0, INT32_MIN}, {-1, INT32_MAX}, {1, 1 - 512 * 4194303}};
    for (const auto& [inRange, beyond] : sameFactor)
        EXPECT_EQ(output(beyond), output(inRange)) << beyond << " against " << inRange;
    EXPECT_EQ(output(2), std::make_pair(int16_t(24), int16_t(-10)));
}

/// Filters `input` (N samples of history, then the run) through the passes in
/// blocks of the given lengths, as a driver would: the x pass over each
/// block's input window, the y pass over the output window, which holds the N
/// outputs before the block. With s >= 0 the y pass converts to 16 bits
/// (`outputs16`; the window then holds only what each block's successor
/// needs). Also runs the model block by block.
struct BlockRun {
    std::vector<CF> outputs;
    std::vector<CF> model;
    std::vector<int16_t> outputs16;
};

template <typename Sample>
BlockRun runInBlocks(const std::vector<Sample>& input, const std::vector<CF>& yHistory, const PreparedTaps& t,
                     const std::vector<int64_t>& blocks, int32_t s)
{
    const int32_t N = t.N;
    const int64_t total = int64_t(input.size() / 2) - N;
    const auto xTable = xTapTable32(t);
    const auto yTable = yTapTable32(t);
    std::vector<float> window = interleave(yHistory);
    window.resize(2 * size_t(N + total));
    std::vector<float> modelWindow = window;
    std::vector<int16_t> dst(window.size());
    std::vector<CF> widened;
    for (size_t i = 0; i + 1 < input.size(); i += 2)
        widened.emplace_back(float(input[i]), float(input[i + 1]));
    std::vector<float> work(2 * 1024);
    int64_t done = 0;
    for (size_t b = 0; done < total; ++b) {
        const int64_t len = std::min(blocks[b % blocks.size()], total - done);
        if constexpr (sizeof(Sample) == 2)
            kernels().ownsIIRxAR32fc_16sc(input.data() + 2 * done, work.data(), len, xTable.data(), N);
        else
            kernels().ownsIIRxAR_32fc(input.data() + 2 * done, work.data(), len, xTable.data(), N);
        if (s >= 0)
            kernels().ownsIIRyAR32fc_16sc(work.data(), window.data() + 2 * done, len, yTable.data(), N, dst.data() + 2 * done, s);
        else
            kernels().ownsIIRyAR_32fc(work.data(), window.data() + 2 * done, len, yTable.data(), N);
        const std::vector<CF> modelWork(widened.begin() + done, widened.begin() + done + len + N);
        const std::vector<CF> modelHistory = deinterleave(modelWindow.data() + 2 * done, size_t(N));
        const std::vector<CF> y = modelYPass(modelXPass(modelWork, len, t), modelHistory, len, t);
        for (int64_t i = 0; i < len; ++i) {
            modelWindow[size_t(2 * (N + done + i))] = y[size_t(i)].real();
            modelWindow[size_t(2 * (N + done + i) + 1)] = y[size_t(i)].imag();
        }
        done += len;
    }
    BlockRun run;
    run.outputs = deinterleave(window.data() + 2 * N, size_t(total));
    run.model = deinterleave(modelWindow.data() + 2 * N, size_t(total));
    run.outputs16.assign(dst.begin() + 2 * N, dst.end());
    return run;
}

std::vector<CL> toLong(const std::vector<CF>& v)
{
    return std::vector<CL>(v.begin(), v.end());
}

TEST(Complex32SseKernel, BlockSplitRunsFollowTheLongDoubleRecursion)
{
    std::mt19937 rng(1704);
    const std::vector<int64_t> blocks{1, 7, 4, 33, 2, 13, 64, 3};
    for (const int32_t N : {1, 2, 3, 4, 5, 8}) {
        SCOPED_TRACE("N " + std::to_string(N));
        const int64_t total = 300;
        const PreparedTaps t = randomTaps(N, rng, 0.7);
        // The reference filter is the one whose taps the tables round:
        // b as stored, a'k = R[k-1][0].
        std::vector<CL> a{CL(1)};
        for (int32_t k = 0; k < N; ++k)
            a.push_back(-CL(t.R[size_t(k)][0]));
        const std::vector<CF> yHistory = randomComplex(size_t(N), rng, iirtest::Spread::Plain);

        const std::vector<CF> x = randomComplex(size_t(N + total), rng, iirtest::Spread::Plain);
        const std::vector<CL> xl = toLong(x);
        const auto reference = iirtest::referenceDirectForm<CL>(
            toLong(t.b), a, std::vector<CL>(xl.begin() + N, xl.end()), std::vector<CL>(xl.begin(), xl.begin() + N),
            toLong(yHistory));
        const BlockRun run = runInBlocks(interleave(x), yHistory, t, blocks, -1);
        EXPECT_LT(iirtest::relativeDeviation(run.outputs, reference), 2e-6);
        EXPECT_EQ(complexBitDifference(run.outputs, run.model), "");

        // 16-bit samples and outputs, scaled down by 2^8.
        std::vector<int16_t> x16 = iirtest::randomSamples<int16_t>(2 * size_t(N + total), rng);
        for (int16_t& v : x16)
            v = int16_t(v / 8);
        const std::vector<CL> xl16 = toLong(widen(x16));
        const auto reference16 = iirtest::referenceDirectForm<CL>(
            toLong(t.b), a, std::vector<CL>(xl16.begin() + N, xl16.end()),
            std::vector<CL>(xl16.begin(), xl16.begin() + N), toLong(yHistory));
        const BlockRun run16 = runInBlocks(x16, yHistory, t, blocks, 8);
        std::vector<int16_t> modelConverted;
        for (const CF& v : run16.model) {
            modelConverted.push_back(modelToInt16(v.real(), 8));
            modelConverted.push_back(modelToInt16(v.imag(), 8));
        }
        EXPECT_EQ(iirtest::firstBitDifference(run16.outputs16, modelConverted), "");
        for (size_t i = 0; i < run16.model.size(); ++i) {
            const CL r = reference16[i] / 256.0L;
            ASSERT_LE(std::abs(run16.outputs16[2 * i] - r.real()), 1.0L) << i;
            ASSERT_LE(std::abs(run16.outputs16[2 * i + 1] - r.imag()), 1.0L) << i;
        }
    }
}

}  // namespace
}  // namespace complex32ssetest
