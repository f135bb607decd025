/*
 * Sets the paint's alpha from a float: NaN becomes 0, and 0.5 rounds to 128.
 */
#include "include/core/SkPaint.h"

#include <algorithm>
#include <cmath>

void SkPaint::setAlphaf(float a)
{
    const float clamped = std::isnan(a) ? 0.0f : std::clamp(a, 0.0f, 1.0f);
    setAlpha(U8CPU(std::lround(clamped * 255.0f)));
}
