// Geometry of rectangles, matrices, paths, rounded rectangles and path measuring.

#include "include/core/SkM44.h"
#include "include/core/SkPath.h"
#include "include/core/SkPathMeasure.h"
#include "include/core/SkRRect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Starting from an empty rectangle, join takes the first non-empty rectangle whole instead of
// growing from (0, 0). Later joins take the union, so adding (-1, 3, 1, 13) to (1, 2, 3, 4) gives
// (-1, 2, 3, 13).
TEST(Rect, JoinEmptyAndRound)
{
    SkRect r = SkRect::MakeEmpty();
    r.join(SkRect::MakeLTRB(1, 2, 3, 4));
    EXPECT_EQ(r, SkRect::MakeLTRB(1, 2, 3, 4));
    r.join(SkRect::MakeXYWH(10, 10, 0, 5));   // empty: no change
    EXPECT_EQ(r, SkRect::MakeLTRB(1, 2, 3, 4));
    r.join(SkRect::MakeXYWH(-1, 3, 2, 10));
    EXPECT_EQ(r, SkRect::MakeLTRB(-1, 2, 3, 13));
    // A NaN edge makes the rectangle count as empty rather than valid.
    EXPECT_TRUE(SkRect::MakeLTRB(NAN, 0, 1, 1).isEmpty());
    // Rounding takes halves upward: 0.5 becomes 1, 2.5 becomes 3 and -0.5 becomes 0, while 1.49
    // becomes 1. The result stays unsorted like its source, with top 1 and bottom 0.
    EXPECT_EQ(SkRect::MakeLTRB(0.5f, 1.49f, 2.5f, -0.5f).round(), SkIRect::MakeLTRB(1, 1, 3, 0));
    EXPECT_EQ(SkRect::MakeXYWH(1, 2, 3, 4).width(), 3);
}

TEST(Matrix, MapsInvertsAndConcatenates)
{
    SkMatrix m;
    // The nine values run row by row, so x is scaled by 2 and moved by 10, and y is scaled by 3
    // and moved by 20. That maps (1, 1) to (12, 23) and (2, 2) to (14, 26).
    m.setAll(2, 0, 10, 0, 3, 20, 0, 0, 1);
    EXPECT_EQ(m.mapRect(SkRect::MakeLTRB(1, 1, 2, 2)), SkRect::MakeLTRB(12, 23, 14, 26));
    SkPoint pts[2] = {{0, 0}, {1, 1}};
    m.mapPoints(pts, 2);
    EXPECT_EQ(pts[1], SkPoint::Make(12, 23));
    SkMatrix inverse;
    ASSERT_TRUE(m.invert(&inverse));
    EXPECT_NEAR(inverse.mapXY(12, 23).fX, 1, 1e-6);
    EXPECT_NEAR(inverse.mapXY(12, 23).fY, 1, 1e-6);
    // A zero x scale makes the matrix singular; with a null destination, invert only reports
    // whether an inverse exists.
    EXPECT_FALSE(SkMatrix::Scale(0, 1).invert(nullptr));
    // In a product the right-hand matrix applies first: scaling by (3, 4) and then translating by
    // (1, 2) maps (x, y) to (3x + 1, 4y + 2), which is the row-wise setAll on the right.
    EXPECT_EQ(SkMatrix::Translate(1, 2) * SkMatrix::Scale(3, 4), SkMatrix().setAll(3, 0, 1, 0, 4, 2, 0, 0, 1));
    // The point is compared exactly, so the cosine of 90 degrees must come out as exactly zero.
    EXPECT_EQ(SkMatrix::RotateDeg(90).mapXY(1, 0), SkPoint::Make(0, 1));
    // The 4x4 form round-trips.
    EXPECT_EQ(SkM44(m).asM33(), m);
    // The 3×3 translation column becomes the fourth column of the 4×4 form, so row 1, column 3
    // holds the y translation 20.
    EXPECT_EQ(SkM44(m).rc(1, 3), 20);
}

TEST(Path, BuildsContoursAndBounds)
{
    SkPath p;
    EXPECT_TRUE(p.isEmpty());
    // This contour has four verbs. The lineTo after close adds an implicit move back to the
    // contour's start, making six. That move's point is index 4, after (0, 0), (10, 0), (10, 10)
    // and (0, 10).
    p.moveTo(0, 0).lineTo(10, 0).quadTo(10, 10, 0, 10).close();
    p.lineTo(5, 5);   // after close: starts again at (0, 0)
    EXPECT_EQ(p.countVerbs(), 6);
    EXPECT_EQ(p.points()[4], SkPoint::Make(0, 0));
    // getBounds includes control points, here the quad's (10, 10), so the box reaches 10 in both
    // directions.
    EXPECT_EQ(p.getBounds(), SkRect::MakeLTRB(0, 0, 10, 10));

    SkPath weights;
    // Each conic's weight decides its stored verb: weight 1 is stored as a quadratic, and a
    // negative or zero weight as a straight line.
    weights.moveTo(0, 0).conicTo(5, 5, 10, 0, 1).conicTo(5, 5, 0, 0, -1).conicTo(5, 5, 0, 0, 0);
    EXPECT_EQ(weights.verbs()[1], SkPathVerb::kQuad) << "weight 1 is a quadratic";
    EXPECT_EQ(weights.verbs()[2], SkPathVerb::kLine) << "negative weight: a line";
    EXPECT_EQ(weights.verbs()[3], SkPathVerb::kLine);

    SkPath circle;
    // The circle's conic control points lie on its bounding square, so even the loose bounds equal
    // the square from 5 to 15.
    circle.addCircle(10, 10, 5);
    EXPECT_EQ(circle.getBounds(), SkRect::MakeLTRB(5, 5, 15, 15));
    const SkRect tight = circle.computeTightBounds();
    EXPECT_NEAR(tight.fLeft, 5, 1e-3);
    EXPECT_NEAR(tight.fBottom, 15, 1e-3);
    EXPECT_TRUE(circle.contains(10, 10));
    // Containment follows the distance from (10, 10): 4.9 is inside the radius 5, while (14, 14)
    // lies √32 ≈ 5.66 away.
    EXPECT_TRUE(circle.contains(14.9f, 10));
    EXPECT_FALSE(circle.contains(14, 14));

    // A cubic's control points lie outside its tight bounds.
    SkPath cubic;
    cubic.moveTo(0, 0).cubicTo(0, 10, 10, 10, 10, 0);
    EXPECT_EQ(cubic.getBounds().fBottom, 10);
    // With both controls at y = 10, the curve peaks at t = 0.5. There y = 3·0.25·0.5·10 +
    // 3·0.5·0.25·10 = 3.75 + 3.75 = 7.5.
    EXPECT_NEAR(cubic.computeTightBounds().fBottom, 7.5f, 1e-3);
}

TEST(Path, FillTypesDecideContainment)
{
    SkPath p;
    p.addRect(SkRect::MakeLTRB(0, 0, 10, 10));
    p.addRect(SkRect::MakeLTRB(2, 2, 8, 8));   // same direction
    // Under the default winding rule, the two same-direction rectangles give (5, 5) a winding
    // number of 2, which counts as inside.
    EXPECT_TRUE(p.contains(5, 5));
    p.setFillType(SkPathFillType::kEvenOdd);
    // Even-odd counts crossings, so two rectangles around (5, 5) make it a hole, while (1, 5) lies
    // only in the outer one.
    EXPECT_FALSE(p.contains(5, 5));
    EXPECT_TRUE(p.contains(1, 5));
    p.setFillType(SkPathFillType::kInverseEvenOdd);
    EXPECT_TRUE(p.isInverseFillType());
    // Inverse even-odd flips both answers, so the hole and the area outside every rectangle are
    // now filled.
    EXPECT_TRUE(p.contains(5, 5));
    EXPECT_TRUE(p.contains(20, 5));

    SkPath ccw;
    ccw.addRect(SkRect::MakeLTRB(0, 0, 10, 10));
    ccw.addRect(SkRect::MakeLTRB(2, 2, 8, 8), SkPathDirection::kCCW);
    EXPECT_FALSE(ccw.contains(5, 5)) << "opposite windings cancel";
}

TEST(Path, ArcsPolysAndAddedPaths)
{
    SkPath arc;
    arc.addArc(SkRect::MakeLTRB(-10, -10, 10, 10), 0, 90);
    SkPoint last;
    // A 90° sweep from 0° on the radius-10 oval starts at (10, 0) and, with y pointing down, ends
    // at (0, 10).
    ASSERT_TRUE(arc.getLastPt(&last));
    EXPECT_NEAR(last.fX, 0, 1e-5);
    EXPECT_NEAR(last.fY, 10, 1e-5);
    EXPECT_EQ(arc.points().front(), SkPoint::Make(10, 0));

    const SkPoint tri[] = {{0, 0}, {4, 0}, {0, 4}};
    SkPath poly;
    // Passing true closes the polygon, appending a close verb after the three points.
    poly.addPoly(tri, 3, true);
    EXPECT_EQ(poly.verbs().back(), SkPathVerb::kClose);

    SkPath both;
    // The translated copy spans x from 10 to 14 and the plain copy from 0 to 4, so together they
    // span 0 to 14.
    both.addPath(poly, SkMatrix::Translate(10, 0));
    both.addPath(poly);
    EXPECT_EQ(both.getBounds(), SkRect::MakeLTRB(0, 0, 14, 4));
    both.transform(SkMatrix::Scale(2, 2));
    EXPECT_EQ(both.getBounds(), SkRect::MakeLTRB(0, 0, 28, 8));
    SkPath copy;
    // With a destination, transform writes the result there and leaves the source path unchanged.
    both.transform(SkMatrix::Translate(1, 0), &copy);
    EXPECT_EQ(copy.getBounds().fLeft, 1);
    EXPECT_EQ(both.getBounds().fLeft, 0);
    EXPECT_FALSE(both.setIsVolatile(true).isVolatile() == false);
}

TEST(RRect, RadiiScaleDownTogetherToFit)
{
    const SkVector radii[4] = {{30, 30}, {10, 10}, {0, 0}, {-5, 4}};
    SkRRect rr;
    // Radii are given in the order upper-left, upper-right, lower-right, lower-left. The negative
    // x of the last one makes that corner square in both axes. The top edge would need 30 + 10 =
    // 40 of its 20 units, so every radius, y included, is scaled by 0.5 together.
    rr.setRectRadii(SkRect::MakeWH(20, 100), radii);
    EXPECT_FLOAT_EQ(rr.radii(SkRRect::kUpperLeft_Corner).fX, 15);   // 30 + 10 > 20: scale 0.5
    EXPECT_FLOAT_EQ(rr.radii(SkRRect::kUpperRight_Corner).fY, 5);
    EXPECT_EQ(rr.radii(SkRRect::kLowerLeft_Corner), SkVector::Make(0, 0)) << "a negative radius is square";
    EXPECT_EQ(SkRRect::MakeRectXY(SkRect::MakeWH(10, 10), 2, 3).radii(SkRRect::kLowerRight_Corner),
              SkVector::Make(2, 3));
}

TEST(PathMeasure, LengthsOfLinesCurvesAndClosedContours)
{
    struct Case
    {
        const char* what;
        SkPath path;
        bool forceClosed;
        double length;
    };
    SkPath line, open, circle, arc, cubic;
    // The segment from (1, 1) to (4, 5) has sides 3 and 4, so its length is 5.
    line.moveTo(1, 1).lineTo(4, 5);
    open.moveTo(0, 0).lineTo(10, 0).lineTo(10, 10);
    circle.addCircle(0, 0, 50);
    arc.addArc(SkRect::MakeLTRB(-20, -10, 20, 10), 0, 180);
    cubic.moveTo(0, 0).cubicTo(1, 0, 2, 0, 3, 0);
    // Half the perimeter of the 20×10 ellipse (Ramanujan's second approximation).
    const double a = 20, b = 10, h = (a - b) * (a - b) / ((a + b) * (a + b));
    // Here h = (10/30)² = 1/9. The formula gives the full perimeter, which is halved for the 180°
    // arc.
    const double halfEllipse = M_PI * (a + b) * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h))) / 2;
    // Forcing the path closed adds the segment from (10, 10) back to (0, 0), √200 ≈ 14.14. The
    // cubic's control points are evenly spaced on the x axis, so it is a straight run of 3.
    const Case cases[] = {
        {"line", line, false, 5},
        {"open", open, false, 20},
        {"forced closed", open, true, 20 + std::sqrt(200.0)},
        {"circle", circle, false, 2 * M_PI * 50},
        {"half ellipse", arc, false, halfEllipse},
        {"straight cubic", cubic, false, 3},
        {"empty", SkPath(), false, 0},
    };
    // The tolerance is relative, 1e-4 of the expected length, plus 1e-5 so that the empty path's
    // length 0 still has a nonzero margin.
    for (const Case& c : cases)
        EXPECT_NEAR(SkPathMeasure(c.path, c.forceClosed).getLength(), c.length, 1e-4 * c.length + 1e-5) << c.what;
}

} // namespace
