#pragma once

#include "vector/TLMArray.h"

#include "include/core/SkRefCnt.h"
#include "include/core/SkSurface.h"

class SkCanvas;
class SkiaCanvasWithBackingTexture;

/**
 * A layer of a sketch's own, the pixel size of the sketch's canvas, that a
 * widget draws into before compositing it onto that canvas: a GPU render
 * target (4 samples, else none) when the sketch's backing draws on the GPU,
 * otherwise memory aligned for the vector kernels.
 *
 * Render thread only. It is made on first use and again only when the
 * canvas's size changes, so drawing into it does not allocate otherwise.
 */
class TLMOffscreenSurface
{
public:
    /** The layer for `canvas` (a sketch's canvas) drawn through `backing`
        (the sketch's, or null): made when there is none or its size differs
        from the canvas's base layer. Null when the canvas has no pixels or
        no layer can be made. */
    SkSurface* surfaceFor (SkCanvas* canvas, const SkiaCanvasWithBackingTexture* backing);

    /** Drops the layer and its memory. */
    void release();

    /** True while a layer exists. */
    bool exists() const noexcept { return surface != nullptr; }

private:
    sk_sp<SkSurface> surface;
    TLMArray<char> pixels;  ///< the memory layer's pixels; empty for a GPU layer
};
