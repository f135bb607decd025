#include "ui/KRTDropShadow.h"

#include "include/effects/SkImageFilters.h"
#include "src/core/SkBlurMask.h"

// Both axes use the same sigma, and the null input makes the filter shadow whatever it is applied
// to.
sk_sp<SkImageFilter> KRTDropShadow::makeImageFilter() const
{
    const float sigma = SkBlurMask::ConvertRadiusToSigma(radius);
    return SkImageFilters::DropShadow(dx, dy, sigma, sigma, colour, nullptr);
}
