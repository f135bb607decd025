/*
 * Rounds the corners of contours made only of line segments. splitContours cuts the source at each
 * move into separate contours, keeping the on-curve points and noting whether any curve or close
 * occurred. apply then rebuilds each line-only contour with at least three distinct vertices. Each
 * rounded vertex becomes a line to a point just before it, followed by a quadratic through the
 * vertex to a point just after it. Other contours are appended unchanged, and the source fill type
 * carries over.
 */
#include "CornerEffect.h"

#include <algorithm>
#include <vector>

namespace sk_cairo
{
namespace
{

/// One contour: as a path of its own, its points, and whether it is made of lines only.
struct Contour
{
    SkPath path;
    std::vector<SkPoint> points;
    bool linesOnly = true;
    bool closed = false;
};

std::vector<Contour> splitContours(const SkPath& path)
{
    std::vector<Contour> contours;
    const SkPoint* p = path.points().data();
    const SkScalar* w = path.conicWeights().data();
    for (SkPathVerb verb : path.verbs())
    {
        // Only a move starts a new contour; every other verb extends the last one.
        if (verb == SkPathVerb::kMove) contours.emplace_back();
        Contour& c = contours.back();
        switch (verb)
        {
        case SkPathVerb::kMove: c.path.moveTo(p[0]); c.points.push_back(p[0]); p += 1; break;
        case SkPathVerb::kLine: c.path.lineTo(p[0]); c.points.push_back(p[0]); p += 1; break;
        case SkPathVerb::kQuad: c.path.quadTo(p[0], p[1]); c.linesOnly = false; p += 2; break;
        // Conic weights are taken in order, one for each conic verb.
        case SkPathVerb::kConic: c.path.conicTo(p[0], p[1], *w++); c.linesOnly = false; p += 2; break;
        case SkPathVerb::kCubic: c.path.cubicTo(p[0], p[1], p[2]); c.linesOnly = false; p += 3; break;
        case SkPathVerb::kClose: c.path.close(); c.closed = true; break;
        }
    }
    return contours;
}

SkPoint towards(SkPoint from, SkPoint to, SkScalar radius)
{
    const SkPoint d = to - from;
    const SkScalar len = d.length();
    // The step is capped at half the segment, so the two corners sharing a segment never overlap.
    // With radius 10 on a segment 12 long, the step is 6 and both cut points meet at the midpoint.
    const SkScalar step = std::min(radius, len * 0.5f);
    // The length is non-zero for the neighbours apply passes, because repeated vertices are
    // removed first.
    return from + d * (step / len);
}

} // namespace

SkPath CornerEffect::apply(const SkPath& src) const
{
    SkPath dst;
    dst.setFillType(src.getFillType());
    for (const Contour& c : splitContours(src))
    {
        // The vertices without repeats (zero-length segments have no direction).
        std::vector<SkPoint> v;
        for (SkPoint p : c.points)
            if (v.empty() || p != v.back()) v.push_back(p);
        // A closed contour whose last line returns to its start would repeat vertex 0. Dropping
        // that copy keeps the wrap-around segment from having zero length.
        if (c.closed && v.size() > 1 && v.front() == v.back()) v.pop_back();
        // Fewer than three distinct vertices give no corner to round.
        if (!c.linesOnly || v.size() < 3)
        {
            dst.addPath(c.path);
            continue;
        }
        const size_t n = v.size();
        auto before = [&](size_t i) { return towards(v[i], v[(i + n - 1) % n], radius_); };
        auto after = [&](size_t i) { return towards(v[i], v[(i + 1) % n], radius_); };
        if (c.closed)
        {
            // The loop runs i up to n, so k wraps back to 0 and corner 0 is rounded too. For a
            // square, n = 4 and the corners are drawn in the order 1, 2, 3, 0.
            dst.moveTo(after(0));
            for (size_t i = 1; i <= n; ++i)
            {
                const size_t k = i % n;
                dst.lineTo(before(k));
                dst.quadTo(v[k], after(k));
            }
            dst.close();
        }
        else
        {
            // An open contour keeps its two end points sharp; only the interior vertices 1 to n-2
            // are rounded.
            dst.moveTo(v[0]);
            for (size_t i = 1; i + 1 < n; ++i)
            {
                dst.lineTo(before(i));
                dst.quadTo(v[i], after(i));
            }
            dst.lineTo(v[n - 1]);
        }
    }
    return dst;
}

} // namespace sk_cairo
