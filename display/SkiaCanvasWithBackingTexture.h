#pragma once

#include "KRTTexture.h"
#include "vector/TLMArray.h"

#include "include/core/SkRefCnt.h"
#include "include/gpu/GrDirectContext.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>

class SkSurface;
class TLMSketch;

/**
 * A sketch's Skia surface together with the GL texture it ends up in. With
 * memory drawing the surface draws into an aligned pixel array that is
 * uploaded into the texture after each redraw; with GPU drawing it draws into
 * the texture through the owner's GPU context.
 *
 * Render thread with the GL context current, for every operation including
 * `make` and `releaseResources`; the destructor makes no GL call.
 */
class SkiaCanvasWithBackingTexture
{
public:
    /** A backing for a sketch at `bounds` (base units) drawn at `scale` pixels
        per unit: the texture is ceil(x·s + w·s − floor(x·s)) × ceil(y·s + h·s −
        floor(y·s)) pixels, its origin the sketch's corner rounded down, and
        the canvas is translated and scaled so that the sketch draws in its
        own base units. GPU drawing needs `gpuContext`; without one the
        backing draws into memory. Allocates; makes a GL texture. */
    static std::shared_ptr<SkiaCanvasWithBackingTexture> make (juce::Rectangle<float> bounds, float scale, bool gpuDrawing,
                                                               sk_sp<GrDirectContext> gpuContext);

    ~SkiaCanvasWithBackingTexture();

    /** Draws `sketch`'s background into the backing when it is valid and its
        mean drawing cost is below 1/240 s, or whatever the cost when the
        backing holds no drawing yet (a new backing, at a new scale: the
        window would show its place empty); otherwise the cost decays by the
        sketch's smoothing factor for each nominal frame (1/60 s) that
        `frameSeconds`, the time this frame stands for, holds: over all but
        the last first, drawing when that brought it below the limit, else
        over the last too, and the sketch stays marked for a later frame.
        Slow frames thus keep a sketch waiting no longer than frames at 60 a
        second would. Clears the sketch's redraw mark once drawn. Only the
        pixels that differ from what the texture holds are uploaded (their
        bounding box); a drawing that changed nothing leaves the texture and
        its stamp alone. What `updateSkiaBackground` throws passes through
        (the canvas is restored first). Render thread, context current. */
    void updateSkia (TLMSketch* sketch, float frameSeconds);

    /** Drops the surface and the GL texture (released), then the GPU context
        (GPU drawing) or the pixels (memory drawing). Render thread, context
        current. */
    void releaseResources();

    /** With GPU drawing: a context, a texture and a surface; with memory
        drawing: a texture, a surface and pixels. */
    bool isValid() const noexcept;

    /** The drawing cost at or above which a redraw waits (1/240 s), ms. */
    static constexpr float costLimitMs = 4.1666665f;
    /** The running mean after a draw that took `elapsedMs`. */
    static float foldCost (float cost, float elapsedMs, float smoothing) noexcept
    {
        return (cost - elapsedMs) * smoothing + elapsedMs;
    }

    bool gpuDrawing = false;
    float originX = 0.0f;               ///< the sketch's top-left corner in pixels, rounded down
    float originY = 0.0f;
    juce::Rectangle<float> drawingArea; ///< (0, 0) to the fractional origin plus the scaled size
    sk_sp<SkSurface> surface;
    std::shared_ptr<KRTTexture> texture;
    TLMArray<char> pixels;              ///< memory drawing: width × height × 4 bytes
    sk_sp<GrDirectContext> gpuContext;  ///< GPU drawing only

private:
    SkiaCanvasWithBackingTexture() = default;
    /** The bounding box (texture pixels, row 0 on top) of the pixels of
        `drawn` (the texture's size, rows packed) that differ from `shown`,
        which then holds them; the whole texture the first time. */
    juce::Rectangle<int> takeChanges (const char* drawn);

    TLMArray<char> shown;               ///< the pixels the texture holds
    bool shownValid = false;
    bool drawnOnce = false;             ///< the texture holds a drawing of the sketch
};
