/*
 * Builds a corner-rounding path effect, and returns null unless the radius is positive and finite.
 */
#include "include/effects/SkCornerPathEffect.h"

#include "CornerEffect.h"

#include <cmath>

sk_sp<SkPathEffect> SkCornerPathEffect::Make(SkScalar radius)
{
    if (!(radius > 0) || !std::isfinite(radius)) return nullptr;
    return sk_sp<SkPathEffect>(new sk_cairo::CornerEffect(radius));
}
