// Everything the product publishes (every meter key a display reads, the gain
// to target and the balance correction the Apply triggers use) is the same
// whatever block sizes the host chooses: one block, 64-frame blocks,
// 2048-frame blocks (longer than the 25 ms hop at 44.1 kHz) and random
// splits give equal values (no tolerance: the loudness values are rounded
// to 0.1 LU, and the others do not depend on the split at all), at 44.1
// and 48 kHz and at 96 and 192 kHz, where the loudness weighting runs in
// double precision with its own filter memory.

#include "ProductRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <random>
#include <sstream>

using namespace product_test;

namespace
{
struct Published
{
    std::map<int, float> point;
    std::map<int, std::vector<float>> array;
    TLM0029DSP::GainToTarget::Record gain{};
    TLM0029DSP::BalanceCorrection::Record balance{};
};

/** Left louder than right, a tone over noise, with a level step halfway. */
Signal programme(double fs, double seconds)
{
    const size_t frames = static_cast<size_t>(std::llround(seconds * fs));
    Signal s(2, std::vector<float>(frames));
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (size_t i = 0; i < frames; ++i)
    {
        const float level = i < frames / 2 ? 0.2f : 0.05f;
        const float tone = static_cast<float>(std::sin(2.0 * kPi * 440.0 * double(i) / fs));
        s[0][i] = level * (0.6f * tone + 0.4f * noise(rng));
        s[1][i] = 0.5f * level * (0.3f * tone + 0.7f * noise(rng));
    }
    return s;
}

/** Runs the programme through a DSP prepared for `prepared` frames, with the
    host blocks `blocks` hands out (until the signal ends), then one common
    64-frame block of silence: a block publishes the long-term values of the
    blocks before it, so every run ends on the same block. */
Published publish(double fs, const Signal& in, unsigned prepared, const std::function<unsigned()>& blocks)
{
    Rig rig(prepared, fs);
    MeterSinks sinks(*rig.dsp->mMeterMessaging);
    rig.set(P::MeterType, 1.0f);         // RMS
    rig.set(P::MeasurementWindow, 0.0f); // momentary: the 300 ms windowed RMS
    rig.set(P::TargetRms, -18.0f);
    rig.set(P::TrimGain, -3.0f);
    rig.set(P::BalanceWindow, 1.0f);
    rig.set(P::AdvPage, 1.0f);
    const size_t frames = in[0].size();
    std::vector<const float*> ip(2);
    std::vector<float*> op(2);
    Signal out(2, std::vector<float>(frames));
    for (size_t start = 0; start < frames;)
    {
        const unsigned n = static_cast<unsigned>(std::min<size_t>(blocks(), frames - start));
        for (unsigned c = 0; c < 2; ++c)
        {
            ip[c] = in[c].data() + start;
            op[c] = out[c].data() + start;
        }
        rig.holder.processBlock(ip.data(), 2, op.data(), n);
        sinks.drain(); // as a display does, so every ring keeps its newest value
        start += n;
    }
    rig.run(constant(64, {0.0f, 0.0f}));
    sinks.drain();
    Published p{sinks.point, sinks.array, {}, {}};
    EXPECT_TRUE(rig.dsp->mGainToTarget.read(p.gain));
    EXPECT_TRUE(rig.dsp->mBalanceCorrection.read(p.balance));
    return p;
}

/** Equal, or both NaN: no tolerance. */
bool same(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

void expectSame(const Published& a, const Published& b, const std::string& where)
{
    ASSERT_EQ(a.point.size(), b.point.size()) << where;
    for (const auto& [key, value] : a.point)
        EXPECT_TRUE(same(value, b.point.at(key))) << where << " key " << key / 20 << "," << key % 20 << ": " << value
                                                  << " vs " << b.point.at(key);
    // Block durations and lengths ride along in three keys; skip those slots.
    const std::map<int, size_t> blockSlot = {{2 * 20, 2}, {5 * 20 + 1, 1}, {10 * 20, 2}};
    ASSERT_EQ(a.array.size(), b.array.size()) << where;
    for (const auto& [key, values] : a.array)
    {
        const std::vector<float>& other = b.array.at(key);
        ASSERT_EQ(values.size(), other.size()) << where << " key " << key;
        for (size_t i = 0; i < values.size(); ++i)
        {
            const auto skip = blockSlot.find(key);
            if (skip != blockSlot.end() && skip->second == i)
                continue;
            EXPECT_TRUE(same(values[i], other[i])) << where << " key " << key / 20 << "," << key % 20 << " slot "
                                                   << i << ": " << values[i] << " vs " << other[i];
        }
    }
    for (size_t i = 0; i < a.gain.size(); ++i)
        EXPECT_TRUE(same(a.gain[i], b.gain[i])) << where << " gain to target " << i;
    for (size_t i = 0; i < a.balance.size(); ++i)
        EXPECT_TRUE(same(a.balance[i], b.balance[i])) << where << " balance correction " << i;
}
} // namespace

class ProductBlockSplit : public ::testing::TestWithParam<double>
{
};

TEST_P(ProductBlockSplit, PublishedValuesDoNotDependOnTheHostBlockSize)
{
    const double fs = GetParam();
    const unsigned seed = std::random_device{}();
    std::cout << "random splits, seed " << seed << "\n";
    const Signal in = programme(fs, 3.4);
    const unsigned whole = static_cast<unsigned>(in[0].size());
    const Published reference = publish(fs, in, 64, [] { return 64u; });
    ASSERT_TRUE(std::isfinite(reference.array.at(13 * 20)[3])) << "the windowed RMS reads a value";

    std::ostringstream where;
    where << fs << " Hz, ";
    expectSame(reference, publish(fs, in, whole, [whole] { return whole; }), where.str() + "one block");
    expectSame(reference, publish(fs, in, 2048, [] { return 2048u; }), where.str() + "2048-frame blocks");
    std::mt19937 rng(seed);
    std::uniform_int_distribution<unsigned> size(1, 4096);
    expectSame(reference, publish(fs, in, 4096, [&] { return size(rng); }), where.str() + "random blocks");
}

INSTANTIATE_TEST_SUITE_P(Rates, ProductBlockSplit, ::testing::Values(44100.0, 48000.0, 96000.0, 192000.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return std::to_string(static_cast<int>(info.param));
                         });
