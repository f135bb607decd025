/*
 * Derives the window's pixel size and content scale from a total scale, and converts between
 * interface percentages and total scales.
 */
#include "KRTWindowSize.h"

#include "KRTUserPrefs.h"

#include <algorithm>
#include <climits>
#include <cmath>

KRTWindowSize KRTWindowSize::compute (float scale, float baseWidth, float hostScale, bool aax) noexcept
{
    // max(0, NaN) is 0 in this argument order, so a NaN scale gives the minimum.
    const float factor = std::max (0.0f, scale);
    const float raw = std::floor (factor * baseWidth);
    // Compared in float before the cast, so an infinite or huge product clamps to maximumWidth.
    int w = raw < (float) maximumWidth ? (int) raw : maximumWidth;
    w = std::max (w, aax ? 453 : 100);

    KRTWindowSize size;
    size.width = w;
    // Example: scale 1.5, base 600, host 1.25 gives width 900, height 558, component scale 1.2.
    size.height = (int) std::floor ((float) w / baseWidth * baseHeight);
    size.componentScale = (float) w / baseWidth / hostScale;
    return size;
}

float KRTWindowSize::scaleForPercent (float hostScale, int percent) noexcept
{
    const int limited = std::clamp (percent, KRTUserPrefs::minimumUIScale, KRTUserPrefs::maximumUIScale);
    return hostScale * ((float) limited * 0.01f);
}

int KRTWindowSize::roundPercent (float percent) noexcept
{
    // Infinity maps to INT_MAX; minus infinity and NaN map to 0.
    if (! std::isfinite (percent))
        return percent > 0.0f ? INT_MAX : 0;
    const float rounded = std::round (percent); // half away from zero
    if (rounded >= (float) INT_MAX)
        return INT_MAX;
    if (rounded <= (float) INT_MIN)
        return INT_MIN;
    return (int) rounded;
}
