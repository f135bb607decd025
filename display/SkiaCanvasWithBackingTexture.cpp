#include "SkiaCanvasWithBackingTexture.h"

#include "TLMSketch.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkSurface.h"
#include "include/gpu/GrBackendSurface.h"
#include "include/gpu/GrDirectContext.h"
#include "include/gpu/gl/GrGLTypes.h"

#include <chrono>
#include <cmath>
#include <cstring>

namespace
{
constexpr unsigned glTexture2D = 0x0DE1;  // GL_TEXTURE_2D
constexpr unsigned glRGBA8 = 0x8058;      // GL_RGBA8

// Restores the canvas however the background drawing ends.
struct CanvasSave
{
    explicit CanvasSave (SkCanvas* c) : canvas (c), count (c->save()) {}
    ~CanvasSave() { canvas->restoreToCount (count); }
    SkCanvas* canvas;
    int count;
};
} // namespace

std::shared_ptr<SkiaCanvasWithBackingTexture> SkiaCanvasWithBackingTexture::make (juce::Rectangle<float> bounds, float s,
                                                                                bool gpuDrawing, sk_sp<GrDirectContext> gpuContext)
{
    std::shared_ptr<SkiaCanvasWithBackingTexture> b (new SkiaCanvasWithBackingTexture());
    const float x = bounds.getX() * s, y = bounds.getY() * s;
    b->originX = std::floor (x);
    b->originY = std::floor (y);
    const int width = (int) std::ceil (x + bounds.getWidth() * s - b->originX);
    const int height = (int) std::ceil (y + bounds.getHeight() * s - b->originY);
    b->drawingArea = { 0.0f, 0.0f, x - b->originX + bounds.getWidth() * s, y - b->originY + bounds.getHeight() * s };
    if (width <= 0 || height <= 0)
        return b;

    b->texture = std::make_shared<KRTTexture> (width, height);
    b->texture->position = { b->originX, b->originY };
    const SkImageInfo info = SkImageInfo::MakeN32Premul (width, height);
    b->gpuDrawing = gpuDrawing && gpuContext != nullptr;
    if (b->gpuDrawing)
    {
        b->gpuContext = std::move (gpuContext);
        GrGLTextureInfo gl;
        gl.fTarget = glTexture2D;
        gl.fID = b->texture->textureId;
        gl.fFormat = glRGBA8;
        const GrBackendTexture backend (width, height, GrMipmapped::kNo, gl);
        b->surface = SkSurface::MakeFromBackendTexture (b->gpuContext.get(), backend, kTopLeft_GrSurfaceOrigin, 1,
                                                        kRGBA_8888_SkColorType, nullptr, nullptr);
    }
    else
    {
        b->pixels.allocateArray ((unsigned) (width * height * 4));
        std::memset (b->pixels.data(), 0, b->pixels.size());
        b->surface = SkSurface::MakeRasterDirect (info, b->pixels.data(), (size_t) width * 4);
    }
    if (b->surface != nullptr)
    {
        SkCanvas* canvas = b->surface->getCanvas();
        canvas->translate (x - b->originX, y - b->originY);
        canvas->scale (s, s);
    }
    return b;
}

SkiaCanvasWithBackingTexture::~SkiaCanvasWithBackingTexture()
{
    gpuContext.reset();
    pixels = TLMArray<char>();
    texture.reset();
    surface.reset();
}

bool SkiaCanvasWithBackingTexture::isValid() const noexcept
{
    const bool drawable = texture != nullptr && surface != nullptr && surface->getCanvas() != nullptr;
    return drawable && (gpuDrawing ? gpuContext != nullptr : pixels.size() > 0);
}

void SkiaCanvasWithBackingTexture::updateSkia (TLMSketch* sketch)
{
    if (! isValid())
        return;
    float& cost = sketch->drawingCost;
    if (cost >= costLimitMs)
    {
        // Too dear to draw every frame: wait a frame while the mean decays.
        cost *= sketch->costSmoothing;
        return;
    }
    SkCanvas* canvas = surface->getCanvas();
    canvas->clear (SK_ColorTRANSPARENT);
    const auto start = std::chrono::steady_clock::now();
    if (gpuDrawing)
        gpuContext->resetContext();
    {
        const CanvasSave saved (canvas);
        sketch->updateSkiaBackground (canvas);
    }
    // The surface's own flush: the context's would upload every sketch's
    // backing again for each one redrawn.
    if (gpuDrawing)
        surface->flushAndSubmit();
    else
        texture->Update (pixels.data(), originX, originY);
    const float elapsed = (float) std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now() - start).count() * 1e-6f;
    cost = foldCost (cost, elapsed, sketch->costSmoothing);
    sketch->needsRedraw = false;
}

void SkiaCanvasWithBackingTexture::releaseResources()
{
    surface.reset();
    if (texture != nullptr)
    {
        texture->Release();
        texture.reset();
    }
    if (gpuDrawing)
        gpuContext.reset();
    else
        pixels = TLMArray<char>();
}
