/*
 * Builds a linear gradient shader from two end points and a list of color stops. It rejects
 * missing arrays, fewer than two colors, tiling other than clamp, non-finite points and a local
 * matrix that can't be inverted. The shader receives the inverse of the local matrix, and stop
 * offsets that never decrease.
 */
#include "include/effects/SkGradientShader.h"

#include "LinearGradient.h"

#include <algorithm>
#include <cmath>

sk_sp<SkShader> SkGradientShader::MakeLinear(const SkPoint pts[2], const SkColor colors[], const SkScalar pos[],
                                             int count, SkTileMode mode, uint32_t, const SkMatrix* localMatrix)
{
    if (!pts || !colors || count < 2 || mode != SkTileMode::kClamp) return nullptr;
    if (!pts[0].isFinite() || !pts[1].isFinite()) return nullptr;
    SkMatrix inverse;
    if (!(localMatrix ? *localMatrix : SkMatrix()).invert(&inverse)) return nullptr;
    std::vector<sk_cairo::LinearGradient::Stop> stops;
    // Because previous starts at 0, a negative first position is raised to 0, and positions 0.2,
    // 0.1, 1.5 become 0.2, 0.2, 1.
    double previous = 0;
    for (int i = 0; i < count; ++i)
    {
        // Without positions the stops are spread evenly, so a count of 3 gives offsets 0, 0.5 and
        // 1.
        double offset = pos ? double(pos[i]) : double(i) / (count - 1);
        if (!std::isfinite(offset)) return nullptr;
        // Positions are clamped into [previous, 1] so they never run backwards.
        offset = std::clamp(offset, previous, 1.0);
        previous = offset;
        stops.push_back({offset, colors[i]});
    }
    return sk_sp<SkShader>(new sk_cairo::LinearGradient(pts[0], pts[1], std::move(stops), inverse));
}
