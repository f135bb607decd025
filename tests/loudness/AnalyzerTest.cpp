/*
 * Tests the Analyzer loudness meter: K-weighting coefficients, window and hop lengths at several
 * rates, selection of measurement types, calibration and channel weighting, gating, rounding,
 * clearing, non-finite and huge samples, and independence from block size. Most tests render a
 * signal with the testsignals helpers, feed it block by block through process (or analyse), then
 * read rawValue for unrounded numbers or getResults for rounded values and their valid flags. The
 * last two tests require processLike, which reuses another analyser's weighting, and processTwo,
 * which filters two analysers together, to leave every value identical, block by block, to an
 * analyser running process alone.
 */
#include "LoudnessTestSignals.h"
#include "ReferenceMeter.h"

#include "dsp/TLMBS1770Analyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace TLMBS1770;
using testsignals::Signal;

// Ten coefficients compared within an absolute 5e-8; in the second group b2 equals b0 and b1 is -2
// b0.
TEST(KWeighting, CoefficientsAt48kMatchTheDesign)
{
    const auto k = Analyzer<float>::kWeighting(48000.0);
    const double expected[10] = {1.5351575, -2.6915629, 1.1982511, -1.6905399, 0.7323857,
                                 0.9987251, -1.9974503, 0.9987251, -1.9900477, 0.9900725};
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(k[i], expected[i], 5e-8) << "coefficient " << i;
}

// Short-term 3 s, momentary 0.4 s, hop 0.1 s: 144000, 19200 and 4800 samples at 48 kHz; at 11025
// Hz a tenth of a second is 1102.5 samples and the hop becomes 1103, so four hops (4412) exceed
// the nominal 4410.
TEST(Analyzer, WindowLengthsFollowTheRate)
{
    struct Case
    {
        double fs;
        int shortTerm, momentary, hop, momentaryHops, shortTermHops;
    };
    for (const Case& c : {Case{48000, 144000, 19200, 4800, 4, 30}, Case{44100, 132300, 17640, 4410, 4, 30},
                          Case{11025, 33075, 4410, 1103, 4, 30}})
    {
        Analyzer<float> a(2, 512, c.fs, {AllTypes});
        EXPECT_EQ(a.shortTermLength(), c.shortTerm) << c.fs;
        EXPECT_EQ(a.momentaryLength(), c.momentary) << c.fs;
        EXPECT_EQ(a.hopLength(), c.hop) << c.fs;
        EXPECT_EQ(a.momentaryHops(), c.momentaryHops) << c.fs;
        EXPECT_EQ(a.shortTermHops(), c.shortTermHops) << c.fs;
    }
}

TEST(Analyzer, TypeListSelectsMeasurements)
{
    // AllTypes enables seven measurements.
    Analyzer<float> all(2, 512, 48000, {AllTypes});
    EXPECT_EQ(all.types().size(), 7u);
    Analyzer<float> none(2, 512, 48000, {});
    EXPECT_TRUE(none.types().empty());
    // The duplicate ShortTerm collapses, and Momentary comes back first although ShortTerm was
    // given first.
    Analyzer<float> some(2, 512, 48000, {ShortTerm, Momentary, ShortTerm});
    ASSERT_EQ(some.types().size(), 2u);
    EXPECT_EQ(some.types()[0], Momentary);
    EXPECT_EQ(some.types()[1], ShortTerm);
    EXPECT_FALSE(some.isEnabled(Integrated));

    // Four seconds at -20 fill the momentary window; the types left out stay invalid.
    const Signal s = testsignals::steppedSine(48000, 1000, {{-20, 4}});
    testsignals::forEachBlock(s, 512, [&](const TLMAudioBuffer<double>& v, unsigned n) { some.process(&v, n); });
    const Results r = some.getResults();
    EXPECT_TRUE(r[Momentary].valid);
    EXPECT_FALSE(r[Integrated].valid);
    EXPECT_FALSE(r[LoudnessRange].valid);
}

TEST(Analyzer, FullScaleSineOnOneChannelReadsMinus3_01)
{
    Signal s = testsignals::steppedSine(48000, 1000, {{0.0, 1.0}}, 2);
    // Silences the second channel so only one carries the tone.
    std::fill(s[1].begin(), s[1].end(), 0.0);
    const auto aOwner = testsignals::analyse(s, 48000);
    const Analyzer<float>& a = *aOwner;
    // A full-scale sine has power 0.5, i.e. -3.01 dB, which the rounded result shows as -3.0.
    EXPECT_NEAR(a.rawValue(Momentary), -3.01, 0.005);
    EXPECT_FLOAT_EQ(a.getResults()[Momentary].value, roundToTenth(-3.0f));

    // Channel 3 of four carries weight 1.41: 1.49 dB louder.
    Signal four(4, std::vector<double>(s[0].size(), 0.0));
    four[3] = s[0];
    const auto bOwner = testsignals::analyse(four, 48000);
    const Analyzer<float>& b = *bOwner;
    EXPECT_NEAR(b.rawValue(Momentary) - a.rawValue(Momentary), 10.0 * std::log10(1.41), 1e-4);
}

TEST(Analyzer, FirstMomentaryValueArrivesInThe38thBlock)
{
    // Constant 0.25 in 512-sample blocks: the 19200-sample window needs 19200 / 512 = 37.5 blocks,
    // so it first fills during block 38, at 19456 samples.
    Analyzer<float> a(1, 512, 48000, {AllTypes});
    std::vector<double> block(512, 0.25);
    testsignals::View view(block.data(), 512);
    int first = 0;
    // Stops at the first block with a valid momentary value, or after 40 blocks.
    for (int b = 1; b <= 40 && first == 0; ++b)
    {
        a.process(&view.buffer, 512);
        if (a.getResults()[Momentary].valid)
            first = b;
    }
    EXPECT_EQ(first, 38);
}

TEST(Analyzer, WindowsWaitForWholeHopsWhenTheHopIsFractional)
{
    // 11025 Hz: hop 1103, so a momentary window is 4 x 1103 = 4412 samples;
    // nothing is read before all of them have arrived.
    Analyzer<float> a(1, 1, 11025, {Momentary});
    // One-sample blocks, so validity is checked after every sample.
    double one = 0.5;
    testsignals::View view(&one, 1);
    for (int i = 0; i < 4411; ++i)
        a.process(&view.buffer, 1);
    EXPECT_FALSE(a.getResults()[Momentary].valid);
    a.process(&view.buffer, 1);
    EXPECT_TRUE(a.getResults()[Momentary].valid);
}

TEST(Analyzer, RoundingTable)
{
    struct Case
    {
        float in, out;
    };
    // Halves round away from zero (1.25 to 1.3, -1.25 to -1.3), and -0.04 rounds to zero.
    for (const Case& c : {Case{1.25f, 1.3f}, Case{-1.25f, -1.3f}, Case{0.05f, 0.1f}, Case{12.34f, 12.3f},
                          Case{-23.04f, -23.0f}, Case{-0.04f, 0.0f}})
        EXPECT_FLOAT_EQ(roundToTenth(c.in), c.out) << c.in;
    // Relative integrated loudness adds 23 after rounding.
    EXPECT_FLOAT_EQ(roundToTenth(-23.04f) + 23.0f, 0.0f);
}

TEST(IntegratedGate, AbsoluteGateIsStrict)
{
    // The power whose block loudness computes to exactly -70.0 stays out;
    // -69.99 LUFS counts.
    double z = std::pow(10.0, (-70.0 + 0.691) / 10.0);
    // Steps z up until the loudness 10 log10 z - 0.691, computed with this same fma, is no longer
    // below -70, then down until it is not above, and asserts it lands exactly on -70.
    while (std::fma(std::log10(z), 10.0, -0.691) < -70.0)
        z = std::nextafter(z, 1.0);
    while (std::fma(std::log10(z), 10.0, -0.691) > -70.0)
        z = std::nextafter(z, 0.0);
    ASSERT_EQ(std::fma(std::log10(z), 10.0, -0.691), -70.0);

    IntegratedGate gate;
    // add returns whether the block was kept; an empty gate reports NaN.
    EXPECT_FALSE(gate.add(z));
    EXPECT_EQ(gate.count(), 0u);
    EXPECT_TRUE(std::isnan(gate.integrated()));
    EXPECT_TRUE(gate.add(std::pow(10.0, (-69.99 + 0.691) / 10.0)));
    // With one kept block, the integrated value is that block's loudness.
    EXPECT_NEAR(gate.integrated(), -69.99, 1e-9);
    // Non-finite powers are refused and do not count.
    EXPECT_FALSE(gate.add(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(gate.add(std::numeric_limits<double>::infinity()));
}

TEST(IntegratedGate, ADayOfBlocksKeepsEveryBlocksWeight)
{
    // 24 h of 100 ms steps fed as block powers: the first 20 minutes loud,
    // then a long quieter programme with quiet passages below the relative
    // gate. The integrated value covers the whole day.
    IntegratedGate gate;
    // Fixed seed, so the programme is the same on every run.
    std::mt19937 rng(7);
    std::normal_distribution<double> spread(0.0, 3.0);
    long double sum = 0.0L;
    std::vector<double> powers;
    // 864000 = 24 h x 3600 s x 10 steps per second; the first 12000 are the 20 loud minutes.
    const uint64_t blocks = 864000;
    powers.reserve(blocks);
    for (uint64_t i = 0; i < blocks; ++i)
    {
        // In every 600 blocks (60 s) the first 60 sit at -45, far under the -24 programme around
        // them.
        double lufs = i < 12000 ? -12.0 : (i % 600 < 60 ? -45.0 : -24.0 + spread(rng));
        const double z = std::pow(10.0, (lufs + 0.691) / 10.0);
        gate.add(z);
        powers.push_back(z);
        sum += z;
    }
    // Exact gating over the stored list.
    const double relative = 0.1 * static_cast<double>(sum / blocks);
    long double kept = 0.0L;
    uint64_t count = 0;
    for (double z : powers)
        if (z > relative)
        {
            kept += z;
            ++count;
        }
    const double exact = -0.691 + 10.0 * std::log10(static_cast<double>(kept / count));
    EXPECT_EQ(gate.count(), blocks);
    // The gate must agree with the exact list computation within 0.005.
    EXPECT_NEAR(gate.integrated(), exact, 0.005);
    // The latest 1000 s alone would read about -23.4; the whole day differs.
    EXPECT_GT(std::fabs(gate.integrated() - (-23.4)), 0.3);
}

TEST(Analyzer, DigitalSilence)
{
    // Four seconds of stereo zeros.
    const Signal s(2, std::vector<double>(48000 * 4, 0.0));
    const auto aOwner = testsignals::analyse(s, 48000);
    const Analyzer<float>& a = *aOwner;
    const Results r = a.getResults();
    EXPECT_TRUE(r[Momentary].valid);
    // Zero power reads as negative infinity yet is a valid momentary value; nothing passes the
    // absolute gate, so the integrated measures and range stay invalid.
    EXPECT_EQ(r[Momentary].value, -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(r[ShortTerm].valid);
    EXPECT_EQ(r[MaxShortTerm].value, -std::numeric_limits<float>::infinity());
    EXPECT_FALSE(r[Integrated].valid);
    EXPECT_FALSE(r[IntegratedRelative].valid);
    EXPECT_FALSE(r[LoudnessRange].valid);
}

TEST(Analyzer, IntegratedAtOrBelowMinus70IsInvalid)
{
    // Two seconds at -69 pass the absolute gate; two at -70.5 leave no kept block, so both
    // integrated values are invalid.
    const Signal s = testsignals::steppedSine(48000, 1000, {{-69.0, 2.0}});
    const auto aOwner = testsignals::analyse(s, 48000);
    const Analyzer<float>& a = *aOwner;
    EXPECT_NEAR(a.rawValue(Integrated), -69.0, 0.01);
    EXPECT_TRUE(a.getResults()[Integrated].valid);
    const Signal quiet = testsignals::steppedSine(48000, 1000, {{-70.5, 2.0}});
    const auto bOwner = testsignals::analyse(quiet, 48000);
    const Analyzer<float>& b = *bOwner;
    EXPECT_FALSE(b.getResults()[Integrated].valid);
    EXPECT_FALSE(b.getResults()[IntegratedRelative].valid);
}

TEST(Analyzer, MaximaAndClear)
{
    // Four seconds at -10, then four at -30: the maxima keep -10 while the current momentary reads
    // -30.
    const Signal s = testsignals::steppedSine(48000, 1000, {{-10, 4}, {-30, 4}});
    const auto aOwner = testsignals::analyse(s, 48000);
    Analyzer<float>& a = *aOwner;
    Results r = a.getResults();
    EXPECT_NEAR(r[MaxMomentary].value, -10.0f, 0.05f);
    EXPECT_NEAR(r[MaxShortTerm].value, -10.0f, 0.05f);
    EXPECT_NEAR(r[Momentary].value, -30.0f, 0.05f);

    a.clear();
    r = a.getResults();
    // clear invalidates every type from 0 up to AllTypes.
    for (int t = 0; t < AllTypes; ++t)
        EXPECT_FALSE(r[t].valid) << t;
    // The 400 ms warm-up starts again.
    testsignals::forEachBlock(testsignals::steppedSine(48000, 1000, {{-20, 0.39}}), 512,
                              [&](const TLMAudioBuffer<double>& v, unsigned n) { a.process(&v, n); });
    EXPECT_FALSE(a.getResults()[Momentary].valid);
}

TEST(Analyzer, LoudnessRangeOfConstantLoudnessIsZero)
{
    // Eight seconds of one constant tone give short-term values that all agree, so the range is
    // about zero.
    const Signal s = testsignals::steppedSine(48000, 1000, {{-20, 8}});
    const auto aOwner = testsignals::analyse(s, 48000);
    const Analyzer<float>& a = *aOwner;
    ASSERT_TRUE(a.getResults()[LoudnessRange].valid);
    EXPECT_NEAR(a.getResults()[LoudnessRange].value, 0.0f, 0.05f);
}

TEST(Analyzer, NonFiniteSampleDoesNotOutliveItsBlock)
{
    // A NaN and an infinity arrive in one block; every later value equals the
    // value of the same signal with zeros in their place.
    Signal s = testsignals::noise(48000, 6.0, 0.3, 2, 3);
    Signal clean = s;
    // Two seconds plus 100 samples in; the infinity sits 7 samples later in the other channel.
    const size_t at = 48000 * 2 + 100;
    s[0][at] = std::numeric_limits<double>::quiet_NaN();
    s[1][at + 7] = std::numeric_limits<double>::infinity();
    clean[0][at] = 0.0;
    clean[1][at + 7] = 0.0;
    const auto aOwner = testsignals::analyse(s, 48000);
    const Analyzer<float>& a = *aOwner;
    const auto bOwner = testsignals::analyse(clean, 48000);
    const Analyzer<float>& b = *bOwner;
    // Equality is exact; MaxMomentary is included, so the bad block must not leave a peak behind
    // either.
    for (AnalysisTypes t : {Momentary, ShortTerm, Integrated, LoudnessRange, MaxMomentary})
    {
        EXPECT_TRUE(std::isfinite(a.rawValue(t))) << t;
        EXPECT_EQ(a.rawValue(t), b.rawValue(t)) << t;
    }
}

TEST(Analyzer, HugeFiniteSamplesGiveFiniteCorrectValues)
{
    // One sample far above full scale in a -20 dBFS tone: the squares
    // overflow single precision, the loudness does not.
    for (double huge : {1e20, 1e30})
    {
        auto s = testsignals::steppedSine(48000, 1000, {{-20.0, 4.0}}, 2);
        // Sample 24000 is half a second in; the square of either value exceeds the largest float,
        // about 3.4e38.
        s[0][24000] = huge;
        // The reference meter measures the same signal and supplies the expected values.
        const reference::Loudness ref = reference::measure(s, 48000);
        Analyzer<float> a(2, 512, 48000, {AllTypes});
        testsignals::forEachBlock(s, 512, [&](const TLMAudioBuffer<double>& v, unsigned n) { a.process(&v, n); });
        const double maxM = *std::max_element(ref.momentary.begin(), ref.momentary.end());
        const double maxS = *std::max_element(ref.shortTerm.begin(), ref.shortTerm.end());
        EXPECT_NEAR(a.rawValue(MaxMomentary), maxM, 0.05) << huge;
        EXPECT_NEAR(a.rawValue(MaxShortTerm), maxS, 0.05) << huge;
        EXPECT_NEAR(a.rawValue(Integrated), ref.integrated, 0.05) << huge;
        EXPECT_NEAR(a.rawValue(Momentary), ref.momentary.back(), 0.05) << huge;
        // The range of so lopsided a signal depends on how the percentiles
        // rank a handful of gated values; it must simply be a number.
        const Results r = a.getResults();
        EXPECT_TRUE(r[LoudnessRange].valid) << huge;
        EXPECT_TRUE(std::isfinite(r[LoudnessRange].value)) << huge;
    }
}

TEST(Analyzer, BlockSplitsGiveTheSameResults)
{
    // Blocks of 4096 and of 37 samples split the signal at very different points; results must
    // agree within 1e-4.
    const Signal s = testsignals::noise(44100, 5.0, 0.2, 2, 11);
    const auto bigOwner = testsignals::analyse(s, 44100, 4096);
    const Analyzer<float>& big = *bigOwner;
    const auto smallOwner = testsignals::analyse(s, 44100, 37);
    const Analyzer<float>& small = *smallOwner;
    for (AnalysisTypes t : {Momentary, ShortTerm, Integrated, LoudnessRange})
        EXPECT_NEAR(big.rawValue(t), small.rawValue(t), 1e-4) << t;
}

TEST(Analyzer, NoChannelsMeasuresSilence)
{
    // Zero channels: 40 blocks of 512, 20480 samples, pass the 19200-sample window, so momentary
    // is valid at negative infinity while integrated is not.
    Analyzer<float> a(0, 512, 48000, {AllTypes});
    testsignals::View view(0);
    for (int b = 0; b < 40; ++b)
        a.process(&view.buffer, 512);
    EXPECT_TRUE(a.getResults()[Momentary].valid);
    EXPECT_EQ(a.getResults()[Momentary].value, -std::numeric_limits<float>::infinity());
    EXPECT_FALSE(a.getResults()[Integrated].valid);
}

namespace
{
/** FollowingATwinGivesTheSameValues at fs. */
void followTwin(double fs)
{
    const Signal s = testsignals::steppedNoise(fs, 8.0, 1.0, 3);
    const std::vector<AnalysisTypes> longTerm = {Integrated, LoudnessRange};
    // twin measures only the short-term types; follower and alone measure the long-term types on
    // the same blocks.
    Analyzer<float> twin(2, 700, fs, {Momentary, ShortTerm, MaxMomentary, MaxShortTerm});
    Analyzer<float> follower(2, 700, fs, longTerm), alone(2, 700, fs, longTerm);
    std::vector<std::vector<double>> copy(2, std::vector<double>(700));
    size_t start = 0, block = 0;
    while (start < s[0].size())
    {
        // Every third block is 700 samples, the capacity given to each analyser, otherwise 131 to
        // 199; the last block is cut to what remains.
        const unsigned n = unsigned(std::min<size_t>(block % 3 == 0 ? 700 : 131 + 17 * (block % 5), s[0].size() - start));
        for (unsigned c = 0; c < 2; ++c)
            std::copy(s[c].begin() + long(start), s[c].begin() + long(start + n), copy[c].begin());
        // Block 40 is 131 + 17 * 0 = 131 samples, so sample 65 of channel 1 becomes 3e38.
        if (block == 40)
            copy[1][n / 2] = 3.0e38;
        testsignals::View view(2);
        view.buffer.mChannels = {copy[0].data(), copy[1].data()};
        view.buffer.mNumFrames = n;
        twin.process(&view.buffer, n);
        // For the first half of the signal the follower reuses twin's weighting; afterwards it
        // filters its own blocks.
        if (start < s[0].size() / 2)
            follower.processLike(twin, n);
        else
            follower.process(&view.buffer, n);
        alone.process(&view.buffer, n);
        for (AnalysisTypes type : longTerm)
        {
            const double f = follower.rawValue(type), a = alone.rawValue(type);
            // NaN never equals NaN, so two NaN values also count as a match.
            ASSERT_TRUE(f == a || (std::isnan(f) && std::isnan(a))) << fs << " Hz, block " << block << ", type " << type;
        }
        start += n;
        ++block;
    }
    // After the overflow block both long-term values must still end finite.
    EXPECT_TRUE(std::isfinite(alone.rawValue(Integrated)));
    EXPECT_TRUE(std::isfinite(alone.rawValue(LoudnessRange)));
}

/** TwoAnalysersFilteredSideBySideGiveTheirOwnValues at fs. */
void filterSideBySide(double fs)
{
    const Signal s = testsignals::steppedNoise(fs, 6.0, 1.0, 5);
    const std::vector<AnalysisTypes> shortTerm = {Momentary, ShortTerm, MaxMomentary, MaxShortTerm};
    const std::vector<AnalysisTypes> longTerm = {Integrated, LoudnessRange};
    Analyzer<float> a(2, 700, fs, shortTerm), b(2, 700, fs, longTerm);
    Analyzer<float> a1(2, 700, fs, shortTerm), b1(2, 700, fs, longTerm);
    std::vector<std::vector<double>> x(2, std::vector<double>(700)), y(2, std::vector<double>(700));
    size_t start = 0, block = 0;
    while (start < s[0].size())
    {
        // Every third block is 700 samples, otherwise 3 + 97 * (block % 7), from 3 to 585.
        const unsigned n = unsigned(std::min<size_t>(block % 3 == 0 ? 700 : 3 + 97 * (block % 7), s[0].size() - start));
        for (unsigned c = 0; c < 2; ++c)
            for (unsigned i = 0; i < n; ++i)
            {
                x[c][i] = s[c][start + i];
                // The second analyser reads the same noise scaled by 0.7071.
                y[c][i] = s[c][start + i] * 0.7071;
            }
        // Block 30 is a 700-sample block; sample 350 of channel 1 of y alone gets 3e38.
        if (block == 30)
            y[1][n / 2] = 3.0e38;
        testsignals::View vx(2), vy(2);
        vx.buffer.mChannels = {x[0].data(), x[1].data()};
        vy.buffer.mChannels = {y[0].data(), y[1].data()};
        vx.buffer.mNumFrames = vy.buffer.mNumFrames = n;
        // processTwo advances a on x and b on y together; a1 and b1 each process alone as the
        // comparison.
        Analyzer<float>::processTwo(a, &vx.buffer, b, &vy.buffer, n);
        a1.process(&vx.buffer, n);
        b1.process(&vy.buffer, n);
        for (AnalysisTypes type : {Momentary, ShortTerm, MaxMomentary, MaxShortTerm})
        {
            const double u = a.rawValue(type), v = a1.rawValue(type);
            ASSERT_TRUE(u == v || (std::isnan(u) && std::isnan(v))) << fs << " Hz, block " << block << ", type " << type;
        }
        for (AnalysisTypes type : longTerm)
        {
            const double u = b.rawValue(type), v = b1.rawValue(type);
            ASSERT_TRUE(u == v || (std::isnan(u) && std::isnan(v))) << fs << " Hz, block " << block << ", type " << type;
        }
        start += n;
        ++block;
    }
    // The long-term analyser's integrated value must end finite despite the overflow block.
    EXPECT_TRUE(std::isfinite(b.rawValue(Integrated)));
}
} // namespace

TEST(Analyzer, FollowingATwinGivesTheSameValues)
{
    // `follower` takes `twin`'s K-weighting block by block, `alone` filters
    // itself; both must report the same unrounded values throughout, also
    // after a block that restarts the filters (a sample whose weighting
    // overflows single precision) and after the follower goes its own way
    // (its filter memory must be the one it would have had). Blocks of uneven
    // lengths; at 48 kHz (single-precision weighting) and 192 kHz (double).
    for (double fs : {48000.0, 192000.0})
        followTwin(fs);
}

TEST(Analyzer, TwoAnalysersFilteredSideBySideGiveTheirOwnValues)
{
    // processTwo must leave each analyser exactly as its own process would:
    // a short-term and a long-term analyser on different signals (the second
    // trimmed), blocks of uneven lengths, and a block whose weighting
    // overflows single precision in one channel of one analyser only; at
    // 48 kHz (single-precision weighting) and 192 kHz (double).
    for (double fs : {48000.0, 192000.0})
        filterSideBySide(fs);
}
