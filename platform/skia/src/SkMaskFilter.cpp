/*
 * Creates a blur mask filter from a positive, finite sigma; the blur style argument is ignored.
 */
#include "include/core/SkMaskFilter.h"

#include "BlurMaskFilter.h"

#include <cmath>

sk_sp<SkMaskFilter> SkMaskFilter::MakeBlur(SkBlurStyle, SkScalar sigma, bool respectCTM)
{
    if (!(sigma > 0) || !std::isfinite(sigma)) return nullptr;
    return sk_sp<SkMaskFilter>(new sk_cairo::BlurMaskFilter(sigma, respectCTM));
}
