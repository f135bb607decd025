#pragma once
// Conversion between blur radii and gaussian standard deviations.

#include "include/core/SkTypes.h"

/// Blur helpers.
class SkBlurMask
{
public:
    /// The gaussian sigma equivalent to a blur radius: 0.57735 r + 0.5 for a
    /// radius r > 0, and 0 (no blur) otherwise (NaN included).
    static SkScalar ConvertRadiusToSigma(SkScalar radius) { return radius > 0 ? 0.57735f * radius + 0.5f : 0.0f; }
};
