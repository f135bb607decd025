#include "LoudnessTestSignals.h"

#include "dsp/TLMSRC.h"
#include "vector/vTLM_Tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <numeric>
#include <stdexcept>

using SRC = TLMSRC<double, float, true>;

namespace
{
/** Runs x (one channel) through a converter in blocks of block frames. */
std::vector<double> convert(SRC& src, const std::vector<double>& x, unsigned block)
{
    TLMAudioBuffer<double> out(1, src.outputCapacity());
    std::vector<double> y;
    testsignals::forEachBlock({x}, block, [&](const TLMAudioBuffer<double>& in, unsigned n) {
        const unsigned t = src.processSrc(in, n, out);
        y.insert(y.end(), out.mChannels[0], out.mChannels[0] + t);
    });
    return y;
}

double gainDb(const SRC& src, double f, double outRate)
{
    std::complex<double> sum = 0.0;
    const auto& h = src.coefficients();
    for (unsigned n = 0; n < h.size(); ++n)
        sum += double(h.data()[n]) * std::polar(1.0, -2.0 * testsignals::kPi * f / outRate * n);
    return 20.0 * std::log10(std::abs(sum));
}
} // namespace

TEST(SampleRateConverter, DesignAt44100To8x)
{
    SRC src;
    src.setup(2, 512, 44100, 352800);
    EXPECT_EQ(src.mode(), SRC::Up);
    EXPECT_EQ(src.taps(), 385u);
    EXPECT_EQ(src.history(), 49u);
    EXPECT_EQ(src.outputCapacity(), 4096u);
    const auto& h = src.coefficients();
    EXPECT_NEAR(std::accumulate(h.data(), h.data() + h.size(), 0.0), 1.0, 2e-7);

    SRC src48;
    src48.setup(2, 512, 48000, 384000);
    EXPECT_EQ(src48.taps(), 385u);
    SRC src8k;
    src8k.setup(1, 512, 8000, 360000);
    EXPECT_EQ(src8k.taps(), 541u);

    // A block of 512 frames yields 4096 frames, the first one already.
    TLMAudioBuffer<double> in(2, 513), out(2, src.outputCapacity());
    EXPECT_EQ(src.processSrc(in, 512, out), 4096u);
    // Longer than the capacity: not converted.
    EXPECT_EQ(src.processSrc(in, 513, out), 0u);
}

TEST(SampleRateConverter, FlatPassBandAndDeepStopBand)
{
    // At the rates hosts use for mastering the Kaiser design (beta 12.27,
    // length from the attenuation target 120 - 6 r dB) keeps the band up to
    // 0.4 fs flat and every image from 0.6 fs on far down. (Below 44.1 kHz the
    // same formulas give a short filter for the large factors, 541 taps at
    // 8 kHz x 45, whose transition reaches into the band.)
    struct Case
    {
        double in;
        unsigned factor;
    };
    for (const Case& c : {Case{44100, 8}, Case{48000, 8}, Case{88200, 4}, Case{96000, 4}, Case{192000, 2}})
    {
        SRC src;
        src.setup(1, 256, c.in, c.in * c.factor);
        const double out = c.in * c.factor;
        double worstPass = 0.0, worstStop = -400.0;
        for (double f = 0.0; f <= 0.4 * c.in; f += c.in / 400.0)
            worstPass = std::max(worstPass, std::fabs(gainDb(src, f, out)));
        for (double f = 0.6 * c.in; f <= out / 2.0; f += c.in / 50.0)
            worstStop = std::max(worstStop, gainDb(src, f, out));
        EXPECT_LT(worstPass, 1e-4) << c.in;
        EXPECT_LT(worstStop, -120.0) << c.in;
    }
}

TEST(SampleRateConverter, MatchesConvolutionOfTheZeroStuffedInput)
{
    SRC src;
    src.setup(1, 128, 48000, 384000);
    const auto x = testsignals::noise(48000, 0.02, 0.5, 1, 9)[0];
    const std::vector<double> y = convert(src, x, 100);
    // Direct form of the definition, in double: stuffed = history zeros then
    // r x[i] every r-th sample; y[j] = sum_m h[m] stuffed[j + taps - 1 - m].
    const auto& rev = src.coefficients();
    const unsigned taps = src.taps(), r = 8;
    std::vector<double> stuffed((src.history() + x.size()) * r, 0.0);
    for (size_t i = 0; i < x.size(); ++i)
        stuffed[(src.history() + i) * r] = r * double(float(x[i]));
    ASSERT_EQ(y.size(), x.size() * r);
    double worst = 0.0;
    for (size_t j = 0; j < y.size(); ++j)
    {
        double sum = 0.0;
        for (unsigned m = 0; m < taps; ++m)
            sum += double(rev.data()[taps - 1 - m]) * stuffed[j + taps - 1 - m];
        worst = std::max(worst, std::fabs(sum - y[j]));
    }
    EXPECT_LT(worst, 1e-5);
}

TEST(SampleRateConverter, BlockSplitsGiveTheSameOutput)
{
    const auto x = testsignals::noise(44100, 0.1, 0.5, 1, 4)[0];
    SRC a, b;
    a.setup(1, 512, 44100, 352800);
    b.setup(1, 512, 44100, 352800);
    // Every output is summed on its own in tap order, wherever it falls in
    // a block, so the split changes no bit.
    const std::vector<double> whole = convert(a, x, 512), split = convert(b, x, 37);
    ASSERT_EQ(whole.size(), split.size());
    for (size_t i = 0; i < whole.size(); ++i)
        ASSERT_EQ(whole[i], split[i]) << i;
}

TEST(SampleRateConverter, PhaseOutputIsTheOutputInSinglePrecision)
{
    // One, two and three channels (a pair, and a pair with a channel alone),
    // blocks of signal and of silence (the zero run skips the filter).
    for (unsigned channels : {1u, 2u, 3u})
    {
        const auto x = testsignals::noise(48000, 0.05, 0.5, channels, 5);
        SRC a, b;
        a.setup(channels, 256, 48000, 384000);
        b.setup(channels, 256, 48000, 384000);
        TLMAudioBuffer<double> out(channels, a.outputCapacity());
        size_t block = 0;
        testsignals::forEachBlock(x, 256, [&](const TLMAudioBuffer<double>& in, unsigned n) {
            TLMAudioBuffer<double> silent(channels, n);
            const TLMAudioBuffer<double>& source = block++ % 3 == 1 ? silent : in;
            const unsigned t = a.processSrc(source, n, out);
            ASSERT_EQ(b.upsamplePhases(source, n), t);
            const unsigned steps = t / 8;
            for (unsigned c = 0; c < channels; ++c)
                for (unsigned j = 0; j < t; ++j)
                    ASSERT_EQ(double(b.phaseOutput(c)[(j % 8) * steps + j / 8]), out.mChannels[c][j])
                        << channels << " channels, block " << block << ", channel " << c << ", sample " << j;
        });
    }
}

TEST(SampleRateConverter, AChannelPairFiltersAsEachChannelAlone)
{
    // A pair runs all phases as one filter bank, a channel alone runs each
    // phase's branch: the bits must agree, also while a sample too large to
    // scale by the factor safely is held (the pair then runs the branches),
    // for tiny samples, and for a centre branch that passes samples through.
    auto x = testsignals::noise(48000, 0.08, 0.5, 2, 9);
    x[1][700] = 3.0e38;
    x[0][1500] = 1.0e-30;
    x[1][1501] = -2.0e-38;
    for (unsigned c = 0; c < 2; ++c) // two silent blocks: the zero run's peaks
        std::fill(x[c].begin() + 2048, x[c].begin() + 2560, 0.0);
    SRC pair, left, right;
    for (SRC* s : {&pair, &left, &right})
        s->setup(s == &pair ? 2u : 1u, 256, 48000, 384000);
    testsignals::forEachBlock(x, 256, [&](const TLMAudioBuffer<double>& in, unsigned n) {
        const TLMAudioBuffer<double> l(in, TLMRange<unsigned>{0, 1}), r(in, TLMRange<unsigned>{1, 2});
        const unsigned t = pair.upsamplePhases(in, n);
        ASSERT_EQ(left.upsamplePhases(l, n), t);
        ASSERT_EQ(right.upsamplePhases(r, n), t);
        // Bit patterns: the huge sample's outputs are not all numbers.
        ASSERT_EQ(std::memcmp(pair.phaseOutput(0), left.phaseOutput(0), t * sizeof(float)), 0);
        ASSERT_EQ(std::memcmp(pair.phaseOutput(1), right.phaseOutput(0), t * sizeof(float)), 0);
        // Where the pair took its peaks per input step, they are those of its outputs.
        if (const float* peaks = pair.phasePeaks())
            for (unsigned q = 0; q < t / 8; ++q)
            {
                float largest = 0.0f;
                for (unsigned c = 0; c < 2; ++c)
                    for (unsigned p = 0; p < 8; ++p)
                        largest = std::max(largest, std::fabs(pair.phaseOutput(c)[p * (t / 8) + q]));
                ASSERT_EQ(peaks[q], largest) << q;
            }
    });
}

TEST(SampleRateConverter, EveryModeKeepsASineLevel)
{
    struct Case
    {
        double in, out;
        SRC::Mode mode;
    };
    for (const Case& c : {Case{44100, 48000, SRC::Up}, Case{96000, 48000, SRC::Down}, Case{48000, 44100, SRC::Down},
                          Case{352800, 352800, SRC::Equal}, Case{44100, 352800, SRC::Up}})
    {
        SRC src;
        src.setup(1, 512, c.in, c.out);
        EXPECT_EQ(src.mode(), c.mode);
        const auto x = testsignals::steppedSine(c.in, 1000.0, {{-6.0, 0.5}}, 1)[0];
        const std::vector<double> y = convert(src, x, 512);
        EXPECT_NEAR(double(y.size()), x.size() * c.out / c.in, c.out / c.in * 1024 + 2) << c.in << " " << c.out;
        // RMS of the middle half (away from the start-up transient).
        double sum = 0.0;
        for (size_t i = y.size() / 4; i < 3 * y.size() / 4; ++i)
            sum += y[i] * y[i];
        const double rmsDb = 10.0 * std::log10(sum / (y.size() / 2) * 2.0);
        EXPECT_NEAR(rmsDb, -6.0, 0.01) << c.in << " " << c.out;
    }
}

TEST(SampleRateConverter, EqualRatesCopy)
{
    SRC src;
    src.setup(2, 64, 384000, 384000);
    EXPECT_EQ(src.mode(), SRC::Equal);
    std::vector<double> x(64);
    std::iota(x.begin(), x.end(), 1.0);
    testsignals::View in(x.data(), 64);
    TLMAudioBuffer<double> out(2, 64);
    EXPECT_EQ(src.processSrc(in.buffer, 64, out), 64u);
    EXPECT_EQ(std::vector<double>(out.mChannels[0], out.mChannels[0] + 64), x);
    EXPECT_EQ(std::vector<double>(out.mChannels[1], out.mChannels[1] + 64), x);
}

TEST(SampleRateConverter, ErrorTexts)
{
    auto message = [](auto fn) {
        try
        {
            fn();
        }
        catch (const std::runtime_error& e)
        {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(message([] { SRC().setup(1, 64, 7999.9, 48000); }), "TLMSRC: source Sr is out of bounds");
    EXPECT_EQ(message([] { SRC().setup(1, 64, 1536001, 48000); }), "TLMSRC: source Sr is out of bounds");
    EXPECT_EQ(message([] { SRC().setup(1, 64, std::nan(""), 48000); }), "TLMSRC: source Sr is out of bounds");
    EXPECT_EQ(message([] { SRC().setup(1, 64, 48000, 1536001); }), "TLMSRC: dest Sr is out of bounds");
    EXPECT_EQ(message([] {
                  SRC s;
                  s.setup(1, 64, 8000, 1536000);
                  s.setup(1, 64, 8000, 1536000);
              }),
              "TLMSRC: can't call setup twice");
}

TEST(SampleRateConverter, NonFiniteInputDoesNotPoisonTheHistory)
{
    SRC src;
    src.setup(1, 64, 48000, 384000);
    std::vector<double> x(64, 0.1);
    x[63] = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> y = convert(src, x, 64);
    for (double v : y)
        EXPECT_TRUE(std::isfinite(v));
    y = convert(src, std::vector<double>(64, 0.1), 64);
    for (double v : y)
        EXPECT_TRUE(std::isfinite(v));
}

TEST(SampleRateConverter, CentreBranchGivesTheFilteredBits)
{
    // The branch through the centre tap (phase 0) must equal the filter
    // kernel's own sums over the held input (float input times r after
    // history zeros), to the bit: for noise, where the centre products stand
    // for the sums, and for blocks where they may not (an exact zero, a
    // sample 1e-9 of its neighbours, a huge sample beside small ones).
    struct Rate
    {
        double fs;
        unsigned r;
    };
    for (const Rate rate : {Rate{48000, 8}, Rate{96000, 4}, Rate{192000, 2}})
        for (const unsigned channels : {1u, 2u, 3u})
        {
            SRC src;
            src.setup(channels, 256, rate.fs, rate.fs * rate.r);
            ASSERT_EQ(src.passBranch(), 0);
            const unsigned r = rate.r, length = (src.taps() + r - 1) / r;
            std::vector<float> branch;
            for (unsigned m = 0; m < src.taps(); m += r)
                branch.push_back(src.coefficients().data()[m]);
            auto x = testsignals::noise(rate.fs, 0.03, 0.5, channels, 11);
            x[0][300] = 0.0;
            x[channels - 1][700] = x[channels - 1][701] * 1e-9;
            x[channels / 2][1100] = 3.0e5;
            std::vector<std::vector<float>> held(channels, std::vector<float>(src.history(), 0.0f));
            size_t start = 0;
            testsignals::forEachBlock(x, 256, [&](const TLMAudioBuffer<double>& in, unsigned n) {
                const unsigned steps = src.upsamplePhases(in, n) / r;
                for (unsigned c = 0; c < channels; ++c)
                {
                    for (unsigned i = 0; i < n; ++i)
                        held[c].push_back(float(in.mChannels[c][i]) * float(r));
                    for (unsigned q = 0; q < steps; ++q)
                    {
                        float expected = 0.0f;
                        vTLM_vDownsample(held[c].data() + q, 1, branch.data(), length, &expected, 1);
                        ASSERT_EQ(src.phaseOutput(c)[q], expected)
                            << rate.fs << " Hz, " << channels << " channels, channel " << c << ", output "
                            << start + q;
                    }
                    held[c].erase(held[c].begin(), held[c].begin() + steps);
                }
                start += steps;
            });
        }
}
