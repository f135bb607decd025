#pragma once

#include "KRTGPUReleasable.h"

/**
 * An RGBA 8-bit GL texture drawn as one quad: a component's pixels or a
 * render target's colour buffer. Made, updated and released on the render
 * thread with the context current; the destructor makes no GL call.
 */
class KRTTexture : public KRTGPUReleasable
{
public:
    /** Allocates a `width` × `height` texture (no data), linear filtering,
        clamped edges; the 2-D texture binding is left as it was. */
    KRTTexture (int width, int height);

    /** Deletes the GL texture; a second call does nothing. */
    void Release() override;

    /** Replaces the whole image with `pixels` (width × height premultiplied
        pixels in the drawing layer's B, G, R, A byte order, row 0 on top) and
        places the texture's top-left corner at (x, y) target pixels. */
    void Update (const char* pixels, float x, float y);

    unsigned textureId = 0;
    KRTVec2 sourceOffset;   ///< first sampled texel
    int width = 0;
    int height = 0;
    KRTVec2 drawSize;       ///< quad size in target pixels
    KRTVec2 position;       ///< top-left corner in target pixels
    bool flipY = false;     ///< rows stored bottom-up (render-target colour buffers)
    float alpha = 1.0f;     ///< multiplies every premultiplied texel when drawn
};
