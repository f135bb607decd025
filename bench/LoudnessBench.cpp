// Throughput of the whole loudness analysis against the plain reference meter
// of the tests, on the same stereo 48 kHz signal in the same run.
//
// Product: the whole metering chain of MeteringChain.h (both analysers, RMS
// and peak windows, silence detector, long-term meter with 8x true peak) in
// 512-frame blocks as a host would deliver them. Reference: K-weighting, momentary, short-term, integrated and
// loudness range over the stored signal, sample peak, and true peak by 4x
// windowed-sinc interpolation of every sample.

#include "MeteringChain.h"
#include "ReferenceMeter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <cmath>

namespace
{
constexpr double kRate = 48000.0;
constexpr unsigned kBlock = 512;
constexpr double kSeconds = 60.0;

double bestSeconds(int runs, const std::function<void()>& fn)
{
    double best = 1e30;
    for (int r = 0; r < runs; ++r)
    {
        const auto start = std::chrono::steady_clock::now();
        fn();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}
} // namespace

int main()
{
    // Noise whose level steps every 5 s, with a second of silence in each minute.
    testsignals::Signal signal = testsignals::bandLimitedNoise(kRate, kSeconds, 0.5, 2, 1, 0.4);
    const double levels[] = {0.6, 0.1, 0.3, 0.05};
    for (auto& ch : signal)
        for (size_t i = 0; i < ch.size(); ++i)
            ch[i] *= (i % size_t(60 * kRate)) < size_t(kRate) ? 0.0 : levels[(i / size_t(5 * kRate)) % 4];

    double productSink = 0.0, referenceSink = 0.0;
    const double product = bestSeconds(3, [&] {
        testsignals::MeteringChain chain(kBlock, kRate);
        testsignals::forEachBlock(signal, kBlock,
                                  [&](TLMAudioBuffer<double>& block, unsigned n) { chain.process(block, n); });
        productSink += chain.sink + chain.longTerm.rawValue(TLMBS1770::LoudnessRange);
    });
    const double reference = bestSeconds(3, [&] {
        const reference::Loudness l = reference::measure(signal, kRate);
        referenceSink += l.integrated + l.range + reference::samplePeak(signal) + reference::truePeak(signal, 4, 16, 0.0);
    });

    std::printf("loudness analysis, stereo 48 kHz, %g s in %u-frame blocks (best of 3)\n", kSeconds, kBlock);
    std::printf("  product chain (M, S, maxima, I, LRA, RMS windows, peak windows, 8x true peak): %8.2f ms  %7.1fx real time\n",
                product * 1e3, kSeconds / product);
    std::printf("  plain reference (M, S, I, LRA, sample peak, 4x true peak):                     %8.2f ms  %7.1fx real time\n",
                reference * 1e3, kSeconds / reference);
    std::printf("  throughput ratio product / reference: %.2f\n", reference / product);
    std::printf("  (checksums %g %g)\n", productSink, referenceSink);
    return 0;
}
