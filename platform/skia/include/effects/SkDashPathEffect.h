#pragma once
// Dashed strokes.

#include "include/core/SkPathEffect.h"
#include "include/core/SkTypes.h"

/// Factory of dash effects.
class SkDashPathEffect
{
public:
    /// Alternating on and off lengths (local units) along the stroke,
    /// starting `phase` units into the pattern. The dashes apply to stroked
    /// drawing; a filled shape is drawn without them. Null when count is odd
    /// or below 2, an interval is negative or not finite, or they sum to 0.
    static sk_sp<SkPathEffect> Make(const SkScalar intervals[], int count, SkScalar phase);
};
