/*
 * Keeps one offscreen layer matched to a canvas's base-layer size. surfaceFor returns the cached
 * surface while the size holds; otherwise it rebuilds it as a GPU render target, or as a raster
 * surface over its own pixel array when not drawing on the GPU.
 */
#include "TLMOffscreenSurface.h"

#include "SkiaCanvasWithBackingTexture.h"

#include "include/core/SkCanvas.h"

SkSurface* TLMOffscreenSurface::surfaceFor (SkCanvas* canvas, const SkiaCanvasWithBackingTexture* backing)
{
    const SkISize size = canvas->getBaseLayerSize();
    if (surface != nullptr && surface->width() == size.width() && surface->height() == size.height())
        return surface.get();
    // Released before the empty-size return, so a canvas without pixels leaves no stale layer
    // behind.
    release();
    if (size.width() <= 0 || size.height() <= 0)
        return nullptr;
    if (backing != nullptr && backing->gpuDrawing && backing->isValid() && canvas->recordingContext() != nullptr)
    {
        const SkImageInfo info = SkImageInfo::Make (size.width(), size.height(), kBGRA_8888_SkColorType, kPremul_SkAlphaType);
        surface = SkSurface::MakeRenderTarget (canvas->recordingContext(), SkBudgeted::kNo, info, 4, kBottomLeft_GrSurfaceOrigin);
        if (surface == nullptr)
            surface = SkSurface::MakeRenderTarget (canvas->recordingContext(), SkBudgeted::kNo, info, 0, kBottomLeft_GrSurfaceOrigin);
    }
    else
    {
        // Four bytes a pixel: 200 × 100 gives 800-byte rows and 80000 bytes in all.
        const size_t rowBytes = (size_t) size.width() * 4;
        pixels.allocateArray ((unsigned) (rowBytes * (size_t) size.height()));
        surface = SkSurface::MakeRasterDirect (
            SkImageInfo::Make (size.width(), size.height(), kRGBA_8888_SkColorType, kPremul_SkAlphaType), pixels.data(), rowBytes);
    }
    return surface.get();
}

void TLMOffscreenSurface::release()
{
    // The raster surface writes straight into pixels, so it is dropped before its memory.
    surface = nullptr;
    pixels.allocateArray (0);
}
