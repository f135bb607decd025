// Bad input: non-finite geometry draws nothing, zero-size surfaces and
// layers are valid, invalid factory arguments give null.

#include "common/FloatLimits.h"
#include "RasterFixture.h"

#include "include/core/SkFiniteCheck.h"
#include "include/effects/SkDashPathEffect.h"
#include "include/effects/SkCornerPathEffect.h"
#include "include/effects/SkGradientShader.h"
#include "include/effects/SkImageFilters.h"
#include "include/gpu/GrDirectContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace
{

TEST(BadInput, NonFiniteGeometryDrawsNothing)
{
    // Three paints share the red colour: a plain fill, a 2-unit stroke and a fill with a sigma-2
    // blur, so fill, stroke and mask-filter drawing all meet bad geometry.
    SkPaint fill(0xFFFF0000);
    SkPaint stroke = fill;
    stroke.setStyle(SkPaint::kStroke_Style);
    stroke.setStrokeWidth(2);
    SkPaint blurred = fill;
    blurred.setMaskFilter(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, 2));

    struct Case
    {
        const char* what;
        std::function<void(SkCanvas*)> draw;
    };
    // Each case puts a non-finite value into a different input: coordinates, radii, conic weight,
    // stroke width, matrix, image destination, point list or clip.
    const Case cases[] = {
        {"rect NaN", [&](SkCanvas* c) { c->drawRect(SkRect::MakeLTRB(0, 0, kNaN, 8), fill); }},
        {"rect inf", [&](SkCanvas* c) { c->drawRect(SkRect::MakeLTRB(-kInf, 0, 8, 8), fill); }},
        {"rrect NaN radius", [&](SkCanvas* c) { c->drawRRect(SkRRect::MakeRectXY(SkRect::MakeWH(8, 8), kNaN, 2), fill); }},
        {"rrect inf radius", [&](SkCanvas* c) { c->drawRRect(SkRRect::MakeRectXY(SkRect::MakeWH(8, 8), 2, kInf), stroke); }},
        {"circle NaN radius", [&](SkCanvas* c) { c->drawCircle(4, 4, kNaN, fill); }},
        {"circle inf centre", [&](SkCanvas* c) { c->drawCircle(kInf, 4, 2, stroke); }},
        {"line NaN", [&](SkCanvas* c) { c->drawLine(0, 0, kNaN, 8, stroke); }},
        {"path NaN point",
         [&](SkCanvas* c) {
             SkPath p;
             p.moveTo(0, 0).lineTo(8, 0).lineTo(kNaN, 8).close();
             c->drawPath(p, fill);
         }},
        {"conic NaN weight",
         [&](SkCanvas* c) {
             SkPath p;
             p.moveTo(0, 0).conicTo(8, 0, 8, 8, kNaN);
             c->drawPath(p, fill);
         }},
        {"blurred NaN path",
         [&](SkCanvas* c) {
             SkPath p;
             p.addRect(SkRect::MakeLTRB(0, 0, 8, kInf));
             c->drawPath(p, blurred);
         }},
        {"stroke width inf",
         [&](SkCanvas* c) {
             SkPaint p = stroke;
             p.setStrokeWidth(kInf);
             c->drawRect(SkRect::MakeWH(4, 4), p);
         }},
        {"NaN matrix",
         [&](SkCanvas* c) {
             // The difference clip set under the NaN matrix is part of the case too, and the
             // raster must stay blank after it.
             c->concat(SkMatrix::Scale(kNaN, 1));
             c->drawRect(SkRect::MakeWH(4, 4), fill);
             c->clipRect(SkRect::MakeWH(2, 2), SkClipOp::kDifference);
         }},
        {"inf translate", [&](SkCanvas* c) { c->translate(kInf, 0); c->drawRect(SkRect::MakeWH(4, 4), fill); }},
        {"singular matrix", [&](SkCanvas* c) { c->scale(0, 1); c->drawRect(SkRect::MakeWH(4, 4), stroke); }},
        {"image rect NaN",
         [&](SkCanvas* c) {
             Raster src(2, 2);
             src.canvas->drawColor(0xFFFF0000);
             c->drawImageRect(src.surface->makeImageSnapshot(), SkRect::MakeLTRB(0, 0, kNaN, 4),
                              SkSamplingOptions());
         }},
        {"points all NaN",
         [&](SkCanvas* c) {
             // Both points carry a non-finite coordinate, one NaN and one infinite, so neither can
             // be drawn.
             const SkPoint pts[] = {{kNaN, 1}, {1, kInf}};
             c->drawPoints(SkCanvas::kPoints_PointMode, 2, pts, stroke);
         }},
        {"NaN clip keeps nothing",
         [&](SkCanvas* c) {
             // The NaN clip bound has to leave an empty clip, since drawColor takes no geometry
             // and would otherwise fill the whole raster.
             c->clipRect(SkRect::MakeLTRB(0, 0, kNaN, 8));
             c->drawColor(0xFFFF0000);
         }},
    };
    // Every case but the singular matrix (finite, merely not invertible) is
    // reported to the handler that test executables install.
    static int reports;
    const SkFiniteCheck::Allow quiet;
    // The handler lambda captures nothing, so reports is static to be reachable from it;
    // setHandler replaces the executable's handler with this counter.
    SkFiniteCheck::setHandler([](const char*) { ++reports; });
    for (const Case& c : cases)
    {
        // Each case runs at scale 1 and 2 on a fresh raster with reports zeroed first, so each
        // count belongs to a single draw.
        for (int scale : {1, 2})
        {
            reports = 0;
            Raster r(8, 8, scale);
            c.draw(r.canvas);
            EXPECT_TRUE(r.blank()) << c.what;
            // Reports must happen exactly when the case is not the singular matrix; a finite
            // matrix that merely can't be inverted must stay silent.
            EXPECT_EQ(reports > 0, std::string(c.what) != "singular matrix") << c.what;
            // The canvas still works once the state is restored.
            r.canvas->restoreToCount(1);
            r.canvas->resetMatrix();
        }
    }
}

TEST(BadInput, FiniteDrawingReportsNothing)
{
    static int reports;
    const SkFiniteCheck::Allow quiet;
    SkFiniteCheck::setHandler([](const char*) { ++reports; });
    reports = 0;
    // Translation, clip and three primitives at scale 2 use the same kinds of calls as the bad
    // cases but with finite values, so any report here would be spurious.
    Raster r(8, 8, 2);
    r.canvas->translate(1, 1);
    r.canvas->clipRect(SkRect::MakeWH(6, 6));
    r.canvas->drawRect(SkRect::MakeWH(4, 4), SkPaint(0xFFFF0000));
    r.canvas->drawCircle(3, 3, 2, SkPaint(0xFF00FF00));
    r.canvas->drawLine(0, 0, 5, 5, SkPaint(0xFF0000FF));
    EXPECT_EQ(reports, 0);
    EXPECT_FALSE(r.blank());
}

TEST(BadInput, CanvasRecoversAfterANonFiniteTransform)
{
    const SkFiniteCheck::Allow quiet;
    Raster r(8, 8);
    // save comes before the NaN scale so that restore pops both the matrix and the clip set under
    // it.
    r.canvas->save();
    r.canvas->scale(kNaN, kNaN);
    r.canvas->clipRect(SkRect::MakeWH(4, 4));
    r.canvas->drawRect(SkRect::MakeWH(4, 4), SkPaint(0xFFFF0000));
    r.canvas->restore();
    r.canvas->drawRect(SkRect::MakeWH(4, 4), SkPaint(0xFFFF0000));
    // Pixel (1,1) lies inside the later 4x4 rect, so the expected painted bytes show neither the
    // NaN matrix nor its clip outlived restore.
    EXPECT_EQ(r.bytes(1, 1), (Bytes{0x00, 0x00, 0xFF, 0xFF}));
}

TEST(BadInput, ZeroSizeSurfacesAreValidAndDrawNothing)
{
    // Empty in both dimensions, then in width only, then in height only.
    for (SkISize size : {SkISize::Make(0, 0), SkISize::Make(0, 5), SkISize::Make(5, 0)})
    {
        const auto info = SkImageInfo::MakeN32Premul(size.fWidth, size.fHeight);
        // No pixel memory and zero row bytes are accepted, since there is no row to store.
        sk_sp<SkSurface> surface = SkSurface::MakeRasterDirect(info, nullptr, 0);
        ASSERT_TRUE(surface) << size.fWidth << "x" << size.fHeight;
        SkCanvas* canvas = surface->getCanvas();
        ASSERT_NE(canvas, nullptr);
        SkPaint paint(0xFFFF0000);
        paint.setMaskFilter(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, 3));
        // A layer, a fill and a blurred rect run through the layer and mask code with nothing to
        // cover; the surface must still report the requested size afterwards.
        canvas->saveLayerAlpha(nullptr, 128);
        canvas->drawColor(0xFFFF0000);
        canvas->drawRect(SkRect::MakeWH(10, 10), paint);
        canvas->restore();
        EXPECT_EQ(canvas->getBaseLayerSize(), size);
        const sk_sp<SkImage> snapshot = surface->makeImageSnapshot();
        ASSERT_TRUE(snapshot);
        EXPECT_EQ(snapshot->dimensions(), size);
    }
}

TEST(BadInput, ZeroSizeLayersAreValidAndShowNothing)
{
    const SkFiniteCheck::Allow quiet;
    for (const SkRect bounds : {SkRect::MakeXYWH(2, 2, 0, 0), SkRect::MakeXYWH(2, 2, 4, 0),
                                SkRect::MakeLTRB(kNaN, 0, 4, 4)})
    {
        Raster r(8, 8, 2);
        SkPaint shadow;
        shadow.setImageFilter(SkImageFilters::DropShadow(1, 1, 1, 1, 0xFF000000, nullptr));
        // saveLayer returns the save count from before the call, 1 on a fresh canvas, so the layer
        // is pushed even with empty or NaN bounds.
        EXPECT_EQ(r.canvas->saveLayer(&bounds, &shadow), 1);
        r.canvas->drawColor(0xFFFF0000);
        r.canvas->restore();
        // Neither the layer's content nor its drop shadow may reach the raster when an empty or
        // non-finite layer is restored.
        EXPECT_TRUE(r.blank());
        r.canvas->drawColor(0xFFFF0000);
        EXPECT_EQ(r.alpha(0, 0), 0xFF) << "the layer's clip ended with it";
    }
}

TEST(BadInput, SurfaceFactoriesRejectWhatTheyCannotDraw)
{
    uint32_t pixels[16] = {};
    // Null pixels with non-zero row bytes; the next call gives 12 row bytes for a row that needs 4
    // * 4 = 16.
    EXPECT_FALSE(SkSurface::MakeRasterDirect(SkImageInfo::MakeN32Premul(4, 4), nullptr, 16));
    EXPECT_FALSE(SkSurface::MakeRasterDirect(SkImageInfo::MakeN32Premul(4, 4), pixels, 12)) << "short rows";
    EXPECT_FALSE(SkSurface::MakeRasterDirect(SkImageInfo::MakeN32Premul(-1, 4), pixels, 16));
    // The 40000-pixel row is refused even though 160000 = 40000 * 4 row bytes match it; pixels
    // holds only 16 words, so the call must fail before any write.
    EXPECT_FALSE(SkSurface::MakeRasterDirect(SkImageInfo::MakeN32Premul(40000, 1), pixels, 160000));
    EXPECT_FALSE(SkSurface::MakeRasterDirect(SkImageInfo::Make(4, 4, kUnknown_SkColorType, kPremul_SkAlphaType),
                                             pixels, 16));
    EXPECT_FALSE(SkSurface::MakeRenderTarget(nullptr, SkBudgeted::kNo, SkImageInfo::MakeN32Premul(4, 4)))
        << "no GPU context: the caller must fall back to memory";
    EXPECT_FALSE(GrDirectContext::MakeGL()) << "no GL context is current";

    // RGBA requests draw in the one native order.
    sk_sp<SkSurface> rgba = SkSurface::MakeRasterDirect(
        SkImageInfo::Make(4, 4, kRGBA_8888_SkColorType, kPremul_SkAlphaType), pixels, 16);
    ASSERT_TRUE(rgba);
    rgba->getCanvas()->clear(0xFFFF0000);
    EXPECT_EQ(pixels[0], 0xFFFF0000u);
}

TEST(BadInput, EffectFactoriesRejectInvalidArguments)
{
    // Each array breaks one interval rule: odd is passed with count 3 and then 1, negative has a
    // negative entry, zero sums to nothing, nan holds a NaN; the last call has valid intervals but
    // an infinite phase.
    const SkScalar odd[] = {1, 2, 3}, negative[] = {2, -1}, zero[] = {0, 0}, nan[] = {kNaN, 1};
    EXPECT_FALSE(SkDashPathEffect::Make(odd, 3, 0));
    EXPECT_FALSE(SkDashPathEffect::Make(odd, 1, 0));
    EXPECT_FALSE(SkDashPathEffect::Make(negative, 2, 0));
    EXPECT_FALSE(SkDashPathEffect::Make(zero, 2, 0));
    EXPECT_FALSE(SkDashPathEffect::Make(nan, 2, 0));
    EXPECT_FALSE(SkDashPathEffect::Make(odd, 2, kInf));
    // A corner radius of zero or NaN, a blur sigma that is infinite or negative, and a shadow with
    // a NaN offset or negative sigma all give null.
    EXPECT_FALSE(SkCornerPathEffect::Make(0));
    EXPECT_FALSE(SkCornerPathEffect::Make(kNaN));
    EXPECT_FALSE(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, kInf));
    EXPECT_FALSE(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, -1));
    EXPECT_FALSE(SkImageFilters::DropShadow(kNaN, 0, 1, 1, 0xFF000000, nullptr));
    EXPECT_FALSE(SkImageFilters::DropShadow(0, 0, -1, 1, 0xFF000000, nullptr));

    const SkColor colors[2] = {0xFFFF0000, 0xFF0000FF};
    const SkPoint pts[2] = {{0, 0}, {kNaN, 1}}, good[2] = {{0, 0}, {1, 0}};
    const SkScalar pos[2] = {0, kNaN};
    const SkMatrix singular = SkMatrix::Scale(0, 1);
    // Gradients fail on a NaN end point, a single colour, a NaN stop position and a non-invertible
    // local matrix.
    EXPECT_FALSE(SkGradientShader::MakeLinear(pts, colors, nullptr, 2, SkTileMode::kClamp));
    EXPECT_FALSE(SkGradientShader::MakeLinear(good, colors, nullptr, 1, SkTileMode::kClamp));
    EXPECT_FALSE(SkGradientShader::MakeLinear(good, colors, pos, 2, SkTileMode::kClamp));
    EXPECT_FALSE(SkGradientShader::MakeLinear(good, colors, nullptr, 2, SkTileMode::kClamp, 0, &singular));

    Raster src(2, 2);
    const sk_sp<SkImage> image = src.surface->makeImageSnapshot();
    // An image shader with a non-invertible local matrix gives null, and so does one that repeats
    // on x but clamps on y.
    EXPECT_FALSE(image->makeShader(SkTileMode::kRepeat, SkTileMode::kRepeat, SkSamplingOptions(), &singular));
    EXPECT_FALSE(image->makeShader(SkTileMode::kRepeat, SkTileMode::kClamp, SkSamplingOptions()));
}

TEST(BadInput, DegenerateGradientShowsItsLastColour)
{
    const SkColor colors[2] = {0xFFFF0000, 0xFF0000FF};
    const SkPoint same[2] = {{4, 4}, {4, 4}};
    SkPaint paint;
    // Both points coincide, so the gradient has no length; the test expects colours[1], the blue
    // end, across the whole rect.
    paint.setShader(SkGradientShader::MakeLinear(same, colors, nullptr, 2, SkTileMode::kClamp));
    Raster r(8, 8);
    r.canvas->drawRect(SkRect::MakeWH(8, 8), paint);
    EXPECT_EQ(r.bytes(0, 0), (Bytes{0xFF, 0x00, 0x00, 0xFF}));
}

} // namespace
