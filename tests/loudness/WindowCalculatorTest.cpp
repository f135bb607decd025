#include "LoudnessTestSignals.h"

#include "dsp/TLM0029ShortMomCalc.h"
#include "dsp/TLM0029WindowedRMS.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

TEST(ShortMomCalc, BlockLengthsAndWindowCounts)
{
    struct Case
    {
        std::vector<int> windows;
        double rate;
        int blockLength;
        std::vector<int> blocks;
    };
    const Case cases[] = {
        {{150, 1000, 3000}, 44100, 1103, {6, 40, 120}},
        {{150, 1000, 3000}, 48000, 1200, {6, 40, 120}},
        {{150, 1000}, 352800, 8820, {6, 40}},
        {{1000, 3000}, 96000, 2400, {40, 120}},
    };
    for (const Case& c : cases)
    {
        TLM0029RMSShortMomCalc calc(c.windows, 0, c.rate);
        EXPECT_EQ(calc.baseMs(), 25);
        EXPECT_EQ(calc.blockLength(), c.blockLength) << c.rate;
        EXPECT_EQ(calc.blocksPerWindow(), c.blocks) << c.rate;
    }
    EXPECT_THROW(TLM0029PeakShortMomCalc({}, 0, 48000), std::out_of_range);
}

TEST(ShortMomCalc, BlockValuesCoverWholeBlocksAcrossHostBlocks)
{
    // 64-frame host blocks against 1103-sample block values: a peak that
    // arrives in sample 1102 still belongs to the first block value, so the
    // 150 ms window (6 blocks) shows it until 7 blocks later.
    TLM0029PeakShortMomCalc calc({150, 1000, 3000}, 0, 44100);
    std::vector<double> signal(1103 * 8, 0.01);
    signal[1102] = 0.5;
    std::vector<float> window150;
    size_t done = 0;
    int completed = 0;
    float last = -1.0f;
    while (done < signal.size())
    {
        const unsigned n = static_cast<unsigned>(std::min<size_t>(64, signal.size() - done));
        testsignals::View view(signal.data() + done, n);
        calc.process(view.buffer, n);
        done += n;
        const float v = calc.getResults()[0];
        if (v != last)
        {
            window150.push_back(v);
            ++completed;
            last = v;
        }
    }
    // Silence (-inf) until the first block completes after 1103 samples, then
    // the 0.5 peak (-6.02 dB) for 6 blocks, then 0.01 (-40 dB).
    ASSERT_EQ(window150.size(), 3u);
    EXPECT_EQ(window150[0], -std::numeric_limits<float>::infinity());
    EXPECT_NEAR(window150[1], -6.0206, 1e-3);
    EXPECT_NEAR(window150[2], -40.0, 1e-3);
}

TEST(ShortMomCalc, SineAndSilenceLevels)
{
    const auto sine = testsignals::steppedSine(48000, 997, {{0.0, 3.5}}, 2);
    TLM0029RMSShortMomCalc rms({1000, 3000}, 0, 48000);
    TLM0029PeakShortMomCalc peak({150, 1000, 3000}, 0, 48000);
    testsignals::forEachBlock(sine, 512, [&](const TLMAudioBuffer<double>& v, unsigned n) {
        rms.process(v, n);
        peak.process(v, n);
    });
    for (float v : rms.getResults())
        EXPECT_NEAR(v, 1.0f, 1e-4f);
    for (float v : peak.getResults())
        EXPECT_NEAR(v, 0.0f, 1e-3f);

    rms.reset();
    peak.reset();
    for (float v : rms.getResults())
        EXPECT_EQ(v, 0.0f);
    for (float v : peak.getResults())
        EXPECT_EQ(v, -std::numeric_limits<float>::infinity());
}

TEST(ShortMomCalc, NonFiniteSamplesCountAsSilence)
{
    std::vector<double> x(48000, 0.25);
    x[100] = std::numeric_limits<double>::quiet_NaN();
    x[200] = std::numeric_limits<double>::infinity();
    testsignals::View view(x.data(), 48000);
    TLM0029RMSShortMomCalc rms({1000}, 0, 48000);
    TLM0029PeakShortMomCalc peak({1000}, 0, 48000);
    rms.process(view.buffer, 48000);
    peak.process(view.buffer, 48000);
    EXPECT_TRUE(std::isfinite(rms.getResults()[0]));
    EXPECT_NEAR(peak.getResults()[0], 20.0 * std::log10(0.25), 1e-4);
}

TEST(WindowedRMS, KaiserWeightsAndFullScaleSine)
{
    TLM0029WindowedRMS w(512, 0, 0, 0, 48000);
    EXPECT_EQ(w.hop(), 1200);
    EXPECT_EQ(w.window(), 14400);
    double sum = 0.0;
    for (unsigned i = 0; i < w.weights().size(); ++i)
        sum += w.weights().data()[i];
    EXPECT_NEAR(sum / w.weights().size(), 1.0, 1e-12);
    EXPECT_NEAR(w.weights().data()[0], w.weights().data()[w.window() - 1], 1e-15);

    const auto sine = testsignals::steppedSine(48000, 1000, {{0.0, 0.5}}, 1);
    testsignals::forEachBlock(sine, 512, [&](const TLMAudioBuffer<double>& v, unsigned n) { w.feed(v, n); });
    EXPECT_NEAR(w.rms(), 1.0, 1e-3);
    w.reset();
    EXPECT_EQ(w.rms(), 0.0);
}

TEST(WindowedRMS, OneWeightTablePerWindowLengthOutlivesItsFirstUser)
{
    auto first = std::make_unique<TLM0029WindowedRMS>(512, 0, 0, 0, 48000);
    const TLM0029WindowedRMS same(64, 0, 0, 0, 48000), other(512, 0, 0, 0, 44100);
    EXPECT_EQ(&first->weights(), &same.weights());
    EXPECT_NE(&first->weights(), &other.weights());
    EXPECT_EQ(other.weights().size(), 13230u);
    const std::vector<double> before(same.weights().data(), same.weights().data() + same.weights().size());
    first.reset();
    const TLM0029WindowedRMS later(512, 0, 0, 0, 48000);
    EXPECT_EQ(&later.weights(), &same.weights());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), same.weights().data()));
}

TEST(WindowedRMS, APairFedTogetherReadsAsEachFedAlone)
{
    // Uneven host blocks (hops completed mid-block, several per block, none),
    // also at a rate whose window is not a whole number of vectors; then a
    // pair out of step, which feeds each alone.
    for (const double fs : {44100.0, 48000.0})
    {
        const auto x = testsignals::noise(fs, 0.7, 0.5, 2, 3);
        TLM0029WindowedRMS left(4096, 0, 0, 0, fs), right(left), pairLeft(left), pairRight(left);
        testsignals::View view(2);
        size_t start = 0;
        auto feed = [&](unsigned n, bool rightAloneFirst) {
            const TLMAudioBuffer<double>& block = view.of(x, start, n);
            const TLMAudioBuffer<double> l(block, TLMRange<unsigned>{0, 1}), r(block, TLMRange<unsigned>{1, 2});
            if (rightAloneFirst)
            {
                right.feed(r, 100);
                pairRight.feed(r, 100);
            }
            left.feed(l, n);
            right.feed(r, n);
            TLM0029WindowedRMS::feedPair(pairLeft, l, pairRight, r, n);
            ASSERT_EQ(pairLeft.rms(), left.rms()) << fs << " " << start;
            ASSERT_EQ(pairRight.rms(), right.rms()) << fs << " " << start;
            start += n;
        };
        for (const unsigned n : {512u, 64u, 1500u, 4096u, 7u, 2205u, 4096u, 4096u, 333u})
            feed(n, false);
        feed(2000, true);
        feed(3000, false);
    }
}

TEST(WindowedRMS, RefreshesAtTheLastCompletedHopOfACall)
{
    TLM0029WindowedRMS w(4096, 0, 0, 0, 48000);
    std::vector<double> ones(4096, 1.0);
    // Two whole hops from position 0: the value is that of the second hop.
    testsignals::View view(ones.data(), 4096);
    w.feed(view.buffer, 2 * 1200);
    const double afterTwo = w.rms();
    EXPECT_GT(afterTwo, 0.0);
    EXPECT_EQ(w.position(), 0);

    // A hop and one sample from position 0 refreshes at the completed hop
    // and leaves the extra sample in the next one.
    TLM0029WindowedRMS v(4096, 0, 0, 0, 48000);
    v.feed(view.buffer, 1201);
    EXPECT_GT(v.rms(), 0.0);
    EXPECT_EQ(v.position(), 1);
}

TEST(WindowedRMS, HostBlocksLongerThanAHopGiveTheSameValues)
{
    // 2048-frame blocks at 44.1 kHz (hop 1103) never end within a hop of
    // where they started; the value must still follow every hop.
    const auto s = testsignals::noise(44100, 1.0, 0.5, 1, 3);
    TLM0029WindowedRMS reference(1, 0, 0, 0, 44100);
    std::vector<double> expected;
    testsignals::forEachBlock(s, 1, [&](const TLMAudioBuffer<double>& v, unsigned n) {
        reference.feed(v, n);
        if (reference.position() == 0)
            expected.push_back(reference.rms());
    });
    for (unsigned block : {64u, 1103u, 1104u, 2048u, 4096u})
    {
        TLM0029WindowedRMS w(block, 0, 0, 0, 44100);
        size_t frames = 0;
        testsignals::forEachBlock(s, block, [&](const TLMAudioBuffer<double>& v, unsigned n) {
            w.feed(v, n);
            frames += n;
            const size_t hops = frames / 1103;
            if (hops == 0)
                EXPECT_EQ(w.rms(), 0.0) << block;
            else
                EXPECT_NEAR(w.rms(), expected[hops - 1], 1e-12 * expected[hops - 1]) << block << " at " << frames;
        });
    }
}

TEST(WindowedRMS, NonFiniteSamplesReadAsSilenceAndHugeOnesAsOverflow)
{
    // Samples whose squares are not finite (NaN, infinities, 1e200) read as
    // zeros, fed alone or as a pair; finite squares whose weighted sum
    // overflows read as infinity while they are in the window.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const auto clean = testsignals::noise(48000, 1.5, 0.5, 2, 5);
    auto dirty = clean, expected = clean;
    const struct
    {
        size_t at;
        double value;
    } marks[] = {{100, std::nan("")}, {5000, kInf}, {5001, -kInf}, {20000, 1e200}, {20001, -1e200}};
    for (const auto& mark : marks)
        for (unsigned c = 0; c < 2; ++c)
        {
            dirty[c][mark.at + c] = mark.value;
            expected[c][mark.at + c] = 0.0;
        }
    // 1e154 squared is finite, 1e308, but ten of them overflow the sum.
    constexpr size_t kHuge = 40000, kHugeEnd = 40010;
    for (size_t i = kHuge; i < kHugeEnd; ++i)
    {
        dirty[1][i] = 1e154;
        expected[1][i] = 0.0;
    }

    const TLM0029WindowedRMS fresh(512, 0, 0, 0, 48000);
    TLM0029WindowedRMS reference(fresh), referenceRight(fresh), alone(fresh), pairLeft(fresh), pairRight(fresh);
    testsignals::View dirtyView(2), expectedView(2);
    for (size_t start = 0; start + 512 <= clean[0].size(); start += 512)
    {
        const TLMAudioBuffer<double>& d = dirtyView.of(dirty, start, 512);
        const TLMAudioBuffer<double>& e = expectedView.of(expected, start, 512);
        const TLMAudioBuffer<double> dl(d, TLMRange<unsigned>{0, 1}), dr(d, TLMRange<unsigned>{1, 2});
        const TLMAudioBuffer<double> el(e, TLMRange<unsigned>{0, 1}), er(e, TLMRange<unsigned>{1, 2});
        reference.feed(el, 512);
        referenceRight.feed(er, 512);
        alone.feed(dl, 512);
        TLM0029WindowedRMS::feedPair(pairLeft, dl, pairRight, dr, 512);
        ASSERT_EQ(alone.rms(), reference.rms()) << start;
        ASSERT_EQ(pairLeft.rms(), reference.rms()) << start;

        // The window of the last completed hop: [hopEnd - 14400, hopEnd).
        const size_t hopEnd = (start + 512) / 1200 * 1200;
        if (hopEnd <= kHuge || hopEnd >= kHugeEnd + 14400)
        {
            ASSERT_EQ(pairRight.rms(), referenceRight.rms()) << start;
        }
        else if (hopEnd == kHuge + 8000) // the huge samples mid-window
        {
            ASSERT_EQ(pairRight.rms(), kInf) << start;
        }
    }
}
