// What preparing the product DSP costs at each host sample rate: the time to
// build it (what prepareToPlay waits for), the heap it holds, the true-peak
// converter it builds (oversampling factor and filter taps) and how fast it
// then processes, each as a ratio to 48 kHz measured in the same run. A rate
// a host reports with a fraction (44100.5 Hz) must cost what its standard
// rate costs.

#include "dsp/TLM0029DSP.h"
#include "dsp/TLMPublicDSP.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
constexpr unsigned kBlock = 512;

/** Bytes the allocator has handed out and not taken back. */
size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

struct Preparation
{
    double seconds = 1e30; // best of the runs
    size_t bytes = 0;
    unsigned factor = 0;
    unsigned taps = 0;
    double realTime = 0.0; // seconds of audio per second of processing
};

Preparation measure(double fs)
{
    Preparation p;
    for (int run = 0; run < 3; ++run)
    {
        const size_t before = heapInUse();
        const auto t0 = Clock::now();
        auto dsp = std::make_shared<TLM0029DSP>(kBlock, fs, 2u, 2u, 0u);
        p.seconds = std::min(p.seconds, std::chrono::duration<double>(Clock::now() - t0).count());
        p.bytes = heapInUse() - before;
        p.factor = dsp->mLongTerm.factor();
        p.taps = dsp->mLongTerm.converter().taps();
        if (run > 0)
            continue;

        // One second of stereo noise in 512-frame blocks, as the plug-in runs it.
        TLMPublicDSP holder(dsp, std::vector<TLMAbstractDSP::KRTChannelType>(2), TLMAbstractDSP::KRTWrapperType::VST);
        const size_t frames = static_cast<size_t>(fs);
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        std::vector<std::vector<float>> in(2, std::vector<float>(frames)), out = in;
        for (auto& ch : in)
            for (float& v : ch)
                v = noise(rng);
        const auto t1 = Clock::now();
        for (size_t start = 0; start < frames; start += kBlock)
        {
            const unsigned n = static_cast<unsigned>(std::min<size_t>(kBlock, frames - start));
            const float* ip[2] = {in[0].data() + start, in[1].data() + start};
            float* op[2] = {out[0].data() + start, out[1].data() + start};
            holder.processBlock(ip, 2, op, n);
        }
        p.realTime = 1.0 / std::chrono::duration<double>(Clock::now() - t1).count();
    }
    return p;
}
} // namespace

int main()
{
    std::printf("product DSP preparation per host rate, stereo, %u-frame blocks (time best of 3); ratios to 48 kHz\n",
                kBlock);
    const Preparation base = measure(48000.0);
    for (double fs : {44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 44100.5})
    {
        const Preparation p = fs == 48000.0 ? base : measure(fs);
        std::printf("  %9.1f Hz  x%-2u %4u taps  prepare %8.2f ms (%5.2fx)  heap %7.2f MB (%5.2fx)"
                    "  processing %6.1fx real time (%5.2fx)\n",
                    fs, p.factor, p.taps, p.seconds * 1e3, p.seconds / base.seconds, p.bytes / 1048576.0,
                    double(p.bytes) / double(base.bytes), p.realTime, p.realTime / base.realTime);
    }
    return 0;
}
