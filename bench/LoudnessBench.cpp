// Throughput of the whole loudness analysis against the plain reference meter
// of the tests, on the same stereo 48 kHz signal in the same run.
//
// Product chain, in 512-frame blocks as a host would deliver them: the
// short-window analyser (momentary, short-term, maxima), per-channel 1 s / 3 s
// RMS and 300 ms windowed RMS, the 150 ms / 1 s / 3 s sample-peak windows, the
// long-term analyser (integrated, loudness range), the silence detector and
// the long-term meter (long-term RMS, balance, sample peak, 8x true peak and
// its windows). Reference: K-weighting, momentary, short-term, integrated and
// loudness range over the stored signal, sample peak, and true peak by 4x
// windowed-sinc interpolation of every sample.

#include "LoudnessTestSignals.h"
#include "ReferenceMeter.h"

#include "dsp/TLM0029LongTermMeter.h"
#include "dsp/TLM0029ShortMomCalc.h"
#include "dsp/TLM0029SilenceDetector.h"
#include "dsp/TLM0029WindowedRMS.h"
#include "dsp/TLMBS1770Analyzer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace
{
constexpr double kRate = 48000.0;
constexpr unsigned kBlock = 512;
constexpr double kSeconds = 60.0;

/** The product's metering chain for two channels. */
struct ProductChain
{
    ProductChain()
        : shortTerm(2, kBlock, kRate, {TLMBS1770::Momentary, TLMBS1770::ShortTerm, TLMBS1770::MaxMomentary,
                                        TLMBS1770::MaxShortTerm}),
          longTerm(2, kBlock, kRate, {TLMBS1770::Integrated, TLMBS1770::LoudnessRange}),
          windowed{TLM0029WindowedRMS(kBlock, 0, 0, 0, kRate), TLM0029WindowedRMS(kBlock, 0, 0, 0, kRate)},
          rms{TLM0029RMSShortMomCalc({1000, 3000}, 0, kRate), TLM0029RMSShortMomCalc({1000, 3000}, 0, kRate)},
          peak({150, 1000, 3000}, 0, kRate),
          silence(kBlock, kRate, 2),
          meter(2, kBlock, kRate),
          trim(meter, 1.0),
          channel{testsignals::View(1), testsignals::View(1)}
    {
        silence.setThreshold(-192.66, 1.0);
        silence.setCallback([this](TLMAudioBuffer<double>& segment, unsigned frames, bool silent) {
            meter.process(segment, frames, silent, trim.gain);
        });
    }

    void process(TLMAudioBuffer<double>& block, unsigned n)
    {
        shortTerm.process(&block, n);
        sink += shortTerm.getResults()[TLMBS1770::Momentary].value;
        for (unsigned c = 0; c < 2; ++c)
        {
            channel[c].buffer.mChannels[0] = block.mChannels[c];
            windowed[c].feed(channel[c].buffer, n);
            rms[c].process(channel[c].buffer, n);
            sink += windowed[c].rms() + rms[c].getResults()[0];
        }
        peak.process(block, n);
        sink += peak.getResults()[0];
        longTerm.process(&block, n);
        sink += longTerm.getResults()[TLMBS1770::Integrated].value;
        silence.process(block, n);
        sink += float(meter.truePeakDb());
    }

    TLMBS1770::Analyzer<float> shortTerm, longTerm;
    TLM0029WindowedRMS windowed[2];
    TLM0029RMSShortMomCalc rms[2];
    TLM0029PeakShortMomCalc peak;
    TLM0029SilenceDetector silence;
    TLM0029LongTermMeter meter;
    testsignals::TrimGain trim;
    testsignals::View channel[2];
    float sink = 0.0f;
};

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
        ProductChain chain;
        testsignals::forEachBlock(signal, kBlock,
                                  [&](TLMAudioBuffer<double>& block, unsigned n) { chain.process(block, n); });
        productSink += chain.sink + chain.longTerm.rawValue(TLMBS1770::LoudnessRange);
    });
    const double reference = bestSeconds(3, [&] {
        const reference::Loudness l = reference::measure(signal, kRate);
        double samplePeak = 0.0;
        for (const auto& ch : signal)
            for (double v : ch)
                samplePeak = std::max(samplePeak, std::fabs(v));
        referenceSink += l.integrated + l.range + samplePeak + reference::truePeak(signal, 4, 16, 0.0);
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
