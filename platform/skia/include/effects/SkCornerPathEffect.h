#pragma once
// Rounded corners of polygons.

#include "include/core/SkPathEffect.h"
#include "include/core/SkTypes.h"

/// Factory of corner-rounding effects.
class SkCornerPathEffect
{
public:
    /// Replaces each corner between two line segments by a quadratic curve
    /// that starts and ends `radius` units (at most half a segment) from the
    /// corner. Null when radius is not a positive finite number.
    static sk_sp<SkPathEffect> Make(SkScalar radius);
};
