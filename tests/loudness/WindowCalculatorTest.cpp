#include "dsp/TLM0029ShortMomCalc.h"

#include <gtest/gtest.h>

TEST(WindowCalculator, Smoke)
{
    TLM0029RMSShortMomCalc calc({150, 1000, 3000}, 0, 44100.0);
    EXPECT_EQ(calc.blockLength(), 1103);
}
