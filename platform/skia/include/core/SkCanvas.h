#pragma once
// The drawing interface: transforms, clips, layers and shapes.

#include "include/core/SkFontTypes.h"
#include "include/core/SkImage.h"
#include "include/core/SkM44.h"
#include "include/core/SkPaint.h"
#include "include/core/SkPath.h"
#include "include/core/SkRRect.h"
#include "include/core/SkSize.h"

#include <memory>
#include <vector>

struct _cairo;
struct _cairo_pattern;
class GrRecordingContext;
class SkFont;
class SkTextBlob;
namespace sk_cairo { class DropShadowFilter; struct BlurScratch; }

/// Set operation of a clip with the current clip.
enum class SkClipOp
{
    kDifference,   ///< keep what lies outside the shape
    kIntersect,    ///< keep what lies inside the shape
};

/// Draws into a surface (made and owned by SkSurface).
///
/// Keeps a stack of saved states (transform, clip, layers); the save count
/// starts at 1. Geometry that is not finite (coordinates, radii, stroke
/// widths, the transform) draws nothing; such values never reach the
/// rasteriser. A canvas over a zero-size surface draws nothing.
///
/// Threads: one thread at a time (the render thread). Drawing allocates:
/// shapes become paths, and layers, blurs and shadows take pixel buffers.
class SkCanvas
{
public:
    enum PointMode
    {
        kPoints_PointMode,   ///< each point a square (round cap: a circle) of the stroke width
    };
    enum SrcRectConstraint
    {
        kStrict_SrcRectConstraint,
        kFast_SrcRectConstraint,
    };

    SkCanvas(const SkCanvas&) = delete;
    SkCanvas& operator=(const SkCanvas&) = delete;
    ~SkCanvas();

    /// Pushes the transform and clip; returns the save count before the push.
    int save();
    /// Pushes the state and starts an offscreen layer; restore composites it
    /// with the paint's alpha and image filter. Drawing in the layer is
    /// clipped to `bounds` (local units) when given; empty or non-finite
    /// bounds give a layer that shows nothing.
    int saveLayer(const SkRect* bounds, const SkPaint* paint);
    int saveLayer(const SkRect& bounds, const SkPaint* paint) { return saveLayer(&bounds, paint); }
    /// A layer composited at alpha/255.
    int saveLayerAlpha(const SkRect* bounds, U8CPU alpha);
    /// Pops one state (does nothing at save count 1).
    void restore();
    /// Pops states until the save count is `count` (at least 1).
    void restoreToCount(int count);
    int getSaveCount() const { return int(stack_.size()) + 1; }

    void translate(SkScalar dx, SkScalar dy);
    void scale(SkScalar sx, SkScalar sy);
    /// Rotation in degrees, positive turning +x towards +y.
    void rotate(SkScalar degrees);
    /// Pre-multiplies the transform: `m` applies to the geometry first.
    void concat(const SkMatrix& m);
    void concat(const SkM44& m) { concat(m.asM33()); }
    void setMatrix(const SkMatrix& m);
    void setMatrix(const SkM44& m) { setMatrix(m.asM33()); }
    void resetMatrix() { setMatrix(SkMatrix()); }
    /// The transform from local units to device pixels.
    SkM44 getLocalToDevice() const { return SkM44(ctm_); }
    /// Pixel size of the surface.
    SkISize getBaseLayerSize() const { return size_; }
    /// The GPU context of a GPU surface; null for a raster surface.
    GrRecordingContext* recordingContext() const { return context_; }

    /// Replaces every pixel inside the clip with `color`.
    void clear(SkColor color) { drawColor(color, SkBlendMode::kSrc); }
    /// Fills the clip with `color` in `mode`.
    void drawColor(SkColor color, SkBlendMode mode = SkBlendMode::kSrcOver);

    void clipRect(const SkRect& rect, SkClipOp op, bool doAntiAlias);
    void clipRect(const SkRect& rect, SkClipOp op = SkClipOp::kIntersect) { clipRect(rect, op, false); }
    void clipRect(const SkRect& rect, bool doAntiAlias) { clipRect(rect, SkClipOp::kIntersect, doAntiAlias); }
    void clipRRect(const SkRRect& rrect, SkClipOp op, bool doAntiAlias);
    void clipRRect(const SkRRect& rrect, bool doAntiAlias = false) { clipRRect(rrect, SkClipOp::kIntersect, doAntiAlias); }
    /// Clips to the path by its fill type; an inverse fill type swaps
    /// intersect and difference. A non-finite path clips everything away.
    void clipPath(const SkPath& path, SkClipOp op, bool doAntiAlias);
    void clipPath(const SkPath& path, bool doAntiAlias = false) { clipPath(path, SkClipOp::kIntersect, doAntiAlias); }

    void drawRect(const SkRect& rect, const SkPaint& paint);
    void drawRRect(const SkRRect& rrect, const SkPaint& paint);
    /// A negative radius draws as radius 0.
    void drawCircle(SkScalar cx, SkScalar cy, SkScalar radius, const SkPaint& paint);
    void drawCircle(SkPoint center, SkScalar radius, const SkPaint& paint) { drawCircle(center.fX, center.fY, radius, paint); }
    void drawPath(const SkPath& path, const SkPaint& paint);
    /// Draws the blob's glyph outlines as one path with the paint (as
    /// drawPath does), glyph origins offset by (x, y). Null draws nothing.
    void drawTextBlob(const SkTextBlob* blob, SkScalar x, SkScalar y, const SkPaint& paint);
    void drawTextBlob(const sk_sp<SkTextBlob>& blob, SkScalar x, SkScalar y, const SkPaint& paint)
    {
        drawTextBlob(blob.get(), x, y, paint);
    }
    /// Draws text unshaped (one glyph per code point at the font's advances)
    /// with its baseline origin at (x, y).
    void drawSimpleText(const void* text, size_t byteLength, SkTextEncoding encoding, SkScalar x, SkScalar y,
                        const SkFont& font, const SkPaint& paint);
    /// A stroked line whatever the paint's style.
    void drawLine(SkScalar x0, SkScalar y0, SkScalar x1, SkScalar y1, const SkPaint& paint);
    void drawLine(SkPoint p0, SkPoint p1, const SkPaint& paint) { drawLine(p0.fX, p0.fY, p1.fX, p1.fY, paint); }
    void drawPoints(PointMode mode, size_t count, const SkPoint pts[], const SkPaint& paint);

    /// Draws the image with its top-left corner at (x, y); the paint's alpha,
    /// blend mode and filters apply, its colour does not.
    void drawImage(const SkImage* image, SkScalar x, SkScalar y,
                   const SkSamplingOptions& sampling = SkSamplingOptions(), const SkPaint* paint = nullptr);
    void drawImage(const sk_sp<SkImage>& image, SkScalar x, SkScalar y,
                   const SkSamplingOptions& sampling = SkSamplingOptions(), const SkPaint* paint = nullptr)
    {
        drawImage(image.get(), x, y, sampling, paint);
    }
    /// Draws the `src` part of the image (pixels) scaled into `dst` (local units).
    void drawImageRect(const SkImage* image, const SkRect& src, const SkRect& dst,
                       const SkSamplingOptions& sampling, const SkPaint* paint, SrcRectConstraint constraint);
    void drawImageRect(const sk_sp<SkImage>& image, const SkRect& src, const SkRect& dst,
                       const SkSamplingOptions& sampling, const SkPaint* paint, SrcRectConstraint constraint)
    {
        drawImageRect(image.get(), src, dst, sampling, paint, constraint);
    }
    void drawImageRect(const SkImage* image, const SkRect& dst, const SkSamplingOptions& sampling,
                       const SkPaint* paint = nullptr);
    void drawImageRect(const sk_sp<SkImage>& image, const SkRect& dst, const SkSamplingOptions& sampling,
                       const SkPaint* paint = nullptr)
    {
        drawImageRect(image.get(), dst, sampling, paint);
    }

    /// For SkSurface: a canvas over a pixel surface of the given size.
    SkCanvas(_cairo_surface* target, SkISize size, GrRecordingContext* context);

private:
    struct SavedState
    {
        SkMatrix ctm;
        bool isLayer = false;
        SkPaint layerPaint;
    };

    bool drawable() const;
    void applyCtm() const;
    void drawShape(const SkPath& path, const SkPaint& paint);
    void drawShapeWithImageFilter(const SkPath& path, const SkPaint& paint);
    void drawThroughMask(const SkPath& shape, const SkPaint& paint, SkScalar sigma, bool sigmaInLocalUnits,
                         float alpha);
    void clipShape(const SkPath& path, SkClipOp op, bool doAntiAlias);
    void compositeLayer(const SavedState& state);
    void drawDropShadow(_cairo_pattern* content, const sk_cairo::DropShadowFilter& shadow, const SkMatrix& ctm);

    _cairo* cr_ = nullptr;
    SkISize size_;
    GrRecordingContext* context_;
    SkMatrix ctm_;
    std::vector<SavedState> stack_;
    std::unique_ptr<sk_cairo::BlurScratch> scratch_;   // blur buffers, reused between draws
};
