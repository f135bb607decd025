// Measures, in one run, the convolver's two paths at output counts around the
// crossover that TLMConv computes from its cost estimate (the faster path
// should change near it), and the engine-backed biquad cascade against the
// portable recursion on the K-weighting-sized cascade of two sections.
#include "dsp/TLMConv.h"

#include "vector/vTLM_biquad.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{

std::vector<float> noise(std::size_t n)
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (auto& v : x)
        v = d(rng);
    return x;
}

// Arguments: response length, output count relative to the crossover in
// percent, path (0 direct, 1 FFT).
void convolution(benchmark::State& state)
{
    const unsigned hLength = static_cast<unsigned>(state.range(0));
    TLMConv<float> conv(hLength);
    const auto h = noise(hLength);
    conv.setH(h.data(), hLength, false);
    const unsigned crossover = conv.mDirectBelow;
    const unsigned count = std::max(1u, static_cast<unsigned>(crossover * state.range(1) / 100));
    conv.mDirectBelow = state.range(2) == 0 ? std::numeric_limits<unsigned>::max() : 0u;
    const auto in = noise(count + hLength);
    std::vector<float> out(count);
    for (auto _ : state)
    {
        conv.process(in.data(), out.data(), count);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetLabel(std::string(state.range(2) == 0 ? "direct" : "fft") + ", crossover " + std::to_string(crossover));
}
BENCHMARK(convolution)->ArgsProduct({{64, 385}, {50, 100, 200}, {0, 1}});

template <typename Cascade>
void cascade(benchmark::State& state)
{
    const double rows[] = {1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241,
                           0.73248077421585, 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621};
    Cascade c(2);
    c.setCoefficients(2, rows);
    auto block = noise(512);
    for (auto _ : state)
    {
        c.process(block.data(), 512);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK_TEMPLATE(cascade, vTLM_biquad::Scalar<float>);
BENCHMARK_TEMPLATE(cascade, vTLM_biquad::Vectorized<float>);

} // namespace

BENCHMARK_MAIN();
