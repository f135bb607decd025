// Times every variant of the IIR engine against plain scalar loops in the same
// run and prints plain time / variant time:
// - biquad cascades against a transposed-direct-form-II loop (one sample at a
//   time through every section), 1 to 8 sections, blocks of 32 to 4096;
// - direct-form filters of order 2, 4 and 8 against a transposed direct-form
//   loop of that order, blocks of 1024 (states from the tests' builder).
// Each figure is the best of several repetitions over the same signal, to
// keep a shared machine's noise out.
#include "IIRTestSupport.h"
#include "TestStates.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using iirtest::Api;
using iirtest::BiquadState;
using iirtest::kVariants;

constexpr size_t kSignal = 1 << 17;
constexpr int kRepetitions = 9;

/// The baseline: what a straightforward implementation does (taps with a0 = 1).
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
    PlainBiquads<T> plain(taps);
    const double plainTime = bestTime(signal, block, [&](T* x, int32_t len) { plain.process(x, len); });
    BiquadState<T> state(variant, taps);
    const double engineTime =
        bestTime(signal, block, [&](T* x, int32_t len) { Api<T>::filter(variant, x, len, state.get()); });
    return plainTime / engineTime;
}

template <typename T>
void biquadTable()
{
    const std::vector<T> signal = iirtest::noise<T>(kSignal, 1);
    std::printf("\nBiquad cascades, %s: plain scalar loop time / variant time\n", sizeof(T) == 4 ? "float" : "double");
    std::printf("sections  block      sse      avx     avx2   avx512\n");
    for (int sections = 1; sections <= 8; ++sections) {
        std::mt19937 rng{uint32_t(sections)};
        const std::vector<T> taps = iirtest::randomTaps<T>(sections, rng, false);
        for (int32_t block = 32; block <= 4096; block *= 2) {
            std::printf("%8d %6d", sections, block);
            for (int v = 0; v < 4; ++v)
                std::printf(" %8.2f", ratio(taps, *kVariants[v], signal, block));
            std::printf("\n");
        }
    }
}

/// The baseline for direct forms: y = b0*x + d0, d(i) = b(i+1)*x - a(i+1)*y + d(i+1).
template <typename T>
class PlainDirectForm {
public:
    PlainDirectForm(const std::vector<T>& b, const std::vector<T>& a) : b_(b), a_(a), d_(b.size(), T(0)) {}

    void process(T* x, int32_t len)
    {
        const size_t order = a_.size();
        for (int32_t n = 0; n < len; ++n) {
            const T in = x[n];
            const T y = b_[0] * in + d_[0];
            for (size_t i = 0; i < order; ++i)
                d_[i] = b_[i + 1] * in - a_[i] * y + d_[i + 1];
            x[n] = y;
        }
    }

private:
    std::vector<T> b_, a_, d_;
};

template <typename T>
void directFormTable()
{
    const std::vector<T> signal = iirtest::noise<T>(kSignal, 3);
    std::printf("\nDirect-form filters, %s, blocks of 1024: plain scalar loop time / variant time\n",
                sizeof(T) == 4 ? "float" : "double");
    std::printf("   order      sse      avx     avx2   avx512\n");
    for (int order : {2, 4, 8}) {
        std::mt19937 rng{uint32_t(order)};
        const auto [b, a] = iirtest::randomDirectForm<T>(order, 0.7, rng);
        std::printf("%8d", order);
        for (int v = 0; v < 4; ++v) {
            PlainDirectForm<T> plain(b, a);
            const double plainTime = bestTime(signal, 1024, [&](T* x, int32_t len) { plain.process(x, len); });
            iirtest::DirectFormState<T> state(b, a, iirtest::directMatrixFor(v, order));
            const double engineTime = bestTime(
                signal, 1024, [&](T* x, int32_t len) { Api<T>::filter(*kVariants[v], x, len, state.get()); });
            std::printf(" %8.2f", plainTime / engineTime);
        }
        std::printf("\n");
    }
}

}  // namespace

int main()
{
    biquadTable<float>();
    biquadTable<double>();
    directFormTable<float>();
    directFormTable<double>();
    std::printf("\nK-weighting (two-section float cascade) on 512-sample blocks, target >= 2.00 on avx2_ and avx512_:\n");
    const std::vector<float> signal = iirtest::noise<float>(kSignal, 2);
    for (int v = 0; v < 4; ++v)
        std::printf("  %-8s %.2f\n", kVariants[v]->name, ratio(iirtest::kWeightingTaps<float>(), *kVariants[v], signal, 512));
    return 0;
}
