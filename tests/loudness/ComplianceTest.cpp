// EBU Tech 3341 (loudness, true peak) and Tech 3342 (loudness range) cases,
// with the stereo test signals synthesised here from their descriptions.

#include "LoudnessTestSignals.h"

#include <gtest/gtest.h>

using namespace TLMBS1770;
using testsignals::Section;

namespace
{
struct LoudnessCase
{
    const char* name;
    std::vector<Section> sections; // 1 kHz stereo sine, peak dBFS per channel
    bool steady;                   // momentary and short-term must read the level too
    double expected;
};
} // namespace

TEST(Tech3341, Cases1To5)
{
    const LoudnessCase cases[] = {
        {"case 1", {{-23, 20}}, true, -23.0},
        {"case 2", {{-33, 20}}, true, -33.0},
        {"case 3", {{-36, 10}, {-23, 60}, {-36, 10}}, false, -23.0},
        {"case 4", {{-72, 10}, {-36, 10}, {-23, 60}, {-36, 10}, {-72, 10}}, false, -23.0},
        {"case 5", {{-26, 20}, {-20, 20.1}, {-26, 20}}, false, -23.0},
    };
    for (const LoudnessCase& c : cases)
    {
        const auto s = testsignals::steppedSine(48000, 1000, c.sections);
        const auto aOwner = testsignals::analyse(s, 48000);
        const Analyzer<float>& a = *aOwner;
        const Results r = a.getResults();
        EXPECT_NEAR(r[Integrated].value, c.expected, 0.1) << c.name;
        EXPECT_NEAR(r[IntegratedRelative].value, c.expected + 23.0, 0.1) << c.name;
        if (c.steady)
        {
            EXPECT_NEAR(r[Momentary].value, c.expected, 0.1) << c.name;
            EXPECT_NEAR(r[ShortTerm].value, c.expected, 0.1) << c.name;
        }
    }
}

TEST(Tech3341, TruePeakOfSineAtQuarterRate)
{
    // 12 kHz at 48 kHz, -6 dBFS, at phases that put the samples away from the
    // crest: true peak must read -6.0 dBTP within +0.2 / -0.4 dB.
    for (double phase : {0.0, 45.0, 60.0, 67.5, 88.2})
    {
        const auto s = testsignals::steppedSine(48000, 12000, {{-6.0, 1.0}}, 2, phase);
        const double tp = testsignals::truePeakDb(s, 48000);
        EXPECT_LE(tp, -6.0 + 0.2) << phase;
        EXPECT_GE(tp, -6.0 - 0.4) << phase;
    }
}

TEST(Tech3342, Cases1To4)
{
    const struct
    {
        const char* name;
        std::vector<Section> sections;
        double expected;
    } cases[] = {
        {"case 1", {{-20, 20}, {-30, 20}}, 10.0},
        {"case 2", {{-20, 20}, {-15, 20}}, 5.0},
        {"case 3", {{-40, 20}, {-20, 20}}, 20.0},
        {"case 4", {{-50, 20}, {-35, 20}, {-20, 20}, {-35, 20}, {-50, 20}}, 15.0},
    };
    for (const auto& c : cases)
    {
        const auto s = testsignals::steppedSine(48000, 1000, c.sections);
        const Results r = testsignals::analyse(s, 48000)->getResults();
        ASSERT_TRUE(r[LoudnessRange].valid) << c.name;
        EXPECT_NEAR(r[LoudnessRange].value, c.expected, 1.0) << c.name;
    }
}
