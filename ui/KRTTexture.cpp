#include "KRTTexture.h"

#include "KRTOpenGLHelpers.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

KRTTexture::KRTTexture (int w, int h)
    : width (w), height (h)
{
    drawSize = { (float) w, (float) h };
    KRTOpenGLHelpers::ScopedGLState binding { GL_TEXTURE_BINDING_2D };
    GLuint name = 0;
    glGenTextures (1, &name);
    textureId = name;
    glBindTexture (GL_TEXTURE_2D, name);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
}

void KRTTexture::Release()
{
    if (textureId == 0)
        return;
    const GLuint name = textureId;
    glDeleteTextures (1, &name);
    textureId = 0;
}

void KRTTexture::Update (const char* pixels, float x, float y)
{
    KRTOpenGLHelpers::ScopedGLState binding { GL_TEXTURE_BINDING_2D };
    glBindTexture (GL_TEXTURE_2D, textureId);
    glTexSubImage2D (GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    position = { x, y };
}
