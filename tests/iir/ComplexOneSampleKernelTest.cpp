// The one-sample steps of complex filters (sse_ only): every step against its
// association model bit for bit, against a long-double filter over many steps,
// exactly which delay-line and output entries it writes, the integer
// saturation and NaN rules, and the pinned values of simple filters.
#include "ComplexOneSampleModel.h"
#include "KernelHarness.h"
#include "iir/IIRComplexOneKernels.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>

namespace complex_one_test {

using namespace iirtest;

enum class Form { Direct, Biquad };
enum class Data { C64, C32, S32, S16 };

using Call = void (*)(const void* src, void* dst, void* hist, const void* state, int32_t scale);

/// One step of the kernel table, with what its name says about it.
struct Step {
    const char* name;
    bool taps64;
    Form form;
    Data data;
    bool history;
    Call call;
};

const IIRComplexOneKernels& kKernels = iirComplexOneSse;

template <typename P>
const P* in(const void* p)
{
    return static_cast<const P*>(p);
}

template <typename P>
P* out(void* p)
{
    return static_cast<P*>(p);
}

using S64 = IIRState_64f;
using S32 = IIRState_32f;

using K = IIRComplexOneKernels;

// Adapters from the table's slots to Call, one per argument list.
template <auto Slot, typename E, typename St>
void plain(const void* s, void* d, void*, const void* st, int32_t)
{
    (kKernels.*Slot)(in<E>(s), out<E>(d), in<St>(st));
}

template <auto Slot, typename E, typename St>
void withScale(const void* s, void* d, void*, const void* st, int32_t scale)
{
    (kKernels.*Slot)(in<E>(s), out<E>(d), in<St>(st), scale);
}

template <auto Slot, typename E, typename H, typename St>
void withHistory(const void* s, void* d, void* h, const void* st, int32_t)
{
    (kKernels.*Slot)(in<E>(s), out<E>(d), out<H>(h), in<St>(st));
}

template <auto Slot, typename E, typename H, typename St>
void withHistoryAndScale(const void* s, void* d, void* h, const void* st, int32_t scale)
{
    (kKernels.*Slot)(in<E>(s), out<E>(d), out<H>(h), in<St>(st), scale);
}

const Step kSteps[] = {
    {"AROne_64fc", true, Form::Direct, Data::C64, false, plain<&K::ownsIIRAROne_64fc, double, S64>},
    {"BQOne_64fc", true, Form::Biquad, Data::C64, false, plain<&K::ownsIIRBQOne_64fc, double, S64>},
    {"AROne64fc_32sc", true, Form::Direct, Data::S32, false, withScale<&K::ownsIIRAROne64fc_32sc, int32_t, S64>},
    {"AROne64fc_32sc_64fc", true, Form::Direct, Data::S32, true,
     withHistoryAndScale<&K::ownsIIRAROne64fc_32sc_64fc, int32_t, double, S64>},
    {"BQOne64fc_32sc", true, Form::Biquad, Data::S32, false, withScale<&K::ownsIIRBQOne64fc_32sc, int32_t, S64>},
    {"AROne64fc_16sc", true, Form::Direct, Data::S16, false, withScale<&K::ownsIIRAROne64fc_16sc, int16_t, S64>},
    {"AROne64fc_16sc_64fc", true, Form::Direct, Data::S16, true,
     withHistoryAndScale<&K::ownsIIRAROne64fc_16sc_64fc, int16_t, double, S64>},
    {"BQOne64fc_16sc", true, Form::Biquad, Data::S16, false, withScale<&K::ownsIIRBQOne64fc_16sc, int16_t, S64>},
    {"AROne64fc_32fc", true, Form::Direct, Data::C32, false, plain<&K::ownsIIRAROne64fc_32fc, float, S64>},
    {"AROne64fc_32fc_64fc", true, Form::Direct, Data::C32, true,
     withHistory<&K::ownsIIRAROne64fc_32fc_64fc, float, double, S64>},
    {"BQOne64fc_32fc", true, Form::Biquad, Data::C32, false, plain<&K::ownsIIRBQOne64fc_32fc, float, S64>},
    {"AROne_32fc", false, Form::Direct, Data::C32, false, plain<&K::ownsIIRAROne_32fc, float, S32>},
    {"BQOne_32fc", false, Form::Biquad, Data::C32, false, plain<&K::ownsIIRBQOne_32fc, float, S32>},
    {"AROne32fc_16sc", false, Form::Direct, Data::S16, false, withScale<&K::ownsIIRAROne32fc_16sc, int16_t, S32>},
    {"AROne32fc_16sc_32fc", false, Form::Direct, Data::S16, true,
     withHistoryAndScale<&K::ownsIIRAROne32fc_16sc_32fc, int16_t, float, S32>},
    {"BQOne32fc_16sc", false, Form::Biquad, Data::S16, false, withScale<&K::ownsIIRBQOne32fc_16sc, int16_t, S32>},
};

const Step& stepNamed(const std::string& name)
{
    for (const Step& s : kSteps)
        if (name == s.name)
            return s;
    throw std::invalid_argument(name);
}

bool scaled(const Step& s) { return s.data == Data::S32 || s.data == Data::S16; }

/// Orders (direct form) or section counts (cascade) that select every path:
/// order 0, the small scalar paths and the packed paths with even and odd
/// orders for 32fc taps.
std::vector<int> sizesOf(const Step& s)
{
    if (s.form == Form::Direct)
        return {0, 1, 2, 3, 4, 5, 6, 7, 9};
    return {1, 2, 3, 4, 5, 6};
}

/// `delay`: 4 values per section.
template <typename T>
std::unique_ptr<CplxState<T>> biquadState(const std::vector<CplxTaps<T>>& sections, const std::vector<T>& delay)
{
    const int32_t count = int32_t(sections.size());
    if constexpr (std::is_same_v<T, double>)
        return std::make_unique<CplxState<T>>(oneTapTable(sections), std::vector<T>{}, delay, 2 * count, count);
    else if (count >= 5)
        return std::make_unique<CplxState<T>>(oneTapTable32(sections), std::vector<T>{}, delay, 2 * count, count);
    else
        return std::make_unique<CplxState<T>>(std::vector<T>{}, normTaps32(sections), delay, 2 * count, count);
}

template <typename T>
struct Tag {
    using type = T;
};

/// Calls f(Tag<taps precision>, Tag<sample part type>) for the step's types.
template <typename F>
void withTypes(const Step& s, F&& f)
{
    if (!s.taps64)
        return s.data == Data::C32 ? f(Tag<float>{}, Tag<float>{}) : f(Tag<float>{}, Tag<int16_t>{});
    switch (s.data) {
    case Data::C64: return f(Tag<double>{}, Tag<double>{});
    case Data::C32: return f(Tag<double>{}, Tag<float>{});
    case Data::S32: return f(Tag<double>{}, Tag<int32_t>{});
    case Data::S16: return f(Tag<double>{}, Tag<int16_t>{});
    }
}

/// Calls f(step, size, Tag<taps precision>, Tag<sample part type>) for every
/// step and every size that selects one of its paths, under a trace naming them.
template <typename F>
void forEveryStepAndSize(F&& f)
{
    for (const Step& s : kSteps) {
        for (int size : sizesOf(s)) {
            SCOPED_TRACE(std::string(s.name) + " size " + std::to_string(size));
            withTypes(s, [&](auto tapsTag, auto dataTag) { f(s, size, tapsTag, dataTag); });
        }
    }
}

/// A random filter of the step's form and size (one direct form, or the
/// sections of a cascade), each part multiplied through by a random a0.
std::vector<ComplexFilter> randomFilterFor(const Step& s, int size, std::mt19937& rng, double maxRadius)
{
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const auto withA0 = [&](ComplexFilter f) {
        const std::complex<long double> a0(1.0 + 0.5 * unit(rng), 0.5 * unit(rng));
        for (auto& v : f.b)
            v *= a0;
        for (auto& v : f.a)
            v *= a0;
        return f;
    };
    std::vector<ComplexFilter> parts;
    if (s.form == Form::Direct)
        parts.push_back(withA0(randomComplexFilter(size, rng, maxRadius)));
    else
        for (int i = 0; i < size; ++i)
            parts.push_back(withA0(randomComplexFilter(2, rng, maxRadius)));
    return parts;
}

template <typename T>
std::vector<CplxTaps<T>> roundedParts(const std::vector<ComplexFilter>& parts)
{
    std::vector<CplxTaps<T>> taps;
    for (const ComplexFilter& f : parts)
        taps.push_back(roundedTaps<T>(f));
    return taps;
}

template <typename T>
std::unique_ptr<CplxState<T>> stateFor(const Step& s, const std::vector<CplxTaps<T>>& taps,
                                       const std::vector<T>& delay)
{
    return s.form == Form::Direct ? directState(taps[0], delay) : biquadState(taps, delay);
}

/// The model's step on a plain copy of the delay line.
template <typename T>
Cplx<T> modelStep(const Step& s, const std::vector<CplxTaps<T>>& taps, Cplx<T> x, std::vector<T>& delay)
{
    return s.form == Form::Direct ? modelDirectStep(taps[0], x, delay) : modelBiquadStep(taps, x, delay);
}

/// Sets the calling thread's rounding mode for its lifetime.
class RoundingMode {
public:
    explicit RoundingMode(int mode) : saved_(std::fegetround()) { std::fesetround(mode); }
    ~RoundingMode() { std::fesetround(saved_); }
    RoundingMode(const RoundingMode&) = delete;
    RoundingMode& operator=(const RoundingMode&) = delete;

private:
    int saved_;
};

size_t delayValues(const Step& s, int size) { return s.form == Form::Direct ? 2 * size_t(size) : 4 * size_t(size); }

TEST(ComplexOneSample, EveryStepMatchesItsAssociationModelBitForBitInEveryRoundingMode)
{
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::mt19937 rng(uint32_t(100 + mode));
        forEveryStepAndSize([&](const Step& s, int size, auto tapsTag, auto dataTag) {
            SCOPED_TRACE("mode " + std::to_string(mode));
            using T = typename decltype(tapsTag)::type;
            using E = typename decltype(dataTag)::type;
            const auto taps = roundedParts<T>(randomFilterFor(s, size, rng, 0.95));
            std::vector<T> delay = randomSamples<T>(delayValues(s, size), rng);
            const auto state = stateFor(s, taps, delay);
            delay.resize(state->delay.size());
            const auto input = randomSamples<E>(2 * 24, rng, Spread::Extreme);
            std::uniform_int_distribution<int32_t> scaleOf(-3, 8);
            const RoundingMode rounding(mode);
            for (size_t n = 0; n < 24; ++n) {
                const int32_t scale = scaled(s) ? scaleOf(rng) : 0;
                E got[2], want[2];
                T hist[2] = {T(7), T(7)};
                s.call(&input[2 * n], got, hist, &state->header, scale);
                const Cplx<T> y = modelStep(s, taps, modelLoad<T>(&input[2 * n]), delay);
                modelStore(y, scale, want);
                const T wantHist[2] = {s.history ? y.re : T(7), s.history ? y.im : T(7)};
                ASSERT_EQ(firstBitDifference(got, want, 2), "") << "output of step " << n;
                ASSERT_EQ(firstBitDifference(hist, wantHist, 2), "") << "history of step " << n;
                ASSERT_EQ(firstBitDifference(state->delay.values(), delay), "")
                    << "delay line after step " << n;
            }
        });
    }
}

TEST(ComplexOneSample, StepsInARowFollowTheLongDoubleFilter)
{
    using C = std::complex<long double>;
    std::mt19937 rng(7);
    forEveryStepAndSize([&](const Step& s, int size, auto tapsTag, auto dataTag) {
        using T = typename decltype(tapsTag)::type;
        using E = typename decltype(dataTag)::type;
        const std::vector<ComplexFilter> filter = randomFilterFor(s, size, rng, 0.8);
        const auto state = stateFor(s, roundedParts<T>(filter), std::vector<T>(delayValues(s, size), T(0)));
        constexpr size_t kCount = 300;
        // Integer samples of a tenth of their range: the scale below keeps the output inside it.
        const double amplitude = std::is_integral_v<E> ? 0.1 * double(std::numeric_limits<E>::max()) : 1.0;
        std::uniform_real_distribution<double> unit(-1.0, 1.0);
        std::vector<E> input(2 * kCount);
        for (E& v : input)
            v = E(std::is_integral_v<E> ? std::round(amplitude * unit(rng)) : amplitude * unit(rng));
        std::vector<C> reference(kCount);
        for (size_t n = 0; n < kCount; ++n)
            reference[n] = C(input[2 * n], input[2 * n + 1]);
        for (const ComplexFilter& part : filter)
            reference = referenceDirectForm<C>(part.b, part.a, reference);
        long double peak = 0;
        for (const C& r : reference)
            peak = std::max({peak, std::fabs(r.real()), std::fabs(r.imag())});
        int32_t scale = 0;
        while (std::is_integral_v<E> && std::ldexp(peak, -scale) > 0.5L * std::numeric_limits<E>::max())
            ++scale;
        std::vector<std::complex<double>> got(kCount), hist(kCount);
        for (size_t n = 0; n < kCount; ++n) {
            E y[2];
            T h[2] = {T(0), T(0)};
            s.call(&input[2 * n], y, h, &state->header, scale);
            got[n] = std::complex<double>(std::ldexp(double(y[0]), scale), std::ldexp(double(y[1]), scale));
            hist[n] = std::complex<double>(h[0], h[1]);
        }
        // Integer outputs carry half a unit of rounding per part at their scale.
        const double rounding = std::is_integral_v<E> ? std::ldexp(0.75, scale) / double(peak) : 0.0;
        // 32fc taps round every tap and sum to float; 32fc samples of 64fc taps only the output.
        const double tolerance = std::is_same_v<T, float> ? 2e-4 : std::is_same_v<E, float> ? 1e-6 : 1e-10;
        EXPECT_LT(relativeDeviation(got, reference), tolerance + rounding);
        if (s.history) {
            const double historyTolerance = std::is_same_v<T, float> ? 2e-4 : 1e-10;
            EXPECT_LT(relativeDeviation(hist, reference), historyTolerance);
        }
    });
}

/// Sample arrays of one complex value each, starting off any alignment.
template <typename E>
GuardedArray<E> oneSample(const std::vector<E>& value)
{
    GuardedArray<E> array(2, 8, 1);
    array.assign(value);
    array.snapshot();
    return array;
}

TEST(ComplexOneSample, WritesTheOutputTheHistorySlotAndTheFilterDelayValuesOnly)
{
    std::mt19937 rng(11);
    forEveryStepAndSize([&](const Step& s, int size, auto tapsTag, auto dataTag) {
        using T = typename decltype(tapsTag)::type;
        using E = typename decltype(dataTag)::type;
        const auto state = stateFor(s, roundedParts<T>(randomFilterFor(s, size, rng, 0.9)),
                                    randomSamples<T>(delayValues(s, size), rng));
        for (int n = 0; n < 3; ++n) {
            GuardedArray<E> src = oneSample(randomSamples<E>(2, rng));
            GuardedArray<E> dst(2, 8, 1);
            GuardedArray<T> hist(2, 8, 1);
            state->snapshot();
            s.call(src.data(), dst.data(), hist.data(), &state->header, 1);
            EXPECT_TRUE(src.changed().empty());
            EXPECT_EQ(dst.changed(), indexRange(0, 2));
            EXPECT_EQ(hist.changed(), s.history ? indexRange(0, 2) : std::vector<ptrdiff_t>{});
            // Every delay value of the filter; never the zero behind a direct form.
            EXPECT_EQ(state->delay.changed(), indexRange(0, ptrdiff_t(delayValues(s, size))));
            EXPECT_TRUE(state->oneTaps.changed().empty());
            EXPECT_TRUE(state->normTaps.changed().empty());
        }
        if (s.form == Form::Direct) {
            EXPECT_EQ(state->delay.values()[2 * size_t(size)], T(0));
        }
    });
}

/// Taps of a direct form from (re, im) pairs: b0 .. bN, a1 .. aN.
template <typename T>
CplxTaps<T> plainTaps(const std::vector<Cplx<T>>& b, const std::vector<Cplx<T>>& a)
{
    CplxTaps<T> taps{b, {{T(1), T(0)}}};
    taps.a.insert(taps.a.end(), a.begin(), a.end());
    return taps;
}

TEST(ComplexOneSample, ImpulseOfAFirstOrderFilter)
{
    // b0 = (0.5, 0.25), b1 = (1, -1), a1 = (0.5, 0.5): x = 1 gives b0 and
    // d[0] = b1 - a1*b0 = (1 - 0.125, -1 - 0.375); then x = 0 gives d[0].
    const auto check = [](auto tag, const Step& s) {
        using T = typename decltype(tag)::type;
        SCOPED_TRACE(s.name);
        const auto state = directState(plainTaps<T>({{0.5, 0.25}, {1, -1}}, {{0.5, 0.5}}), {T(0), T(0)});
        const T one[2] = {T(1), T(0)}, zero[2] = {T(0), T(0)};
        T y[2];
        s.call(one, y, nullptr, &state->header, 0);
        EXPECT_EQ(y[0], T(0.5));
        EXPECT_EQ(y[1], T(0.25));
        EXPECT_EQ(state->delay.values(), (std::vector<T>{T(0.875), T(-1.375), T(0), T(0)}));
        s.call(zero, y, nullptr, &state->header, 0);
        EXPECT_EQ(y[0], T(0.875));
        EXPECT_EQ(y[1], T(-1.375));
    };
    check(Tag<double>{}, stepNamed("AROne_64fc"));
    check(Tag<float>{}, stepNamed("AROne_32fc"));
}

/// A state whose output equals a value placed in its delay line, for an input
/// of 0: order 1 (direct form, on either side of the 32fc threshold with
/// order 4) or one to five sections with the value in the last section's d0.
template <typename T>
std::unique_ptr<CplxState<T>> passingState(const Step& s, int size, Cplx<T> value)
{
    const Cplx<T> one{T(1), T(0)}, none{T(0), T(0)};
    if (s.form == Form::Direct) {
        std::vector<Cplx<T>> b(size_t(size) + 1, none), a(size_t(size), none);
        b[0] = one;
        std::vector<T> delay(2 * size_t(size), T(0));
        delay[0] = value.re;
        delay[1] = value.im;
        return directState(plainTaps<T>(b, a), delay);
    }
    const CplxTaps<T> section{{one, none, none}, {one, none, none}};
    std::vector<T> delay(4 * size_t(size), T(0));
    delay[4 * size_t(size) - 4] = value.re;
    delay[4 * size_t(size) - 3] = value.im;
    return biquadState(std::vector<CplxTaps<T>>(size_t(size), section), delay);
}

/// Sizes that take each path of a step: small and large for 32fc taps.
std::vector<int> pathSizes(const Step& s)
{
    if (s.taps64)
        return {s.form == Form::Direct ? 1 : 2};
    return s.form == Form::Direct ? std::vector<int>{1, 4} : std::vector<int>{1, 5};
}

struct ConversionCase {
    const char* step;
    double re, im;  // the output before conversion
    int32_t scale;
    double wantRe, wantIm;
};

TEST(ComplexOneSample, IntegerOutputsScaleRoundToEvenAndSaturate)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const ConversionCase cases[] = {
        // 2.5 and 3.5 round to even.
        {"AROne64fc_32sc", 5, 7, 1, 2, 4},
        {"BQOne64fc_32sc", 5, 7, 1, 2, 4},
        {"AROne64fc_16sc", 5, 7, 1, 2, 4},
        {"AROne32fc_16sc", 5, 7, 1, 2, 4},
        {"BQOne32fc_16sc", 5, 7, 1, 2, 4},
        // A negative scale scales up.
        {"AROne64fc_32sc", 3, -3, -2, 12, -12},
        {"AROne32fc_16sc", 3, -3, -2, 12, -12},
        // 64fc taps: clamped in double, NaN at the upper bound.
        {"AROne64fc_32sc", 3e9, -3e9, 0, 2147483647, -2147483648.0},
        {"AROne64fc_32sc", nan, inf, 0, 2147483647, 2147483647},
        {"BQOne64fc_32sc", -inf, nan, 0, -2147483648.0, 2147483647},
        {"AROne64fc_16sc", 4.0e4, -4.0e4, 0, 32767, -32768},
        {"AROne64fc_16sc", nan, -inf, 0, 32767, -32768},
        {"AROne64fc_16sc", 8.0e4, -8.0e4, 1, 32767, -32768},
        {"BQOne64fc_16sc", 4.0e4, nan, 0, 32767, 32767},
        {"AROne64fc_16sc_64fc", 32767.4, -32768.4, 0, 32767, -32768},
        // 32fc taps: saturated whatever the size, NaN at the lower bound.
        {"AROne32fc_16sc", 4.0e4, -4.0e4, 0, 32767, -32768},
        {"AROne32fc_16sc", 3.0e9, -3.0e9, 0, 32767, -32768},
        {"AROne32fc_16sc", inf, nan, 0, 32767, -32768},
        {"AROne32fc_16sc_32fc", -inf, nan, 0, -32768, -32768},
        {"BQOne32fc_16sc", 4.0e4, 3.0e9, 0, 32767, 32767},
        {"BQOne32fc_16sc", -3.0e9, nan, 0, -32768, -32768},
        {"BQOne32fc_16sc", inf, -inf, 0, 32767, -32768},
    };
    for (const ConversionCase& c : cases) {
        const Step& s = stepNamed(c.step);
        for (int size : pathSizes(s)) {
            SCOPED_TRACE(std::string(c.step) + " size " + std::to_string(size) + " value " + std::to_string(c.re) +
                         ", " + std::to_string(c.im));
            withTypes(s, [&](auto tapsTag, auto dataTag) {
                using T = typename decltype(tapsTag)::type;
                using E = typename decltype(dataTag)::type;
                const auto state = passingState<T>(s, size, {T(c.re), T(c.im)});
                const E zero[2] = {0, 0};
                E y[2];
                T hist[2];
                s.call(zero, y, hist, &state->header, c.scale);
                EXPECT_EQ(y[0], E(c.wantRe));
                EXPECT_EQ(y[1], E(c.wantIm));
            });
        }
    }
}

TEST(ComplexOneSample, AScaleBeyondTheExponentRangeWrapsAsInTheOtherKernels)
{
    // 2^-scale is 1.0 with scale taken off its exponent bits: exact for
    // -1023 <= scale <= 1022 with 64fc taps and -127 <= scale <= 126 with
    // 32fc taps. A scale beyond (outside the contract) wraps around those
    // bits as every other kernel's does, instead of overflowing a signed
    // integer: scale and scale + 4096 (64fc taps) or scale + 512 (32fc taps)
    // give one factor.
    for (const Step& s : kSteps) {
        if (!scaled(s))
            continue;
        const int32_t period = s.taps64 ? 4096 : 512;
        const std::pair<int32_t, int32_t> sameFactor[] = {
            {2, 2 + period}, {-2, -2 - period}, {0, INT32_MIN}, {-1, INT32_MAX}, {1, 1 + 4096 * 524287}};
        for (int size : pathSizes(s)) {
            SCOPED_TRACE(std::string(s.name) + " size " + std::to_string(size));
            withTypes(s, [&](auto tapsTag, auto dataTag) {
                using T = typename decltype(tapsTag)::type;
                using E = typename decltype(dataTag)::type;
                auto output = [&](int32_t scale) {
                    const auto state = passingState<T>(s, size, {T(96), T(-40)});
                    const E zero[2] = {0, 0};
                    E y[2];
                    T hist[2];
                    s.call(zero, y, hist, &state->header, scale);
                    return std::make_pair(y[0], y[1]);
                };
                for (const auto& [inRange, beyond] : sameFactor)
                    EXPECT_EQ(output(beyond), output(inRange)) << beyond << " against " << inRange;
                EXPECT_EQ(output(2), std::make_pair(E(24), E(-10)));
            });
        }
    }
}

TEST(ComplexOneSample, HistorySlotKeepsTheOutputBeforeConversion)
{
    // s = 2, y = (10, -6): the output is (2, -2) (2.5 and -1.5 to even).
    for (const char* name : {"AROne64fc_32sc_64fc", "AROne64fc_16sc_64fc", "AROne32fc_16sc_32fc"}) {
        const Step& s = stepNamed(name);
        for (int size : pathSizes(s)) {
            SCOPED_TRACE(std::string(name) + " size " + std::to_string(size));
            withTypes(s, [&](auto tapsTag, auto dataTag) {
                using T = typename decltype(tapsTag)::type;
                using E = typename decltype(dataTag)::type;
                const auto state = passingState<T>(s, size, {T(10), T(-6)});
                const E zero[2] = {0, 0};
                E y[2];
                T hist[2];
                s.call(zero, y, hist, &state->header, 2);
                EXPECT_EQ(y[0], E(2));
                EXPECT_EQ(y[1], E(-2));
                EXPECT_EQ(hist[0], T(10));
                EXPECT_EQ(hist[1], T(-6));
            });
        }
    }
    // 32fc samples of 64fc taps: 1e39 overflows the float, the slot keeps it.
    const auto state = passingState<double>(stepNamed("AROne64fc_32fc_64fc"), 1, {1.0e39, -1.0e39});
    const float zero[2] = {0, 0};
    float y[2];
    double hist[2];
    kKernels.ownsIIRAROne64fc_32fc_64fc(zero, y, hist, &state->header);
    EXPECT_EQ(y[0], std::numeric_limits<float>::infinity());
    EXPECT_EQ(y[1], -std::numeric_limits<float>::infinity());
    EXPECT_EQ(hist[0], 1.0e39);
    EXPECT_EQ(hist[1], -1.0e39);
}

TEST(ComplexOneSample, ConversionsRoundInTheCallersMode)
{
    // y = (2.5, -2.5): upward (3, -2), downward (2, -3); 1 + 2^-30 as a float.
    const double above1 = 1.0 + std::ldexp(1.0, -30);
    for (const auto& [mode, wantRe, wantIm, wantFloat] :
         {std::tuple{FE_UPWARD, 3, -2, 1.0f + std::ldexp(1.0f, -23)}, std::tuple{FE_DOWNWARD, 2, -3, 1.0f}}) {
        SCOPED_TRACE(mode);
        const auto d = passingState<double>(stepNamed("AROne64fc_32sc"), 1, {2.5, -2.5});
        const auto f = passingState<float>(stepNamed("AROne32fc_16sc"), 1, {2.5f, -2.5f});
        const auto g = passingState<double>(stepNamed("AROne64fc_32fc"), 1, {above1, 0});
        const int32_t zero32[2] = {0, 0};
        const int16_t zero16[2] = {0, 0};
        const float zeroF[2] = {0, 0};
        int32_t y32[2];
        int16_t y16[2];
        float yF[2];
        {
            const RoundingMode rounding(mode);
            kKernels.ownsIIRAROne64fc_32sc(zero32, y32, &d->header, 0);
            kKernels.ownsIIRAROne32fc_16sc(zero16, y16, &f->header, 0);
            kKernels.ownsIIRAROne64fc_32fc(zeroF, yF, &g->header);
        }
        EXPECT_EQ(y32[0], wantRe);
        EXPECT_EQ(y32[1], wantIm);
        EXPECT_EQ(y16[0], wantRe);
        EXPECT_EQ(y16[1], wantIm);
        EXPECT_EQ(yF[0], wantFloat);
    }
}

TEST(ComplexOneSample, OrderZeroMultipliesByB0AndLeavesTheDelayLineAlone)
{
    // b0 = (2, -1) times x = (3, 4): (6 + 4, -3 + 8).
    for (const char* name : {"AROne_64fc", "AROne_32fc"}) {
        const Step& s = stepNamed(name);
        withTypes(s, [&](auto tapsTag, auto) {
            using T = typename decltype(tapsTag)::type;
            const auto state = directState(plainTaps<T>({{T(2), T(-1)}}, {}), {});
            const T x[2] = {T(3), T(4)};
            T y[2];
            s.call(x, y, nullptr, &state->header, 0);
            EXPECT_EQ(y[0], T(10));
            EXPECT_EQ(y[1], T(5));
            EXPECT_TRUE(state->delay.changed().empty());
        });
    }
}

TEST(ComplexOneSample, AnOddPackedOrderWritesItsLastDelayValueWithoutTheZeroBehindIt)
{
    // Order 5, b5 = (-1, 0), a5 = (1, -1), x = y = 0: the real parts of b5*x
    // and -a5*y are both -0, and so is their sum; adding the zero d[5] would
    // make it +0.
    std::vector<Cplx<float>> b(6, {0.0f, 0.0f}), a(5, {0.0f, 0.0f});
    b[0] = {1.0f, 0.0f};
    b[5] = {-1.0f, 0.0f};
    a[4] = {1.0f, -1.0f};
    const auto state = directState(plainTaps<float>(b, a), std::vector<float>(10, 0.0f));
    const float x[2] = {0.0f, 0.0f};
    float y[2];
    kKernels.ownsIIRAROne_32fc(x, y, &state->header);
    EXPECT_EQ(y[0], 0.0f);
    const float last = state->delay.values()[8];
    EXPECT_EQ(last, 0.0f);
    EXPECT_TRUE(std::signbit(last));
}

TEST(ComplexOneSample, ACascadeWithoutSectionsPassesItsInputThrough)
{
    // Counting the sections down with the first before the test would walk
    // 2^32 sections here.
    for (const Step& s : kSteps) {
        if (s.form != Form::Biquad)
            continue;
        SCOPED_TRACE(s.name);
        withTypes(s, [&](auto tapsTag, auto dataTag) {
            using T = typename decltype(tapsTag)::type;
            using E = typename decltype(dataTag)::type;
            const auto state = biquadState<T>({}, {});
            const E x[2] = {E(12), E(-20)};
            E y[2];
            s.call(x, y, nullptr, &state->header, scaled(s) ? 2 : 0);
            EXPECT_EQ(y[0], scaled(s) ? E(3) : E(12));
            EXPECT_EQ(y[1], scaled(s) ? E(-5) : E(-20));
            EXPECT_TRUE(state->delay.changed().empty());
        });
    }
}

TEST(ComplexOneSample, TheSmallCascadeWalkStaysInsideItsDelayLine)
{
    // A delay-line length that is not twice the section count (odd, or too
    // short for a section) ends the walk at the last whole section inside it.
    std::mt19937 rng(3);
    for (const char* name : {"BQOne_32fc", "BQOne32fc_16sc"}) {
        const Step& s = stepNamed(name);
        const std::pair<int, int> walks[] = {{1, 1}, {1, 0}, {2, 3}, {3, 5}, {4, 7}};
        for (const auto& [sections, length] : walks) {
            SCOPED_TRACE(std::string(name) + " length " + std::to_string(length));
            withTypes(s, [&](auto, auto dataTag) {
                using E = typename decltype(dataTag)::type;
                const auto state = biquadState(roundedParts<float>(randomFilterFor(s, sections, rng, 0.9)),
                                               randomSamples<float>(2 * size_t(length), rng));
                state->header.delayLength = length;
                const E x[2] = {E(1), E(2)};
                E y[2];
                s.call(x, y, nullptr, &state->header, 0);
                EXPECT_EQ(state->delay.changed(), indexRange(0, 4 * (length / 2)));
            });
        }
    }
}

}  // namespace complex_one_test
