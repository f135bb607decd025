// The product's analysis against libebur128, an independent open
// implementation of the same loudness standard, on EBU Tech 3341 / 3342
// style stepped sines and on noise and tone bursts at four sample rates:
// momentary loudness at every hop, short-term loudness at every third hop
// and integrated loudness
// within 0.02 LU, loudness range within 0.1 LU, true peak within 0.2 dB.
//
// The 0.02 LU hold where libebur128 itself follows the standard to that
// accuracy, at 44.1 and 48 kHz, and are tight enough there that a K-weighting
// coefficient off in its fourth significant digit fails. libebur128 keeps the
// 48 kHz high-pass numerator (1, -2, 1) at every rate, so its pass band rises
// by about 0.01 dB at 96 kHz and 0.03 dB at 192 kHz; there the loudness
// tolerance is 0.05 LU.
//
// libebur128 takes one short-term value per second for the loudness range,
// the product one per 100 ms hop: the two ranges agree on programmes whose
// sections outlast the 3 s window (the Tech 3342 cases), not on bursts.
//
// libebur128 oversamples 4x below 96 kHz, 2x below 192 kHz and not at all
// from there on, so true peaks are compared only where that resolves them.

#include "LoudnessTestSignals.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

using namespace TLMBS1770;
using testsignals::Section;

namespace
{
struct Ebur128Deleter
{
    void operator()(ebur128_state* st) const { ebur128_destroy(&st); }
};
using Ebur128 = std::unique_ptr<ebur128_state, Ebur128Deleter>;

Ebur128 makeEbur128(double fs, int mode)
{
    Ebur128 st(ebur128_init(2, static_cast<unsigned long>(fs), mode));
    EXPECT_NE(st, nullptr);
    return st;
}

void add(ebur128_state* st, const TLMAudioBuffer<double>& block, unsigned n)
{
    // libebur128 takes interleaved frames.
    std::vector<double> frames(2 * size_t(n));
    for (unsigned i = 0; i < n; ++i)
        for (unsigned c = 0; c < 2; ++c)
            frames[2 * i + c] = block.mChannels[c][i];
    ASSERT_EQ(ebur128_add_frames_double(st, frames.data(), n), EBUR128_SUCCESS);
}

/** A noise whose level steps every 1.5 s. */
testsignals::Signal noiseSteps(double fs)
{
    return testsignals::steppedNoise(fs, 6.0, 1.5, 11);
}

struct LoudnessSignal
{
    const char* name;
    testsignals::Signal (*make)(double fs);
    bool range; ///< sections outlast the short-term window: the ranges are comparable
};

const LoudnessSignal kLoudnessSignals[] = {
    {"Tech 3341 stepped 1 kHz",
     [](double fs) { return testsignals::steppedSine(fs, 1000, {{-36, 1.0}, {-23, 3.0}, {-36, 1.0}}); }, false},
    {"Tech 3342 -20 / -30 dBFS",
     [](double fs) { return testsignals::steppedSine(fs, 1000, {{-20, 3.5}, {-30, 3.5}}); }, true},
    {"Tech 3342 -40 / -20 dBFS",
     [](double fs) { return testsignals::steppedSine(fs, 1000, {{-40, 3.5}, {-20, 3.5}}); }, true},
    {"noise steps", noiseSteps, false},
    {"997 Hz bursts", [](double fs) { return testsignals::toneBursts(fs, 4.0, 997.0, {-12, -30, -20}, 1.0, 0.4); },
     false},
    {"60 Hz bursts", [](double fs) { return testsignals::toneBursts(fs, 4.0, 60.0, {-10, -25, -18}, 1.0, 0.4); },
     false},
};

class Ebur128Agreement : public ::testing::TestWithParam<double>
{
};
} // namespace

TEST_P(Ebur128Agreement, Loudness)
{
    const double fs = GetParam();
    const unsigned hop = static_cast<unsigned>(std::llround(0.1 * fs));
    const double tolerance = fs <= 48000.0 ? 0.02 : 0.05;
    for (const LoudnessSignal& signal : kLoudnessSignals)
    {
        const testsignals::Signal s = signal.make(fs);
        Ebur128 ref = makeEbur128(fs, EBUR128_MODE_I | EBUR128_MODE_LRA);
        Analyzer<float> a(2, hop, fs, {AllTypes});
        // One hop per call, so every momentary and short-term value is
        // compared on the same window.
        size_t hops = 0;
        double worstM = 0.0, worstS = 0.0;
        testsignals::forEachBlock(s, hop, [&](const TLMAudioBuffer<double>& v, unsigned n) {
            a.process(&v, n);
            add(ref.get(), v, n);
            ++hops;
            double m = 0.0, st = 0.0;
            if (hops >= 4 && ebur128_loudness_momentary(ref.get(), &m) == EBUR128_SUCCESS && m > -70.0)
                worstM = std::max(worstM, std::fabs(a.rawValue(Momentary) - m));
            // libebur128 sums the whole 3 s window per query: every third hop
            // is plenty and keeps the test fast at 192 kHz.
            if (hops >= 30 && hops % 3 == 0 && ebur128_loudness_shortterm(ref.get(), &st) == EBUR128_SUCCESS &&
                st > -70.0)
                worstS = std::max(worstS, std::fabs(a.rawValue(ShortTerm) - st));
        });
        const std::string where = std::string(signal.name) + " at " + std::to_string(int(fs)) + " Hz";
        double integrated = 0.0, range = 0.0;
        ASSERT_EQ(ebur128_loudness_global(ref.get(), &integrated), EBUR128_SUCCESS) << where;
        ASSERT_EQ(ebur128_loudness_range(ref.get(), &range), EBUR128_SUCCESS) << where;
        EXPECT_LT(worstM, tolerance) << where;
        EXPECT_LT(worstS, tolerance) << where;
        EXPECT_NEAR(a.rawValue(Integrated), integrated, tolerance) << where;
        if (signal.range)
        {
            EXPECT_NEAR(a.rawValue(LoudnessRange), range, 0.1) << where;
        }
    }
}

TEST_P(Ebur128Agreement, TruePeak)
{
    const double fs = GetParam();
    std::vector<std::pair<const char*, testsignals::Signal>> cases = {
        {"997 Hz bursts", testsignals::toneBursts(fs, 1.0, 997.0, {-1.0, -12.0}, 0.3, 0.1)},
    };
    if (fs < 192000.0)
    {
        cases.push_back({"quarter-rate sine at 45 degrees",
                         testsignals::steppedSine(fs, fs / 4.0, {{-6.0, 0.3}}, 2, 45.0, 0.01)});
        // Content up to 0.1 fs, which 2x or 4x interpolation resolves to
        // about 0.1 dB.
        cases.push_back({"band-limited noise", testsignals::bandLimitedNoise(fs, 0.3, 0.8, 2, 21, 0.1)});
    }
    for (const auto& [name, s] : cases)
    {
        Ebur128 ref = makeEbur128(fs, EBUR128_MODE_TRUE_PEAK);
        testsignals::forEachBlock(s, 4096, [&](const TLMAudioBuffer<double>& v, unsigned n) { add(ref.get(), v, n); });
        double peak = 0.0;
        for (unsigned c = 0; c < 2; ++c)
        {
            double p = 0.0;
            ASSERT_EQ(ebur128_true_peak(ref.get(), c, &p), EBUR128_SUCCESS);
            peak = std::max(peak, p);
        }
        EXPECT_NEAR(testsignals::truePeakDb(s, fs), 20.0 * std::log10(peak), 0.2)
            << name << " at " << int(fs) << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, Ebur128Agreement, ::testing::Values(44100.0, 48000.0, 96000.0, 192000.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return std::to_string(static_cast<int>(info.param));
                         });
