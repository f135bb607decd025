/*
 * Performs the few OpenGL operations GPU surfaces need. It creates an RGBA8 texture, replaces its
 * contents from CPU memory holding BGRA-ordered bytes, deletes textures, and reads the current
 * context's version. createTexture and uploadTexture save the texture binding and the unpack state
 * they change and restore them afterwards, leaving the caller's GL state as it was.
 */
#include "GLUpload.h"

// This makes glext.h declare prototypes for functions beyond the base header, such as
// glBindBuffer, so they can be called directly.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

namespace sk_cairo
{

unsigned createTexture(int width, int height)
{
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // glGenTextures yields name 0 when it produced no texture.
    if (!texture) return 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With only level 0 in use, the texture is complete without mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // A null data pointer allocates storage only; uploadTexture fills it later.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    // An error here, such as no memory for the size, deletes the new texture and returns 0.
    if (glGetError() != GL_NO_ERROR)
    {
        glDeleteTextures(1, &texture);
        return 0;
    }
    return texture;
}

void uploadTexture(unsigned texture, int width, int height, const uint8_t* rows, size_t stride)
{
    GLint previousTexture = 0, previousBuffer = 0, alignment = 4, rowLength = 0, skipRows = 0, skipPixels = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &previousBuffer);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_UNPACK_SKIP_ROWS, &skipRows);
    glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &skipPixels);

    // With no unpack buffer bound, rows is read as client memory rather than as an offset into a
    // buffer.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The row length is counted in 4-byte pixels. A stride of 4096 gives 1024, so padding at the
    // end of each source row is skipped.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(stride / 4));
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, rows);

    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, skipRows);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipPixels);
    glBindTexture(GL_TEXTURE_2D, GLuint(previousTexture));
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(previousBuffer));
}

void deleteTextures(const unsigned* textures, int count)
{
    // An empty list makes no GL call.
    if (count > 0) glDeleteTextures(count, textures);
}

int currentGLVersion()
{
    // Without a current context the dispatch returns null.
    if (!glGetString(GL_VERSION)) return 0;
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // For example, version 4.6 gives 46. On a context that lacks these queries, both values stay
    // 0.
    return major * 10 + minor;
}

} // namespace sk_cairo
