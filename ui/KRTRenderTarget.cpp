/*
 * Creates or adopts the GL framebuffer behind a render target and attaches a freshly sized colour
 * texture to it as colour attachment 0.
 */
#include "KRTRenderTarget.h"

#include "KRTOpenGLHelpers.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

KRTRenderTarget::KRTRenderTarget (bool ownFramebuffer, KRTVec2 at, float w, float h, unsigned framebuffer)
    : framebufferId (framebuffer), ownsFramebuffer (ownFramebuffer), offset (at), width (w), height (h)
{
    // Only an owned target generates a framebuffer; a borrowed one keeps the id it was given.
    if (ownFramebuffer)
    {
        GLuint name = 0;
        glGenFramebuffers (1, &name);
        framebufferId = name;
    }
}

void KRTRenderTarget::Release()
{
    // A borrowed framebuffer is never deleted, and zeroing the id makes a second Release skip it.
    if (ownsFramebuffer && framebufferId != 0)
    {
        const GLuint name = framebufferId;
        glDeleteFramebuffers (1, &name);
        framebufferId = 0;
    }
    if (colourTexture != nullptr)
    {
        colourTexture->Release();
        colourTexture.reset();
    }
}

void KRTRenderTarget::CreateTexture()
{
    if (framebufferId == 0)
        return;
    // Restores the framebuffer binding on scope exit, so binding ours below stays local.
    KRTOpenGLHelpers::ScopedGLState binding { GL_FRAMEBUFFER_BINDING };
    if (colourTexture != nullptr)
    {
        colourTexture->Release();
        colourTexture.reset();
    }
    // The size is truncated to whole pixels, so 100.7 wide gives 100.
    colourTexture = std::make_shared<KRTTexture> ((int) width, (int) height);
    colourTexture->position = offset;
    glBindFramebuffer (GL_FRAMEBUFFER, framebufferId);
    glFramebufferTexture2D (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colourTexture->textureId, 0);
    colourTexture->flipY = true;
}
