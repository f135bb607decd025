// Pixel results of blurs, drop shadows, gradients, image shaders, dashes
// and corner rounding, at device scales 1 and 2.

#include "RasterFixture.h"

#include "include/core/SkPathMeasure.h"
#include "include/effects/SkCornerPathEffect.h"
#include "include/effects/SkDashPathEffect.h"
#include "include/effects/SkGradientShader.h"
#include "include/effects/SkImageFilters.h"
#include "src/core/SkBlurMask.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// The same device-scale parameter as the canvas tests, read once per test from the instantiation
// values 1 and 2.
class EffectsPixels : public testing::TestWithParam<int>
{
protected:
    int s = GetParam();
};

// Radius to sigma is 0.57735 × radius + 0.5 for positive radii, 1.07735 at radius 1, and zero for
// zero, negative or NaN radii.
TEST(BlurMask, RadiusToSigmaConversion)
{
    EXPECT_FLOAT_EQ(SkBlurMask::ConvertRadiusToSigma(1), 1.07735f);
    EXPECT_FLOAT_EQ(SkBlurMask::ConvertRadiusToSigma(2), 0.57735f * 2 + 0.5f);
    EXPECT_EQ(SkBlurMask::ConvertRadiusToSigma(0), 0);
    EXPECT_EQ(SkBlurMask::ConvertRadiusToSigma(-3), 0);
    EXPECT_EQ(SkBlurMask::ConvertRadiusToSigma(NAN), 0);
    // A zero sigma makes MakeBlur return null rather than a filter that does nothing.
    EXPECT_EQ(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, SkBlurMask::ConvertRadiusToSigma(0)), nullptr)
        << "radius 0 gives no filter";
}

TEST_P(EffectsPixels, BlurIsASymmetricGaussianOfTheConvertedSigma)
{
    // A 3x3 device-pixel square at the centre, blurred: the result is the box convolved with the kernel.
    const int size = 41;
    const SkScalar sigma = SkBlurMask::ConvertRadiusToSigma(2);   // local units
    // The raster is built at scale 1 and the scale is applied by hand, so the device is 41 by 41
    // pixels at both scales and centre pixel 20 sits at local 20/s.
    Raster r(size, size, 1);
    r.canvas->scale(SkScalar(s), SkScalar(s));
    SkPaint paint(SK_ColorBLACK);
    paint.setMaskFilter(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, sigma));
    const SkScalar c = 20.0f / s, one = 1.0f / s;
        // In device pixels the rect spans 19..22, which is pixels 19, 20 and 21 around the centre
        // 20.
        r.canvas->drawRect(SkRect::MakeXYWH(c - one, c - one, 3 * one, 3 * one), paint);

    // The mask filter's sigma is in local units and follows the scale: radius 2 gives 1.6547, so
    // the device sigma is 1.6547 at s=1 and 3.309 at s=2.
    const double deviceSigma = double(sigma) * s;
    // Blurring spreads coverage out without changing its sum, so the 9 fully covered pixels still
    // total about 9 × 255, within 1%.
    EXPECT_NEAR(r.totalAlpha(), 9 * 255.0, 9 * 255.0 * 0.01);
    for (int d = 1; d <= 8; ++d)
    {
        // Right of centre must match left, and the column below must match the row, within one
        // alpha step.
        EXPECT_NEAR(r.alpha(20 + d, 20), r.alpha(20 - d, 20), 1) << d;
        EXPECT_NEAR(r.alpha(20, 20 + d), r.alpha(20 - d, 20), 1) << d;
    }
    // Separable: the row through the centre is 255 × (box of 3 ∗ gaussian)(x) × the same at y = 0.
    auto profile = [&](int x) {
        // Discrete Gaussian weights for k in -40..40 are normalised to sum to 1; the sum keeps the
        // three taps with |x - k| ≤ 1, which is a box of width 3 centred on x convolved with the
        // kernel.
        double sum = 0, norm = 0;
        for (int k = -40; k <= 40; ++k)
        {
            const double g = std::exp(-k * k / (2 * deviceSigma * deviceSigma));
            norm += g;
            if (std::abs(x - k) <= 1) sum += g;
        }
        return sum / norm;
    };
    // On the centre row the y offset is 0, so the expected alpha is 255 × profile(d) × profile(0),
    // within 2 alpha steps.
    for (int d = 0; d <= 8; ++d)
        EXPECT_NEAR(r.alpha(20 + d, 20), 255 * profile(d) * profile(0), 2.0) << "offset " << d;
}

TEST_P(EffectsPixels, BlurIgnoringTheTransformUsesDevicePixels)
{
    // a draws a 1×1 local square at scale s, which covers s×s device pixels at 10s; b draws the
    // same device square on an unscaled raster of the same pixel size.
    Raster a(21, 21, s), b(21 * s, 21 * s, 1);
    SkPaint paint(SK_ColorBLACK);
    // The third argument false makes sigma 2 a device-pixel value that ignores the scale, so both
    // rasters must end up with identical pixel buffers.
    paint.setMaskFilter(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, 2, false));
    a.canvas->drawRect(SkRect::MakeXYWH(10, 10, 1, 1), paint);
    b.canvas->drawRect(SkRect::MakeXYWH(10 * s, 10 * s, s, s), paint);
    EXPECT_EQ(a.pixels, b.pixels);
}

TEST_P(EffectsPixels, DropShadowLandsAtItsOffsetInItsColour)
{
    Raster r(24, 24, s);
    SkPaint layer;
    // Offset 8, 6 with sigmas 0: an unblurred blue copy of the layer content appears, with the
    // content on top; the red rect 2..8 gives a shadow at x 10..16, y 8..14, scaled by s like the
    // content.
    layer.setImageFilter(SkImageFilters::DropShadow(8, 6, 0, 0, 0xFF0000FF, nullptr));
    ASSERT_NE(layer.getImageFilter(), nullptr);
    r.canvas->saveLayer(nullptr, &layer);
    r.canvas->drawRect(SkRect::MakeXYWH(2, 2, 6, 6), SkPaint(0xFFFF0000));
    r.canvas->restore();
    EXPECT_EQ(r.bytes(3 * s, 3 * s), (Bytes{0x00, 0x00, 0xFF, 0xFF})) << "content on top";
    EXPECT_EQ(r.bytes(12 * s, 10 * s), (Bytes{0xFF, 0x00, 0x00, 0xFF})) << "shadow below and to the right";
    EXPECT_EQ(r.bytes((8 + 8) * s - 1, (8 + 6) * s - 1), (Bytes{0xFF, 0x00, 0x00, 0xFF}));
    // (16s,14s) lies just past the shadow; (9s,7s) lies right of the content's 8 and left of the
    // shadow's 10.
    EXPECT_EQ(r.alpha(16 * s, 14 * s), 0);
    EXPECT_EQ(r.alpha(9 * s, 7 * s), 0) << "between the content and the shadow's start";

    // A blurred shadow is centred on the same offset.
    Raster b(32, 32, s);
    // Offset 10, 0 with sigma 1.5: the square 4..8 is centred at x 6, so the shadow's centre
    // should be x 16.
    layer.setImageFilter(SkImageFilters::DropShadow(10, 0, 1.5f, 1.5f, 0xFF000000, nullptr));
    b.canvas->saveLayer(nullptr, &layer);
    b.canvas->drawRect(SkRect::MakeXYWH(4, 12, 4, 4), SkPaint(SK_ColorBLACK));
    b.canvas->restore();
    double sum = 0, sx = 0;
    // Summing only from x = 9s leaves out the unblurred content, which ends at 8s; with pixel
    // centres at x + 0.5 this gives an alpha-weighted mean in device pixels, divided by s to get
    // local units.
    for (int y = 0; y < b.h; ++y)
        for (int x = 9 * s; x < b.w; ++x)
        {
            sum += b.alpha(x, y);
            sx += b.alpha(x, y) * (x + 0.5);
        }
    ASSERT_GT(sum, 0);
    EXPECT_NEAR(sx / sum / s, 16, 0.05);
}

TEST_P(EffectsPixels, ShadowOfADrawWithAnImageFilter)
{
    Raster r(24, 24, s);
    SkPaint paint(0xFFFF0000);
    // A filter on the paint itself applies to this one draw: the content 2..6 is red and the
    // shadow 6..10 is green.
    paint.setImageFilter(SkImageFilters::DropShadow(4, 4, 0, 0, 0xFF00FF00, nullptr));
    r.canvas->drawRect(SkRect::MakeXYWH(2, 2, 4, 4), paint);
    EXPECT_EQ(r.bytes(3 * s, 3 * s), (Bytes{0x00, 0x00, 0xFF, 0xFF}));
    EXPECT_EQ(r.bytes(9 * s, 9 * s), (Bytes{0x00, 0xFF, 0x00, 0xFF}));
}

TEST_P(EffectsPixels, GradientsHitTheirStopColoursAtTheirEnds)
{
    Raster r(32, 4, s);
    // The gradient runs from x 8 to 24 with green at its middle, 16; clamp extends red to the left
    // of 8 and blue to the right of 24.
    const SkPoint pts[2] = {{8, 0}, {24, 0}};
    const SkColor colors[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    const SkScalar pos[3] = {0, 0.5f, 1};
    SkPaint paint;
    paint.setShader(SkGradientShader::MakeLinear(pts, colors, pos, 3, SkTileMode::kClamp));
    ASSERT_NE(paint.getShader(), nullptr);
    r.canvas->drawRect(SkRect::MakeWH(32, 4), paint);
    for (int y : {0, r.h - 1})
    {
        EXPECT_EQ(r.bytes(0, y), (Bytes{0x00, 0x00, 0xFF, 0xFF}));
        // The last pixel before the start, the first pixel at the end and the raster's last column
        // are checked.
        EXPECT_EQ(r.bytes(8 * s - 1, y), (Bytes{0x00, 0x00, 0xFF, 0xFF}));
        EXPECT_EQ(r.bytes(24 * s, y), (Bytes{0xFF, 0x00, 0x00, 0xFF}));
        EXPECT_EQ(r.bytes(r.w - 1, y), (Bytes{0xFF, 0x00, 0x00, 0xFF}));
        const Bytes mid = r.bytes(16 * s, y);   // centre 16 + 0.5/s: just past the middle stop
        // Byte 1 is green and byte 0 is blue: just past the middle stop the colour must be almost
        // pure green.
        EXPECT_GE(mid[1], 0xE0);
        EXPECT_LE(mid[0], 0x20);
        EXPECT_EQ(mid[3], 0xFF);
    }
    // Evenly spaced when no positions are given, and the paint's alpha applies.
    Raster h(16, 1, s);
    // A count of 2 with null positions uses only red and green, spread evenly from 8 to 24; x 0
    // clamps to red, and the paint alpha 0x80 gives premultiplied half red.
    paint.setShader(SkGradientShader::MakeLinear(pts, colors, nullptr, 2, SkTileMode::kClamp));
    paint.setAlpha(0x80);
    h.canvas->drawRect(SkRect::MakeWH(16, 1), paint);
    EXPECT_EQ(h.bytes(0, 0), (Bytes{0x00, 0x00, 0x80, 0x80}));
}

TEST_P(EffectsPixels, ImageShaderRepeatsWithNearestSampling)
{
    // A 2×2 checker of red and blue, each image pixel drawn as 2×2 local units.
    Raster tile(2, 2);
    tile.canvas->drawColor(0xFFFF0000);
    // Pixels (1,0) and (0,1) are blue and the diagonal stays red.
    tile.canvas->drawRect(SkRect::MakeXYWH(1, 0, 1, 1), SkPaint(0xFF0000FF));
    tile.canvas->drawRect(SkRect::MakeXYWH(0, 1, 1, 1), SkPaint(0xFF0000FF));
    const sk_sp<SkImage> image = tile.surface->makeImageSnapshot();
    // The local matrix makes each image pixel 2 local units, or 2s device pixels, and kRepeat
    // tiles the image every 4 units.
    const SkMatrix local = SkMatrix::Scale(2, 2);
    SkPaint paint;
    // Default SkSamplingOptions samples the nearest image pixel, so each device pixel gets exactly
    // one image colour.
    paint.setShader(image->makeShader(SkTileMode::kRepeat, SkTileMode::kRepeat, SkSamplingOptions(), &local));
    Raster r(16, 16, s);
    r.canvas->drawRect(SkRect::MakeWH(16, 16), paint);
    const Bytes red{0x00, 0x00, 0xFF, 0xFF}, blue{0xFF, 0x00, 0x00, 0xFF};
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
        {
            // Device pixel (x,y) falls in image cell x/(2s), y/(2s); cells whose sum is odd are
            // blue, as in the checker, and repeat tiling carries the parity on across tiles.
            const bool odd = ((x / (2 * s)) + (y / (2 * s))) % 2 == 1;
            ASSERT_EQ(r.bytes(x, y), odd ? blue : red) << x << "," << y;
        }
    // A quarter-scale pattern: each image pixel is a quarter unit.
    const SkMatrix quarter = SkMatrix::Scale(0.25f, 0.25f);
    paint.setShader(image->makeShader(SkTileMode::kRepeat, SkTileMode::kRepeat, SkSamplingOptions(), &quarter));
    // Raster(3,3,2) has 6×6 device pixels of half a local unit each, so one device pixel spans two
    // image pixels of different colours, and any blend of them fails the check.
    Raster q(3, 3, 2);
    q.canvas->drawRect(SkRect::MakeWH(3, 3), paint);
    for (int y = 0; y < q.h; ++y)
        for (int x = 0; x < q.w; ++x)
            EXPECT_TRUE(q.bytes(x, y) == red || q.bytes(x, y) == blue) << "nearest never blends: " << x << "," << y;
}

TEST_P(EffectsPixels, DashesMeasureTheirIntervals)
{
    Raster r(40, 4, s);
    const SkScalar intervals[] = {6, 2};
    SkPaint paint(0xFFFF0000);
    paint.setStyle(SkPaint::kStroke_Style);
    paint.setStrokeWidth(2);
    paint.setPathEffect(SkDashPathEffect::Make(intervals, 2, 1));
    // Stroke width 2 around y 2 covers local rows 1..3; device row 2s lies inside them at both
    // scales.
    r.canvas->drawLine(0, 2, 40, 2, paint);
    // Phase 1: 5 on, 2 off, then 6 on, 2 off, ...
    std::vector<int> runs;
    // Runs are stored as positive lengths when lit and negative when clear; a run is pushed only
    // when the next one starts, so the final run at the right edge is never pushed.
    bool on = r.alpha(0, 2 * s) != 0;
    int length = 0;
    for (int x = 0; x < r.w; ++x)
    {
        const bool lit = r.alpha(x, 2 * s) != 0;
        if (lit != on)
        {
            runs.push_back(on ? length : -length);
            on = lit;
            length = 0;
        }
        ++length;
    }
    // Each interval is s times longer in device pixels; the nine expected runs end at local 37,
    // and only those leading runs are compared.
    const std::vector<int> expected{5 * s, -2 * s, 6 * s, -2 * s, 6 * s, -2 * s, 6 * s, -2 * s, 6 * s};
    ASSERT_GE(runs.size(), expected.size());
    EXPECT_EQ(std::vector<int>(runs.begin(), runs.begin() + long(expected.size())), expected);

    // A dashed hairline keeps its intervals in local units.
    Raster h(40, 4, s);
    paint.setStrokeWidth(0);
    // Width 0 turns the dashed stroke into a hairline through device row 2, and the dashes still
    // run in local units: 5 on, four dashes of 6, and a last dash cut to 1 at 39..40, 30 units in
    // all, giving 30s lit pixels.
    h.canvas->drawLine(0, 2.5f / s, 40, 2.5f / s, paint);
    int lit = 0;
    for (int x = 0; x < h.w; ++x) lit += h.alpha(x, 2) != 0;
    EXPECT_EQ(lit, (5 + 6 * 4 + 1) * s);
}

TEST_P(EffectsPixels, CornerEffectRoundsPolygonCorners)
{
    Raster sharp(16, 16, s), round(16, 16, s);
    SkPaint paint(0xFF000000);
    paint.setAntiAlias(true);
    sharp.canvas->drawRect(SkRect::MakeXYWH(2, 2, 12, 12), paint);
    // Corner radius 4 replaces each corner of the 2..14 square with a curve, so pixel (2s,2s),
    // which is covered without the effect, falls outside the shape while the edge middle and the
    // centre stay fully covered.
    paint.setPathEffect(SkCornerPathEffect::Make(4));
    round.canvas->drawRect(SkRect::MakeXYWH(2, 2, 12, 12), paint);
    EXPECT_EQ(sharp.alpha(2 * s, 2 * s), 0xFF);
    EXPECT_EQ(round.alpha(2 * s, 2 * s), 0) << "corner cut away";
    EXPECT_EQ(round.alpha(8 * s, 2 * s), 0xFF) << "edge middle kept";
    EXPECT_EQ(round.alpha(8 * s, 8 * s), 0xFF);
}

// Each TEST_P runs at s = 1 and at s = 2; the plain TEST above runs once.
INSTANTIATE_TEST_SUITE_P(Scale, EffectsPixels, testing::Values(1, 2));

} // namespace
