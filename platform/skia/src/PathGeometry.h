#pragma once
// Curve helpers shared by paths, path measuring and the rasteriser bridge.

#include "include/core/SkPath.h"

#include <vector>

namespace sk_cairo
{

/// Appends to `out` the end and control points of quadratics approximating the
/// conic (p0, p1, p2, w): pairs (control, end), within `tolerance` units.
/// Method: halve the conic (exact rational split) until the estimated
/// distance between each half and its quadratic is below the tolerance
/// (at most 2^6 pieces).
void conicToQuads(SkPoint p0, SkPoint p1, SkPoint p2, SkScalar w, SkScalar tolerance, std::vector<SkPoint>& out);

/// One contour as a polyline; `closed` when it ended with close.
struct Polyline
{
    std::vector<SkPoint> points;
    bool closed = false;
};

/// The path's contours as polylines whose distance from the true curves is
/// below `tolerance` (uniform subdivision sized from each curve's second
/// differences, at most 1024 pieces per curve). Allocates.
std::vector<Polyline> flatten(const SkPath& path, SkScalar tolerance);

} // namespace sk_cairo
