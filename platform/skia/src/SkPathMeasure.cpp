/*
 * Measures the first contour of a path by flattening it and adding up its segment lengths, plus
 * the closing edge when the contour is closed or closing is forced.
 */
#include "include/core/SkPathMeasure.h"

#include "PathGeometry.h"

#include <algorithm>
#include <cmath>

SkPathMeasure::SkPathMeasure(const SkPath& path, bool forceClosed, SkScalar resScale)
{
    if (!path.isFinite() || path.isEmpty()) return;
    // A higher resScale gives a smaller flattening tolerance; the scale is floored at 0.001 so
    // that zero never divides.
    const SkScalar tolerance = 0.0005f / std::max(resScale, 1e-3f);
    const auto lines = sk_cairo::flatten(path, tolerance);
    if (lines.empty()) return;
    const auto& p = lines.front().points;
    double length = 0;
    for (size_t i = 1; i < p.size(); ++i) length += (p[i] - p[i - 1]).length();
    if ((forceClosed || lines.front().closed) && p.size() > 1) length += (p.front() - p.back()).length();
    length_ = SkScalar(length);
}
