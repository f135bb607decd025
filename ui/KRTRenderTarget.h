#pragma once

#include "KRTTexture.h"

#include <memory>

/**
 * Where the renderer draws: the window's framebuffer (not owned) or an
 * offscreen framebuffer with a colour texture, which a component group draws
 * into and which is then composited into the enclosing target. Render thread
 * with the context current; the destructor makes no GL call.
 */
class KRTRenderTarget : public KRTGPUReleasable
{
public:
    /** A target of `width` × `height` pixels whose top-left corner sits at
        `offset` in the enclosing target. With `ownFramebuffer` a new GL
        framebuffer is made now; otherwise the target stands for framebuffer
        `framebuffer` (the window's is 0). */
    KRTRenderTarget (bool ownFramebuffer, KRTVec2 offset, float width, float height, unsigned framebuffer = 0);

    /** Deletes an owned framebuffer and releases the colour texture. */
    void Release() override;

    /** (Re)makes the colour texture at the current size, placed at `offset`,
        attached to the framebuffer and marked bottom-up; nothing without a
        framebuffer. The framebuffer binding is left as it was. */
    void CreateTexture();

    unsigned framebufferId = 0;
    bool ownsFramebuffer = false;
    KRTVec2 offset;
    float width = 0.0f;
    float height = 0.0f;
    std::shared_ptr<KRTTexture> colourTexture;
};
