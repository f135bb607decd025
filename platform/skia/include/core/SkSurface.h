#pragma once
// Pixel surfaces a canvas draws into: raster (memory) and GPU (texture).

#include "include/core/SkImage.h"
#include "include/core/SkImageInfo.h"
#include "include/core/SkPixmap.h"
#include "include/core/SkColorSpace.h"
#include "include/gpu/GrBackendSurface.h"
#include "include/gpu/GrTypes.h"

#include <memory>
#include <vector>

class GrDirectContext;
class GrRecordingContext;
class SkCanvas;
class SkPaint;
class SkSurfaceProps;

/// Owns a canvas and the pixels it draws into.
///
/// Every surface draws on the CPU into premultiplied pixels in the native
/// order (see the folder's notes). A GPU surface also has an OpenGL texture
/// that its context's flushAndSubmit fills from those pixels.
///
/// Zero-size surfaces are valid: their canvas draws nothing.
/// Threads: one thread at a time; GPU surfaces only on their context's thread.
class SkSurface : public SkRefCnt
{
public:
    ~SkSurface() override;

    /// Draws into the caller's pixels: `rowBytes` per row, at least 4 × width,
    /// a multiple of 4. RGBA and BGRA requests both get the native order.
    /// Null for other colour or alpha types, negative sizes, short rows, null
    /// pixels with a non-zero size, or sizes beyond 32767.
    static sk_sp<SkSurface> MakeRasterDirect(const SkImageInfo& info, void* pixels, size_t rowBytes,
                                             const SkSurfaceProps* props = nullptr);

    /// A GPU surface with a texture of its own (GL_RGBA8) on `context`.
    /// Multisampling is not used (drawing is anti-aliased on the CPU), so any
    /// sample count is accepted. Null when `context` is null or the info is
    /// unsupported, as for MakeRasterDirect.
    static sk_sp<SkSurface> MakeRenderTarget(GrRecordingContext* context, SkBudgeted budgeted,
                                             const SkImageInfo& info, int sampleCount = 0,
                                             GrSurfaceOrigin origin = kBottomLeft_GrSurfaceOrigin,
                                             const SkSurfaceProps* props = nullptr,
                                             bool shouldCreateWithMips = false);

    /// A GPU surface drawing into the caller's texture (not owned; it must
    /// outlive the surface). Null when `context` is null, the texture is
    /// invalid or the colour type unsupported.
    static sk_sp<SkSurface> MakeFromBackendTexture(GrRecordingContext* context,
                                                   const GrBackendTexture& texture,
                                                   GrSurfaceOrigin origin, int sampleCount,
                                                   SkColorType colorType,
                                                   sk_sp<SkColorSpace> colorSpace,
                                                   const SkSurfaceProps* props);

    int width() const { return width_; }
    int height() const { return height_; }
    /// The canvas drawing into this surface; owned by the surface.
    SkCanvas* getCanvas() { return canvas_.get(); }
    /// A copy of the current pixels as an image. Allocates.
    sk_sp<SkImage> makeImageSnapshot();
    /// Draws the current pixels onto `canvas` (another surface's) with their
    /// top-left corner at (x, y), under the canvas's matrix and clip, as
    /// drawImage draws an image; the pixels are read in place, not copied.
    void draw(SkCanvas* canvas, SkScalar x, SkScalar y, const SkSamplingOptions& sampling, const SkPaint* paint);
    void draw(SkCanvas* canvas, SkScalar x, SkScalar y, const SkPaint* paint = nullptr)
    {
        draw(canvas, x, y, SkSamplingOptions(), paint);
    }
    /// Points `pixmap` at the surface's pixels with the drawing so far
    /// finished, and returns true: every surface here, GPU surfaces too,
    /// draws into pixels the CPU can read. False for a null `pixmap`.
    bool peekPixels(SkPixmap* pixmap);

    /// For the GPU context: uploads the pixels into the texture (GL context
    /// current). Reuses a buffer for flipped rows; allocates when it grows.
    void uploadToTexture();
    /// A GPU surface's own flush: uploads this surface's pixels only (its
    /// context's flushAndSubmit uploads every surface of the context).
    /// Nothing for a raster surface. GL context current.
    void flushAndSubmit() { uploadToTexture(); }

private:
    SkSurface(int width, int height, void* pixels, size_t rowBytes, std::vector<uint8_t> ownPixels);

    static sk_sp<SkSurface> MakeChecked(const SkImageInfo& info, void* pixels, size_t rowBytes, bool own);
    void attach(GrRecordingContext* context, GrSurfaceOrigin origin);

    int width_;
    int height_;
    size_t rowBytes_;
    std::vector<uint8_t> ownPixels_;   // empty for caller-owned pixels
    void* pixels_;
    _cairo_surface* target_ = nullptr;
    std::unique_ptr<SkCanvas> canvas_;

    // GPU surfaces only.
    sk_sp<GrDirectContext> context_;
    unsigned texture_ = 0;
    bool ownsTexture_ = false;
    GrSurfaceOrigin origin_ = kTopLeft_GrSurfaceOrigin;
    std::vector<uint8_t> flipped_;
};
