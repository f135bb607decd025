// Smoothed values: glide lengths and shape, retargeting mid-glide, jumps,
// the steady-value fill cache and refused destinations.
#include "dsp/TLMEasingFloat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

// Renders `total` samples in blocks of `block` and returns them.
template <typename T>
std::vector<T> render(TLMEasingFloat<T>& value, unsigned total, unsigned block)
{
    // Blocks are clipped to what is left, so 5800 samples in blocks of 256 render 22 full blocks
    // and then one of 168. Each block's samples are read from mRamp right after vRamp fills it.
    std::vector<T> out;
    while (out.size() < total)
    {
        const unsigned n = std::min<unsigned>(block, total - static_cast<unsigned>(out.size()));
        value.vRamp(n);
        out.insert(out.end(), value.mRamp.data(), value.mRamp.data() + n);
    }
    return out;
}

// Index of the first sample at the destination (within rounding), from which
// every later sample stays there.
std::size_t arrival(const std::vector<double>& samples, double destination)
{
    // Walks back from the end over the trailing run of samples within 1e-12 of the destination. It
    // returns the size when the last sample has not arrived, and 0 when every sample has.
    std::size_t i = samples.size();
    while (i > 0 && std::abs(samples[i - 1] - destination) < 1e-12)
        --i;
    return i;
}

TEST(EasingFloat, GlideLengthFollowsTheDistanceWithAQuarterTimeFloor)
{
    struct Case
    {
        double from, to;
        unsigned samples;
    };
    // Distance 1 glides 4800 samples and distance 0.5 glides 2400, so the length is 4800 per unit
    // at this rate. Distance 0.1 would give 480 but is raised to 1200, a quarter of the unit
    // glide; 0.2 to -0.8 is distance 1 again.
    const Case cases[] = {{0.0, 1.0, 4800}, {0.0, 0.1, 1200}, {1.0, 0.5, 2400}, {0.2, -0.8, 4800}};
    const double rate = 48000.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        TLMResetter resetter;
        TLMEasingFloat<double> value(256, &rate, resetter);
        value.setDestWithMinPerc(c.from); // the first destination jumps
        // This block settles the jumped start, so the next destination glides from c.from.
        value.vRamp(256);
        value.setDestWithMinPerc(c.to);
        EXPECT_EQ(c.samples, value.mRampLength);
        // The 1000 extra samples show that the value holds at the destination after it arrives.
        const auto samples = render(value, c.samples + 1000, 256);
        EXPECT_EQ(c.samples - 1, arrival(samples, c.to)) << "sample n - 1 is the destination";
        EXPECT_EQ(c.to, samples.back());
        // For 4800 samples, index 2399 is sample 2400, where t = 0.5 and a symmetric ease-in-out
        // curve crosses the midpoint.
        EXPECT_NEAR((c.from + c.to) / 2, samples[c.samples / 2 - 1], 1e-12) << "ease-in-out: half way at half time";
        // The first rendered sample has already moved, so the glide starts in its first block.
        EXPECT_NE(c.from, samples[0]);
    }
}

TEST(EasingFloat, EasingLastsOneBlockBeyondTheArrival)
{
    TLMEasingFloat<float> value(100, 48000.0);
    // Twelve blocks of 100 cover the 1200 samples exactly.
    value.setDestWithMinPerc(0.1f); // 1200 samples
    for (int block = 0; block < 12; ++block)
    {
        value.vRamp(100);
        EXPECT_TRUE(value.isEasing()) << block;
    }
    // After the twelfth block the value has arrived but still reports easing; only the next block,
    // filled with the destination, clears it.
    EXPECT_EQ(0.1f, value.mCurrent);
    value.vRamp(100);
    EXPECT_FALSE(value.isEasing());
    EXPECT_EQ(0.1f, value.mRamp.data()[99]);
}

TEST(EasingFloat, RetargetMidGlideBendsTheCurveWithoutJumpOrOvershoot)
{
    TLMEasingFloat<double> value(64, 48000.0);
    value.setDestWithMinPerc(1.0);
    std::vector<double> samples;
    // Renders until the glide passes 0.3, mid-curve, and keeps the last per-sample step as the
    // velocity the bent curve must continue.
    while (samples.empty() || samples.back() < 0.3)
    {
        value.vRamp(64);
        samples.insert(samples.end(), value.mRamp.data(), value.mRamp.data() + 64);
    }
    const double step = samples.back() - samples[samples.size() - 2];
    value.setDestWithMinPerc(0.5);
    const auto after = render(value, 20000, 64);

    EXPECT_NEAR(step, after[0] - samples.back(), step * 0.01) << "the new curve starts with the old velocity";
    double largestStep = 0;
    for (std::size_t i = 1; i < after.size(); ++i)
        largestStep = std::max(largestStep, std::abs(after[i] - after[i - 1]));
    // No step larger than twice the velocity before the retarget shows that the bent curve has no
    // sudden jump.
    EXPECT_LT(largestStep, 2 * step + 1e-9);
    EXPECT_LE(*std::max_element(after.begin(), after.end()), 1.0) << "capped at the old destination";
    EXPECT_EQ(0.5, after.back());
}

TEST(EasingFloat, FirstDestinationOfARegisteredValueJumpsAndResetsJumpAgain)
{
    const double rate = 48000.0;
    TLMResetter resetter;
    TLMEasingFloat<double> value(32, &rate, resetter);
    // Constructing with a resetter registers the value in it exactly once.
    ASSERT_EQ(1u, resetter.size());
    value.setDestWithMinPerc(0.7);
    EXPECT_FALSE(value.isEasing());
    value.vRamp(32);
    EXPECT_EQ(std::vector<double>(32, 0.7), std::vector<double>(value.mRamp.data(), value.mRamp.data() + 32));

    value.setDestWithMinPerc(0.2);
    EXPECT_TRUE(value.isEasing()) << "later destinations glide";
    render(value, 10000, 32);

    // run() arms the jump again, so the next destination lands at once and mOutput shows it.
    resetter.run();
    value.setDestWithMinPerc(0.9);
    EXPECT_FALSE(value.isEasing());
    EXPECT_EQ(0.9, value.mOutput);

    // A request is good only until the next block.
    resetter.run();
    // This block consumes the armed jump, so 0.1 glides instead.
    value.vRamp(32);
    value.setDestWithMinPerc(0.1);
    EXPECT_TRUE(value.isEasing());

    // The plain float form glides from its very first destination.
    TLMEasingFloat<float> plain(32, 48000.0);
    plain.setDestWithMinPerc(1.0f);
    EXPECT_TRUE(plain.isEasing());
}

TEST(EasingFloat, SettingTheCurrentValueAndInfiniteRates)
{
    TLMEasingFloat<float> value(16, 48000.0);
    // The plain value starts at 0, so a destination of 0 starts no glide.
    value.setDestWithMinPerc(0.0f);
    EXPECT_FALSE(value.isEasing()) << "already there";

    value.setDestWithMinPerc(1.0f);
    render(value, 100, 16);
    const float where = value.mCurrent;
    // Retargeting to the current position ends the glide, and the next block holds that value in
    // every entry.
    value.setDestWithMinPerc(where);
    EXPECT_FALSE(value.isEasing()) << "the glide ends where it is";
    value.vRamp(16);
    EXPECT_EQ(where, value.mRamp.data()[15]);

    // An infinite rate makes any distance take no time: the next block holds the destination
    // throughout and easing ends.
    value.mRatePerSample = std::numeric_limits<float>::infinity();
    value.setDestWithMinPerc(-2.0f);
    value.vRamp(16);
    EXPECT_FALSE(value.isEasing());
    EXPECT_EQ(std::vector<float>(16, -2.0f), std::vector<float>(value.mRamp.data(), value.mRamp.data() + 16));
}

TEST(EasingFloat, NonFiniteDestinationsAreRefused)
{
    TLMEasingFloat<double> value(16, 48000.0);
    value.setDestWithMinPerc(0.5);
    render(value, 32, 16);
    const double current = value.mCurrent;
    const unsigned length = value.mRampLength;
    // Each refused destination keeps both the old target and the glide length, so the running
    // glide toward 0.5 carries on.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
    {
        value.setDestWithMinPerc(bad);
        EXPECT_EQ(0.5, value.mDestination);
        EXPECT_EQ(length, value.mRampLength);
    }
    const auto samples = render(value, 10000, 16);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](double v) { return std::isfinite(v); }));
    EXPECT_EQ(0.5, samples.back());
    // A 0.5 glide lasts 2400 samples and only 32 had run, so the value was still moving when the
    // bad destinations came.
    EXPECT_NE(current, samples.back());
}

TEST(EasingFloat, ASteadyValueFillsItsBufferOnce)
{
    TLMEasingFloat<float> value(64, 48000.0);
    // The first steady block fills the buffer; later steady blocks, even a shorter one, leave it
    // as it is.
    value.vRamp(64);
    // A marker the renderer would overwrite if it filled the buffer again.
    value.mRamp.data()[10] = 42.0f;
    value.vRamp(64);
    value.vRamp(32);
    EXPECT_EQ(42.0f, value.mRamp.data()[10]);

    value.setDestWithMinPerc(0.25f);
    value.vRamp(64);
    EXPECT_NE(42.0f, value.mRamp.data()[10]) << "a glide renders every entry";
}

TEST(EasingFloat, EqualPowerCrossfadeIsSqrtTwoHalfWay)
{
    TLMEasingFloat<float> value(8, 48000.0);
    value.mRatePerSample = 1.0f / 16.0f; // 16 samples, with the quarter floor of 4
    value.setDestWithMinPerc(1.0f);
    value.vRamp(8); // t = 1/16 .. 8/16: the last entry is half way
    std::vector<float> a(8, 1.0f), b(8, 1.0f), dst(8), scratch(8);
    value.vCrossfadeEqPwr(scratch.data(), a.data(), b.data(), dst.data(), 8);
    // With both inputs at 1 and the ramp at 0.5 on the last entry, sin(π/4) + cos(π/4) gives √2,
    // the equal-power sum.
    EXPECT_NEAR(std::sqrt(2.0f), dst[7], 1e-6f);
    // 1.5707964 is π/2 in float; the first entry checks the same law at the start of the ramp.
    EXPECT_NEAR(std::sin(1.5707964f * value.mRamp.data()[0]) + std::cos(1.5707964f * value.mRamp.data()[0]), dst[0],
                1e-6f);
}

} // namespace
