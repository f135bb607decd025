/*
 * Makes a drop-shadow filter from an offset, two blur sigmas and a color; the crop rectangle
 * argument is ignored.
 */
#include "include/effects/SkImageFilters.h"

#include "DropShadowFilter.h"

#include <cmath>

sk_sp<SkImageFilter> SkImageFilters::DropShadow(SkScalar dx, SkScalar dy, SkScalar sigmaX, SkScalar sigmaY,
                                                SkColor color, sk_sp<SkImageFilter> input, const CropRect&)
{
    const bool finite = std::isfinite(dx) && std::isfinite(dy) && std::isfinite(sigmaX) && std::isfinite(sigmaY);
    // Negative sigmas, non-finite values and any chained input filter all give null.
    if (!finite || sigmaX < 0 || sigmaY < 0 || input) return nullptr;
    return sk_sp<SkImageFilter>(new sk_cairo::DropShadowFilter({dx, dy}, {sigmaX, sigmaY}, color));
}
