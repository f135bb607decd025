// Times every variant of the IIR engine against a plain scalar biquad loop
// (transposed direct form II, one sample at a time through every section) in
// the same run, for 1 to 8 sections and blocks of 32 to 4096 samples, and
// prints plain time / variant time. Each figure is the best of several
// repetitions over the same signal, to keep a shared machine's noise out.
#include "iir/IIRVariants.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

const IIRVariantTable* const kVariants[4] = {&iirVariantSse, &iirVariantAvx, &iirVariantAvx2, &iirVariantAvx512};
constexpr size_t kSignal = 1 << 17;
constexpr int kRepetitions = 9;

template <typename T>
struct Api;

template <>
struct Api<float> {
    using State = IIRState_32f;
    static const char* name() { return "float"; }
    static int32_t size(const IIRVariantTable& v, int32_t n, int32_t* s) { return v.entry.fltsIIRGetStateSize_BiQuad_32f(n, s); }
    static int32_t init(const IIRVariantTable& v, State** st, const float* t, int32_t n, uint8_t* b) { return v.entry.fltsIIRInit_BiQuad_32f(st, t, n, nullptr, b); }
    static int32_t filter(const IIRVariantTable& v, float* x, int32_t len, State* st) { return v.entry.fltsIIR_32f_I(x, len, st); }
};

template <>
struct Api<double> {
    using State = IIRState_64f;
    static const char* name() { return "double"; }
    static int32_t size(const IIRVariantTable& v, int32_t n, int32_t* s) { return v.entry.fltsIIRGetStateSize_BiQuad_64f(n, s); }
    static int32_t init(const IIRVariantTable& v, State** st, const double* t, int32_t n, uint8_t* b) { return v.entry.fltsIIRInit_BiQuad_64f(st, t, n, nullptr, b); }
    static int32_t filter(const IIRVariantTable& v, double* x, int32_t len, State* st) { return v.entry.fltsIIR_64f_I(x, len, st); }
};

/// The baseline: what a straightforward implementation does.
template <typename T>
class PlainBiquads {
public:
    explicit PlainBiquads(const std::vector<T>& taps) : taps_(taps), state_(taps.size() / 3, T(0)) {}

    void process(T* x, int32_t len)
    {
        const size_t sections = taps_.size() / 6;
        for (int32_t i = 0; i < len; ++i) {
            T in = x[i];
            for (size_t k = 0; k < sections; ++k) {
                const T* c = &taps_[6 * k];
                T* s = &state_[2 * k];
                const T y = c[0] * in + s[0];
                s[0] = c[1] * in - c[4] * y + s[1];
                s[1] = c[2] * in - c[5] * y;
                in = y;
            }
            x[i] = in;
        }
    }

private:
    std::vector<T> taps_;
    std::vector<T> state_;
};

template <typename T>
std::vector<T> testTaps(int sections)
{
    std::mt19937 rng{uint32_t(sections)};
    std::uniform_real_distribution<double> radius(0.5, 0.95);
    std::uniform_real_distribution<double> angle(0.1, 3.0);
    std::vector<T> taps;
    for (int k = 0; k < sections; ++k) {
        const double r = radius(rng);
        const double row[6] = {0.3, -0.2, 0.1, 1.0, -2.0 * r * std::cos(angle(rng)), r * r};
        for (double v : row)
            taps.push_back(T(v));
    }
    return taps;
}

/// Best time in seconds of filtering the signal in blocks with `process`.
template <typename T, typename Process>
double bestTime(const std::vector<T>& signal, int32_t block, Process&& process)
{
    std::vector<T> work(signal.size());
    double best = 1e30;
    for (int rep = 0; rep < kRepetitions; ++rep) {
        work = signal;
        const auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < work.size(); i += size_t(block))
            process(work.data() + i, block);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count());
    }
    return best;
}

template <typename T>
double ratio(const std::vector<T>& taps, const IIRVariantTable& variant, const std::vector<T>& signal, int32_t block)
{
    const int32_t sections = int32_t(taps.size() / 6);
    PlainBiquads<T> plain(taps);
    const double plainTime = bestTime(signal, block, [&](T* x, int32_t len) { plain.process(x, len); });
    int32_t size = 0;
    Api<T>::size(variant, sections, &size);
    auto* buffer = static_cast<uint8_t*>(variant.entry.fltsMalloc_8u(size));
    typename Api<T>::State* state = nullptr;
    Api<T>::init(variant, &state, taps.data(), sections, buffer);
    const double engineTime = bestTime(signal, block, [&](T* x, int32_t len) { Api<T>::filter(variant, x, len, state); });
    variant.entry.fltsFree(buffer);
    return plainTime / engineTime;
}

template <typename T>
void biquadTable(double* kWeightingRatios)
{
    std::vector<T> signal(kSignal);
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> dist(-1, 1);
    for (T& v : signal)
        v = T(dist(rng));
    std::printf("\nBiquad cascades, %s: plain scalar loop time / variant time\n", Api<T>::name());
    std::printf("sections  block      sse      avx     avx2   avx512\n");
    for (int sections = 1; sections <= 8; ++sections) {
        const std::vector<T> taps = testTaps<T>(sections);
        for (int32_t block = 32; block <= 4096; block *= 2) {
            std::printf("%8d %6d", sections, block);
            for (int v = 0; v < 4; ++v) {
                const double r = ratio(taps, *kVariants[v], signal, block);
                std::printf(" %8.2f", r);
                if (kWeightingRatios != nullptr && sections == 2 && block == 512)
                    kWeightingRatios[v] = r;
            }
            std::printf("\n");
        }
    }
}

}  // namespace

int main()
{
    double kWeighting[4] = {};
    biquadTable<float>(kWeighting);
    biquadTable<double>(nullptr);
    std::printf("\nTwo-section float cascade (K-weighting) on 512-sample blocks, target >= 2.00 on avx2 and avx512:\n");
    for (int v = 0; v < 4; ++v)
        std::printf("  %-8s %.2f\n", kVariants[v]->name, kWeighting[v]);
    return 0;
}
