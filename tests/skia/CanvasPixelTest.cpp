// Exact pixel results of plain drawing, layers, blend modes, clips and
// hairlines, at device scales 1 and 2.

#include "RasterFixture.h"

#include "include/core/SkFiniteCheck.h"

#include <gtest/gtest.h>

namespace
{

constexpr SkColor kRed = 0xFFFF0000;
constexpr SkColor kBlue = 0xFF0000FF;
// Expected pixels are four bytes in memory order blue, green, red, alpha, premultiplied: the
// colour 0xFF102030 in the first test's cases reads back as 30 20 10 FF.
constexpr Bytes kRedBytes{0x00, 0x00, 0xFF, 0xFF};
// 0x80FF0000 premultiplied: red 0xFF scaled by alpha 0x80/0xFF gives 0x80, so both the red and the
// alpha bytes are 0x80.
constexpr Bytes kHalfRedBytes{0x00, 0x00, 0x80, 0x80};
constexpr Bytes kBlueBytes{0xFF, 0x00, 0x00, 0xFF};
constexpr Bytes kClear{0, 0, 0, 0};

// Parameterised by device scale s, instantiated at 1 and 2 below; the tests expect a Raster built
// with s to map each local unit to s device pixels, so a local edge at 2 lands on device pixel
// 2*s.
class CanvasPixels : public testing::TestWithParam<int>
{
protected:
    int s = GetParam();
};

TEST_P(CanvasPixels, ColoursStoreNativePremultipliedBytes)
{
    struct Case
    {
        SkColor color;
        bool antiAlias;
        Bytes expected;
    };
    // Each colour is drawn with and without anti-aliasing; an axis-aligned rect on whole local
    // units covers whole device pixels at both scales, so coverage is full either way and the
    // stored bytes must match exactly.
    const Case cases[] = {
        {kRed, false, kRedBytes},
        {kRed, true, kRedBytes},
        {0x80FF0000, false, kHalfRedBytes},
        {0x80FF0000, true, kHalfRedBytes},
        {0xFF102030, true, {0x30, 0x20, 0x10, 0xFF}},
    };
    for (const Case& c : cases)
    {
        Raster r(8, 8, s);
        SkPaint paint(c.color);
        paint.setAntiAlias(c.antiAlias);
        r.canvas->drawRect(SkRect::MakeXYWH(2, 2, 4, 4), paint);
        // The rect spans local 2..6, device 2s..6s: these two are its first and last covered
        // pixels, and the next two lie just left of it and just right of it; at s=2 they are
        // pixels 4, 11, 3 and 12.
        EXPECT_EQ(r.bytes(2 * s, 2 * s), c.expected);
        EXPECT_EQ(r.bytes(6 * s - 1, 6 * s - 1), c.expected);
        EXPECT_EQ(r.bytes(2 * s - 1, 2 * s), kClear);
        EXPECT_EQ(r.bytes(6 * s, 3 * s), kClear);
    }
}

TEST_P(CanvasPixels, LayerAlphaAppliesOnceToOverlappingDraws)
{
    Raster r(8, 8, s);
    // Both rects draw opaque into the layer, so their overlap is plain red there; alpha 128 is
    // applied once at restore, giving 0x80 in the overlap too rather than the 0xC0 of two separate
    // half-red draws.
    r.canvas->saveLayerAlpha(nullptr, 128);
    SkPaint red(kRed);
    r.canvas->drawRect(SkRect::MakeXYWH(0, 0, 6, 6), red);
    r.canvas->drawRect(SkRect::MakeXYWH(2, 2, 6, 6), red);   // overlaps the first
    // An empty save/restore pair inside the layer must neither end the layer early nor push it to
    // the surface.
    r.canvas->save();
    r.canvas->restore();
    EXPECT_EQ(r.alpha(3 * s, 3 * s), 0) << "nothing reaches the surface before the layer is restored";
    r.canvas->restore();
    // Probes: (1,1) is in the first rect only, (3,3) in the overlap, (7,7) in the second only and
    // (7,0) in neither.
    EXPECT_EQ(r.bytes(1 * s, 1 * s), kHalfRedBytes);
    EXPECT_EQ(r.bytes(3 * s, 3 * s), kHalfRedBytes);
    EXPECT_EQ(r.bytes(7 * s, 7 * s), kHalfRedBytes);
    EXPECT_EQ(r.bytes(7 * s, 0), kClear);
    EXPECT_EQ(r.canvas->getSaveCount(), 1);
}

TEST_P(CanvasPixels, LayerPaintAlphaAndBoundsClip)
{
    Raster r(8, 8, s);
    SkPaint layer;
    layer.setAlphaf(0.5f);
    const SkRect bounds = SkRect::MakeXYWH(0, 0, 4, 8);
    // saveLayer returns the save count from before it, 1 on a fresh canvas, and raises the count
    // to 2.
    EXPECT_EQ(r.canvas->saveLayer(&bounds, &layer), 1);
    EXPECT_EQ(r.canvas->getSaveCount(), 2);
    // drawColor fills the whole layer, but the layer keeps only its 0..4 bounds, so column 4 stays
    // clear after the half-alpha restore.
    r.canvas->drawColor(kRed);
    r.canvas->restoreToCount(1);
    EXPECT_EQ(r.bytes(3 * s, 5 * s), kHalfRedBytes);
    EXPECT_EQ(r.bytes(4 * s, 5 * s), kClear);
}

TEST_P(CanvasPixels, ClearAndSourceModesReplacePixels)
{
    Raster r(8, 8, s);
    r.canvas->drawColor(kBlue);
    SkPaint punch;
    // kClear writes zero into every covered pixel whatever the paint colour, punching a hole
    // through the blue.
    punch.setBlendMode(SkBlendMode::kClear);
    r.canvas->drawRect(SkRect::MakeXYWH(2, 2, 2, 2), punch);
    SkPaint replace(0x80FF0000);
    // kSrc replaces the destination with the half-red source; blending over blue would have left a
    // non-zero blue byte.
    replace.setBlendMode(SkBlendMode::kSrc);
    r.canvas->drawRect(SkRect::MakeXYWH(4, 4, 2, 2), replace);
    EXPECT_EQ(r.bytes(2 * s, 2 * s), kClear);
    EXPECT_EQ(r.bytes(4 * s - 1, 4 * s - 1), kClear);
    EXPECT_EQ(r.bytes(4 * s, 4 * s), kHalfRedBytes);
    EXPECT_EQ(r.bytes(0, 0), kBlueBytes);

    r.canvas->clear(0x80FF0000);
    EXPECT_EQ(r.bytes(0, 0), kHalfRedBytes) << "clear replaces, never blends";
    // The clear blend mode empties every pixel whatever colour is passed, so the whole raster must
    // read blank.
    r.canvas->drawColor(SK_ColorTRANSPARENT, SkBlendMode::kClear);
    EXPECT_TRUE(r.blank());
}

TEST_P(CanvasPixels, DifferenceClipLeavesItsHoleTransparent)
{
    // The same results are expected with and without anti-aliasing, since the hole's edges fall on
    // whole device pixels.
    for (bool aa : {false, true})
    {
        Raster r(12, 12, s);
        // The difference clip is scoped to this save, so the restore must drop it.
        r.canvas->save();
        r.canvas->clipRect(SkRect::MakeXYWH(4, 4, 4, 4), SkClipOp::kDifference, aa);
        r.canvas->drawColor(kRed);
        r.canvas->restore();
        // The hole spans 4..8: its first and last device pixels stay clear, while the pixels just
        // left of it and just past its lower right are red.
        EXPECT_EQ(r.bytes(4 * s, 4 * s), kClear);
        EXPECT_EQ(r.bytes(8 * s - 1, 8 * s - 1), kClear);
        EXPECT_EQ(r.bytes(4 * s - 1, 4 * s), kRedBytes);
        EXPECT_EQ(r.bytes(8 * s, 8 * s), kRedBytes);
        // After restore the clip is gone.
        r.canvas->drawColor(kRed);
        EXPECT_EQ(r.bytes(5 * s, 5 * s), kRedBytes);
    }
}

TEST_P(CanvasPixels, ClipsIntersectAndInverseFillsSwapTheOperation)
{
    Raster r(12, 12, s);
    SkPath hole;
    hole.addRect(SkRect::MakeXYWH(2, 2, 4, 4));
    hole.setFillType(SkPathFillType::kInverseWinding);
    // The clips intersect: the 0..8 rect and the inverse-filled square leave a ring from 2 to 8,
    // so (1,1) is red, (3,3) falls in the square and (9,1) lies beyond 8.
    r.canvas->clipRect(SkRect::MakeXYWH(0, 0, 8, 8));
    r.canvas->clipPath(hole, true);   // intersect with the outside of the square
    r.canvas->drawColor(kRed);
    EXPECT_EQ(r.bytes(1 * s, 1 * s), kRedBytes);
    EXPECT_EQ(r.bytes(3 * s, 3 * s), kClear);
    EXPECT_EQ(r.bytes(9 * s, 1 * s), kClear);

    Raster rr(12, 12, s);
    // With corner radius 4, device pixel (0,0) lies outside the quarter circle, while (6s,0) in
    // the middle of the top edge is inside.
    rr.canvas->clipRRect(SkRRect::MakeRectXY(SkRect::MakeXYWH(0, 0, 12, 12), 4, 4), true);
    rr.canvas->drawColor(kRed);
    EXPECT_EQ(rr.bytes(0, 0), kClear) << "the rounded corner is outside";
    EXPECT_EQ(rr.bytes(6 * s, 6 * s), kRedBytes);
    EXPECT_EQ(rr.bytes(6 * s, 0), kRedBytes);
}

TEST_P(CanvasPixels, HairlineIsOneDevicePixelWide)
{
    Raster r(16, 16, s);
    SkPaint hair(kRed);
    hair.setAntiAlias(true);
    // Stroke style with the default width of zero draws a hairline, which stays one device pixel
    // wide at any scale, unlike the width-1 stroke below.
    hair.setStyle(SkPaint::kStroke_Style);
    // Through device pixel centres: row 5 and column 9, whatever the scale.
    const SkScalar y = 5.5f / s, x = 9.5f / s;
    r.canvas->drawLine(0, y, 16, y, hair);
    r.canvas->drawLine(x, 0, x, 16, hair);
    // The columns avoid column 9, where the vertical line crosses: they are 1, 3, 5 at s=1 and 1,
    // 3, 7 at s=2, and each must light row 5 alone.
    for (int col : {1, 3, 2 * s + 3})
    {
        int lit = 0;
        for (int row = 0; row < r.h; ++row) lit += r.alpha(col, row) != 0;
        EXPECT_EQ(lit, 1) << "column " << col;
        EXPECT_EQ(r.bytes(col, 5), kRedBytes);
    }
    int lit = 0;
    // Row 12 avoids row 5, so only the vertical line at column 9 lights it.
    for (int col = 0; col < r.w; ++col) lit += r.alpha(col, 12) != 0;
    EXPECT_EQ(lit, 1);
    EXPECT_EQ(r.bytes(9, 12), kRedBytes);

    // A stroke of width 1 is scaled like any geometry.
    Raster wide(16, 16, s);
    SkPaint one = hair;
    one.setStrokeWidth(1);
    // Local rows 8..9 become device rows 8s..9s, so s rows are fully covered: one at scale 1, two
    // at scale 2.
    wide.canvas->drawLine(0, 8.5f, 16, 8.5f, one);
    int rows = 0;
    for (int row = 0; row < wide.h; ++row) rows += wide.alpha(3, row) == 0xFF;
    EXPECT_EQ(rows, s);
}

TEST_P(CanvasPixels, StrokeAndFillCoversOnceAndInverseFillsPaintTheOutside)
{
    Raster r(16, 16, s);
    SkPaint both(0x80FF0000);
    // A stroke of width 2 centred on the rect edge covers 3..5 and 11..13; stroke and fill
    // coverage are merged before blending, so where they overlap the half-red paint lands once,
    // not twice.
    both.setStyle(SkPaint::kStrokeAndFill_Style);
    both.setStrokeWidth(2);
    r.canvas->drawRect(SkRect::MakeXYWH(4, 4, 8, 8), both);
    EXPECT_EQ(r.bytes(3 * s, 3 * s), kHalfRedBytes) << "stroke only";
    EXPECT_EQ(r.bytes(4 * s, 4 * s), kHalfRedBytes) << "stroke over fill, blended once";
    EXPECT_EQ(r.bytes(8 * s, 8 * s), kHalfRedBytes) << "fill only";
    EXPECT_EQ(r.bytes(2 * s, 2 * s), kClear);

    Raster inv(16, 16, s);
    SkPath outside;
    outside.addRect(SkRect::MakeXYWH(4, 4, 8, 8));
    // Inverse winding paints everything outside the 4..12 square: (4s-1, 8s) is the last pixel to
    // its left, while the square's first and last inside pixels stay clear.
    outside.setFillType(SkPathFillType::kInverseWinding);
    inv.canvas->drawPath(outside, SkPaint(kRed));
    EXPECT_EQ(inv.bytes(0, 0), kRedBytes);
    EXPECT_EQ(inv.bytes(4 * s - 1, 8 * s), kRedBytes);
    EXPECT_EQ(inv.bytes(4 * s, 4 * s), kClear);
    EXPECT_EQ(inv.bytes(12 * s - 1, 12 * s - 1), kClear);
}

TEST_P(CanvasPixels, PointsAreSquaresOrCirclesOfTheStrokeWidth)
{
    const SkFiniteCheck::Allow skippedOnPurpose;
    Raster r(16, 16, s);
    SkPaint paint(kRed);
    paint.setStrokeWidth(4);
    // The default butt cap draws each point as a square of side 4 centred on it, so (4,4) covers
    // 2..6; the NaN point is included in the count of 3, and the checks only require the other two
    // squares.
    const SkPoint pts[] = {{4, 4}, {12, 12}, {NAN, 3}};
    r.canvas->drawPoints(SkCanvas::kPoints_PointMode, 3, pts, paint);
    EXPECT_EQ(r.bytes(2 * s, 2 * s), kRedBytes);
    EXPECT_EQ(r.bytes(6 * s - 1, 6 * s - 1), kRedBytes);
    EXPECT_EQ(r.bytes(6 * s, 6 * s), kClear);
    EXPECT_EQ(r.bytes(12 * s, 12 * s), kRedBytes);

    Raster round(16, 16, s);
    paint.setStrokeCap(SkPaint::kRound_Cap);
    paint.setAntiAlias(true);
    // A count of 1 draws only (4,4); the round cap makes it a circle of radius 2, so the corner
    // pixel at (2,2) is mostly outside it, its centre lying about 2.12 from (4,4) at s=1.
    round.canvas->drawPoints(SkCanvas::kPoints_PointMode, 1, pts, paint);
    EXPECT_EQ(round.bytes(4 * s, 4 * s), kRedBytes);
    EXPECT_LT(round.alpha(2 * s, 2 * s), 0x80) << "the square's corner lies outside the circle";
}

TEST_P(CanvasPixels, TransformsMoveGeometryAndRestoreWithTheState)
{
    Raster r(16, 16, s);
    SkPaint red(kRed);
    r.canvas->save();
    // Applied in this order, a local point (x,y) maps to (8 - y, x) before the device scale, so
    // the rect corners (0,0) and (4,2) go to (8,0) and (6,4).
    r.canvas->translate(8, 0);
    r.canvas->rotate(90);   // +x turns to +y
    r.canvas->drawRect(SkRect::MakeXYWH(0, 0, 4, 2), red);   // lands on x 6..8, y 0..4
    r.canvas->restore();
    EXPECT_EQ(r.bytes(6 * s, 0), kRedBytes);
    EXPECT_EQ(r.bytes(8 * s - 1, 4 * s - 1), kRedBytes);
    EXPECT_EQ(r.bytes(8 * s, 0), kClear);
    // restore brings back the matrix saved above, which is the fixture's device scale alone.
    EXPECT_EQ(r.canvas->getLocalToDevice(), SkM44(SkMatrix::Scale(SkScalar(s), SkScalar(s))));

    // setMatrix replaces the whole local-to-device matrix, device scale included, so the
    // translation reads 1 rather than s.
    r.canvas->setMatrix(SkMatrix::Translate(1, 1));
    EXPECT_EQ(r.canvas->getLocalToDevice().rc(0, 3), 1);
    // concat post-multiplies: translate then scale gives x' = 2x + 1 and y' = 3y + 1, the expected
    // matrix.
    r.canvas->concat(SkMatrix::Scale(2, 3));
    EXPECT_EQ(r.canvas->getLocalToDevice().asM33(), SkMatrix().setAll(2, 0, 1, 0, 3, 1, 0, 0, 1));
    // resetMatrix drops the device scale as well, leaving the identity, while the base layer keeps
    // its 16s by 16s pixels.
    r.canvas->resetMatrix();
    EXPECT_TRUE(r.canvas->getLocalToDevice().asM33().isIdentity());
    EXPECT_EQ(r.canvas->getBaseLayerSize(), SkISize::Make(16 * s, 16 * s));
    EXPECT_EQ(r.canvas->recordingContext(), nullptr);
}

TEST_P(CanvasPixels, ImagesDrawAtTheirPlaceWithPaintAlpha)
{
    // The source is red with its right column blue, so image pixel (0,y) is red and (1,y) is blue.
    Raster src(2, 2);
    src.canvas->drawColor(kRed);
    src.canvas->drawRect(SkRect::MakeXYWH(1, 0, 1, 2), SkPaint(kBlue));
    const sk_sp<SkImage> image = src.surface->makeImageSnapshot();
    src.canvas->clear(0);   // the snapshot is a copy
    ASSERT_TRUE(image);
    EXPECT_EQ(image->dimensions(), SkISize::Make(2, 2));

    Raster r(8, 8, s);
    r.canvas->drawImage(image, 2, 2);
    // Image pixel (0,0) lands on local 2..3 and pixel (1,1) on 3..4; local 4 lies past the image's
    // right edge.
    EXPECT_EQ(r.bytes(2 * s, 2 * s), kRedBytes);
    EXPECT_EQ(r.bytes(3 * s, 3 * s), kBlueBytes);
    EXPECT_EQ(r.bytes(4 * s, 2 * s), kClear);

    SkPaint half;
    half.setAlpha(128);
    // kStrict_SrcRectConstraint keeps sampling inside source column 0..1, so the blue column
    // cannot bleed in when that column is stretched to 4 by 4.
    r.canvas->drawImageRect(image, SkRect::MakeXYWH(0, 0, 1, 2), SkRect::MakeXYWH(4, 4, 4, 4), SkSamplingOptions(),
                            &half, SkCanvas::kStrict_SrcRectConstraint);
    EXPECT_EQ(r.bytes(7 * s, 7 * s), kHalfRedBytes) << "only the red column of the source is drawn";
}

TEST_P(CanvasPixels, SurfacesDrawTheirCurrentPixelsUnderTheClip)
{
    Raster src(2, 2);
    src.canvas->drawColor(kRed);
    Raster r(8, 8, s);
    // The clip keeps rows 0..3, so of the 2×2 surface drawn at y 2..4 only its top row shows.
    r.canvas->clipRect(SkRect::MakeXYWH(0, 0, 8, 3));
    src.surface->draw(r.canvas, 2, 2);
    EXPECT_EQ(r.bytes(2 * s, 2 * s), kRedBytes);
    EXPECT_EQ(r.bytes(3 * s, 3 * s), kClear) << "outside the clip";

    // What the surface holds when it is drawn, not when it was made.
    src.canvas->drawRect(SkRect::MakeXYWH(1, 0, 1, 2), SkPaint(kBlue));
    // Drawn at x 4, surface column 0 lands on local 4 and column 1 on local 5.
    src.surface->draw(r.canvas, 4, 0);
    EXPECT_EQ(r.bytes(4 * s, 0), kRedBytes);
    EXPECT_EQ(r.bytes(5 * s, s), kBlueBytes);

    // Onto its own canvas it draws nothing.
    src.surface->draw(src.canvas, 1, 0);
    // Pixel (1,0) stays blue rather than taking the red of column 0 shifted right by one.
    EXPECT_EQ(src.bytes(1, 0), kBlueBytes);
}

// Every TEST_P above runs twice, with s = 1 and s = 2.
INSTANTIATE_TEST_SUITE_P(Scale, CanvasPixels, testing::Values(1, 2));

} // namespace
