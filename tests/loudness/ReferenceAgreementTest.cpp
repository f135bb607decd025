// The product's analysis against the plain reference meter of
// ReferenceMeter.h on noise and tone bursts at four sample rates: momentary,
// short-term and integrated loudness within 0.03 LU before rounding, loudness
// range within 0.2 LU, true peak within 0.1 dB of 32x windowed-sinc
// interpolation (on audio-band signals: the product oversamples every rate
// to about 384 kHz, which resolves inter-sample peaks to 0.1 dB up to about
// 20 kHz, and its interpolation filter rolls off above 0.42 fs by design).

#include "LoudnessTestSignals.h"
#include "ReferenceMeter.h"

#include <gtest/gtest.h>

using namespace TLMBS1770;

namespace
{
struct Signal
{
    const char* name;
    testsignals::Signal (*make)(double fs);
};

testsignals::Signal noiseSignal(double fs)
{
    return testsignals::steppedNoise(fs, 20.0, 5.0, 5);
}

testsignals::Signal burstSignal(double fs)
{
    return testsignals::toneBursts(fs, 20.0, 997.0, {-12, -30, -20, -45}, 1.3, 0.7);
}

void compare(const Signal& signal, double fs)
{
    const testsignals::Signal s = signal.make(fs);
    const reference::Loudness ref = reference::measure(s, fs);

    // Feed one hop per call so every window value can be compared.
    const unsigned hop = static_cast<unsigned>(std::llround(0.1 * fs));
    Analyzer<float> a(2, hop, fs, {AllTypes});
    size_t hops = 0;
    double worstM = 0.0, worstS = 0.0;
    testsignals::forEachBlock(s, hop, [&](const TLMAudioBuffer<double>& v, unsigned n) {
        a.process(&v, n);
        ++hops;
        if (hops >= 4 && ref.momentary[hops - 4] > -70.0)
            worstM = std::max(worstM, std::fabs(a.rawValue(Momentary) - ref.momentary[hops - 4]));
        if (hops >= 30 && ref.shortTerm[hops - 30] > -70.0)
            worstS = std::max(worstS, std::fabs(a.rawValue(ShortTerm) - ref.shortTerm[hops - 30]));
    });
    const std::string where = std::string(signal.name) + " at " + std::to_string(int(fs));
    EXPECT_LT(worstM, 0.03) << where;
    EXPECT_LT(worstS, 0.03) << where;
    EXPECT_NEAR(a.rawValue(Integrated), ref.integrated, 0.03) << where;
    EXPECT_NEAR(a.rawValue(LoudnessRange), ref.range, 0.2) << where;
}

const Signal kSignals[] = {{"noise", noiseSignal}, {"bursts", burstSignal}};
} // namespace

TEST(ReferenceAgreement, Loudness)
{
    for (double fs : {44100.0, 48000.0, 96000.0, 192000.0})
        for (const Signal& signal : kSignals)
            compare(signal, fs);
}

TEST(ReferenceAgreement, TruePeak)
{
    for (double fs : {44100.0, 48000.0, 96000.0, 192000.0})
    {
        const testsignals::Signal cases[] = {
            testsignals::bandLimitedNoise(fs, 0.5, 0.8, 2, 21, std::min(0.4, 20000.0 / fs)),
            testsignals::steppedSine(fs, 0.2 * fs + 17.0, {{-3.0, 0.1}}, 2, 30.0, 0.01),
            testsignals::steppedSine(fs, 0.11 * fs, {{-1.0, 0.1}}, 2, 10.0, 0.01),
        };
        for (const auto& s : cases)
        {
            const double expected = reference::toDb(reference::truePeak(s));
            EXPECT_NEAR(testsignals::truePeakDb(s, fs), expected, 0.1) << fs;
        }
    }
}
