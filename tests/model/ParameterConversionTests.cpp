/*
 * Checks the parameter value conversions against fixed cases: normalised to raw and back, snapping
 * a raw value to the grid of a granularity and then limiting it, the step that snapping uses for
 * index 37, and a round trip over every grid value of every parameter. gridOf builds each
 * parameter's values from the same step function the coercion uses, so the round-trip test walks
 * exactly the values the coercion can produce. NaN, infinite and huge inputs are expected to land
 * on a row's minimum or maximum.
 */
#include "common/FloatLimits.h"
#include "QZDSPParameter.h"
#include "TLM0029ParameterConversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

// One table row: the parameter index, the input value, the expected output and the absolute
// tolerance EXPECT_NEAR allows; a tolerance of 0 demands an exact match.
struct ConversionCase
{
    std::uint32_t index;
    float input;
    float expected;
    float tolerance;
};

TEST (ParameterConversions, NormalisedToRaw)
{
    // The cases pin both ends and interior points of each curve. Index 9 is not linear: 0.333
    // gives -24, and 0.5 gives about -11.98 (checked below). Index 37 spans 10 to 10000, so a
    // change in the shape of a curve fails here.
    const ConversionCase cases[] = {
        { 1, 0.5f, -24.0f, 0.0f },  { 9, 0.0f, -96.0f, 1e-4f }, { 9, 0.333f, -24.0f, 0.0f },
        { 9, 1.0f, 24.0f, 1e-5f },  { 37, 0.0f, 10.0f, 0.0f },  { 37, 1.0f, 10000.0f, 0.0f },
        { 6, 0.5f, 2.0f, 0.0f },    { 40, 0.5f, 0.0f, 0.0f },   { 10, 0.5f, 1.0f, 0.0f },
        { 24, 0.5f, -12.0f, 0.0f }, { 35, 0.5f, 0.0f, 0.0f },   { 29, 1.0f, 3.0f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (TLM0029PercentageToRawParameterFloatValue (c.index, c.input), c.expected, c.tolerance)
            << "index " << c.index << " at " << c.input;
}

TEST (ParameterConversions, RawToNormalised)
{
    // The reverse direction must agree with the forward cases: index 9 at -24 gives back 0.333
    // within 1e-7, and index 37 at 150 pins one interior point of its curve.
    const ConversionCase cases[] = {
        { 37, 150.0f, 0.278128f, 1e-6f }, { 9, 24.0f, 1.0f, 0.0f }, { 9, -24.0f, 0.333f, 1e-7f },
        { 39, 2.0f, 1.0f, 0.0f },         { 9, -96.0f, 0.0f, 1e-6f }, { 1, -48.0f, 0.0f, 0.0f },
        { 15, 4.0f, 1.0f, 0.0f },         { 41, 3.0f, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (TLM0029ParameterFloatValueToPercentage (c.index, c.input), c.expected, c.tolerance)
            << "index " << c.index << " at " << c.input;
}

// A raw value, the granularity passed to the coercion and the value it must return exactly.
struct CoercionCase
{
    std::uint32_t index;
    float raw;
    std::int32_t granularity;
    float expected;
};

TEST (ParameterConversions, CoercionSnapsThenLimits)
{
    // Granularity 0 snaps to the fine grid. Index 1 steps by 0.1 near -23, so -23.04 becomes
    // -23.0. Index 37's step grows with the value: 150.4 becomes 150, 999.6 becomes 1000 and
    // 1234.5 becomes 1230. Values outside the range are then limited: index 9 at 30 gives 24, and
    // index 37 at 5 gives 10. Granularities 1 and 2 are coarser: index 1 at -23.26 gives -23.5 and
    // -24.
    const CoercionCase cases[] = {
        { 1, -23.04f, 0, -23.0f },   { 1, -0.05f, 0, -0.1f }, // a tie goes away from zero
        { 1, -0.04f, 0, 0.0f },      { 0, 0.5f, 0, 1.0f },       { 0, 0.4999f, 0, 0.0f },
        { 9, 30.0f, 0, 24.0f },      { 24, 0.125f, 0, 0.13f },   { 37, 5.0f, 0, 10.0f },
        { 37, 150.4f, 0, 150.0f },   { 37, 999.6f, 0, 1000.0f }, { 37, 1234.5f, 0, 1230.0f },
        { 37, 9999.4f, 0, 10000.0f }, { 1, -23.26f, 1, -23.5f }, { 1, -23.26f, 2, -24.0f },
        { 37, 95.0f, 1, 100.0f },    { 37, 55.0f, 2, 60.0f }, // coarse 100 exceeds the value: refined to 10
        { 37, 1234.0f, 1, 1200.0f }, { 37, 1234.0f, 2, 1000.0f }, { 38, 10000.0f, 2, 10000.0f },
        { 5, 2.4f, 7, 2.0f }, // an unknown granularity behaves as standard
        { 35, -24.004f, 0, -24.0f }, { 25, 23.996f, 0, 24.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (TLM0029CoerceValueWithGranularity (c.index, c.raw, c.granularity), c.expected)
            << "index " << c.index << " raw " << c.raw << " granularity " << c.granularity;

    // CoerceValue is granularity 0. PercentageToParameterFloatValue is the raw conversion followed
    // by coercion: index 9 at 0.5 is about -11.982 raw and snaps to -12.
    EXPECT_EQ (TLM0029CoerceValue (1, -23.04f), TLM0029CoerceValueWithGranularity (1, -23.04f, 0));
    EXPECT_EQ (TLM0029PercentageToParameterFloatValue (9, 0.5f), -12.0f);
    EXPECT_NEAR (TLM0029PercentageToRawParameterFloatValue (9, 0.5f), -11.982009f, 1e-5f);
}

TEST (ParameterConversions, GlideStepsGrowByDecades)
{
    struct StepCase
    {
        float raw;
        std::int32_t granularity;
        float step;
    };
    // At granularity 0 the step is 1 below 1000, 10 from 1000 and 100 at 10000. Granularity 1 is
    // ten times that. Granularity 2 uses the decade of the value itself: 10 at 50 and 10000 at
    // 10000. Zero, negative and NaN values fall back to 1 at granularity 0 and to 10 at
    // granularity 1.
    const StepCase cases[] = {
        { 500.0f, 0, 1.0f },    { 1000.0f, 0, 10.0f },   { 10000.0f, 0, 100.0f },
        { 500.0f, 1, 10.0f },   { 1000.0f, 1, 100.0f },  { 10000.0f, 1, 1000.0f },
        { 50.0f, 2, 10.0f },    { 100.0f, 2, 100.0f },   { 1000.0f, 2, 1000.0f }, { 10000.0f, 2, 10000.0f },
        { 0.0f, 0, 1.0f },      { -5.0f, 1, 10.0f },     { kNaN, 0, 1.0f },
    };
    for (const auto& c : cases)
    {
        // The step comes as an integer ratio, and the test compares its quotient.
        const QZStepRatio s = TLM0029CoercionStep (37, c.raw, c.granularity);
        EXPECT_EQ ((float) s.numerator / (float) s.denominator, c.step) << "raw " << c.raw << " g " << c.granularity;
    }
}

// Every value of the fine grid: the grid values themselves.
std::vector<float> gridOf (std::uint32_t index)
{
    std::vector<float> grid;
    // The loop rounds x to a whole count of its current step, adds one step and rebuilds the float
    // from integers. Points therefore never drift by accumulated float error, and the step can
    // change as x crosses a decade. For index 37, 999 has step 1, so k becomes 1000 and x becomes
    // 1000. From there the step is 10, so the next point is 1010.
    float x = TLM0029KRTDSP_Parameters[index].minimum;
    const float top = TLM0029KRTDSP_Parameters[index].maximum;
    while (x < top)
    {
        grid.push_back (x);
        const QZStepRatio s = TLM0029CoercionStep (index, x, 0);
        // The next grid point, in the coercion's own representation.
        const auto k = (std::int64_t) std::llround ((double) x * s.denominator / s.numerator) + 1;
        x = (float) (k * s.numerator) / (float) s.denominator;
    }
    // The maximum is appended after the loop, whether the last step landed on it or passed it. The
    // top is therefore always tested, and tested once.
    grid.push_back (top);
    return grid;
}

TEST (ParameterConversions, EveryGridValueSurvivesTheRoundTrip)
{
    std::size_t total = 0;
    for (std::uint32_t i = 0; i < QZParameterCount; ++i)
    {
        for (const float raw : gridOf (i))
        {
            // Each grid value must already be a fixed point of the coercion. It must also
            // normalise into 0 to 1, within the rounding margin, and come back exactly through the
            // coercing conversion.
            ASSERT_EQ (TLM0029CoerceValue (i, raw), raw) << "index " << i;
            const float n = TLM0029ParameterFloatValueToPercentage (i, raw);
            // The curves meet 0 and 1 within rounding (Trim Gain's -96 gives -1.3e-9).
            ASSERT_GE (n, -1e-6f) << "index " << i << " raw " << raw;
            ASSERT_LE (n, 1.0f + 1e-6f) << "index " << i << " raw " << raw;
            ASSERT_EQ (TLM0029PercentageToParameterFloatValue (i, n), raw) << "index " << i << " raw " << raw;
            ++total;
        }
    }
    // 23 two-way rows, seven choices (4 + 5 + 5 + 3 + 5 + 4 + 3), four targets
    // (481 each), trim gain (1201), two channel trims (7201), the offset (4801)
    // and two glide times (990 values below 1000, 900 from 1000, and 10000).
    EXPECT_EQ (total, 23u * 2 + 29 + 4 * 481 + 1201 + 2 * 7201 + 4801 + 2 * (990 + 900 + 1));
}

// For every row and at every granularity, NaN and minus infinity must coerce to the minimum, and
// plus infinity and very large values to the maximum. LimitValue must treat NaN and large values
// the same way.
TEST (ParameterConversions, BadRawValuesStayInRange)
{
    for (std::uint32_t i = 0; i < QZParameterCount; ++i)
    {
        const auto& p = TLM0029KRTDSP_Parameters[i];
        EXPECT_EQ (TLM0029CoerceValue (i, kNaN), p.minimum) << i;
        EXPECT_EQ (TLM0029CoerceValue (i, kInf), p.maximum) << i;
        EXPECT_EQ (TLM0029CoerceValue (i, -kInf), p.minimum) << i;
        EXPECT_EQ (TLM0029CoerceValue (i, 1e30f), p.maximum) << i;
        EXPECT_EQ (TLM0029CoerceValue (i, -1e30f), p.minimum) << i;
        EXPECT_EQ (TLM0029CoerceValue (i, 3e9f), p.maximum) << i;
        for (const float g : { 1.0f, 2.0f })
        {
            EXPECT_EQ (TLM0029CoerceValueWithGranularity (i, 1e30f, (std::int32_t) g), p.maximum) << i;
            EXPECT_EQ (TLM0029CoerceValueWithGranularity (i, kNaN, (std::int32_t) g), p.minimum) << i;
        }
        EXPECT_EQ (TLM0029LimitValue (i, kNaN), p.minimum) << i;
        EXPECT_EQ (TLM0029LimitValue (i, 1e30f), p.maximum) << i;
    }
    EXPECT_EQ (TLM0029CoerceValue (1, 1e30f), 0.0f);
    EXPECT_EQ (TLM0029CoerceValue (40, 5.0f), 0.0f);
}

TEST (ParameterConversions, ExtrapolationWithoutARealResultCoercesToTheMinimum)
{
    // Logarithm of a negative number (Trim Gain) and a negative base under the
    // glide-time power have no real result.
    EXPECT_TRUE (std::isnan (TLM0029PercentageToRawParameterFloatValue (9, -1.0f)));
    // The coercing conversion turns those NaN results into the minimum: -96 for index 9 and 10 for
    // index 37. For index 1, an input of 2 above the top gives the maximum 0, and NaN gives -48.
    EXPECT_EQ (TLM0029PercentageToParameterFloatValue (9, -1.0f), -96.0f);
    EXPECT_EQ (TLM0029PercentageToParameterFloatValue (37, -0.5f), 10.0f);
    EXPECT_EQ (TLM0029PercentageToParameterFloatValue (1, 2.0f), 0.0f);
    EXPECT_EQ (TLM0029PercentageToParameterFloatValue (1, kNaN), -48.0f);
}
} // namespace
