#pragma once
// Image filters applied to layers.

#include "include/core/SkColor.h"
#include "include/core/SkImageFilter.h"
#include "include/core/SkRect.h"

#include <cstddef>

/// Factories of image filters.
class SkImageFilters
{
public:
    /// Crop of a filter's output; only "no crop" is supported.
    struct CropRect
    {
        CropRect() = default;
        CropRect(std::nullptr_t) {}
    };

    /// Draws the input's alpha in `color`, blurred by the sigmas and moved by
    /// (dx, dy), under the input itself. Offsets and sigmas are in local
    /// units, scaled by the canvas transform. `input` must be null (the
    /// layer's own content). Null when a value is not finite, a sigma is
    /// negative or an input is given.
    static sk_sp<SkImageFilter> DropShadow(SkScalar dx, SkScalar dy, SkScalar sigmaX, SkScalar sigmaY,
                                           SkColor color, sk_sp<SkImageFilter> input,
                                           const CropRect& cropRect = {});
};
