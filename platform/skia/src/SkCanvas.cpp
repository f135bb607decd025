/*
 * Implements the canvas over a Cairo context. The canvas keeps its own transform, ctm_, and a
 * stack of saved states alongside Cairo's save stack, and pushes ctm_ into Cairo only when it
 * clips or draws. Every draw rejects non-finite input after reporting it, turns the primitive into
 * a path, and sends it to drawShape. drawShape either strokes and fills directly with the paint's
 * source, or builds an A8 coverage mask in device pixels when coverage must be blurred, scaled or
 * combined first. Layers are Cairo groups: restore pops them and composites them with the layer
 * paint's blend mode, alpha and optional drop shadow.
 */
#include "include/core/SkCanvas.h"
#include "include/core/SkFiniteCheck.h"

#include "BlurMaskFilter.h"
#include "CairoBridge.h"
#include "CornerEffect.h"
#include "DashEffect.h"
#include "DropShadowFilter.h"
#include "GaussianBlur.h"
#include "ImageShader.h"
#include "ShaderBase.h"

#include <algorithm>
#include <cmath>

using namespace sk_cairo;

namespace
{

/// Length scale of a transform (square root of its area scale), for tolerances.
double areaScale(const SkMatrix& m)
{
    // The square root of the absolute determinant. Example: scale(2, 8) has determinant 16, giving
    // 4, so a 0.1 / 4 local tolerance is about 0.1 device pixel.
    return std::sqrt(std::fabs(double(m.getScaleX()) * m.getScaleY() - double(m.getSkewX()) * m.getSkewY()));
}

/// How much one local unit along x and along y measures in device pixels.
SkVector axisScales(const SkMatrix& m)
{
    // The lengths of the images of the unit x and y vectors. Example: a 90° rotation with uniform
    // scale 3 gives (3, 3).
    return {std::hypot(m.getScaleX(), m.getSkewY()), std::hypot(m.getSkewX(), m.getScaleY())};
}

cairo_operator_t toOperator(SkBlendMode mode)
{
    switch (mode)
    {
    case SkBlendMode::kClear: return CAIRO_OPERATOR_CLEAR;
    case SkBlendMode::kSrc: return CAIRO_OPERATOR_SOURCE;
    case SkBlendMode::kSrcOver: return CAIRO_OPERATOR_OVER;
    }
    // Any other blend mode falls back to plain source-over.
    return CAIRO_OPERATOR_OVER;
}

bool isEvenOdd(SkPathFillType ft) { return ft == SkPathFillType::kEvenOdd || ft == SkPathFillType::kInverseEvenOdd; }

void setCairoMatrix(cairo_t* cr, const SkMatrix& m)
{
    const cairo_matrix_t cm = toCairo(m);
    cairo_set_matrix(cr, &cm);
}

/// Fills and/or strokes `path` (mapped by `matrix`) with the current source
/// and operator of `cr`. A stroke width of 0 is one device pixel wide.
void traceCoverage(cairo_t* cr, const SkPath& path, const SkPaint& paint, const SkMatrix& matrix, bool fill,
                   bool stroke)
{
    // The tolerance passed to appendPath is 0.1 device pixel expressed in local units.
    const double scale = areaScale(matrix);
    cairo_new_path(cr);
    // Cairo stores appended path points in device coordinates, so later matrix changes, such as
    // the hairline's identity, do not move the path.
    setCairoMatrix(cr, matrix);
    appendPath(cr, path, SkScalar(0.1 / scale));
    cairo_set_antialias(cr, paint.isAntiAlias() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    if (fill)
    {
        cairo_set_fill_rule(cr, isEvenOdd(path.getFillType()) ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        // The preserve variant keeps the path for the stroke that may follow.
        cairo_fill_preserve(cr);
    }
    if (stroke)
    {
        // These arrays are indexed by the paint's cap and join enum values, so they follow its
        // order: butt, round, square and miter, round, bevel.
        static const cairo_line_cap_t caps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE};
        static const cairo_line_join_t joins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_BEVEL};
        cairo_set_line_cap(cr, caps[paint.getStrokeCap()]);
        cairo_set_line_join(cr, joins[paint.getStrokeJoin()]);
        cairo_set_miter_limit(cr, paint.getStrokeMiter());
        // The path is already in device space; a hairline strokes it there at width 1.
        const bool hairline = paint.getStrokeWidth() == 0;
        double dashScale = 1;
        if (hairline)
        {
            cairo_identity_matrix(cr);
            cairo_set_line_width(cr, 1);
            // Dash intervals are in local units. Under the identity matrix they are scaled by the
            // transform's length scale to keep roughly the same device length.
            dashScale = scale;
        }
        else
            cairo_set_line_width(cr, paint.getStrokeWidth());
        if (const auto* dash = dynamic_cast<const DashEffect*>(paint.getPathEffect()))
        {
            std::vector<double> intervals = dash->intervals();
            for (double& d : intervals) d *= dashScale;
            cairo_set_dash(cr, intervals.data(), int(intervals.size()), dash->phase() * dashScale);
        }
        cairo_stroke_preserve(cr);
        // Clears the dash so it does not carry into later strokes on this context.
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    // Drops the path kept by the preserve calls.
    cairo_new_path(cr);
}

/// Device-space extents of the current clip, as a float rectangle.
SkRect clipExtents(cairo_t* cr)
{
    double x1, y1, x2, y2;
    cairo_save(cr);
    // The identity matrix makes the extents device pixels. The save and restore around it put the
    // caller's matrix back.
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    cairo_restore(cr);
    return SkRect::MakeLTRB(SkScalar(x1), SkScalar(y1), SkScalar(x2), SkScalar(y2));
}

} // namespace

// `scratch_` holds working buffers reused by every blur this canvas runs.
SkCanvas::SkCanvas(cairo_surface_t* target, SkISize size, GrRecordingContext* context)
    : cr_(cairo_create(target)), size_(size), context_(context), scratch_(std::make_unique<BlurScratch>())
{
}

SkCanvas::~SkCanvas()
{
    // Pops every saved state first, so open layers are composited into the target before the
    // context is destroyed.
    restoreToCount(1);
    cairo_destroy(cr_);
}

bool SkCanvas::drawable() const
{
    // A transform that is not finite, not affine or not invertible would
    // poison the rasteriser's state; such a canvas draws nothing until restored.
    return !size_.isEmpty() && cairo_status(cr_) == CAIRO_STATUS_SUCCESS && ctm_.isAffine() &&
           ctm_.invert(nullptr);
}

void SkCanvas::applyCtm() const { setCairoMatrix(cr_, ctm_); }

// Returns the count before this save, which restoreToCount accepts to undo it. Every stack_ entry
// matches exactly one cairo_save.
int SkCanvas::save()
{
    const int count = getSaveCount();
    stack_.push_back({ctm_, false, SkPaint()});
    cairo_save(cr_);
    return count;
}

int SkCanvas::saveLayer(const SkRect* bounds, const SkPaint* paint)
{
    const int count = getSaveCount();
    // The paint is copied, so the caller's paint need not outlive the layer.
    stack_.push_back({ctm_, true, paint ? *paint : SkPaint()});
    cairo_save(cr_);
    // The bounds clip sits inside the cairo_save above and outside the group. compositeLayer
    // removes it with cairo_restore after popping the group. A null `bounds` leaves the clip
    // unchanged.
    if (bounds) clipRect(*bounds, SkClipOp::kIntersect, false);
    cairo_push_group(cr_);
    return count;
}

int SkCanvas::saveLayerAlpha(const SkRect* bounds, U8CPU alpha)
{
    SkPaint paint;
    // Only the alpha is set, so the layer composites with the default paint's blend mode.
    paint.setAlpha(alpha);
    return saveLayer(bounds, &paint);
}

void SkCanvas::restore()
{
    // The base level has no entry, so extra restores do nothing.
    if (stack_.empty()) return;
    // The state is copied before popping because compositeLayer reads it.
    const SavedState state = stack_.back();
    stack_.pop_back();
    if (state.isLayer)
        compositeLayer(state);
    else
        cairo_restore(cr_);
    // ctm_ returns to its value at the time of the matching save, since the transform was never
    // stored in Cairo's state.
    ctm_ = state.ctm;
}

void SkCanvas::restoreToCount(int count)
{
    while (getSaveCount() > std::max(count, 1)) restore();
}

void SkCanvas::compositeLayer(const SavedState& state)
{
    // Popping the group ends the state pushed by cairo_push_group, and the next restore ends the
    // one from saveLayer.
    cairo_pattern_t* content = cairo_pop_group(cr_);
    cairo_restore(cr_);   // the layer's bounds clip
    // The group's pixels sit in device space; draw them there.
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    cairo_pattern_set_matrix(content, &identity);

    const SkPaint& paint = state.layerPaint;
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    const auto* shadow = dynamic_cast<const DropShadowFilter*>(paint.getImageFilter());
    if (shadow && !size_.isEmpty())
    {
        // A nested group stacks the shadow and then the content, so the layer's blend mode and
        // alpha apply to both together. OVER is set because the operator left in the inherited
        // state could be anything.
        cairo_push_group(cr_);
        cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
        drawDropShadow(content, *shadow, state.ctm);
        cairo_set_source(cr_, content);
        cairo_paint(cr_);
        cairo_pop_group_to_source(cr_);
    }
    else
        cairo_set_source(cr_, content);
    cairo_set_operator(cr_, toOperator(paint.getBlendMode()));
    // Example: a layer alpha of 128 paints the group at about 0.502 opacity.
    cairo_paint_with_alpha(cr_, paint.getAlpha() / 255.0);
    cairo_restore(cr_);
    cairo_pattern_destroy(content);
}

void SkCanvas::drawDropShadow(cairo_pattern_t* content, const DropShadowFilter& shadow, const SkMatrix& ctm)
{
    // Returns early when the layer's transform is not finite or not affine, so no shadow is drawn.
    if (!ctm.isFinite() || !ctm.isAffine()) return;
    cairo_surface_t* group = nullptr;
    if (cairo_pattern_get_surface(content, &group) != CAIRO_STATUS_SUCCESS) return;
    // Pending drawing must reach the group's pixels before they are read. Every return after
    // map_to_image unmaps the image.
    cairo_surface_flush(group);
    double ox = 0, oy = 0;
    // The group surface's device offset relates its pixel (0, 0) to device space, and the mask is
    // placed with it below.
    cairo_surface_get_device_offset(group, &ox, &oy);
    cairo_surface_t* image = cairo_surface_map_to_image(group, nullptr);
    const int gw = cairo_image_surface_get_width(image), gh = cairo_image_surface_get_height(image);
    if (gw <= 0 || gh <= 0 || cairo_image_surface_get_format(image) != CAIRO_FORMAT_ARGB32)
    {
        cairo_surface_unmap_image(group, image);
        return;
    }
    // Offset and blur follow the layer's transform.
    const SkVector offset = ctm.mapVector(shadow.offset().fX, shadow.offset().fY);
    const SkVector scales = axisScales(ctm);
    const double sx = double(shadow.sigma().fX) * scales.fX, sy = double(shadow.sigma().fY) * scales.fY;
    // The blur's reach in pixels on each axis becomes padding on every side of the mask, so the
    // blur can spread past the layer's pixels.
    const int rx = gaussianReach(sx), ry = gaussianReach(sy);

    // A new Cairo image surface starts zeroed, so the padding is empty coverage. Example: gw = 100
    // and rx = 6 give a mask 112 wide, with group column x written at column x + 6.
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, gw + 2 * rx, gh + 2 * ry);
    if (cairo_surface_status(mask) == CAIRO_STATUS_SUCCESS)
    {
        const unsigned char* src = cairo_image_surface_get_data(image);
        const int srcStride = cairo_image_surface_get_stride(image);
        unsigned char* dst = cairo_image_surface_get_data(mask);
        const int dstStride = cairo_image_surface_get_stride(mask);
        for (int y = 0; y < gh; ++y)
        {
            const auto* row = reinterpret_cast<const uint32_t*>(src + size_t(y) * size_t(srcStride));
            unsigned char* out = dst + size_t(y + ry) * size_t(dstStride) + size_t(rx);
            // In premultiplied ARGB32 read as a native 32-bit value, alpha is the top byte, and
            // only alpha shapes the shadow.
            for (int x = 0; x < gw; ++x) out[x] = uint8_t(row[x] >> 24);
        }
        gaussianBlurA8(dst, gw + 2 * rx, gh + 2 * ry, dstStride, sx, sy, *scratch_);
        cairo_surface_mark_dirty(mask);
        setSourceColor(cr_, shadow.color());
        // The context is at identity here (set by compositeLayer). The mask is shifted back by the
        // padding and forward by the mapped offset.
        cairo_mask_surface(cr_, mask, -ox - rx + offset.fX, -oy - ry + offset.fY);
    }
    cairo_surface_destroy(mask);
    cairo_surface_unmap_image(group, image);
}

void SkCanvas::translate(SkScalar dx, SkScalar dy)
{
    // A non-finite value is reported but still applied. The transform then stays non-finite until
    // a restore or setMatrix replaces it.
    if (!std::isfinite(dx) || !std::isfinite(dy)) SkFiniteCheck::report("SkCanvas::translate");
    // Pre-translating acts in local units. Example: after scale(2), translate(10, 0) moves drawing
    // 20 device pixels.
    ctm_.preTranslate(dx, dy);
}

void SkCanvas::scale(SkScalar sx, SkScalar sy)
{
    if (!std::isfinite(sx) || !std::isfinite(sy)) SkFiniteCheck::report("SkCanvas::scale");
    ctm_.preScale(sx, sy);
}

void SkCanvas::rotate(SkScalar degrees)
{
    if (!std::isfinite(degrees)) SkFiniteCheck::report("SkCanvas::rotate");
    ctm_.preConcat(SkMatrix::RotateDeg(degrees));
}

void SkCanvas::concat(const SkMatrix& m)
{
    if (!m.isFinite()) SkFiniteCheck::report("SkCanvas::concat");
    ctm_.preConcat(m);
}

void SkCanvas::setMatrix(const SkMatrix& m)
{
    if (!m.isFinite()) SkFiniteCheck::report("SkCanvas::setMatrix");
    ctm_ = m;
}

void SkCanvas::drawColor(SkColor color, SkBlendMode mode)
{
    if (size_.isEmpty()) return;
    cairo_save(cr_);
    // The identity matrix with cairo_paint covers the whole clip whatever the transform. The clip
    // itself still applies.
    cairo_identity_matrix(cr_);
    setSourceColor(cr_, color);
    cairo_set_operator(cr_, toOperator(mode));
    cairo_paint(cr_);
    cairo_restore(cr_);
}

void SkCanvas::clipRect(const SkRect& rect, SkClipOp op, bool doAntiAlias)
{
    SkPath path;
    if (rect.isFinite())
    {
        SkRect sorted = rect;
        // Sorting lets a rectangle given with left > right or top > bottom still enclose its area.
        sorted.sort();
        path.addRect(sorted);
    }
    else
    {
        SkFiniteCheck::report("SkCanvas::clipRect");
        // clipShape rejects this non-finite path and clips everything away.
        path.moveTo(NAN, NAN);   // not finite: clips everything away
    }
    clipShape(path, op, doAntiAlias);
}

void SkCanvas::clipRRect(const SkRRect& rrect, SkClipOp op, bool doAntiAlias)
{
    SkPath path;
    path.addRRect(rrect);
    clipShape(path, op, doAntiAlias);
}

void SkCanvas::clipPath(const SkPath& path, SkClipOp op, bool doAntiAlias) { clipShape(path, op, doAntiAlias); }

void SkCanvas::clipShape(const SkPath& path, SkClipOp op, bool doAntiAlias)
{
    // Discards any path left on the context so it cannot join the clip.
    cairo_new_path(cr_);
    if (!path.isFinite()) SkFiniteCheck::report("SkCanvas::clipPath");
    if (!drawable() || !path.isFinite())
    {
        // A clip that cannot be computed keeps nothing.
        cairo_identity_matrix(cr_);
        // Clipping to an empty rectangle leaves an empty clip. Later draws are still attempted but
        // paint nothing until a restore.
        cairo_rectangle(cr_, 0, 0, 0, 0);
        cairo_clip(cr_);
        return;
    }
    // An inverse fill keeps the outside: the other operation on the plain path.
    const bool difference = (op == SkClipOp::kDifference) != path.isInverseFillType();
    cairo_set_antialias(cr_, doAntiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    if (difference)
    {
        // Everything minus the path: a frame around the whole surface plus the
        // path, filled even-odd (exact for paths that do not overlap themselves).
        cairo_identity_matrix(cr_);
        // The frame is in device pixels, one pixel beyond the surface on each side. The path is
        // appended after it under ctm_, and both coexist because Cairo stores paths in device
        // coordinates.
        cairo_rectangle(cr_, -1, -1, size_.fWidth + 2.0, size_.fHeight + 2.0);
        cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    }
    else
        cairo_set_fill_rule(cr_, isEvenOdd(path.getFillType()) ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    applyCtm();
    // The tolerance is 0.1 device pixel, as in traceCoverage.
    appendPath(cr_, path, SkScalar(0.1 / areaScale(ctm_)));
    cairo_clip(cr_);
}

void SkCanvas::drawRect(const SkRect& rect, const SkPaint& paint)
{
    if (!rect.isFinite())
    {
        SkFiniteCheck::report("SkCanvas::drawRect");
        return;
    }
    SkRect sorted = rect;
    sorted.sort();
    SkPath path;
    path.addRect(sorted);
    drawShape(path, paint);
}

void SkCanvas::drawRRect(const SkRRect& rrect, const SkPaint& paint)
{
    SkPath path;
    path.addRRect(rrect);
    drawShape(path, paint);
}

void SkCanvas::drawCircle(SkScalar cx, SkScalar cy, SkScalar radius, const SkPaint& paint)
{
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(radius))
    {
        SkFiniteCheck::report("SkCanvas::drawCircle");
        return;
    }
    SkPath path;
    // A negative radius is drawn as a zero-radius circle.
    path.addCircle(cx, cy, std::max(radius, 0.0f));
    drawShape(path, paint);
}

void SkCanvas::drawPath(const SkPath& path, const SkPaint& paint) { drawShape(path, paint); }

void SkCanvas::drawLine(SkScalar x0, SkScalar y0, SkScalar x1, SkScalar y1, const SkPaint& paint)
{
    SkPath path;
    path.moveTo(x0, y0).lineTo(x1, y1);
    SkPaint stroke = paint;
    // A line has no area, so it is always stroked, whatever the paint's style.
    stroke.setStyle(SkPaint::kStroke_Style);
    drawShape(path, stroke);
}

// The point mode is ignored: each finite point becomes one dot, round for round caps and square
// otherwise.
void SkCanvas::drawPoints(PointMode, size_t count, const SkPoint pts[], const SkPaint& paint)
{
    if (pts && !std::isfinite(paint.getStrokeWidth())) SkFiniteCheck::report("SkCanvas::drawPoints");
    if (!pts || !drawable() || !std::isfinite(paint.getStrokeWidth())) return;
    // A hairline point is one device pixel: build the dots in device space.
    const bool hairline = paint.getStrokeWidth() == 0;
    const SkScalar half = hairline ? 0.5f : paint.getStrokeWidth() * 0.5f;
    SkPath dots;
    for (size_t i = 0; i < count; ++i)
    {
        if (!pts[i].isFinite())
        {
            SkFiniteCheck::report("SkCanvas::drawPoints");
            continue;
        }
        // Hairline dots are built in device pixels so that half = 0.5 gives a one-pixel dot.
        // Points that are not finite are skipped.
        const SkPoint p = hairline ? ctm_.mapXY(pts[i].fX, pts[i].fY) : pts[i];
        if (paint.getStrokeCap() == SkPaint::kRound_Cap)
            dots.addCircle(p.fX, p.fY, half);
        else
            dots.addRect(SkRect::MakeLTRB(p.fX - half, p.fY - half, p.fX + half, p.fY + half));
    }
    SkPaint fill = paint;
    fill.setStyle(SkPaint::kFill_Style);
    // Dropping the path effect keeps dashes or corners from changing the dots.
    fill.setPathEffect(nullptr);
    const SkMatrix saved = ctm_;
    // drawShape reads ctm_, so it is cleared for device-space dots and restored right after.
    if (hairline) ctm_.reset();
    drawShape(dots, fill);
    ctm_ = saved;
}

void SkCanvas::drawImage(const SkImage* image, SkScalar x, SkScalar y, const SkSamplingOptions& sampling,
                         const SkPaint* paint)
{
    if (!image) return;
    drawImageRect(image, SkRect::MakeWH(SkScalar(image->width()), SkScalar(image->height())),
                  SkRect::MakeXYWH(x, y, SkScalar(image->width()), SkScalar(image->height())), sampling, paint,
                  kFast_SrcRectConstraint);
}

void SkCanvas::drawImageRect(const SkImage* image, const SkRect& dst, const SkSamplingOptions& sampling,
                             const SkPaint* paint)
{
    if (!image) return;
    drawImageRect(image, SkRect::MakeWH(SkScalar(image->width()), SkScalar(image->height())), dst, sampling, paint,
                  kFast_SrcRectConstraint);
}

void SkCanvas::drawImageRect(const SkImage* image, const SkRect& src, const SkRect& dst,
                             const SkSamplingOptions& sampling, const SkPaint* paint, SrcRectConstraint)
{
    if (!src.isFinite() || !dst.isFinite()) SkFiniteCheck::report("SkCanvas::drawImageRect");
    if (!image || !src.isFinite() || !dst.isFinite() || src.isEmpty() || dst.isEmpty()) return;
    // Sample only the source rectangle's pixels: a sub-surface of the image, edges extended.
    const SkIRect whole = SkIRect::MakeWH(image->width(), image->height());
    SkIRect area = src.roundOut();
    // The rounded-out source rectangle is clipped to the image. Example: src (10.5, 0, 20, 10) in
    // a 100 × 100 image gives area (10, 0, 20, 10).
    area = {std::max(area.fLeft, 0), std::max(area.fTop, 0), std::min(area.fRight, whole.fRight),
            std::min(area.fBottom, whole.fBottom)};
    if (area.isEmpty()) return;
    // The sub-surface shares the image's pixels. Clamping at its edges keeps samples from reaching
    // pixels outside `area`.
    cairo_surface_t* pixels =
        area == whole ? cairo_surface_reference(image->cairoSurface())
                      : cairo_surface_create_for_rectangle(image->cairoSurface(), area.fLeft, area.fTop,
                                                           area.width(), area.height());
    // Image pixel (x, y) of the sub-surface lands at dst.left + (x + area.left - src.left) * scale.
    SkMatrix toLocal = SkMatrix::Translate(dst.fLeft, dst.fTop);
    toLocal.preScale(dst.width() / src.width(), dst.height() / src.height());
    // In the example above this shift is -0.5, so the half-pixel of the area that lies outside src
    // falls before dst.left.
    toLocal.preTranslate(area.fLeft - src.fLeft, area.fTop - src.fTop);
    SkMatrix inverse;
    if (toLocal.invert(&inverse))
    {
        SkPaint fill = paint ? *paint : SkPaint();
        fill.setStyle(SkPaint::kFill_Style);
        fill.setPathEffect(nullptr);
        // The shader takes its own reference to the pixels, so the one taken above is released at
        // the end in both cases.
        fill.setShader(sk_sp<SkShader>(new ImageShader(pixels, SkTileMode::kClamp, sampling.filter, inverse)));
        drawRect(dst, fill);
    }
    cairo_surface_destroy(pixels);
}

void SkCanvas::drawShape(const SkPath& path, const SkPaint& paint)
{
    // kStrokeAndFill_Style sets both flags.
    const bool fill = paint.getStyle() != SkPaint::kStroke_Style;
    const bool stroke = paint.getStyle() != SkPaint::kFill_Style;
    const bool finiteStroke = std::isfinite(paint.getStrokeWidth()) && std::isfinite(paint.getStrokeMiter());
    if (!path.isFinite() || (stroke && !finiteStroke)) SkFiniteCheck::report("SkCanvas::drawPath");
    if (!drawable() || !path.isFinite()) return;
    if (stroke && !finiteStroke) return;
    // A paint with an image filter is redrawn without the filter inside a layer that carries it.
    if (paint.getImageFilter())
    {
        drawShapeWithImageFilter(path, paint);
        return;
    }
    const SkPath* shape = &path;
    SkPath cornered;
    if (const auto* corner = dynamic_cast<const CornerEffect*>(paint.getPathEffect()))
    {
        cornered = corner->apply(path);
        shape = &cornered;
    }
    // These casts rely on every shader deriving from ShaderBase and every mask filter being a
    // BlurMaskFilter.
    const auto* shader = static_cast<const ShaderBase*>(paint.getShader());
    const auto* blur = static_cast<const BlurMaskFilter*>(paint.getMaskFilter());
    // A shader that does not bake alpha cannot carry the paint's alpha, so a non-opaque alpha is
    // applied to the mask instead.
    const bool alphaInMask = shader && !shader->bakesAlpha() && paint.getAlpha() != 255;

    cairo_save(cr_);
    // ctm_ is applied before the source is set because Cairo locks a pattern to the user space in
    // effect at cairo_set_source. This keeps the shader in local units even when the mask path
    // later draws at identity.
    applyCtm();
    cairo_set_operator(cr_, toOperator(paint.getBlendMode()));
    if (shader)
    {
        cairo_pattern_t* pattern = shader->makePattern(paint.getAlphaf());
        cairo_set_source(cr_, pattern);
        cairo_pattern_destroy(pattern);
    }
    else
        setSourceColor(cr_, paint.getColor());
    // Coverage goes through a mask when it must be combined before colouring:
    // a blur, an alpha the source cannot carry, the outside of a path, or fill
    // and stroke together (their union is covered once).
    if (blur || alphaInMask || (fill && shape->isInverseFillType()) || (fill && stroke))
        drawThroughMask(*shape, paint, blur ? blur->sigma() : 0, blur && blur->respectCTM(),
                        alphaInMask ? paint.getAlphaf() : 1.0f);
    else
        traceCoverage(cr_, *shape, paint, ctm_, fill, stroke);
    // Operator, source and matrix set above end here.
    cairo_restore(cr_);
}

void SkCanvas::drawThroughMask(const SkPath& shape, const SkPaint& paint, SkScalar sigma, bool sigmaInLocalUnits,
                               float alpha)
{
    const bool fill = paint.getStyle() != SkPaint::kStroke_Style;
    const bool stroke = paint.getStyle() != SkPaint::kFill_Style;
    const bool inverse = fill && shape.isInverseFillType();
    const SkVector scales = axisScales(ctm_);
    // With respectCTM the sigma is in local units and is scaled per axis into device pixels.
    // Otherwise it is already in device pixels.
    const double sx = sigmaInLocalUnits ? sigma * scales.fX : sigma;
    const double sy = sigmaInLocalUnits ? sigma * scales.fY : sigma;
    const int rx = sigma > 0 ? gaussianReach(sx) : 0, ry = sigma > 0 ? gaussianReach(sy) : 0;

    // Coverage is needed where it can reach the clip: the clip grown by the blur,
    // and for an ordinary fill only around the shape.
    SkRect region = clipExtents(cr_).makeOutset(SkScalar(rx), SkScalar(ry));
    if (!inverse)
    {
        SkRect bounds = ctm_.mapRect(shape.getBounds());
        const double maxScale = std::max(scales.fX, scales.fY);
        // A stroke reaches half its width times the miter limit (at least the
        // square cap's diagonal) beyond the path.
        const double strokeReach = !stroke ? 0
                                 : paint.getStrokeWidth() == 0
                                     ? 1
                                     : 0.5 * paint.getStrokeWidth() * std::max(paint.getStrokeMiter(), 1.5f) * maxScale;
        // The extra pixel leaves room for antialiasing at the bounds.
        bounds.outset(SkScalar(strokeReach + rx + 1), SkScalar(strokeReach + ry + 1));
        // Returns when the shape's reach misses the clip, because nothing would be visible.
        if (!region.intersect(bounds)) return;
    }
    const SkIRect area = region.roundOut();
    if (area.isEmpty()) return;

    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, area.width(), area.height());
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(mask);
        return;
    }
    cairo_t* m = cairo_create(mask);
    // The mask shifted by -area.left and -area.top puts device pixel (area.left, area.top) at mask
    // pixel (0, 0).
    const SkMatrix toMask = SkMatrix::Concat(SkMatrix::Translate(-area.fLeft, -area.fTop), ctm_);
    if (inverse)
    {
        // An inverse fill starts from full coverage, and DEST_OUT then removes the shape, leaving
        // its outside.
        cairo_paint(m);
        cairo_set_operator(m, CAIRO_OPERATOR_DEST_OUT);
    }
    // The mask context's default opaque source makes the traced alpha equal the coverage.
    traceCoverage(m, shape, paint, toMask, fill, stroke);
    cairo_destroy(m);
    // The pixels are flushed before being edited in place, and marked dirty afterwards so Cairo
    // sees the changes.
    cairo_surface_flush(mask);

    unsigned char* data = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    if (sigma > 0) gaussianBlurA8(data, area.width(), area.height(), stride, sx, sy, *scratch_);
    if (alpha < 1)
    {
        const unsigned a = unsigned(std::lround(alpha * 255));
        for (int y = 0; y < area.height(); ++y)
        {
            unsigned char* row = data + size_t(y) * size_t(stride);
            // Scales with rounding. Example: alpha 0.5 gives a = 128, and full coverage 255
            // becomes (32640 + 127) / 255 = 128.
            for (int x = 0; x < area.width(); ++x) row[x] = uint8_t((row[x] * a + 127) / 255);
        }
    }
    cairo_surface_mark_dirty(mask);
    cairo_identity_matrix(cr_);
    // The mask is placed in device pixels at its area origin, with the source and operator set by
    // drawShape.
    cairo_mask_surface(cr_, mask, area.fLeft, area.fTop);
    cairo_surface_destroy(mask);
}

void SkCanvas::drawShapeWithImageFilter(const SkPath& path, const SkPaint& paint)
{
    // A filtered draw is a layer of its own holding the plain draw.
    SkPaint layer;
    layer.setImageFilter(sk_ref_sp(paint.getImageFilter()));
    // The blend mode moves to the layer's composite, while the inner draw uses plain source-over
    // inside the layer. The layer's alpha stays opaque, so the paint's alpha is applied once, by
    // the inner draw.
    layer.setBlendMode(paint.getBlendMode());
    SkPaint inner = paint;
    inner.setImageFilter(nullptr);
    inner.setBlendMode(SkBlendMode::kSrcOver);
    saveLayer(nullptr, &layer);
    // The inner paint has no image filter, so this call draws directly and cannot recurse again.
    drawShape(path, inner);
    restore();
}
