/*
 * Builds planar stereo float test signals: a sine with identical samples on both channels, or
 * Voss-McCartney pink noise made separately for each channel from one seeded generator and scaled
 * to a target RMS. Both round sampleRate * seconds to a frame count, so 48000 Hz for 20 s gives
 * 960000 frames.
 */
#include "TestSignal.h"

#include <cmath>
#include <cstdint>
#include <random>

TestSignal TestSignal::sine(double sampleRate, double seconds, double frequency, double levelDb)
{
    const auto frames = static_cast<size_t>(std::llround(sampleRate * seconds));
    // dBFS to linear: -20 dB gives 0.1, used as the sine's peak.
    const double amplitude = std::pow(10.0, levelDb / 20.0);
    const double pi = 3.14159265358979323846;
    TestSignal s;
    s.left.resize(frames);
    for (size_t i = 0; i < frames; ++i)
        s.left[i] = static_cast<float>(amplitude * std::sin(2.0 * pi * frequency * static_cast<double>(i) / sampleRate));
    s.right = s.left;
    return s;
}

TestSignal TestSignal::pinkNoise(double sampleRate, double seconds, double levelDb, unsigned seed)
{
    const auto frames = static_cast<size_t>(std::llround(sampleRate * seconds));
    // One generator serves both channels in turn, so the right channel continues the sequence the
    // left one used, and the same seed always reproduces the same pair.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> white(-1.0, 1.0);
    TestSignal s;
    for (auto* channel : { &s.left, &s.right })
    {
        constexpr int rows = 16;
        double row[rows] = {};
        double sum = 0.0, energy = 0.0;
        std::vector<double> raw(frames);
        for (size_t i = 0; i < frames; ++i)
        {
            // Update the row of the lowest set bit of the counter.
            const auto counter = static_cast<uint32_t>(i + 1);
            // The trailing zero count of i+1 picks the row: row 0 changes every second frame, row
            // 1 every fourth, each row at half the rate of the one before; the modulo folds counts
            // of 16 or more back into the 16 rows.
            const int k = __builtin_ctz(counter) % rows;
            sum -= row[k];
            row[k] = white(random);
            sum += row[k];
            raw[i] = sum + white(random);
            energy += raw[i] * raw[i];
        }
        // The gain comes from this channel's measured RMS, so its output RMS lands on levelDb;
        // zero frames or zero energy fall back to 1 to avoid dividing by zero.
        const double rms = frames > 0 ? std::sqrt(energy / static_cast<double>(frames)) : 1.0;
        const double gain = std::pow(10.0, levelDb / 20.0) / (rms > 0 ? rms : 1.0);
        channel->resize(frames);
        for (size_t i = 0; i < frames; ++i)
            (*channel)[i] = static_cast<float>(raw[i] * gain);
    }
    return s;
}

bool TestSignal::make(const std::string& kind, double sampleRate, double seconds, double levelDb, TestSignal& out)
{
    // The sine is fixed at 1000 Hz and the noise uses the default seed, so repeated runs feed
    // identical input.
    if (kind == "sine")
        out = sine(sampleRate, seconds, 1000.0, levelDb);
    else if (kind == "noise")
        out = pinkNoise(sampleRate, seconds, levelDb);
    else
        return false;
    return true;
}
