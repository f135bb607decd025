/*
 * Checks KRTWindowSize's sizing against fixed numbers. compute turns a scale from scaleForPercent,
 * a base width, the host scale and the AAX flag into a window size. The table checks those sizes
 * exactly in float arithmetic, and each width must come back unchanged when its componentScale
 * times the host scale is fed in again. Out-of-range percents and scales must give bounded widths,
 * and roundPercent must round halves away from zero and map infinity and NaN to fixed ints.
 */
#include "KRTWindowSize.h"

#include <gtest/gtest.h>

#include <limits>

TEST (WindowSize, TableInFloatArithmetic)
{
    struct Case
    {
        float hostScale;
        int percent;
        float baseWidth;
        bool aax;
        int width, height;
    };
    const float closed = KRTWindowSize::closedBaseWidth, open = KRTWindowSize::openBaseWidth;
    for (const Case c : {
             Case { 1.0f, 100, closed, false, 600, 372 },
             Case { 1.0f, 100, open, false, 870, 372 },
             Case { 1.0f, 140, open, false, 1218, 520 }, // 1217 in double arithmetic
             Case { 0.1f, 100, closed, false, 100, 62 },
             Case { 1.0f, 80, closed, true, 479, 296 }, // 80 x 0.01 is just below 0.8 in float
             Case { 0.5f, 100, closed, true, 453, 280 },
             Case { 2.0f, 150, open, false, 2610, 1116 },
         })
    {
        const auto size = KRTWindowSize::compute (KRTWindowSize::scaleForPercent (c.hostScale, c.percent), c.baseWidth, c.hostScale, c.aax);
        EXPECT_EQ (size.width, c.width) << c.hostScale << " " << c.percent << " " << c.baseWidth;
        EXPECT_EQ (size.height, c.height) << c.hostScale << " " << c.percent << " " << c.baseWidth;
        // The component scale gives the same width again.
        const auto again = KRTWindowSize::compute (size.componentScale * c.hostScale, c.baseWidth, c.hostScale, c.aax);
        // Only the width is held to the round trip; the height is not checked again.
        EXPECT_EQ (again.width, size.width);
    }
}

TEST (WindowSize, WildScalesGiveBoundedWindows)
{
    const float closed = KRTWindowSize::closedBaseWidth;
    // A stored percent far out of range is limited where the window is sized.
    EXPECT_EQ (KRTWindowSize::compute (KRTWindowSize::scaleForPercent (1.0f, 100000), closed, 1.0f, false).width, 3000);
    // A negative percent gives 479 wide, not the 100-pixel width that a negative scale reaches
    // below.
    EXPECT_EQ (KRTWindowSize::compute (KRTWindowSize::scaleForPercent (1.0f, -5), closed, 1.0f, false).width, 479);
    EXPECT_EQ (KRTWindowSize::compute (1.0e9f, closed, 1.0f, false).width, KRTWindowSize::maximumWidth);
    EXPECT_EQ (KRTWindowSize::compute (std::numeric_limits<float>::infinity(), closed, 1.0f, false).width, KRTWindowSize::maximumWidth);
    // NaN gives the same 100 pixels as a negative scale, while infinity gives maximumWidth like a
    // huge finite scale.
    EXPECT_EQ (KRTWindowSize::compute (std::numeric_limits<float>::quiet_NaN(), closed, 1.0f, false).width, 100);
    EXPECT_EQ (KRTWindowSize::compute (-2.0f, closed, 1.0f, false).width, 100);
}

TEST (WindowSize, PercentRoundsHalfAwayFromZero)
{
    EXPECT_EQ (KRTWindowSize::roundPercent (149.5f), 150);
    EXPECT_EQ (KRTWindowSize::roundPercent (80.4f), 80);
    EXPECT_EQ (KRTWindowSize::roundPercent (66.6667f), 67);
    // Infinity saturates to the int maximum rather than overflowing, and NaN gives 0.
    EXPECT_EQ (KRTWindowSize::roundPercent (std::numeric_limits<float>::infinity()), std::numeric_limits<int>::max());
    EXPECT_EQ (KRTWindowSize::roundPercent (std::numeric_limits<float>::quiet_NaN()), 0);
}
