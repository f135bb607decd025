/*
 * Turns path curves into straight segments. Conics are first split into quadratics by recursive
 * rational halving. flatten then walks the path's verbs, reading points and conic weights through
 * two running indices, and splits each quadratic or cubic into a number of equal parameter steps
 * chosen from its second differences and the tolerance. Each move starts a new polyline, and every
 * later verb appends to the last one.
 */
#include "PathGeometry.h"

#include <algorithm>
#include <cmath>

namespace sk_cairo
{
namespace
{

// Writes (control, end) pairs to `out` in curve order. With w = 1 the error is 0, so the conic is
// emitted as the single quadratic (p1, p2). Depth 6 caps the output at 64 quadratics.
void conicRecurse(SkPoint p0, SkPoint p1, SkPoint p2, SkScalar w, SkScalar tolerance, int depth,
                  std::vector<SkPoint>& out)
{
    // Distance between a conic and the quadratic with the same control points,
    // at most |w - 1| / (4 (2 + (w - 1))) times the second difference.
    const SkScalar a = w - 1;
    const SkPoint dd = p0 - p1 * 2 + p2;
    const SkScalar err = std::fabs(a) / (4 * (2 + a)) * dd.length();
    // The depth cap stops the recursion even when the tolerance cannot be met, for example with a
    // very small tolerance.
    if (err <= tolerance || depth >= 6)
    {
        out.push_back(p1);
        out.push_back(p2);
        return;
    }
    // Exact halving at t = 1/2: the new weight is sqrt((1 + w) / 2).
    const SkScalar s = 1 / (1 + w);
    // The controls of the two halves are the weighted averages of each end with p1, and their
    // midpoint lies on the conic at t = 1/2.
    const SkPoint c0 = (p0 + p1 * w) * s;
    const SkPoint c1 = (p1 * w + p2) * s;
    const SkPoint mid = (c0 + c1) * 0.5f;
    const SkScalar hw = std::sqrt((1 + w) * 0.5f);
    conicRecurse(p0, c0, mid, hw, tolerance, depth + 1, out);
    conicRecurse(mid, c1, p2, hw, tolerance, depth + 1, out);
}

// Gives the piece count ceil(sqrt(dd * factor / tolerance)), clamped to [1, 1024]. Example: dd =
// 100, factor 0.25, tolerance 0.25 gives sqrt(100) = 10 pieces. A straight curve (dd = 0) with a
// positive tolerance gives 1 piece.
int piecesFor(SkScalar secondDifference, SkScalar factor, SkScalar tolerance)
{
    const double n = std::ceil(std::sqrt(double(secondDifference) * factor / tolerance));
    return int(std::clamp(n, 1.0, 1024.0));
}

SkPoint quadAt(SkPoint p0, SkPoint p1, SkPoint p2, SkScalar t)
{
    const SkScalar u = 1 - t;
    return p0 * (u * u) + p1 * (2 * u * t) + p2 * (t * t);
}

SkPoint cubicAt(SkPoint p0, SkPoint p1, SkPoint p2, SkPoint p3, SkScalar t)
{
    const SkScalar u = 1 - t;
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

} // namespace

void conicToQuads(SkPoint p0, SkPoint p1, SkPoint p2, SkScalar w, SkScalar tolerance, std::vector<SkPoint>& out)
{
    conicRecurse(p0, p1, p2, w, tolerance, 0, out);
}

std::vector<Polyline> flatten(const SkPath& path, SkScalar tolerance)
{
    std::vector<Polyline> result;
    const auto& pts = path.points();
    // `pi` indexes the shared point array and `wi` the conic weights. Every verb advances them by
    // the number of values it uses.
    size_t pi = 0, wi = 0;
    std::vector<SkPoint> quads;
    // Appends only the points after p0, because p0 is already the last point of the polyline. The
    // final step uses p2 exactly, so rounding in quadAt cannot move the endpoint.
    auto addQuad = [&](SkPoint p0, SkPoint p1, SkPoint p2) {
        const int n = piecesFor((p0 - p1 * 2 + p2).length(), 0.25f, tolerance);
        for (int i = 1; i <= n; ++i) result.back().points.push_back(i == n ? p2 : quadAt(p0, p1, p2, SkScalar(i) / n));
    };
    for (SkPathVerb verb : path.verbs())
    {
        // The start point of every curve verb is the current polyline's last point. Line and curve
        // verbs append to result.back(), so they need an earlier move in the verb stream.
        const SkPoint last = (result.empty() || result.back().points.empty()) ? SkPoint{} : result.back().points.back();
        switch (verb)
        {
        case SkPathVerb::kMove:
            result.push_back({{pts[pi++]}, false});
            break;
        case SkPathVerb::kLine:
            result.back().points.push_back(pts[pi++]);
            break;
        case SkPathVerb::kQuad:
            addQuad(last, pts[pi], pts[pi + 1]);
            pi += 2;
            break;
        case SkPathVerb::kConic:
        {
            quads.clear();
            // The conic gets half the tolerance, leaving the other half for flattening each
            // quadratic, so the two errors together stay within `tolerance`.
            conicToQuads(last, pts[pi], pts[pi + 1], path.conicWeights()[wi++], tolerance * 0.5f, quads);
            SkPoint start = last;
            // The pairs chain: each quadratic starts at the previous one's end, beginning at
            // `last`.
            for (size_t q = 0; q < quads.size(); q += 2)
            {
                addQuad(start, quads[q], quads[q + 1]);
                start = quads[q + 1];
            }
            pi += 2;
            break;
        }
        case SkPathVerb::kCubic:
        {
            const SkPoint p1 = pts[pi], p2 = pts[pi + 1], p3 = pts[pi + 2];
            // The larger of the two second differences of the control polygon sizes a single
            // uniform step count for the whole cubic.
            const SkScalar dd = std::max((last - p1 * 2 + p2).length(), (p1 - p2 * 2 + p3).length());
            const int n = piecesFor(dd, 0.75f, tolerance);
            for (int i = 1; i <= n; ++i)
                result.back().points.push_back(i == n ? p3 : cubicAt(last, p1, p2, p3, SkScalar(i) / n));
            pi += 3;
            break;
        }
        case SkPathVerb::kClose:
            // Close only marks the polyline. No closing point is added, so drawing the closing
            // edge is left to the consumer of `closed`.
            result.back().closed = true;
            break;
        }
    }
    return result;
}

} // namespace sk_cairo
