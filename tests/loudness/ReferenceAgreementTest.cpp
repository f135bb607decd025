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

#include <array>
#include <string>
#include <vector>

using namespace TLMBS1770;

namespace
{
struct NamedSignal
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

void compare(const NamedSignal& signal, double fs)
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

const NamedSignal kSignals[] = {{"noise", noiseSignal}, {"bursts", burstSignal}};

/** Momentary and integrated loudness at fs of a 1 s tone of freq Hz at
    -20 dBFS (noise for freq 0) against the product's own K-weighting design
    for fs, filtered in long double: within 0.02 LU. */
void expectDesignReading(double fs, double freq)
{
    const std::array<double, 10> k = Analyzer<float>::kWeighting(fs);
    const std::vector<reference::Biquad> design{{k[0], k[1], k[2], k[3], k[4]}, {k[5], k[6], k[7], k[8], k[9]}};
    const testsignals::Signal s = freq > 0.0 ? testsignals::steppedSine(fs, freq, {{-20.0, 1.0}}, 1)
                                             : testsignals::noise(fs, 1.0, 0.1, 1, 7);
    const reference::Loudness ref = reference::measure(s, fs, design);
    const auto a = testsignals::analyse(s, fs, 4096);
    const std::string where = (freq > 0.0 ? std::to_string(freq) + " Hz" : std::string("noise")) + " at " +
                              std::to_string(int(fs)) + " Hz";
    EXPECT_NEAR(a->rawValue(Momentary), ref.momentary.back(), 0.02) << where;
    EXPECT_NEAR(a->rawValue(Integrated), ref.integrated, 0.02) << where;
}
} // namespace

TEST(ReferenceAgreement, Loudness)
{
    for (double fs : {44100.0, 48000.0, 96000.0, 192000.0})
        for (const NamedSignal& signal : kSignals)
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

// Every rate the product accepts, 8 kHz to 1.536 MHz, reads what its own
// K-weighting design for that rate gives in double precision through a
// long-double filter: momentary and integrated loudness of a 1 kHz tone at
// -20 dBFS, of noise, and of 40 Hz and 60 Hz tones, where a filter that
// cannot hold its high-pass poles close to z = 1 fails first, within
// 0.02 LU (the 48 kHz tolerance against libebur128).
TEST(ReferenceAgreement, EveryAcceptedRateReadsItsDesignInDoublePrecision)
{
    for (double fs : {8000.0, 11025.0, 44100.0, 48000.0, 96000.0, 192000.0, 250000.0, 352800.0, 384000.0, 705600.0,
                      768000.0, 1300000.0, 1411200.0, 1536000.0})
        for (double freq : {1000.0, 0.0, 60.0, 40.0})
            expectDesignReading(fs, freq);
}

// The sessions' rates, 44.1 to 192 kHz: tones from 20 Hz to 20 kHz read
// their design in double precision within 0.02 LU. In single precision the
// high-pass drifts with the rate on the lowest tones (a 20 Hz tone read
// 0.06 LU low at 96 kHz and 0.28 LU high at 192 kHz).
TEST(ReferenceAgreement, TonesFrom20HzTo20kHzReadTheirDesignAtSessionRates)
{
    for (double fs : {44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0})
        for (double freq : {20.0, 25.0, 31.5, 40.0, 63.0, 100.0, 1000.0, 10000.0, 20000.0})
            expectDesignReading(fs, freq);
}
