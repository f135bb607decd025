#pragma once
// Test signals and a small driver that runs the product's analysis chain
// (analyser and long-term meter) over a whole signal in host-sized blocks.

#include "dsp/TLM0029LongTermMeter.h"
#include "dsp/TLMAudioBuffer.h"
#include "dsp/TLMBS1770Analyzer.h"
#include "dsp/TLMEasingFloat.h"
#include "dsp/TLMResetter.h"

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace testsignals
{
using Signal = std::vector<std::vector<double>>;

constexpr double kPi = 3.14159265358979323846;

/** One section of a stepped sine: peak level in dBFS, duration in seconds. */
struct Section
{
    double dbfs;
    double seconds;
};

/** Sine of freq Hz through the sections (phase continuous), in channels
    channels, at fs. With rampSeconds > 0 every level change (and the start
    and end) is a raised-cosine ramp of that length, so no click spreads
    energy over the spectrum. */
inline Signal steppedSine(double fs, double freq, const std::vector<Section>& sections, unsigned channels = 2,
                          double phaseDeg = 0.0, double rampSeconds = 0.0)
{
    std::vector<double> gain;
    std::vector<size_t> edges{0};
    std::vector<double> levels{0.0};
    for (const Section& section : sections)
    {
        levels.push_back(std::pow(10.0, section.dbfs / 20.0));
        gain.insert(gain.end(), static_cast<size_t>(std::llround(section.seconds * fs)), levels.back());
        edges.push_back(gain.size());
    }
    levels.push_back(0.0);
    const long ramp = std::lround(rampSeconds * fs);
    // Raised-cosine crossfade of ramp samples across every level change,
    // including the start (from 0) and the end (to 0), kept inside the signal.
    for (size_t e = 0; ramp > 0 && e < edges.size(); ++e)
    {
        const double from = levels[e], to = levels[e + 1];
        long first = static_cast<long>(edges[e]) - ramp / 2;
        first = std::max(0L, std::min(first, static_cast<long>(gain.size()) - ramp));
        for (long k = 0; k < ramp; ++k)
            gain[first + k] = from + (to - from) * (0.5 - 0.5 * std::cos(kPi * (k + 0.5) / ramp));
    }
    Signal s(channels, std::vector<double>(gain.size()));
    for (size_t n = 0; n < gain.size(); ++n)
    {
        const double v = gain[n] * std::sin(2.0 * kPi * freq * double(n) / fs + phaseDeg * kPi / 180.0);
        for (auto& ch : s)
            ch[n] = v;
    }
    return s;
}

/** Independent white noise per channel, uniform in [-amplitude, amplitude]. */
inline Signal noise(double fs, double seconds, double amplitude, unsigned channels, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> dist(-amplitude, amplitude);
    Signal s(channels, std::vector<double>(static_cast<size_t>(std::llround(seconds * fs))));
    for (auto& ch : s)
        for (double& v : ch)
            v = dist(rng);
    return s;
}

/** Stereo noise() whose level steps every stepSeconds through the
    amplitudes 0.3, 0.05, 0.15, 0.02, so the windows and gates have something
    to follow. */
inline Signal steppedNoise(double fs, double seconds, double stepSeconds, unsigned seed)
{
    Signal s = noise(fs, seconds, 1.0, 2, seed);
    const double levels[] = {0.3, 0.05, 0.15, 0.02};
    for (auto& ch : s)
        for (size_t i = 0; i < ch.size(); ++i)
            ch[i] *= levels[(i / static_cast<size_t>(stepSeconds * fs)) % 4];
    return s;
}

/** noise() low-passed at cutoff * fs (a 255-tap Hann-windowed sinc), the
    content a true-peak meter's interpolation filter is meant to pass. */
inline Signal bandLimitedNoise(double fs, double seconds, double amplitude, unsigned channels, unsigned seed,
                               double cutoff = 0.4)
{
    const Signal white = noise(fs, seconds, amplitude, channels, seed);
    const int half = 127;
    std::vector<double> h(2 * half + 1);
    for (int k = -half; k <= half; ++k)
    {
        const double x = 2.0 * cutoff * k;
        const double sinc = k == 0 ? 1.0 : std::sin(kPi * x) / (kPi * x);
        h[k + half] = 2.0 * cutoff * sinc * (0.5 + 0.5 * std::cos(kPi * k / (half + 1)));
    }
    Signal s(channels);
    for (unsigned c = 0; c < channels; ++c)
    {
        const auto& x = white[c];
        s[c].assign(x.size(), 0.0);
        for (size_t n = 0; n < x.size(); ++n)
            for (int k = -half; k <= half; ++k)
                if (long(n) - k >= 0 && size_t(long(n) - k) < x.size())
                    s[c][n] += h[k + half] * x[n - k];
    }
    return s;
}

/** Bursts of a freq Hz sine: on for onSeconds at levels cycling through
    levelsDb, then off for offSeconds, repeated for seconds. */
inline Signal toneBursts(double fs, double seconds, double freq, const std::vector<double>& levelsDb,
                         double onSeconds, double offSeconds)
{
    std::vector<Section> sections;
    double t = 0.0;
    for (size_t k = 0; t < seconds; ++k)
    {
        sections.push_back({levelsDb[k % levelsDb.size()], onSeconds});
        sections.push_back({-1000.0, offSeconds});
        t += onSeconds + offSeconds;
    }
    return steppedSine(fs, freq, sections, 2, 0.0, 0.02);
}

/** An audio-buffer view of frames of caller-owned channels. */
struct View
{
    explicit View(unsigned channels) : buffer(channels) {}
    /** One channel over samples. */
    View(double* samples, unsigned frames) : buffer(1)
    {
        buffer.mChannels[0] = samples;
        buffer.mNumFrames = frames;
    }
    /** Frames [start, start + n) of every channel of s. */
    TLMAudioBuffer<double>& of(const Signal& s, size_t start, unsigned n)
    {
        for (size_t c = 0; c < s.size(); ++c)
            buffer.mChannels[c] = const_cast<double*>(s[c].data()) + start;
        buffer.mNumFrames = n;
        return buffer;
    }
    TLMAudioBuffer<double> buffer;
};

/** Runs fn(view, frames) over the signal in blocks of block frames. */
template <typename Fn>
void forEachBlock(const Signal& s, unsigned block, Fn fn)
{
    const size_t frames = s.empty() ? 0 : s[0].size();
    View view(static_cast<unsigned>(s.size()));
    for (size_t start = 0; start < frames; start += block)
    {
        const unsigned n = static_cast<unsigned>(std::min<size_t>(block, frames - start));
        fn(view.of(s, start, n), n);
    }
}

/** A trim gain at a meter's oversampled rate, taking value at once. */
struct TrimGain
{
    TrimGain(const TLM0029LongTermMeter& meter, double value)
        : rate(meter.oversampledRate()), gain(meter.oversampledCapacity(), &rate, resetter)
    {
        gain.setDestWithMinPerc(value);
        gain.vRamp(1);
    }
    TLMResetter resetter;
    double rate;
    TLMEasingFloat<double> gain;
};

/** Analyses the whole signal with every type enabled, in blocks of block. */
inline std::unique_ptr<TLMBS1770::Analyzer<float>> analyse(const Signal& s, double fs, unsigned block = 512)
{
    auto analyzer = std::make_unique<TLMBS1770::Analyzer<float>>(static_cast<unsigned>(s.size()), block, fs,
                                                                 std::vector<TLMBS1770::AnalysisTypes>{TLMBS1770::AllTypes});
    forEachBlock(s, block, [&](const TLMAudioBuffer<double>& view, unsigned n) { analyzer->process(&view, n); });
    return analyzer;
}

/** Long-term true peak of the whole signal through the product's meter. */
inline double truePeakDb(const Signal& s, double fs, unsigned block = 512)
{
    TLM0029LongTermMeter meter(static_cast<unsigned>(s.size()), block, fs);
    TrimGain trim(meter, 1.0);
    forEachBlock(s, block, [&](const TLMAudioBuffer<double>& view, unsigned n) { meter.process(view, n, false, trim.gain); });
    return meter.truePeakDb();
}
} // namespace testsignals
