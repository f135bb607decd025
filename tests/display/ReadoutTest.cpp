// Readout texts and meter colours of the product display: every number of the
// display goes through these two functions, so each rule is a row here.
#include "TLM0029KRTSketch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr float inf = std::numeric_limits<float>::infinity();
const juce::String dash = juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93"));

using Readout = TLM0029KRTSketch::MeterReadoutType;

TEST (Readout, TextsFollowTypeDecimalsAndRounding)
{
    struct Case { float value, reference; int meterType; Readout type; juce::String text; };
    const Case cases[] = {
        { -inf, 0, 0, Readout::Value, dash },
        { -inf, 0, 2, Readout::Value, "-Inf" },
        { inf, 0, 3, Readout::RelativeValue, "Inf" },
        { NAN, 0, 1, Readout::Value, "Inf" },
        { -inf, 0, 2, Readout::SignedDecibels, dash },
        { -23.04f, 0, 0, Readout::Value, "-23.0" },
        { -23.04f, -23, 0, Readout::RelativeValue, "0.0" },
        { -22.9f, -23, 0, Readout::RelativeValue, "+0.1" },
        { 0.25f, 0, 0, Readout::Value, "0.3" },     // half away from zero
        { -0.25f, 0, 0, Readout::Value, "-0.3" },
        { 0.004f, 0, -1, Readout::DeltaDecibels, dash },
        { -0.004f, 0, -1, Readout::DeltaDecibels, dash },
        { 1.26f, 0, -1, Readout::DeltaDecibels, "+1.26 dB" },
        { -1.26f, 0, -1, Readout::DeltaDecibels, "-1.26 dB" },
        { 0, 0, -1, Readout::SignedDecibels, "0.0 dB" },
        { -0.0f, 0, -1, Readout::SignedDecibels, "0.0 dB" },
        { 1.5f, 0, 2, Readout::SignedDecibels, "+1.50 dB" },
        { -0.01f, 0, 0, Readout::Value, "0.0" }, // rounds to −0, shown as 0
        { 1.5f, 0, 1, Readout::Value, "1.50" },
        { -18.1f, -18.1f, 0, Readout::RelativeValue, "0.0" }, // float rounding keeps the difference at 0
    };
    for (const auto& c : cases)
        EXPECT_EQ (TLM0029KRTSketch::getStringForMeterValue (c.value, c.reference, c.meterType, c.type), c.text)
            << c.value << " " << c.reference << " " << c.meterType << " " << (int) c.type;
}

constexpr std::uint32_t c0 = 0xFF58BE86, c1 = 0xFFFFB632, c2 = 0xFFE65975;

TEST (Readout, MeterColoursByDistanceToTheTarget)
{
    struct Case { float value, target; int meterType; bool blend; float alpha; std::uint32_t argb; };
    const Case cases[] = {
        { -23, -23, 0, false, 1, c0 },
        { -21.1f, -23, 0, false, 1, c0 },
        { -20.5f, -23, 0, false, 1, c1 },
        { -25.5f, -23, 1, false, 1, c1 },   // the distance is |d| for loudness and RMS
        { -11, -23, 0, false, 1, c2 },
        { -1, 0, 3, false, 1, c1 },         // a true peak 1 dB under its target
        { -7, 0, 2, false, 1, c0 },
        { 0, 0, 3, true, 1, c2 },
        { 5, 0, 4, false, 1, c2 },
        { NAN, 0, 0, false, 1, c2 },
        { -inf, -23, 0, false, 1, 0x00FFFFFF },
        { inf, -23, 0, false, 1, 0x00FFFFFF },
        { -23, -1, 0, false, 1, 0x00FFFFFF },
        { -23, -23, 0, false, 0.65f, 0xA658BE86 },
        { -23, -23, 0, false, 0.5f, 0x8058BE86 },   // 127.5 rounds to even
        { -23, -23, 0, false, -2, 0x0058BE86 },
        { -23, -23, 0, false, 7, c0 },
        { -21, -23, 0, true, 1, c0 },       // the blend starts at the band's first colour
    };
    for (const auto& c : cases)
        EXPECT_EQ (TLM0029KRTSketch::getMeterColor (c.value, c.target, c.meterType, c.blend, c.alpha), c.argb)
            << std::hex << c.value << " " << c.target << " " << c.meterType << " " << c.blend << " " << c.alpha;
}

TEST (Readout, BlendedColoursMoveThroughHue)
{
    // Halfway between green (hue 147) and orange (hue 39): the hue runs
    // between the two, never round through blue.
    const juce::Colour half (TLM0029KRTSketch::getMeterColor (-20, -23, 0, true, 1));
    EXPECT_NEAR (half.getHue() * 360.0f, 93.0f, 2.0f);
    const juce::Colour late (TLM0029KRTSketch::getMeterColor (-15, -23, 0, true, 1));
    EXPECT_GT (late.getRed(), 230);
    EXPECT_LT (late.getGreen(), 182);
}

TEST (Readout, TrimPositionMeetsAtBothBranches)
{
    EXPECT_NEAR (TLM0029KRTSketch::trimPosition (0.0f), 0.6665f, 1e-6f);
    EXPECT_NEAR (TLM0029KRTSketch::trimPosition (24.0f), 1.0f, 1e-6f);
    EXPECT_NEAR (TLM0029KRTSketch::trimPosition (-24.0f), 0.333f, 1e-6f);
    EXPECT_NEAR (TLM0029KRTSketch::trimPosition (-24.001f), 0.333f, 1e-4f);
    EXPECT_NEAR (TLM0029KRTSketch::trimPosition (-inf), -0.0209594f, 1e-6f);
}

TEST (Readout, LightenKeepsTheHue)
{
    const juce::Colour light = TLM0029KRTSketch::lighten (juce::Colour (105, 77, 128));
    EXPECT_NEAR (light.getRed(), 180, 1);
    EXPECT_NEAR (light.getGreen(), 169, 1);
    EXPECT_NEAR (light.getBlue(), 188, 1);
    EXPECT_EQ (TLM0029KRTSketch::lighten (juce::Colour (0, 0, 0)), juce::Colour (128, 128, 128));
}
} // namespace
