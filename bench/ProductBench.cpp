// Throughput of the plug-in's block processing against the plain reference
// meter of the tests, on the same stereo signal in the same run.
//
// Product: TLM0029DSP inside its holder (TLMPublicDSP), as the plug-in runs it
// per host block: input copy, parameter hand-over, bypass fader, channel
// gains, both BS.1770 analysers, RMS, peak and windowed-RMS windows, balance,
// gain to target, trim, long-term values with 8x (48 kHz) or 2x (192 kHz)
// true peak, and the meter keys of an attached display (drained between
// blocks, outside the timing, as the render thread would). Reference:
// momentary, short-term, integrated loudness and loudness range over the
// stored signal, sample peak, and true peak by 8x windowed-sinc interpolation
// (16 taps a side) of every sample.

#include "ReferenceMeter.h"

#include "dsp/MeterMessaging.h"
#include "dsp/TLM0029DSP.h"
#include "dsp/TLMPublicDSP.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
constexpr double kSeconds = 30.0;

/** Stereo noise whose level steps every 5 s, with a second of silence. */
reference::Signal testSignal(double fs)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    const auto frames = static_cast<size_t>(kSeconds * fs);
    const double levels[] = {0.6, 0.1, 0.3, 0.05};
    reference::Signal s(2, std::vector<double>(frames));
    for (size_t i = 0; i < frames; ++i)
    {
        const double level = i < size_t(fs) ? 0.0 : levels[(i / size_t(5 * fs)) % 4];
        s[0][i] = level * dist(rng);
        s[1][i] = level * 0.7 * dist(rng);
    }
    return s;
}

/** Every key the product publishes, registered as a display would. */
void attachDisplay(MeterMessaging& meters, float& sink)
{
    using namespace SharedMeterTypes;
    // The sinks only keep the compiler from dropping the work.
    auto keep = [&sink](float v) {
        if (std::isfinite(v))
            sink += v;
    };
    auto point = [keep](const MeterData& d) { keep(static_cast<const DataPoint<float>&>(d).mValue); };
    auto array = [keep](const MeterData& d) { keep(static_cast<const DataArray<float>&>(d).mValues.data()[0]); };
    auto audio = [keep](const MeterData& d) {
        keep(static_cast<float>(static_cast<const TLMAudioBufferMeter<float>&>(d).mFrames));
    };
    for (auto [id, sub] : {std::pair{1, 0}, {1, 1}, {3, 0}, {5, 2}, {6, 0}})
        meters.AddMeterSink<DataPoint<float>>(id, sub, point);
    for (auto [id, length] : {std::pair{2, 3}, {4, 4}, {8, 2}, {10, 3}, {12, 2}, {13, 18}})
        meters.AddMeterSink<DataArray<float>>(id, 0, array, length);
    meters.AddMeterSink<DataArray<float>>(5, 1, array, 2);
    meters.AddMeterSink<TLMAudioBufferMeter<float>>(5, 0, audio, 2u, 8192u);
    meters.AddMeterSink<TLMAudioBufferMeter<float>>(11, 0, audio, 2u, 8192u);
}

/** Seconds the product spends in its blocks (best of three runs). */
double productSeconds(const std::vector<std::vector<float>>& in, double fs, unsigned block, float& sink)
{
    double best = 1e30;
    for (int run = 0; run < 3; ++run)
    {
        auto dsp = std::make_shared<TLM0029DSP>(block, fs, 2u, 2u, 0u);
        TLMPublicDSP holder(dsp, std::vector<TLMAbstractDSP::KRTChannelType>(2), TLMAbstractDSP::KRTWrapperType::VST);
        attachDisplay(*dsp->mMeterMessaging, sink);
        holder.setParameter(TLM0029DSP::MeasurementWindow, 2.0f);
        std::vector<float> outL(block), outR(block);
        float* out[] = {outL.data(), outR.data()};
        const size_t frames = in[0].size();
        Clock::duration spent{};
        for (size_t start = 0, b = 0; start + block <= frames; start += block, ++b)
        {
            const float* ip[] = {in[0].data() + start, in[1].data() + start};
            holder.setParameter(TLM0029DSP::TrimGain, static_cast<float>((b / 200) % 7) - 3.0f);
            const auto t0 = Clock::now();
            holder.processBlock(ip, 2, out, block);
            spent += Clock::now() - t0;
            if (b % 2 == 0)
                dsp->mMeterMessaging->Drain();
            sink += outL[0];
        }
        best = std::min(best, std::chrono::duration<double>(spent).count());
    }
    return best;
}

double referenceSeconds(const reference::Signal& signal, double fs, double& sink)
{
    double best = 1e30;
    for (int run = 0; run < 3; ++run)
    {
        const auto t0 = Clock::now();
        const reference::Loudness l = reference::measure(signal, fs);
        sink += l.integrated + l.range + reference::samplePeak(signal) + reference::truePeak(signal, 8, 16, 0.0);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}
} // namespace

int main()
{
    std::printf("product DSP block processing against the reference meter, stereo, %g s of signal (best of 3)\n",
                kSeconds);
    float productSink = 0.0f;
    double referenceSink = 0.0;
    for (double fs : {48000.0, 192000.0})
    {
        const reference::Signal signal = testSignal(fs);
        std::vector<std::vector<float>> in(2);
        for (int c = 0; c < 2; ++c)
            in[c].assign(signal[c].begin(), signal[c].end());
        const double reference = referenceSeconds(signal, fs, referenceSink);
        std::printf("  %6.0f Hz  reference (M, S, I, LRA, sample peak, 8x true peak): %9.2f ms %7.1fx real time\n",
                    fs, reference * 1e3, kSeconds / reference);
        for (unsigned block : {512u, 64u})
        {
            const double product = productSeconds(in, fs, block, productSink);
            std::printf("  %6.0f Hz  product, %3u-frame blocks:                         %9.2f ms %7.1fx real time"
                        "   throughput ratio product / reference: %.2f\n",
                        fs, block, product * 1e3, kSeconds / product, reference / product);
        }
    }
    std::printf("  (checksums %g %g)\n", productSink, referenceSink);
    return 0;
}
