#include "KRTOpenGLHelpers.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

namespace KRTOpenGLHelpers
{
ScopedGLState::ScopedGLState (std::initializer_list<unsigned> enums)
{
    save (enums);
}

ScopedGLState::~ScopedGLState()
{
    if (active)
        restore();
}

void ScopedGLState::save (std::initializer_list<unsigned> enums)
{
    count = 0;
    for (unsigned e : enums)
    {
        if (count == (int) saved.size())
            break;
        GLint value = 0;
        glGetIntegerv (e, &value);
        saved[(size_t) count++] = { e, value };
    }
    std::sort (saved.begin(), saved.begin() + count);
    active = true;
}

void ScopedGLState::restore() const
{
    for (int i = 0; i < count; ++i)
    {
        const auto [e, raw] = saved[(size_t) i];
        const GLuint value = raw < 0 ? 0u : (GLuint) raw;
        switch (e)
        {
            case GL_TEXTURE_BINDING_2D: glBindTexture (GL_TEXTURE_2D, value); break;
            case GL_VERTEX_ARRAY_BINDING: glBindVertexArray (value); break;
            case GL_ARRAY_BUFFER_BINDING: glBindBuffer (GL_ARRAY_BUFFER, value); break;
            case GL_ELEMENT_ARRAY_BUFFER_BINDING: glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, value); break;
            case GL_FRAMEBUFFER_BINDING: glBindFramebuffer (GL_FRAMEBUFFER, value); break;
            default: break;
        }
    }
}

void ScopedGLState::clear() noexcept
{
    count = 0;
    active = false;
}
} // namespace KRTOpenGLHelpers
