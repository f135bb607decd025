// Complex filters driven as a caller of the block kernels drives them: the
// one-sample steps with a history output filter the first N samples, then the
// feed-forward and recursive kernels of another family carry on over blocks of
// random lengths, with the N inputs and unscaled outputs before each block in
// front of it. Every data type with double taps, and 32fc and 16sc samples with
// single taps (sse_ and the 256-bit kernels), against pure one-sample stepping
// and the long-double filter.
#include "Complex32WideModel.h"
#include "Complex64Taps.h"
#include "ComplexOneSampleModel.h"
#include "Complex32SseModel.h"
#include "KernelHarness.h"
#include "iir/IIRComplex32WideKernels.h"
#include "iir/IIRComplex64Kernels.h"
#include "iir/IIRComplexOneKernels.h"
#include "iir/IIRComplex32SseKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace complex_block_split_test {

using namespace iirtest;

template <typename T>
using AlignedVector = std::vector<T, Aligned64<T>>;

/// One block through a family's two kernels. `src`, `hist` and `dst` point at
/// the N elements before the block's first output; where the output type is
/// the taps' type (T == E) the outputs are their own history and `hist` is
/// not used. `work` holds len + N values of T, 64-byte aligned.
template <typename T, typename E>
using BlockPasses = std::function<void(const E* src, T* work, T* hist, E* dst, int64_t len)>;

/// The kernels of one family set up for a filter (a[0] = 1) and a scale.
template <typename T, typename E>
using PassesFor = std::function<BlockPasses<T, E>(const ComplexFilter& filter, int32_t scale)>;

/// One sample through the one-sample step of the type pair: converted output
/// to `dst`, unconverted output to `hist`.
template <typename T, typename E>
using OneStep = std::function<void(const E* src, E* dst, T* hist, const CplxState<T>& state, int32_t scale)>;

/// A type pair (taps T, sample parts E): its one-sample step and the block
/// kernels, one entry per family or variant, that continue behind it.
template <typename T, typename E>
struct Combination {
    std::string name;
    OneStep<T, E> step;
    std::vector<std::pair<std::string, PassesFor<T, E>>> families;
};

const IIRComplexOneKernels& kOne = iirComplexOneSse;

/// The steps whose output is in the taps' type have no history slot: their
/// output is the history.
template <typename T, typename Step>
OneStep<T, T> ownHistory(Step step)
{
    return [step](const T* src, T* dst, T* hist, const CplxState<T>& state, int32_t) {
        step(src, dst, &state.header);
        std::copy(dst, dst + 2, hist);
    };
}

// ---- the families ----

const IIRComplex64Kernels* const kComplex64[4] = {&iirComplex64Sse, &iirComplex64Avx, &iirComplex64Avx2,
                                                  &iirComplex64Avx512};
const IIRComplexIntKernels* const kComplexInt[4] = {&iirComplexIntSse, &iirComplexIntAvx, &iirComplexIntAvx2,
                                                    &iirComplexIntAvx512};
const IIRComplex32WideKernels* const kWide[3] = {&iirComplex32WideAvx, &iirComplex32WideAvx2,
                                                 &iirComplex32WideAvx512};

/// The tap arrays of the double-tap kernels, shared by the returned passes.
struct Taps64 {
    TapArray x;
    TapArray y;
    explicit Taps64(const ComplexFilter& f)
    {
        const KernelTaps64fc taps = kernelTapsOf(f.b, f.a);
        x = xTapTable(taps.b);
        y = yTapTable(taps.a);
    }
};

/// The passes of one variant's double-tap kernels on 64fc or 32fc samples.
template <typename E>
BlockPasses<double, E> complex64Passes(const IIRComplex64Kernels* k, const ComplexFilter& f)
{
    const auto taps = std::make_shared<Taps64>(f);
    const int32_t n = int32_t(f.a.size()) - 1;
    if constexpr (std::is_same_v<E, double>)
        return [k, taps, n](const double* src, double* work, double*, double* dst, int64_t len) {
            k->ownsIIRxAR_64fc(src, work, len, taps->x.data(), n);
            k->ownsIIRyAR_64fc(work, dst, len, taps->y.data(), n);
        };
    else
        return [k, taps, n](const float* src, double* work, double* hist, float* dst, int64_t len) {
            k->ownsIIRxAR64fc_32fc(src, work, int32_t(len), taps->x.data(), n);
            k->ownsIIRyAR64fc_32fc(work, hist, int32_t(len), taps->y.data(), n, dst);
        };
}

/// The passes of one variant's double-tap kernels on 32sc or 16sc samples.
template <typename E>
BlockPasses<double, E> complexIntPasses(const IIRComplexIntKernels* k, const ComplexFilter& f, int32_t scale)
{
    const auto taps = std::make_shared<Taps64>(f);
    const int32_t n = int32_t(f.a.size()) - 1;
    return [k, taps, n, scale](const E* src, double* work, double* hist, E* dst, int64_t len) {
        if constexpr (std::is_same_v<E, int32_t>) {
            k->ownsIIRxAR64fc_32sc(src, work, len, taps->x.data(), n);
            k->ownsIIRyAR64fc_32sc(work, hist, len, taps->y.data(), n, dst, scale);
        } else {
            k->ownsIIRxAR64fc_16sc(src, work, len, taps->x.data(), n);
            k->ownsIIRyAR64fc_16sc(work, hist, len, taps->y.data(), n, dst, scale);
        }
    };
}

/// The double-tap kernels of the four variants on samples E.
template <typename E>
std::vector<std::pair<std::string, PassesFor<double, E>>> doubleTapFamilies()
{
    std::vector<std::pair<std::string, PassesFor<double, E>>> out;
    for (int i = 0; i < 4; ++i) {
        if constexpr (std::is_floating_point_v<E>)
            out.emplace_back(variantName(i), [k = kComplex64[i]](const ComplexFilter& f, int32_t) {
                return complex64Passes<E>(k, f);
            });
        else
            out.emplace_back(variantName(i), [k = kComplexInt[i]](const ComplexFilter& f, int32_t scale) {
                return complexIntPasses<E>(k, f, scale);
            });
    }
    return out;
}

/// The passes of a single-tap table (sse_ or 256-bit; the two name their
/// kernels alike) over its tap arrays t->x and t->y, order n.
template <typename E, typename Table, typename Tables>
BlockPasses<float, E> singleTapPasses(const Table* k, std::shared_ptr<const Tables> t, int32_t n, int32_t scale)
{
    return [k, t, n, scale](const E* src, float* work, float* hist, E* dst, int64_t len) {
        if constexpr (std::is_same_v<E, float>) {
            k->ownsIIRxAR_32fc(src, work, len, t->x.data(), n);
            k->ownsIIRyAR_32fc(work, dst, len, t->y.data(), n);
        } else {
            k->ownsIIRxAR32fc_16sc(src, work, len, t->x.data(), n);
            k->ownsIIRyAR32fc_16sc(work, hist, len, t->y.data(), n, dst, scale);
        }
    };
}

/// The sse_ single-tap passes with their own tables, on 32fc or 16sc samples.
template <typename E>
BlockPasses<float, E> cplx32SsePasses(const ComplexFilter& f, int32_t scale)
{
    struct Tables {
        std::vector<iircomplex32sse::FloatXTap> x;
        std::vector<iircomplex32sse::YTapRow> y;
    };
    const complex32ssetest::PreparedTaps prepared = complex32ssetest::prepareTaps(f.b, f.a);
    const auto t = std::make_shared<const Tables>(Tables{xTapTable32(prepared), yTapTable32(prepared)});
    return singleTapPasses<E>(&iirComplex32Sse, t, prepared.N, scale);
}

/// The passes of one 256-bit variant with its tap forms, on 32fc or 16sc samples.
template <typename E>
BlockPasses<float, E> complex32WidePasses(const IIRComplex32WideKernels* k, const ComplexFilter& f, int32_t scale)
{
    struct Tables {
        AlignedVector<float> x;
        AlignedVector<float> y;
    };
    // The recursion's weights: c_j = -a_j (a_0 = 1), c_0 unread.
    std::vector<complex32wide::Complex> c(f.a.size());
    for (size_t j = 1; j < f.a.size(); ++j)
        c[j] = -f.a[j];
    const std::vector<float> x = complex32wide::feedForwardTaps(f.b);
    const std::vector<float> y = complex32wide::recursionMatrix(c);
    const auto t = std::make_shared<const Tables>(
        Tables{AlignedVector<float>(x.begin(), x.end()), AlignedVector<float>(y.begin(), y.end())});
    return singleTapPasses<E>(k, t, int32_t(f.a.size()) - 1, scale);
}

/// The single-tap kernels on samples E: sse_, then avx_, avx2_ and avx512_.
template <typename E>
std::vector<std::pair<std::string, PassesFor<float, E>>> singleTapFamilies()
{
    std::vector<std::pair<std::string, PassesFor<float, E>>> out;
    out.emplace_back(variantName(0), cplx32SsePasses<E>);
    for (int i = 0; i < 3; ++i)
        out.emplace_back(variantName(i + 1), [k = kWide[i]](const ComplexFilter& f, int32_t scale) {
            return complex32WidePasses<E>(k, f, scale);
        });
    return out;
}

// ---- runs ----

/// The outputs of a run: converted (2 parts per sample) and unconverted.
template <typename T, typename E>
struct Run {
    std::vector<E> out;
    std::vector<T> hist;
};

template <typename T, typename E>
std::unique_ptr<CplxState<T>> restingState(const ComplexFilter& filter)
{
    return directState(roundedTaps<T>(filter), std::vector<T>(2 * (filter.a.size() - 1), T(0)));
}

/// Steps the first `count` samples of `input` into the run's arrays.
template <typename T, typename E>
void stepInto(const OneStep<T, E>& step, const CplxState<T>& state, const std::vector<E>& input, size_t count,
              int32_t scale, Run<T, E>& run)
{
    for (size_t n = 0; n < count; ++n)
        step(&input[2 * n], &run.out[2 * n], &run.hist[2 * n], state, scale);
}

template <typename T, typename E>
Run<T, E> oneSampleRun(const OneStep<T, E>& step, const ComplexFilter& filter, const std::vector<E>& input,
                       int32_t scale)
{
    Run<T, E> run{std::vector<E>(input.size()), std::vector<T>(input.size())};
    stepInto(step, *restingState<T, E>(filter), input, input.size() / 2, scale, run);
    return run;
}

/// Steps the first N samples, then runs the passes in blocks of the given
/// lengths (cycled, the last one cut) on one contiguous source, history and
/// destination: the elements before each block are its N previous inputs and
/// outputs. Checks after every block that the N outputs carried to the next
/// one are those of the pure one-sample run `stepped` within `tolerance` of
/// its peak. Returns the converted outputs.
template <typename T, typename E>
std::vector<E> splitRun(const OneStep<T, E>& step, const BlockPasses<T, E>& passes, const ComplexFilter& filter,
                        const std::vector<E>& input, const std::vector<int64_t>& blocks, int32_t scale,
                        const Run<T, E>& stepped, double tolerance)
{
    const size_t order = filter.a.size() - 1;
    const size_t total = input.size() / 2;
    Run<T, E> run{std::vector<E>(input.size()), std::vector<T>(input.size())};
    stepInto(step, *restingState<T, E>(filter), input, order, scale, run);
    AlignedVector<T> hist(run.hist.begin(), run.hist.end());
    AlignedVector<T> work(2 * (total + order));
    long double peak = 0;
    for (const T v : stepped.hist)
        peak = std::max(peak, (long double)std::fabs(v));
    size_t done = order;
    for (size_t b = 0; done < total; ++b) {
        const int64_t len = std::min<int64_t>(blocks[b % blocks.size()], int64_t(total - done));
        SCOPED_TRACE("block at " + std::to_string(done) + ", len " + std::to_string(len));
        const size_t front = 2 * (done - order);
        passes(&input[front], work.data(), &hist[front], &run.out[front], len);
        done += size_t(len);
        for (size_t j = 2 * (done - order); j < 2 * done; ++j) {
            const T carried = std::is_same_v<T, E> ? T(run.out[j]) : hist[j];
            EXPECT_LE(std::fabs((long double)carried - stepped.hist[j]), tolerance * peak) << "history part " << j;
        }
    }
    return run.out;
}

// ---- checks ----

/// Relative deviation allowed between two ways of computing the filter, and
/// between either and the long-double filter, for taps of precision T: the
/// rounding of the taps and of every sum, grown by the recursion of a stable
/// filter (poles within 0.8) of order up to 9.
template <typename T>
double precisionTolerance()
{
    return 64 * double(std::numeric_limits<T>::epsilon());
}

/// Largest part of any value.
long double peakPart(const std::vector<ComplexL>& values)
{
    long double peak = 0;
    for (const ComplexL& v : values)
        peak = std::max({peak, std::fabs(v.real()), std::fabs(v.imag())});
    return peak;
}

/// The relative rounding of a float output narrower than the taps.
template <typename T, typename E>
double outputRounding()
{
    return std::is_same_v<E, T> ? 0.0 : double(std::numeric_limits<E>::epsilon());
}

/// Converted outputs `got` against the long-double filter's `expected`:
/// floats within `tolerance` of the peak plus their own rounding; integers
/// within half a unit of the scaled value, clamped, plus the tolerance at that
/// scale.
template <typename T, typename E>
void expectOutputsFollow(const std::vector<E>& got, const std::vector<ComplexL>& expected, int32_t scale,
                         double tolerance)
{
    if constexpr (std::is_floating_point_v<E>) {
        const double allowed = tolerance + outputRounding<T, E>();
        EXPECT_LT(relativeDeviation(complexValues(got.data(), expected.size()), expected), allowed);
    } else {
        const long double factor = std::ldexp(1.0L, -scale);
        const long double slack = 0.5L + tolerance * peakPart(expected) * factor;
        for (size_t i = 0; i < got.size(); ++i) {
            const ComplexL& e = expected[i / 2];
            const long double scaled = std::clamp<long double>((i % 2 == 0 ? e.real() : e.imag()) * factor,
                                                               std::numeric_limits<E>::min(),
                                                               std::numeric_limits<E>::max());
            ASSERT_LE(std::fabs((long double)got[i] - scaled), slack) << "output part " << i;
        }
    }
}

/// The split run's converted outputs against the one-sample run's: floats
/// within `tolerance` of the peak plus their own rounding, integers within one
/// unit (the unscaled outputs agree within the tolerance, so their roundings
/// may differ by one).
template <typename T, typename E>
void expectOutputsAgree(const std::vector<E>& split, const std::vector<E>& stepped, double tolerance)
{
    if constexpr (std::is_floating_point_v<E>) {
        const double allowed = tolerance + outputRounding<T, E>();
        const size_t n = split.size() / 2;
        EXPECT_LT(relativeDeviation(complexValues(split.data(), n), complexValues(stepped.data(), n)), allowed);
    } else {
        for (size_t i = 0; i < split.size(); ++i)
            ASSERT_LE(std::abs(int64_t(split[i]) - int64_t(stepped[i])), 1) << "output part " << i;
    }
}

/// For orders 1 to 9 with a random stable filter and random samples: the
/// pure one-sample run and its history against the long-double filter, then
/// every family's split run against both.
template <typename T, typename E>
void checkCombination(const Combination<T, E>& c)
{
    SCOPED_TRACE(c.name);
    constexpr size_t kLength = 300;
    std::mt19937 rng(1307);
    std::uniform_int_distribution<int64_t> blockLength(0, 23);
    const double tolerance = precisionTolerance<T>();
    for (int order = 1; order <= 9; ++order) {
        SCOPED_TRACE("order " + std::to_string(order));
        const ComplexFilter filter = randomComplexFilter(order, rng, 0.8);
        const std::vector<E> input = randomSamples<E>(2 * kLength, rng);
        const std::vector<ComplexL> reference =
            referenceDirectForm<ComplexL>(filter.b, filter.a, complexValues(input.data(), kLength));
        // Integer outputs: scaled down until the output peak is half the range.
        const long double peak = peakPart(reference);
        int32_t scale = 0;
        while (std::is_integral_v<E> && std::ldexp(peak, -scale) > 0.5L * std::numeric_limits<E>::max())
            ++scale;

        const Run<T, E> stepped = oneSampleRun(c.step, filter, input, scale);
        EXPECT_LT(relativeDeviation(complexValues(stepped.hist.data(), kLength), reference), tolerance);
        expectOutputsFollow<T>(stepped.out, reference, scale, tolerance);

        std::vector<int64_t> blocks(24);
        for (int64_t& b : blocks)
            b = blockLength(rng);
        blocks[0] = 0;  // an empty block straight after the steps
        for (const auto& [name, family] : c.families) {
            SCOPED_TRACE("passes " + name);
            const std::vector<E> split = splitRun(c.step, family(filter, scale), filter, input, blocks, scale,
                                                  stepped, tolerance);
            expectOutputsFollow<T>(split, reference, scale, tolerance);
            expectOutputsAgree<T>(split, stepped.out, tolerance);
        }
    }
}

TEST(ComplexBlockSplit, DoubleTapsStepsThenBlocksFollowTheStepsAndTheLongDoubleFilter)
{
    checkCombination(Combination<double, double>{
        "64fc", ownHistory<double>(kOne.ownsIIRAROne_64fc), doubleTapFamilies<double>()});
    checkCombination(Combination<double, float>{
        "32fc",
        [](const float* src, float* dst, double* hist, const CplxState<double>& state, int32_t) {
            kOne.ownsIIRAROne64fc_32fc_64fc(src, dst, hist, &state.header);
        },
        doubleTapFamilies<float>()});
    checkCombination(Combination<double, int32_t>{
        "32sc",
        [](const int32_t* src, int32_t* dst, double* hist, const CplxState<double>& state, int32_t scale) {
            kOne.ownsIIRAROne64fc_32sc_64fc(src, dst, hist, &state.header, scale);
        },
        doubleTapFamilies<int32_t>()});
    checkCombination(Combination<double, int16_t>{
        "16sc",
        [](const int16_t* src, int16_t* dst, double* hist, const CplxState<double>& state, int32_t scale) {
            kOne.ownsIIRAROne64fc_16sc_64fc(src, dst, hist, &state.header, scale);
        },
        doubleTapFamilies<int16_t>()});
}

TEST(ComplexBlockSplit, SingleTapsStepsThenBlocksFollowTheStepsAndTheLongDoubleFilter)
{
    checkCombination(Combination<float, float>{
        "32fc", ownHistory<float>(kOne.ownsIIRAROne_32fc), singleTapFamilies<float>()});
    checkCombination(Combination<float, int16_t>{
        "16sc",
        [](const int16_t* src, int16_t* dst, float* hist, const CplxState<float>& state, int32_t scale) {
            kOne.ownsIIRAROne32fc_16sc_32fc(src, dst, hist, &state.header, scale);
        },
        singleTapFamilies<int16_t>()});
}

}  // namespace complex_block_split_test
