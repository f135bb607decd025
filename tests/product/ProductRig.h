#pragma once
// The product DSP inside its host-side holder, driven as the plug-in drives
// it: parameter values through setParameter, then blocks of float audio.
// Signals are channels x frames of float.

#include "dsp/MeterMessaging.h"
#include "dsp/TLM0029DSP.h"
#include "dsp/TLMPublicDSP.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace product_test
{
using Signal = std::vector<std::vector<float>>;
using P = TLM0029DSP::Parameter;

constexpr double kPi = 3.14159265358979323846;

/** A sine of freq Hz and peak amplitude per channel (one entry per channel). */
inline Signal sine(double fs, double freq, double seconds, std::vector<double> amplitudes, double phaseDeg = 0.0)
{
    const size_t frames = static_cast<size_t>(std::llround(seconds * fs));
    Signal s(amplitudes.size(), std::vector<float>(frames));
    for (size_t c = 0; c < amplitudes.size(); ++c)
        for (size_t i = 0; i < frames; ++i)
            s[c][i] = static_cast<float>(amplitudes[c] *
                                         std::sin(2.0 * kPi * freq * double(i) / fs + phaseDeg * kPi / 180.0));
    return s;
}

/** Constant values per channel. */
inline Signal constant(size_t frames, std::vector<float> values)
{
    Signal s;
    for (float v : values)
        s.emplace_back(frames, v);
    return s;
}

struct Rig
{
    explicit Rig(unsigned block = 512, double fs = 48000.0, unsigned inputs = 2, unsigned outputs = 2)
        : dsp(std::make_shared<TLM0029DSP>(block, fs, inputs, outputs, 0u)),
          holder(dsp, std::vector<TLMAbstractDSP::KRTChannelType>(inputs), TLMAbstractDSP::KRTWrapperType::VST),
          block(block),
          fs(fs)
    {
    }

    void set(unsigned index, float value) { holder.setParameter(index, value); }

    /** Glides of channel gains, mono sum and trim switched off (changes are
        immediate). */
    void glidesOff()
    {
        set(P::TrimUpGlide, 10.0f);
        set(P::TrimDownGlide, 10.0f);
    }

    /** Runs the signal in blocks of `block` frames and returns the output. */
    Signal run(const Signal& in, unsigned blockFrames = 0)
    {
        const unsigned step = blockFrames != 0 ? blockFrames : block;
        const size_t frames = in.empty() ? 0 : in[0].size();
        const unsigned outputs = dsp->mNumOutputs;
        Signal out(outputs, std::vector<float>(frames));
        std::vector<const float*> ip(in.size());
        std::vector<float*> op(outputs);
        for (size_t start = 0; start < frames; start += step)
        {
            const unsigned n = static_cast<unsigned>(std::min<size_t>(step, frames - start));
            for (size_t c = 0; c < in.size(); ++c)
                ip[c] = in[c].data() + start;
            for (unsigned c = 0; c < outputs; ++c)
                op[c] = out[c].data() + start;
            holder.processBlock(ip.data(), static_cast<unsigned>(in.size()), op.data(), n);
            if (afterBlock)
                afterBlock();
        }
        return out;
    }

    /** Runs `seconds` of silence. */
    Signal silence(double seconds) { return run(constant(static_cast<size_t>(seconds * fs), std::vector<float>(dsp->mNumInputs, 0.0f))); }

    std::shared_ptr<TLM0029DSP> dsp;
    TLMPublicDSP holder;
    std::function<void()> afterBlock; ///< run after every block (a display's drain)
    unsigned block;
    double fs;
};

/** Records the values that reach the sinks of every key the product pushes
    (registered on the test's thread, drained by drain()). */
struct MeterSinks
{
    explicit MeterSinks(MeterMessaging& m) : meters(m)
    {
        using namespace SharedMeterTypes;
        for (auto [id, sub] : {std::pair{1, 0}, {1, 1}, {3, 0}, {5, 2}, {6, 0}})
            meters.AddMeterSink<DataPoint<float>>(id, sub, [this, id = id, sub = sub](const MeterData& d) {
                point[id * 20 + sub] = static_cast<const DataPoint<float>&>(d).mValue;
            });
        for (auto [id, sub, length] : {std::tuple{2, 0, 3}, {4, 0, 4}, {5, 1, 2}, {8, 0, 2}, {10, 0, 3}, {12, 0, 2},
                                       {13, 0, 18}})
            meters.AddMeterSink<DataArray<float>>(id, sub,
                                                  [this, id = id, sub = sub](const MeterData& d) {
                                                      const auto& a = static_cast<const DataArray<float>&>(d);
                                                      array[id * 20 + sub].assign(a.mValues.data(),
                                                                                  a.mValues.data() + a.mCount);
                                                  },
                                                  length);
        for (int id : {5, 11})
            meters.AddMeterSink<TLMAudioBufferMeter<float>>(
                id, 0, [this, id](const MeterData& d) { frames[id] = static_cast<const TLMAudioBufferMeter<float>&>(d).mFrames; },
                2u, 8192u);
    }

    void drain() { meters.Drain(); }

    /** Drains after every block of the rig, as a display would. */
    void follow(Rig& rig) { rig.afterBlock = [this] { drain(); }; }

    MeterMessaging& meters;
    std::map<int, float> point;
    std::map<int, std::vector<float>> array;
    std::map<int, unsigned> frames;
};
} // namespace product_test
