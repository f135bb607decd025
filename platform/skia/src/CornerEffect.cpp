#include "CornerEffect.h"

#include <algorithm>
#include <vector>

namespace sk_cairo
{
namespace
{

/// One contour: its verbs and points, and whether it is made of lines only.
struct Contour
{
    std::vector<SkPathVerb> verbs;
    std::vector<SkPoint> points;
    std::vector<SkScalar> weights;
    bool linesOnly = true;
    bool closed = false;
};

std::vector<Contour> splitContours(const SkPath& path)
{
    std::vector<Contour> contours;
    size_t pi = 0, wi = 0;
    for (SkPathVerb verb : path.verbs())
    {
        if (verb == SkPathVerb::kMove) contours.emplace_back();
        Contour& c = contours.back();
        c.verbs.push_back(verb);
        const int count = verb == SkPathVerb::kMove || verb == SkPathVerb::kLine ? 1
                        : verb == SkPathVerb::kCubic                             ? 3
                        : verb == SkPathVerb::kClose                             ? 0
                                                                                 : 2;
        c.points.insert(c.points.end(), path.points().begin() + long(pi), path.points().begin() + long(pi + count));
        pi += size_t(count);
        if (verb == SkPathVerb::kConic) c.weights.push_back(path.conicWeights()[wi++]);
        if (verb != SkPathVerb::kMove && verb != SkPathVerb::kLine && verb != SkPathVerb::kClose) c.linesOnly = false;
        if (verb == SkPathVerb::kClose) c.closed = true;
    }
    return contours;
}

void copyContour(const Contour& c, SkPath& dst)
{
    size_t pi = 0, wi = 0;
    for (SkPathVerb verb : c.verbs)
    {
        const SkPoint* p = c.points.data() + pi;
        switch (verb)
        {
        case SkPathVerb::kMove: dst.moveTo(p[0]); pi += 1; break;
        case SkPathVerb::kLine: dst.lineTo(p[0]); pi += 1; break;
        case SkPathVerb::kQuad: dst.quadTo(p[0], p[1]); pi += 2; break;
        case SkPathVerb::kConic: dst.conicTo(p[0], p[1], c.weights[wi++]); pi += 2; break;
        case SkPathVerb::kCubic: dst.cubicTo(p[0], p[1], p[2]); pi += 3; break;
        case SkPathVerb::kClose: dst.close(); break;
        }
    }
}

SkPoint towards(SkPoint from, SkPoint to, SkScalar radius)
{
    const SkPoint d = to - from;
    const SkScalar len = d.length();
    const SkScalar step = std::min(radius, len * 0.5f);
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
        if (c.closed && v.size() > 1 && v.front() == v.back()) v.pop_back();
        if (!c.linesOnly || v.size() < 3)
        {
            copyContour(c, dst);
            continue;
        }
        const size_t n = v.size();
        auto before = [&](size_t i) { return towards(v[i], v[(i + n - 1) % n], radius_); };
        auto after = [&](size_t i) { return towards(v[i], v[(i + 1) % n], radius_); };
        if (c.closed)
        {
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
