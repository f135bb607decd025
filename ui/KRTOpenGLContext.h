#pragma once

#include "KRTGPUReleasable.h"

#include <juce_graphics/juce_graphics.h>

class KRTRenderer;

namespace KRTOpenGLContext
{
/**
 * The program that draws the framework-rendered components' image over the
 * toolkit: made on first use, kept by the renderer among its GPU objects and
 * freed with them by `KRTRenderer::ReleaseAll`. The destructor makes no GL
 * call, so the program may die on any thread once released.
 */
class OverlayOffsetShaderProgram : public KRTGPUReleasable
{
public:
    /** Builds the program and its vertex array on the first call only; true
        when they are there to draw with. A failed build was logged and is not
        tried again; after `Release` this stays false. Render thread with the
        context current. */
    bool Prepare();

    /** Deletes the program and the vertex array; a second call does nothing.
        Render thread with the context current. */
    void Release() override;

    unsigned program = 0;
    unsigned vertexArray = 0;  ///< a core profile draws nothing without one
    int position = -1;         ///< attribute: a corner in context pixels, y downward
    int screenSize = -1;       ///< uniform: context width and height in pixels
    int imageTexture = -1;     ///< uniform: texture unit of the image (0)
    int textureBounds = -1;    ///< uniform: the anchor rectangle x, y, width, height
    int vOffset = -1;          ///< uniform: the image's offset in texture units

private:
    bool built = false;
};

/**
 * Draws the currently bound 2D texture (premultiplied, rows bottom-up as a
 * framebuffer leaves them) over `targetClipArea` of a `contextWidth` ×
 * `contextHeight` pixel context, y downward: the texture spans
 * `anchorPosAndTextureSize`, shifted by (`offsetX`, `offsetY`) texture units
 * (positive x moves the image right). Blending is left enabled with factors
 * 1 and one-minus-source-alpha; the depth test and the vertex-array binding
 * are left as they were, the program and the array buffer unbound. Nothing is drawn when either size is not positive or the
 * program could not be made. The program is `renderer`'s, made on first
 * use. Render thread with the context current; makes and deletes one small
 * buffer per call.
 */
void copyTextureOffset (KRTRenderer& renderer, const juce::Rectangle<int>& targetClipArea,
                        const juce::Rectangle<int>& anchorPosAndTextureSize, int contextWidth, int contextHeight,
                        float offsetX, float offsetY);
} // namespace KRTOpenGLContext
