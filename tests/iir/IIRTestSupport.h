#pragma once
// Helpers of the IIR engine tests: the variant tables, states built by a
// chosen variant, test filters, long-double reference filters and signals.
#include "iir/IIREngine.h"
#include "iir/IIRState.h"
#include "iir/IIRVariants.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace iirtest {

/// The four variants in index order.
extern const IIRVariantTable* const kVariants[4];

/// gtest parameter name of a variant index.
std::string variantName(int index);

/// Entry points of one precision, so tests can be written once for both.
template <typename T>
struct Api;

template <>
struct Api<float> {
    using State = IIRState_32f;
    static constexpr double kTolerance = 1e-5;
    static int32_t stateSize(const IIRVariantTable& v, int32_t n, int32_t* size) { return v.entry.fltsIIRGetStateSize_BiQuad_32f(n, size); }
    static int32_t init(const IIRVariantTable& v, State** s, const float* taps, int32_t n, const float* dly, uint8_t* buf) { return v.entry.fltsIIRInit_BiQuad_32f(s, taps, n, dly, buf); }
    static int32_t setDly(const IIRVariantTable& v, State* s, const float* dly) { return v.entry.fltsIIRSetDlyLine_32f(s, dly); }
    static int32_t getDly(const IIRVariantTable& v, const State* s, float* dly) { return v.entry.fltsIIRGetDlyLine_32f(s, dly); }
    static int32_t filter(const IIRVariantTable& v, float* x, int32_t len, State* s) { return v.entry.fltsIIR_32f_I(x, len, s); }
};

template <>
struct Api<double> {
    using State = IIRState_64f;
    static constexpr double kTolerance = 1e-12;
    static int32_t stateSize(const IIRVariantTable& v, int32_t n, int32_t* size) { return v.entry.fltsIIRGetStateSize_BiQuad_64f(n, size); }
    static int32_t init(const IIRVariantTable& v, State** s, const double* taps, int32_t n, const double* dly, uint8_t* buf) { return v.entry.fltsIIRInit_BiQuad_64f(s, taps, n, dly, buf); }
    static int32_t setDly(const IIRVariantTable& v, State* s, const double* dly) { return v.entry.fltsIIRSetDlyLine_64f(s, dly); }
    static int32_t getDly(const IIRVariantTable& v, const State* s, double* dly) { return v.entry.fltsIIRGetDlyLine_64f(s, dly); }
    static int32_t filter(const IIRVariantTable& v, double* x, int32_t len, State* s) { return v.entry.fltsIIR_64f_I(x, len, s); }
};

/// A biquad state built by one variant in a buffer from that variant's
/// fltsMalloc_8u; frees the buffer on destruction.
template <typename T>
class BiquadState {
public:
    BiquadState(const IIRVariantTable& variant, const std::vector<T>& taps, const T* delayLine = nullptr);
    ~BiquadState();
    BiquadState(const BiquadState&) = delete;
    BiquadState& operator=(const BiquadState&) = delete;

    typename Api<T>::State* get() const { return state_; }
    int32_t status() const { return status_; }
    int32_t sections() const { return sections_; }

private:
    const IIRVariantTable& variant_;
    uint8_t* buffer_ = nullptr;
    typename Api<T>::State* state_ = nullptr;
    int32_t status_ = 0;
    int32_t sections_ = 0;
};

/// Filters `signal` in place through the state in calls of the given lengths
/// (cycled until the signal ends). Returns the first non-zero status.
template <typename T>
int32_t filterInCalls(const IIRVariantTable& variant, typename Api<T>::State* state, std::vector<T>& signal,
                      const std::vector<int32_t>& lengths);

/// Random stable biquad taps, six per section: poles of radius 0.3 to 0.9,
/// and a0 of 1, or (when `scaleA0`) a random a0 for every other section.
template <typename T>
std::vector<T> randomTaps(int sections, std::mt19937& rng, bool scaleA0 = true);

/// The two-section K-weighting filter at 48 kHz (shelf, then high-pass).
template <typename T>
std::vector<T> kWeightingTaps();

/// Transposed direct form II cascade in long double over the taps as stored
/// in T, from the given delay line (two values per section) or from rest.
template <typename T>
std::vector<long double> referenceCascade(const std::vector<T>& taps, const std::vector<T>& input,
                                          const std::vector<long double>& delay = {});

/// The same cascade computed directly in T, sample by sample (normalised by
/// 1/a0 in T): what a plain implementation in that precision achieves.
template <typename T>
std::vector<T> plainCascade(const std::vector<T>& taps, const std::vector<T>& input);

/// Largest |y - reference| divided by the largest |reference|.
template <typename T>
double relativeError(const std::vector<T>& y, const std::vector<long double>& reference);

/// Uniform white noise in [-1, 1).
template <typename T>
std::vector<T> noise(size_t length, uint32_t seed);

/// Call lengths that cover 1 .. 4096: half of them short (1 .. 4 * sections
/// + 4, around the switch between the kernels), half spread log-uniformly.
std::vector<int32_t> randomCallLengths(size_t count, int sections, std::mt19937& rng);

/// Bitwise equality of two sample arrays (NaNs compare by bits).
template <typename T>
bool bitIdentical(const std::vector<T>& a, const std::vector<T>& b);

// ---- template definitions ----

template <typename T>
BiquadState<T>::BiquadState(const IIRVariantTable& variant, const std::vector<T>& taps, const T* delayLine)
    : variant_(variant), sections_(int32_t(taps.size() / 6))
{
    int32_t size = 0;
    status_ = Api<T>::stateSize(variant, sections_, &size);
    if (status_ != 0)
        return;
    buffer_ = static_cast<uint8_t*>(variant.entry.fltsMalloc_8u(size));
    status_ = Api<T>::init(variant, &state_, taps.data(), sections_, delayLine, buffer_);
}

template <typename T>
BiquadState<T>::~BiquadState()
{
    variant_.entry.fltsFree(buffer_);
}

template <typename T>
int32_t filterInCalls(const IIRVariantTable& variant, typename Api<T>::State* state, std::vector<T>& signal,
                      const std::vector<int32_t>& lengths)
{
    size_t done = 0;
    for (size_t call = 0; done < signal.size(); ++call) {
        const int32_t len = int32_t(std::min<size_t>(size_t(lengths[call % lengths.size()]), signal.size() - done));
        if (const int32_t status = Api<T>::filter(variant, signal.data() + done, len, state); status != 0)
            return status;
        done += size_t(len);
    }
    return 0;
}

template <typename T>
std::vector<T> randomTaps(int sections, std::mt19937& rng, bool scaleA0)
{
    std::uniform_real_distribution<double> radius(0.3, 0.9);
    std::uniform_real_distribution<double> angle(0.0, 3.14159);
    std::uniform_real_distribution<double> zero(-1.2, 1.2);
    std::uniform_real_distribution<double> scale(0.5, 2.0);
    std::vector<T> taps;
    for (int k = 0; k < sections; ++k) {
        const double r = radius(rng);
        const double theta = angle(rng);
        const double z1 = zero(rng);
        const double z2 = zero(rng);
        const double a0 = (scaleA0 && k % 2 == 1) ? scale(rng) : 1.0;
        // Numerator gain keeps the cascade's level near unity.
        const double gain = (1.0 - r) * (1.0 - r) + 0.1;
        const double row[6] = {gain, -gain * (z1 + z2), gain * z1 * z2, 1.0, -2.0 * r * std::cos(theta), r * r};
        for (int i = 0; i < 6; ++i)
            taps.push_back(T(row[i] * a0));
    }
    return taps;
}

template <typename T>
std::vector<T> kWeightingTaps()
{
    return {T(1.53512485958697), T(-2.69169618940638), T(1.19839281085285), T(1), T(-1.69065929318241),
            T(0.73248077421585), T(1),  T(-2), T(1), T(1), T(-1.99004745483398), T(0.99007225036621)};
}

template <typename T>
std::vector<long double> referenceCascade(const std::vector<T>& taps, const std::vector<T>& input,
                                          const std::vector<long double>& delay)
{
    const size_t sections = taps.size() / 6;
    std::vector<long double> s = delay.empty() ? std::vector<long double>(2 * sections, 0.0L) : delay;
    std::vector<long double> out(input.size());
    for (size_t i = 0; i < input.size(); ++i) {
        long double x = input[i];
        for (size_t k = 0; k < sections; ++k) {
            const T* t = &taps[6 * k];
            const long double a0 = t[3];
            const long double y = (t[0] / a0) * x + s[2 * k];
            s[2 * k] = (t[1] / a0) * x - (t[4] / a0) * y + s[2 * k + 1];
            s[2 * k + 1] = (t[2] / a0) * x - (t[5] / a0) * y;
            x = y;
        }
        out[i] = x;
    }
    return out;
}

template <typename T>
std::vector<T> plainCascade(const std::vector<T>& taps, const std::vector<T>& input)
{
    const size_t sections = taps.size() / 6;
    std::vector<T> s(2 * sections, T(0));
    std::vector<T> out(input.size());
    for (size_t i = 0; i < input.size(); ++i) {
        T x = input[i];
        for (size_t k = 0; k < sections; ++k) {
            const T* t = &taps[6 * k];
            const T r = T(1) / t[3];
            const T y = (t[0] * r) * x + s[2 * k];
            s[2 * k] = (t[1] * r) * x - (t[4] * r) * y + s[2 * k + 1];
            s[2 * k + 1] = (t[2] * r) * x - (t[5] * r) * y;
            x = y;
        }
        out[i] = x;
    }
    return out;
}

template <typename T>
double relativeError(const std::vector<T>& y, const std::vector<long double>& reference)
{
    long double peak = 0;
    long double worst = 0;
    for (size_t i = 0; i < y.size(); ++i) {
        peak = std::max(peak, std::fabs(reference[i]));
        const long double diff = std::fabs((long double)y[i] - reference[i]);
        worst = std::isnan((double)diff) ? INFINITY : std::max(worst, diff);
    }
    return double(worst / (peak > 0 ? peak : 1));
}

template <typename T>
std::vector<T> noise(size_t length, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<T> out(length);
    for (T& v : out)
        v = T(dist(rng));
    return out;
}

template <typename T>
bool bitIdentical(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

}  // namespace iirtest
