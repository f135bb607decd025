#pragma once
// Paths: contours of lines, quadratic, conic and cubic curves.

#include "include/core/SkMatrix.h"

#include <vector>

class SkRRect;

/// How the inside of a path is decided: non-zero winding or even-odd, and
/// optionally the complement ("inverse") of that area.
enum class SkPathFillType
{
    kWinding,
    kEvenOdd,
    kInverseWinding,
    kInverseEvenOdd,
};

/// Direction in which closed shapes are added.
enum class SkPathDirection
{
    kCW,
    kCCW,
};

/// Segment kinds, numbered as the drawing document stores them.
enum class SkPathVerb : uint8_t
{
    kMove = 0,
    kLine = 1,
    kQuad = 2,
    kConic = 3,
    kCubic = 4,
    kClose = 5,
};

/// A sequence of contours. Each contour starts with a move; segments append
/// points; close joins the last point to the first. Copying a path copies its
/// data (no sharing). Not thread-safe; drawing reads it only.
class SkPath
{
public:
    /// How addPath joins the added contours.
    enum AddPathMode
    {
        kAppend_AddPathMode,
        kExtend_AddPathMode,
    };

    SkPath() = default;

    SkPathFillType getFillType() const { return fillType_; }
    void setFillType(SkPathFillType ft) { fillType_ = ft; }
    /// True for the two inverse fill types.
    bool isInverseFillType() const
    {
        return fillType_ == SkPathFillType::kInverseWinding || fillType_ == SkPathFillType::kInverseEvenOdd;
    }
    /// A hint that the path changes every frame; kept for the caller, no effect on drawing.
    bool isVolatile() const { return isVolatile_; }
    SkPath& setIsVolatile(bool v) { isVolatile_ = v; return *this; }

    /// True when the path has no verbs.
    bool isEmpty() const { return verbs_.empty(); }
    /// True when every point and conic weight is finite.
    bool isFinite() const;
    int countPoints() const { return int(points_.size()); }
    int countVerbs() const { return int(verbs_.size()); }
    /// Removes all contours; the fill type stays.
    SkPath& reset();

    SkPath& moveTo(SkScalar x, SkScalar y);
    SkPath& moveTo(SkPoint p) { return moveTo(p.fX, p.fY); }
    SkPath& lineTo(SkScalar x, SkScalar y);
    SkPath& lineTo(SkPoint p) { return lineTo(p.fX, p.fY); }
    SkPath& quadTo(SkScalar x1, SkScalar y1, SkScalar x2, SkScalar y2);
    SkPath& quadTo(SkPoint p1, SkPoint p2) { return quadTo(p1.fX, p1.fY, p2.fX, p2.fY); }
    /// Conic (rational quadratic) of weight w: w = 1 is a quadratic, w < 1 an
    /// elliptic arc (sqrt(0.5) for a quarter circle), w > 1 a hyperbola;
    /// w <= 0 adds a line to (x2, y2).
    SkPath& conicTo(SkScalar x1, SkScalar y1, SkScalar x2, SkScalar y2, SkScalar w);
    SkPath& conicTo(SkPoint p1, SkPoint p2, SkScalar w) { return conicTo(p1.fX, p1.fY, p2.fX, p2.fY, w); }
    SkPath& cubicTo(SkScalar x1, SkScalar y1, SkScalar x2, SkScalar y2, SkScalar x3, SkScalar y3);
    SkPath& cubicTo(SkPoint p1, SkPoint p2, SkPoint p3) { return cubicTo(p1.fX, p1.fY, p2.fX, p2.fY, p3.fX, p3.fY); }
    SkPath& close();

    /// Closed rectangle starting at its top-left corner.
    SkPath& addRect(const SkRect& rect, SkPathDirection dir = SkPathDirection::kCW);
    SkPath& addRRect(const SkRRect& rrect, SkPathDirection dir = SkPathDirection::kCW);
    /// Closed circle; nothing is added for a negative radius.
    SkPath& addCircle(SkScalar x, SkScalar y, SkScalar radius, SkPathDirection dir = SkPathDirection::kCW);
    /// Closed ellipse inscribed in `oval`, made of four conics.
    SkPath& addOval(const SkRect& oval, SkPathDirection dir = SkPathDirection::kCW);
    /// Open arc of the ellipse inscribed in `oval` as a new contour, angles in
    /// degrees (0 = +x, positive towards +y).
    SkPath& addArc(const SkRect& oval, SkScalar startAngle, SkScalar sweepAngle);
    /// Polyline through `count` points as a new contour, closed when asked.
    SkPath& addPoly(const SkPoint pts[], int count, bool close);
    /// Appends `src` mapped by `matrix`; in extend mode its first move becomes a line.
    SkPath& addPath(const SkPath& src, const SkMatrix& matrix, AddPathMode mode = kAppend_AddPathMode);
    SkPath& addPath(const SkPath& src, AddPathMode mode = kAppend_AddPathMode)
    {
        return addPath(src, SkMatrix(), mode);
    }
    /// Writes this path with every point mapped by `matrix` into `dst` (this path when dst is null).
    void transform(const SkMatrix& matrix, SkPath* dst) const;
    /// Maps every point of this path by `matrix`.
    void transform(const SkMatrix& matrix) { transform(matrix, this); }
    void offset(SkScalar dx, SkScalar dy) { transform(SkMatrix::Translate(dx, dy)); }

    /// Bounds of all points, control points included; empty for an empty path.
    SkRect getBounds() const;
    /// Bounds of the curves themselves (no control points beyond the curve).
    SkRect computeTightBounds() const;
    /// True when (x, y) is inside by the fill type (the edge itself counts as inside).
    bool contains(SkScalar x, SkScalar y) const;
    /// The last point, or false when the path has none.
    bool getLastPt(SkPoint* last) const;

    /// Raw storage, in order: one verb per segment; points as the verbs
    /// consume them; one weight per conic.
    const std::vector<SkPathVerb>& verbs() const { return verbs_; }
    const std::vector<SkPoint>& points() const { return points_; }
    const std::vector<SkScalar>& conicWeights() const { return weights_; }

private:
    void injectMoveIfNeeded();

    std::vector<SkPathVerb> verbs_;
    std::vector<SkPoint> points_;
    std::vector<SkScalar> weights_;
    SkPoint contourStart_;      // where the last contour started
    bool contourOpen_ = false;  // a contour is open (moved to, not closed)
    SkPathFillType fillType_ = SkPathFillType::kWinding;
    bool isVolatile_ = false;
};
