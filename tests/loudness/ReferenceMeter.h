#pragma once
// A plain, independent loudness meter used only to check the product's
// analysis in the tests and as the baseline of the loudness benchmark. It is
// deliberately built differently from the product code:
// - K-weighting is designed at any sample rate by the bilinear transform of
//   the analog prototype filters (pre-warped shelf and high-pass), in double;
// - every signal is stored whole; momentary and short-term loudness are plain
//   mean squares over each 400 ms / 3 s window at every 100 ms hop;
// - integrated loudness gates the stored list of block powers offline
//   (absolute -70 LUFS, then relative -10 LU);
// - loudness range sorts the short-term values that pass the absolute
//   (-70 LUFS) and relative (-20 LU) gates and takes the 10th and 95th
//   percentiles (nearest rank);
// - true peak interpolates by 32x (or any factor) with a long Kaiser-windowed
//   sinc in double precision.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace reference
{
using Signal = std::vector<std::vector<double>>; // channels x frames

struct Biquad
{
    double b0, b1, b2, a1, a2;
};

/** The K-weighting pair for fs from the analog prototypes: a high shelf
    (f0 = 1681.974450955533 Hz, gain 3.999843853973347 dB,
    Q = 0.7071752369554196) and a second-order high-pass (f0 = 38.13547087602444
    Hz, Q = 0.5003270373238773), each through the pre-warped bilinear
    transform. The high-pass keeps the pass-band gain that the standard's
    48 kHz coefficients (numerator 1, -2, 1) give, at every rate. */
inline std::vector<Biquad> kWeighting(double fs)
{
    const double pi = 3.14159265358979323846;
    std::vector<Biquad> stages;
    {
        const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
        const double k = std::tan(pi * f0 / fs);
        const double vh = std::pow(10.0, gainDb / 20.0);
        const double vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1.0 + k / q + k * k;
        stages.push_back({(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                          2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0});
    }
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double k48 = std::tan(pi * f0 / 48000.0);
        const double gain = 1.0 + k48 / q + k48 * k48;
        const double k = std::tan(pi * f0 / fs);
        const double a0 = 1.0 + k / q + k * k;
        const double b = gain / a0;
        stages.push_back({b, -2.0 * b, b, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0});
    }
    return stages;
}

/** Filters x through the stages in direct form I, long double state. */
inline std::vector<double> filter(const std::vector<double>& x, const std::vector<Biquad>& stages)
{
    std::vector<double> y = x;
    for (const Biquad& s : stages)
    {
        long double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : y)
        {
            const long double in = v;
            const long double out = s.b0 * in + s.b1 * x1 + s.b2 * x2 - s.a1 * y1 - s.a2 * y2;
            x2 = x1;
            x1 = in;
            y2 = y1;
            y1 = out;
            v = static_cast<double>(out);
        }
    }
    return y;
}

inline double lufs(double power) { return -0.691 + 10.0 * std::log10(power); }

struct Loudness
{
    std::vector<double> momentary;  // one per hop, window ending at hop j + 4
    std::vector<double> shortTerm;  // one per hop, window ending at hop j + 30
    std::vector<double> blockPower; // momentary window powers
    double integrated = NAN;
    double range = NAN;
};

/** Momentary, short-term, integrated loudness and loudness range of a whole
    signal at fs Hz (channel weights 1, 1, 1, 1.41, ...), K-weighted through
    the given stages. */
inline Loudness measure(const Signal& signal, double fs, const std::vector<Biquad>& stages)
{
    const size_t hop = static_cast<size_t>(std::llround(0.1 * fs));
    const size_t frames = signal.empty() ? 0 : signal[0].size();
    std::vector<std::vector<double>> weighted;
    for (const auto& channel : signal)
        weighted.push_back(filter(channel, stages));

    auto windowPower = [&](size_t end, size_t length) {
        double z = 0.0;
        for (size_t c = 0; c < weighted.size(); ++c)
        {
            long double sum = 0.0L;
            for (size_t i = end - length; i < end; ++i)
                sum += static_cast<long double>(weighted[c][i]) * weighted[c][i];
            z += (c < 3 ? 1.0 : 1.41) * static_cast<double>(sum / length);
        }
        return z;
    };

    Loudness result;
    for (size_t end = 4 * hop; end <= frames; end += hop)
    {
        const double z = windowPower(end, 4 * hop);
        result.blockPower.push_back(z);
        result.momentary.push_back(lufs(z));
    }
    for (size_t end = 30 * hop; end <= frames; end += hop)
        result.shortTerm.push_back(lufs(windowPower(end, 30 * hop)));

    // Integrated loudness: gate the stored block list.
    std::vector<double> gated;
    for (double z : result.blockPower)
        if (lufs(z) > -70.0)
            gated.push_back(z);
    if (!gated.empty())
    {
        long double sum = 0.0L;
        for (double z : gated)
            sum += z;
        const double relative = lufs(static_cast<double>(sum / gated.size())) - 10.0;
        long double kept = 0.0L;
        size_t count = 0;
        for (double z : gated)
            if (lufs(z) > relative)
            {
                kept += z;
                ++count;
            }
        if (count > 0)
            result.integrated = lufs(static_cast<double>(kept / count));
    }

    // Loudness range from the sorted short-term values.
    std::vector<double> values;
    for (double s : result.shortTerm)
        if (s > -70.0)
            values.push_back(s);
    if (!values.empty())
    {
        long double power = 0.0L;
        for (double s : values)
            power += std::pow(10.0L, static_cast<long double>(s) / 10.0L);
        const double relative = 10.0 * std::log10(static_cast<double>(power / values.size())) - 20.0;
        std::vector<double> kept;
        for (double s : values)
            if (s >= relative)
                kept.push_back(s);
        std::sort(kept.begin(), kept.end());
        auto percentile = [&](double p) { return kept[static_cast<size_t>(std::llround(p * (kept.size() - 1)))]; };
        result.range = percentile(0.95) - percentile(0.10);
    }
    return result;
}

/** measure with this meter's own K-weighting for fs. */
inline Loudness measure(const Signal& signal, double fs) { return measure(signal, fs, kWeighting(fs)); }

inline double besselI0(double x)
{
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 60; ++k)
    {
        term *= (x / 2.0) / k;
        sum += term * term;
    }
    return sum;
}

/** Largest sample magnitude over all channels. */
inline double samplePeak(const Signal& signal)
{
    double peak = 0.0;
    for (const auto& channel : signal)
        for (double v : channel)
            peak = std::max(peak, std::fabs(v));
    return peak;
}

/** Largest magnitude of the signal interpolated by factor with a windowed
    sinc of halfLength input samples on each side (Kaiser, beta 10). Only
    neighbourhoods of samples at or above candidate times the sample peak are
    interpolated (6 dB below it by default: for audio-band signals an
    inter-sample peak further below cannot win); candidate 0 interpolates
    everywhere. */
inline double truePeak(const Signal& signal, int factor = 32, int halfLength = 64, double candidate = 0.5)
{
    const double pi = 3.14159265358979323846;
    const double beta = 10.0;
    // Interpolation kernel at the 'factor' fractional positions.
    std::vector<std::vector<double>> kernel(factor, std::vector<double>(2 * halfLength));
    for (int f = 0; f < factor; ++f)
        for (int k = 0; k < 2 * halfLength; ++k)
        {
            const double t = (k - halfLength + 1) - double(f) / factor; // distance to the interpolated point
            const double sinc = t == 0.0 ? 1.0 : std::sin(pi * t) / (pi * t);
            const double r = t / (halfLength + 1);
            const double window = std::fabs(r) >= 1.0 ? 0.0 : besselI0(beta * std::sqrt(1.0 - r * r)) / besselI0(beta);
            kernel[f][k] = sinc * window;
        }
    const double largestSample = samplePeak(signal);
    double peak = largestSample;
    for (const auto& channel : signal)
    {
        const long n = static_cast<long>(channel.size());
        for (long i = 0; i < n; ++i)
        {
            if (std::fabs(channel[i]) < candidate * largestSample)
                continue;
            // Points between samples i-1 .. i+1 (only after i when every
            // sample is a candidate, so no point is interpolated twice).
            for (long base = candidate > 0.0 ? i - 1 : i; base <= i; ++base)
                for (int f = 1; f < factor; ++f)
                {
                    long double sum = 0.0L;
                    for (int k = 0; k < 2 * halfLength; ++k)
                    {
                        const long j = base + k - halfLength + 1;
                        if (j >= 0 && j < n)
                            sum += kernel[f][k] * channel[j];
                    }
                    peak = std::max(peak, std::fabs(static_cast<double>(sum)));
                }
        }
    }
    return peak;
}

inline double toDb(double linear) { return 20.0 * std::log10(linear); }
} // namespace reference
