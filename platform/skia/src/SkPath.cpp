/*
 * Stores a path as parallel arrays of verbs, points and conic weights. Each verb uses a fixed
 * number of points: one for move and line, two for quad and conic, three for cubic, none for
 * close. Each conic also uses one weight. Shape helpers describe a closed outline once and then
 * emit it in either direction. An open-contour flag and the last contour start let a segment added
 * after close, or on an empty path, begin with an implicit move. Tight bounds, containment and
 * measuring all work on polylines from a flattening helper.
 */
#include "include/core/SkPath.h"

#include "include/core/SkRRect.h"
#include "PathGeometry.h"

#include <algorithm>
#include <cmath>

namespace
{

// This is cos 45 degrees, half of a 90-degree sweep, the same value addArc computes as cos(half)
// for quarter pieces.
constexpr SkScalar kQuarterWeight = 0.70710678118654752f;   // conic weight of a 90-degree arc

/// A closed shape as a start point and segments (lines, or conics with a
/// control point), so it can be emitted in either direction.
struct Outline
{
    // For a line, control is left empty and weight is 1; only conic segments use them.
    struct Segment
    {
        bool conic;
        SkPoint control;
        SkPoint end;
        SkScalar weight;
    };
    SkPoint start;
    std::vector<Segment> segments;

    void line(SkPoint end) { segments.push_back({false, {}, end, 1}); }
    void conic(SkPoint control, SkPoint end, SkScalar w) { segments.push_back({true, control, end, w}); }

    // Clockwise replays the segments in order. The other direction walks them backwards: each
    // segment now ends at the previous segment's end, or at start for the first one, and keeps its
    // control point. For example, a rectangle from (0,0) through (1,0), (1,1), (0,1) comes out
    // reversed as (0,1), (1,1), (1,0), (0,0).
    void emit(SkPath& path, SkPathDirection dir) const
    {
        if (dir == SkPathDirection::kCW)
        {
            path.moveTo(start);
            for (const auto& s : segments)
                s.conic ? path.conicTo(s.control, s.end, s.weight) : path.lineTo(s.end);
        }
        else
        {
            path.moveTo(segments.empty() ? start : segments.back().end);
            for (size_t i = segments.size(); i-- > 0;)
            {
                const SkPoint to = i == 0 ? start : segments[i - 1].end;
                const auto& s = segments[i];
                s.conic ? path.conicTo(s.control, to, s.weight) : path.lineTo(to);
            }
        }
        // Both directions close the contour, so a later segment begins at this contour's first
        // emitted point.
        path.close();
    }
};

} // namespace

bool SkPath::isFinite() const
{
    // Checks every point and every weight; a non-finite value can enter through any append,
    // including a NaN conic weight.
    return std::all_of(points_.begin(), points_.end(), [](SkPoint p) { return p.isFinite(); }) &&
           std::all_of(weights_.begin(), weights_.end(), [](SkScalar w) { return std::isfinite(w); });
}

SkPath& SkPath::reset()
{
    verbs_.clear();
    points_.clear();
    weights_.clear();
    contourOpen_ = false;
    // With the open flag cleared and the start zeroed, a segment added right after reset begins
    // with a move to (0, 0).
    contourStart_ = {};
    return *this;
}

// After moveTo(1,1), lineTo(2,2) and close(), a call to lineTo(3,3) records a move to (1,1) and
// then a line to (3,3).
void SkPath::injectMoveIfNeeded()
{
    // A segment after close (or on an empty path) starts at the last contour's start.
    if (!contourOpen_) moveTo(contourStart_);
}

SkPath& SkPath::moveTo(SkScalar x, SkScalar y)
{
    // Every move starts a new contour, and consecutive moves are all kept.
    contourOpen_ = true;
    contourStart_ = {x, y};
    verbs_.push_back(SkPathVerb::kMove);
    points_.push_back({x, y});
    return *this;
}

SkPath& SkPath::lineTo(SkScalar x, SkScalar y)
{
    injectMoveIfNeeded();
    verbs_.push_back(SkPathVerb::kLine);
    points_.push_back({x, y});
    return *this;
}

SkPath& SkPath::quadTo(SkScalar x1, SkScalar y1, SkScalar x2, SkScalar y2)
{
    injectMoveIfNeeded();
    verbs_.push_back(SkPathVerb::kQuad);
    points_.push_back({x1, y1});
    points_.push_back({x2, y2});
    return *this;
}

SkPath& SkPath::conicTo(SkScalar x1, SkScalar y1, SkScalar x2, SkScalar y2, SkScalar w)
{
    // A weight of zero or less has no curve between the ends; NaN stays and marks the path not finite.
    if (w <= 0) return lineTo(x2, y2);
    // A weight of exactly 1 is a plain quadratic, so it is stored as one, with no weight entry.
    if (w == 1) return quadTo(x1, y1, x2, y2);
    injectMoveIfNeeded();
    verbs_.push_back(SkPathVerb::kConic);
    points_.push_back({x1, y1});
    points_.push_back({x2, y2});
    // Weights are stored only for conic verbs and in verb order; addPath relies on this order when
    // it reads them back.
    weights_.push_back(w);
    return *this;
}

SkPath& SkPath::cubicTo(SkScalar x1, SkScalar y1, SkScalar x2, SkScalar y2, SkScalar x3, SkScalar y3)
{
    injectMoveIfNeeded();
    verbs_.push_back(SkPathVerb::kCubic);
    points_.push_back({x1, y1});
    points_.push_back({x2, y2});
    points_.push_back({x3, y3});
    return *this;
}

SkPath& SkPath::close()
{
    // Calling close twice, or on an empty path, adds no verb, but the contour still ends.
    if (!verbs_.empty() && verbs_.back() != SkPathVerb::kClose) verbs_.push_back(SkPathVerb::kClose);
    contourOpen_ = false;
    return *this;
}

SkPath& SkPath::addRect(const SkRect& rect, SkPathDirection dir)
{
    // The corners are taken as given, with no sorting: left-top, then right-top, right-bottom and
    // left-bottom.
    Outline o{{rect.fLeft, rect.fTop}, {}};
    o.line({rect.fRight, rect.fTop});
    o.line({rect.fRight, rect.fBottom});
    o.line({rect.fLeft, rect.fBottom});
    o.emit(*this, dir);
    return *this;
}

SkPath& SkPath::addRRect(const SkRRect& rr, SkPathDirection dir)
{
    // An empty rounded rectangle adds nothing at all, not even a move.
    if (rr.isEmpty()) return *this;
    const SkRect& r = rr.rect();
    const SkVector ul = rr.radii(SkRRect::kUpperLeft_Corner), ur = rr.radii(SkRRect::kUpperRight_Corner);
    const SkVector lr = rr.radii(SkRRect::kLowerRight_Corner), ll = rr.radii(SkRRect::kLowerLeft_Corner);
    // Each corner is a quarter ellipse: a conic through the rectangle's corner.
    Outline o{{r.fLeft + ul.fX, r.fTop}, {}};
    o.line({r.fRight - ur.fX, r.fTop});
    // A corner with a zero radius gets no conic, so the two straight lines meet at the corner
    // point itself.
    if (ur.fX > 0 && ur.fY > 0) o.conic({r.fRight, r.fTop}, {r.fRight, r.fTop + ur.fY}, kQuarterWeight);
    o.line({r.fRight, r.fBottom - lr.fY});
    if (lr.fX > 0 && lr.fY > 0) o.conic({r.fRight, r.fBottom}, {r.fRight - lr.fX, r.fBottom}, kQuarterWeight);
    o.line({r.fLeft + ll.fX, r.fBottom});
    if (ll.fX > 0 && ll.fY > 0) o.conic({r.fLeft, r.fBottom}, {r.fLeft, r.fBottom - ll.fY}, kQuarterWeight);
    o.line({r.fLeft, r.fTop + ul.fY});
    if (ul.fX > 0 && ul.fY > 0) o.conic({r.fLeft, r.fTop}, {r.fLeft + ul.fX, r.fTop}, kQuarterWeight);
    o.emit(*this, dir);
    return *this;
}

SkPath& SkPath::addCircle(SkScalar x, SkScalar y, SkScalar radius, SkPathDirection dir)
{
    // Negative and NaN radii add nothing; a radius of zero still adds an oval collapsed to a
    // single point.
    if (radius >= 0) addOval(SkRect::MakeLTRB(x - radius, y - radius, x + radius, y + radius), dir);
    return *this;
}

SkPath& SkPath::addOval(const SkRect& oval, SkPathDirection dir)
{
    const SkScalar cx = oval.centerX(), cy = oval.centerY();
    // Starts at the middle of the right side and goes through the bottom, left and top; each
    // quarter's control point is the matching corner of the box.
    Outline o{{oval.fRight, cy}, {}};
    o.conic({oval.fRight, oval.fBottom}, {cx, oval.fBottom}, kQuarterWeight);
    o.conic({oval.fLeft, oval.fBottom}, {oval.fLeft, cy}, kQuarterWeight);
    o.conic({oval.fLeft, oval.fTop}, {cx, oval.fTop}, kQuarterWeight);
    o.conic({oval.fRight, oval.fTop}, {oval.fRight, cy}, kQuarterWeight);
    o.emit(*this, dir);
    return *this;
}

SkPath& SkPath::addArc(const SkRect& oval, SkScalar startAngle, SkScalar sweepAngle)
{
    // Empty ovals, a zero sweep and non-finite angles add nothing, not even a move.
    if (oval.isEmpty() || sweepAngle == 0 || !std::isfinite(startAngle) || !std::isfinite(sweepAngle)) return *this;
    // A sweep beyond one full turn is cut back to one turn in the same direction.
    const double sweep = std::clamp(double(sweepAngle), -360.0, 360.0);
    const double rx = oval.width() * 0.5, ry = oval.height() * 0.5;
    const double cx = oval.centerX(), cy = oval.centerY();
    auto at = [&](double deg, double scale) {
        const double rad = deg * (M_PI / 180.0);
        // Angles are in degrees, measured from the positive x axis toward positive y.
        return SkPoint{SkScalar(cx + rx * scale * std::cos(rad)), SkScalar(cy + ry * scale * std::sin(rad))};
    };
    // Pieces of at most 90 degrees, each an exact conic.
    const int pieces = std::max(1, int(std::ceil(std::fabs(sweep) / 90.0 - 1e-9)));
    const double step = sweep / pieces;
    const double half = step * 0.5 * (M_PI / 180.0);
    // For a piece spanning 2h, the conic weight is cos h, and the control point lies on the middle
    // ray at 1/cos h radii, where the end tangents meet; a 90-degree piece has a weight of about
    // 0.7071 and its control at about 1.414 radii.
    const SkScalar weight = SkScalar(std::cos(half));
    // The arc always opens a new contour with a move and leaves it open.
    moveTo(at(startAngle, 1));
    for (int i = 0; i < pieces; ++i)
    {
        const double a0 = startAngle + step * i;
        conicTo(at(a0 + step * 0.5, 1 / std::cos(half)), at(a0 + step, 1), weight);
    }
    return *this;
}

SkPath& SkPath::addPoly(const SkPoint pts[], int count, bool closeIt)
{
    // A count of zero or less adds nothing; otherwise the first point opens a new contour.
    if (count <= 0) return *this;
    moveTo(pts[0]);
    for (int i = 1; i < count; ++i) lineTo(pts[i]);
    if (closeIt) close();
    return *this;
}

SkPath& SkPath::addPath(const SkPath& src, const SkMatrix& matrix, AddPathMode mode)
{
    // Works on a mapped copy, so src stays unchanged even when it is this same path.
    SkPath mapped = src;
    mapped.transform(matrix);
    // pi and wi count how many points and weights the verbs read so far have used.
    size_t pi = 0, wi = 0;
    bool first = true;
    for (SkPathVerb verb : mapped.verbs_)
    {
        const SkPoint* p = mapped.points_.data() + pi;
        switch (verb)
        {
        case SkPathVerb::kMove:
            // In extend mode, when this path has an open contour, the leading move of src becomes
            // a line joining onto it; every other move stays a move.
            if (first && mode == kExtend_AddPathMode && contourOpen_)
                lineTo(p[0]);
            else
                moveTo(p[0]);
            pi += 1;
            break;
        case SkPathVerb::kLine: lineTo(p[0]); pi += 1; break;
        case SkPathVerb::kQuad: quadTo(p[0], p[1]); pi += 2; break;
        case SkPathVerb::kConic: conicTo(p[0], p[1], mapped.weights_[wi++]); pi += 2; break;
        case SkPathVerb::kCubic: cubicTo(p[0], p[1], p[2]); pi += 3; break;
        case SkPathVerb::kClose: close(); break;
        }
        first = false;
    }
    return *this;
}

void SkPath::transform(const SkMatrix& matrix, SkPath* dst) const
{
    if (!dst) dst = const_cast<SkPath*>(this);   // only through the non-const overload's contract
    // Copying first means the one in-place mapping below covers both the copy case and the
    // in-place case.
    if (dst != this) *dst = *this;
    matrix.mapPoints(dst->points_.data(), int(dst->points_.size()));
    // The stored contour start is mapped as well, so an implicit move after a close lands on the
    // transformed start.
    dst->contourStart_ = matrix.mapXY(dst->contourStart_.fX, dst->contourStart_.fY);
}

SkRect SkPath::getBounds() const
{
    SkRect r;
    // Control points are included, so curves can get looser bounds here than from
    // computeTightBounds; any non-finite point gives an empty result.
    if (!r.setBoundsCheck(points_.data(), int(points_.size()))) return SkRect::MakeEmpty();
    return r;
}

SkRect SkPath::computeTightBounds() const
{
    if (!isFinite()) return SkRect::MakeEmpty();
    std::vector<SkPoint> all;
    // Bounds come from the flattened polylines at tolerance 0.001 rather than from the control
    // points.
    for (const auto& line : sk_cairo::flatten(*this, 0.001f))
        all.insert(all.end(), line.points.begin(), line.points.end());
    SkRect r;
    r.setBoundsCheck(all.data(), int(all.size()));
    return r;
}

bool SkPath::contains(SkScalar x, SkScalar y) const
{
    // A non-finite path or point gives false, even for inverse fill types.
    if (!isFinite() || !std::isfinite(x) || !std::isfinite(y)) return false;
    const bool evenOdd =
        fillType_ == SkPathFillType::kEvenOdd || fillType_ == SkPathFillType::kInverseEvenOdd;
    // winding adds up the signed crossings of a ray that runs from the point toward positive x.
    int winding = 0;
    bool onEdge = false;
    for (const auto& line : sk_cairo::flatten(*this, 0.01f))
    {
        const auto& p = line.points;
        for (size_t i = 0; i < p.size(); ++i)
        {
            // Every contour is closed implicitly for filling.
            const SkPoint a = p[i], b = p[(i + 1) % p.size()];
            // cross is twice the signed area of a, b and the point: zero puts the point on the
            // edge's line, and the sign says which side it lies on.
            const double cross = double(b.fX - a.fX) * (y - a.fY) - double(x - a.fX) * (b.fY - a.fY);
            // A point exactly on an edge counts as inside under either fill rule, and so as
            // outside for inverse fills.
            if (cross == 0 && x >= std::min(a.fX, b.fX) && x <= std::max(a.fX, b.fX) &&
                y >= std::min(a.fY, b.fY) && y <= std::max(a.fY, b.fY))
                onEdge = true;
            // The half-open y tests count a vertex shared by two edges only once, for example when
            // the ray passes through a polygon's corner.
            if (a.fY <= y && b.fY > y && cross > 0) ++winding;
            else if (a.fY > y && b.fY <= y && cross < 0) --winding;
        }
    }
    const bool inside = onEdge || (evenOdd ? (winding & 1) != 0 : winding != 0);
    return isInverseFillType() ? !inside : inside;
}

bool SkPath::getLastPt(SkPoint* last) const
{
    // Gives the last stored point, which for a curve is its end point; an empty path returns false
    // and leaves last unchanged.
    if (points_.empty()) return false;
    if (last) *last = points_.back();
    return true;
}
