/*
 * Provides raster surfaces over pixel memory owned by the caller or by the surface, with a cairo
 * ARGB32 image surface over those pixels and a canvas on top. Render-target and backend-texture
 * surfaces are raster surfaces that also hold a GL texture id and register with the direct
 * context. uploadToTexture copies the pixels into that texture and flips the rows for bottom-left
 * origins. A snapshot copies the pixels, while draw and peekPixels use them directly after
 * flushing cairo.
 */
#include "include/core/SkSurface.h"

#include "include/core/SkCanvas.h"
#include "include/gpu/GrDirectContext.h"
#include "GLUpload.h"

#include <cairo.h>

#include <cstring>

namespace
{

constexpr int kMaxSide = 32767;   // the rasteriser's limit

// Accepts only premultiplied 8888 RGBA or BGRA, with each side between 0 and kMaxSide.
bool supported(const SkImageInfo& info)
{
    const bool type = info.colorType() == kRGBA_8888_SkColorType || info.colorType() == kBGRA_8888_SkColorType;
    return type && info.alphaType() == kPremul_SkAlphaType && info.width() >= 0 && info.height() >= 0 &&
           info.width() <= kMaxSide && info.height() <= kMaxSide;
}

} // namespace

// When ownPixels is non-empty the surface draws into it and ignores pixels.
SkSurface::SkSurface(int width, int height, void* pixels, size_t rowBytes, std::vector<uint8_t> ownPixels)
    : width_(width), height_(height), rowBytes_(rowBytes), ownPixels_(std::move(ownPixels)),
      pixels_(ownPixels_.empty() ? pixels : ownPixels_.data())
{
    // A zero-size surface gets a pixel-less target: its canvas draws nothing.
    target_ = width > 0 && height > 0
                  ? cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels_), CAIRO_FORMAT_ARGB32,
                                                        width, height, int(rowBytes))
                  : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
    // The canvas starts without a recording context; attach replaces it for texture-backed
    // surfaces.
    canvas_.reset(new SkCanvas(target_, {width, height}, nullptr));
}

SkSurface::~SkSurface()
{
    // The canvas is destroyed before the cairo surface it draws into. Then the context is told the
    // surface is gone, and it gets the texture id only when this surface created that texture.
    canvas_.reset();
    cairo_surface_destroy(target_);
    if (context_) context_->unregisterSurface(this, ownsTexture_ ? texture_ : 0);
}

sk_sp<SkSurface> SkSurface::MakeChecked(const SkImageInfo& info, void* pixels, size_t rowBytes, bool own)
{
    if (!supported(info)) return nullptr;
    const bool empty = info.width() == 0 || info.height() == 0;
    // Owned storage is minRowBytes times the height, zero-filled so it starts transparent; the
    // pixels and rowBytes arguments are ignored.
    if (own)
        return sk_sp<SkSurface>(new SkSurface(info.width(), info.height(), nullptr, info.minRowBytes(),
                                              std::vector<uint8_t>(info.minRowBytes() * size_t(info.height()))));
    // Borrowed memory must be non-null, with rowBytes at least minRowBytes, a multiple of 4 and no
    // more than 2^30; surfaces with zero width or height skip these checks.
    if (!empty && (!pixels || rowBytes < info.minRowBytes() || rowBytes % 4 != 0 || rowBytes > size_t(1) << 30))
        return nullptr;
    return sk_sp<SkSurface>(new SkSurface(info.width(), info.height(), pixels, rowBytes, {}));
}

sk_sp<SkSurface> SkSurface::MakeRasterDirect(const SkImageInfo& info, void* pixels, size_t rowBytes,
                                             const SkSurfaceProps*)
{
    // The surface props argument is ignored.
    return MakeChecked(info, pixels, rowBytes, false);
}

sk_sp<SkSurface> SkSurface::MakeRenderTarget(GrRecordingContext* context, SkBudgeted, const SkImageInfo& info,
                                             int, GrSurfaceOrigin origin, const SkSurfaceProps*, bool)
{
    if (!context) return nullptr;
    // Render targets always own their pixels, and a new texture mirrors those pixels.
    sk_sp<SkSurface> surface = MakeChecked(info, nullptr, 0, true);
    if (!surface) return nullptr;
    surface->texture_ = sk_cairo::createTexture(info.width(), info.height());
    // Returning null drops the only reference; context_ is not set yet, so the destructor does not
    // unregister anything.
    if (!surface->texture_) return nullptr;
    // Only textures created here are marked, so the context releases them when the surface
    // unregisters.
    surface->ownsTexture_ = true;
    surface->attach(context, origin);
    return surface;
}

sk_sp<SkSurface> SkSurface::MakeFromBackendTexture(GrRecordingContext* context, const GrBackendTexture& texture,
                                                   GrSurfaceOrigin origin, int, SkColorType colorType,
                                                   sk_sp<SkColorSpace>, const SkSurfaceProps*)
{
    GrGLTextureInfo gl;
    if (!context || !texture.getGLTextureInfo(&gl)) return nullptr;
    // The size comes from the texture and the color type from the caller; the surface still draws
    // into its own pixel memory.
    sk_sp<SkSurface> surface =
        MakeChecked(SkImageInfo::Make(texture.width(), texture.height(), colorType, kPremul_SkAlphaType), nullptr, 0,
                    true);
    if (!surface) return nullptr;
    // The caller's texture id is used, and ownsTexture_ stays unset.
    surface->texture_ = gl.fID;
    surface->attach(context, origin);
    return surface;
}

void SkSurface::attach(GrRecordingContext* context, GrSurfaceOrigin origin)
{
    // A new canvas built with the context replaces the raster one, and registering lets the
    // context reach this surface later.
    context_ = sk_ref_sp(context->asDirectContext());
    origin_ = origin;
    canvas_.reset(new SkCanvas(target_, {width_, height_}, context));
    context_->registerSurface(this);
}

sk_sp<SkImage> SkSurface::makeImageSnapshot()
{
    // Flushing pushes pending cairo drawing into the pixels before the copy.
    cairo_surface_flush(target_);
    // The copy has its own stride, so rows are copied one at a time; a zero-size surface gives an
    // image with no rows copied.
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(copy);
        return nullptr;
    }
    unsigned char* dst = cairo_image_surface_get_data(copy);
    const int dstStride = cairo_image_surface_get_stride(copy);
    for (int y = 0; width_ > 0 && y < height_; ++y)
        std::memcpy(dst + size_t(y) * size_t(dstStride), static_cast<const uint8_t*>(pixels_) + size_t(y) * rowBytes_,
                    size_t(width_) * 4);
    // mark_dirty tells cairo that the data was written directly.
    cairo_surface_mark_dirty(copy);
    return sk_sp<SkImage>(new SkImage(copy));
}

void SkSurface::draw(SkCanvas* canvas, SkScalar x, SkScalar y, const SkSamplingOptions& sampling, const SkPaint* paint)
{
    // Drawing a surface into its own canvas is ignored.
    if (!canvas || canvas == canvas_.get()) return;
    cairo_surface_flush(target_);
    // A view of the pixels for this drawing only: drawImage keeps its own
    // reference while it needs them.
    const SkImage view(cairo_surface_reference(target_));
    canvas->drawImage(&view, x, y, sampling, paint);
}

bool SkSurface::peekPixels(SkPixmap* pixmap)
{
    if (!pixmap) return false;
    cairo_surface_flush(target_);
    // The pixmap points straight at the surface memory and always reports N32 premultiplied,
    // whatever color type was requested.
    pixmap->reset(SkImageInfo::MakeN32Premul(width_, height_), pixels_, rowBytes_);
    return true;
}

void SkSurface::uploadToTexture()
{
    // With no texture, or with zero width or height, there is nothing to upload.
    if (!texture_ || width_ == 0 || height_ == 0) return;
    cairo_surface_flush(target_);
    const uint8_t* rows = static_cast<const uint8_t*>(pixels_);
    size_t stride = rowBytes_;
    if (origin_ == kBottomLeft_GrSurfaceOrigin)
    {
        // Texture row 0 is the bottom of the picture.
        stride = size_t(width_) * 4;
        // flipped_ is kept between calls, so its buffer is reused on later uploads.
        flipped_.resize(stride * size_t(height_));
        for (int y = 0; y < height_; ++y)
            std::memcpy(flipped_.data() + size_t(height_ - 1 - y) * stride, rows + size_t(y) * rowBytes_, stride);
        rows = flipped_.data();
    }
    sk_cairo::uploadTexture(texture_, width_, height_, rows, stride);
}
