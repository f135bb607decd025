/*
 * Holds one sketch's drawing surface and the GL texture it lands in. make aligns the scaled bounds
 * to whole pixels and wraps either the texture, through a GPU context, or a zeroed memory array in
 * a Skia surface whose canvas works in base units. Each frame, updateSkia may hold a costly sketch
 * back; otherwise it clears and redraws, sends on the changed pixels, and folds the time taken
 * into the running cost. releaseResources frees the GL side and resets the pixel copy and the
 * drawn mark, so the next drawing uploads everything whatever it costs.
 */
#include "SkiaCanvasWithBackingTexture.h"

#include "TLMFrameTimer.h"
#include "TLMSketch.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkPixmap.h"
#include "include/core/SkSurface.h"
#include "include/gpu/GrBackendSurface.h"
#include "include/gpu/GrDirectContext.h"
#include "include/gpu/gl/GrGLTypes.h"

#include <algorithm>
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
    // Saving in the constructor and restoring to that count in the destructor undoes every save
    // and transform the drawing left, also when it throws.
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
    // Example: x = 10.3, width 20 and scale 2 give x·s = 20.6, originX = 20 and a width of
    // ceil(20.6 + 40 − 20) = 41 pixels; the drawing area spans 40.6, and the canvas is shifted by
    // the leftover 0.6.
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
        // Skia returns a null surface when it cannot wrap the texture; isValid then fails and
        // nothing is drawn.
        b->surface = SkSurface::MakeFromBackendTexture (b->gpuContext.get(), backend, kTopLeft_GrSurfaceOrigin, 1,
                                                        kRGBA_8888_SkColorType, nullptr, nullptr);
    }
    else
    {
        b->pixels.allocateArray ((unsigned) (width * height * 4));
        std::memset (b->pixels.data(), 0, b->pixels.size());
        b->surface = SkSurface::MakeRasterDirect (info, b->pixels.data(), (size_t) width * 4);
    }
    b->shown.allocateArray ((unsigned) (width * height * 4));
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
    shown = TLMArray<char>();
    texture.reset();
    surface.reset();
}

bool SkiaCanvasWithBackingTexture::isValid() const noexcept
{
    const bool drawable = texture != nullptr && surface != nullptr && surface->getCanvas() != nullptr;
    return drawable && (gpuDrawing ? gpuContext != nullptr : pixels.size() > 0);
}

void SkiaCanvasWithBackingTexture::updateSkia (TLMSketch* sketch, float frameSeconds)
{
    if (! isValid())
        return;
    float& cost = sketch->drawingCost;
    if (cost >= costLimitMs && drawnOnce)
    {
        // Too dear to draw every frame: the mean decays while the sketch
        // waits, by the nominal frames this frame stands for. All but the
        // last of them have passed before it: a sketch that frames at the
        // nominal rate would have drawn by now is drawn.
        const float frames = std::max (frameSeconds, 0.0f) * TLMFrameTimer::nominalFramesPerSecond;
        // Example: at 30 frames a second, frames = 2, so the cost first decays by one smoothing
        // step; if it is still at or over the limit, it decays by one more and the sketch waits.
        // At 120 a second, frames = 0.5: the first exponent is 0 and the second 0.5.
        cost *= std::pow (sketch->costSmoothing, std::max (frames - 1.0f, 0.0f));
        if (cost >= costLimitMs)
        {
            cost *= std::pow (sketch->costSmoothing, std::min (frames, 1.0f));
            // needsRedraw stays set, so the sketch is offered again next frame.
            return;
        }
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
    // Only what the drawing changed goes to the texture (a background
    // redrawn as it was costs no upload and no composite). Where the pixels
    // cannot be read, the surface's own flush uploads them all: the
    // context's would upload every sketch's backing again for each one redrawn.
    SkPixmap drawn;
    // The row-pitch and height checks make sure the pixels are packed as takeChanges and the
    // texture expect.
    if (surface->peekPixels (&drawn) && drawn.rowBytes() == (size_t) texture->width * 4 && drawn.height() == texture->height)
        texture->UpdateArea (static_cast<const char*> (drawn.addr()), takeChanges (static_cast<const char*> (drawn.addr())));
    else if (gpuDrawing)
    {
        surface->flushAndSubmit();
        texture->contentChanged();
    }
    else
        texture->Update (pixels.data(), originX, originY);
    const float elapsed = (float) std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now() - start).count() * 1e-6f;
    // foldCost is cost·smoothing + elapsed·(1 − smoothing): a cost of 5 ms, a draw of 3 ms and
    // smoothing 0.9 give 4.8 ms.
    cost = foldCost (cost, elapsed, sketch->costSmoothing);
    sketch->needsRedraw = false;
    drawnOnce = true;
}

juce::Rectangle<int> SkiaCanvasWithBackingTexture::takeChanges (const char* drawn)
{
    const int width = texture->width, height = texture->height;
    const std::size_t rowBytes = (std::size_t) width * 4;
    if (shown.size() != rowBytes * (std::size_t) height)
        return { width, height };
    char* const held = shown.data();
    if (! shownValid)
    {
        std::memcpy (held, drawn, shown.size());
        shownValid = true;
        return { width, height };
    }

    // The rows that differ, then the columns of those rows that do.
    int top = height, bottom = 0, left = width, right = 0;
    for (int y = 0; y < height; ++y)
    {
        const std::size_t row = (std::size_t) y * rowBytes;
        if (std::memcmp (held + row, drawn + row, rowBytes) == 0)
            continue;
        top = std::min (top, y);
        bottom = y + 1;
        const auto differs = [&] (int x) { return std::memcmp (held + row + (std::size_t) x * 4, drawn + row + (std::size_t) x * 4, 4) != 0; };
        int first = 0;
        // Only columns outside the box found so far are searched, from the left up to its left
        // edge and from the right down to its right edge. Example: rows 3 and 5 differ at pixels
        // 10–12 and at pixel 4, giving x 4, y 3, width 9, height 3.
        while (first < left && ! differs (first))
            ++first;
        int last = width;
        while (last > right && ! differs (last - 1))
            --last;
        left = std::min (left, first);
        right = std::max (right, last);
        // Only differing rows are copied, so the copy matches what the texture holds after the
        // upload.
        std::memcpy (held + row, drawn + row, rowBytes);
    }
    if (top >= bottom)
        return {};
    return { left, top, right - left, bottom - top };
}

void SkiaCanvasWithBackingTexture::releaseResources()
{
    surface.reset();
    shown = TLMArray<char>();
    // Cleared so that a new texture and copy start with a full upload and a drawing made
    // regardless of cost.
    shownValid = false;
    drawnOnce = false;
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
