#pragma once
// Gradient shaders.

#include "include/core/SkColor.h"
#include "include/core/SkMatrix.h"
#include "include/core/SkShader.h"
#include "include/core/SkTileMode.h"

/// Factories of gradient shaders.
class SkGradientShader
{
public:
    /// A linear gradient from pts[0] to pts[1] through `count` colours at
    /// positions `pos` (0 to 1, ascending; null spaces them evenly). Colours
    /// are interpolated unpremultiplied. Only kClamp tiling is supported.
    /// Null when count < 2, a point or position is not finite, the tile mode
    /// is not kClamp, or the local matrix is not invertible. `flags` is
    /// accepted and ignored.
    static sk_sp<SkShader> MakeLinear(const SkPoint pts[2], const SkColor colors[], const SkScalar pos[],
                                      int count, SkTileMode mode, uint32_t flags = 0,
                                      const SkMatrix* localMatrix = nullptr);
};
