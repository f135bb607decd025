/*
 * Builds shader programs from GLSL texts that carry no version line, deletes them, and saves and
 * restores a few GL bindings. `BuildProgram` prefixes a version line chosen from the context's
 * GLSL version. It compiles each stage through `compile`, links them, and reports failures through
 * `Failure`, whose logged flag belongs to the caller. `ScopedGLState` reads up to eight integer
 * states on `save` and rebinds the known binding enums on `restore`. Its destructor calls
 * `restore` only while it is active.
 */
#include "KRTOpenGLHelpers.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// GLSL 3.30 where the context has it; a 3.2 core context only promises 1.50,
// which the toolkit's texts need nothing beyond.
std::string versionLine()
{
    // The string may be null without a usable context; `atof` reads only the leading number, so a
    // text like "4.60 core" gives 4.6.
    const auto* text = reinterpret_cast<const char*> (glGetString (GL_SHADING_LANGUAGE_VERSION));
    const double version = text != nullptr ? std::atof (text) : 0.0;
    return version >= 3.3 ? "\n        #version 330 core" : "\n        #version 150 core";
}

struct Failure
{
    // Names the program in the log message.
    const char* owner;
    std::atomic<bool>& logged;

    // True when `object` did not reach `status` (read with `get`); the first
    // such failure is written with GL's reason (`infoLog`), later ones would
    // only repeat it.
    bool failed (const char* what, GLuint object, GLenum status, void (*get) (GLuint, GLenum, GLint*),
                 void (*infoLog) (GLuint, GLsizei, GLsizei*, GLchar*)) const
    {
        GLint ok = GL_FALSE;
        get (object, status, &ok);
        if (ok == GL_TRUE)
            return false;
        // `exchange` sets the flag and returns the old value, so only the first failure among all
        // builds sharing this flag is printed.
        if (! logged.exchange (true))
        {
            // Zero-filled, fixed-size buffer; GL truncates a longer log to fit.
            char reason[1024] = {};
            infoLog (object, sizeof reason, nullptr, reason);
            std::fprintf (stderr, "%s: %s failed, drawing nothing: %s\n", owner, what, reason);
        }
        return true;
    }
};

GLuint compile (GLenum type, const std::string& text, const Failure& failure)
{
    const GLuint shader = glCreateShader (type);
    const char* source = text.c_str();
    glShaderSource (shader, 1, &source, nullptr);
    glCompileShader (shader);
    // A failed shader is deleted here, and 0 tells `BuildProgram` not to link.
    if (failure.failed ("shader compile", shader, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog))
    {
        glDeleteShader (shader);
        return 0;
    }
    return shader;
}
} // namespace

namespace KRTOpenGLHelpers
{
ScopedGLState::ScopedGLState (std::initializer_list<unsigned> enums)
{
    save (enums);
}

ScopedGLState::~ScopedGLState()
{
    // A cleared or never-saved state restores nothing.
    if (active)
        restore();
}

void ScopedGLState::save (std::initializer_list<unsigned> enums)
{
    count = 0;
    for (unsigned e : enums)
    {
        // Enums beyond the eighth are not saved.
        if (count == (int) saved.size())
            break;
        GLint value = 0;
        glGetIntegerv (e, &value);
        saved[(size_t) count++] = { e, value };
    }
    // Pairs compare by enum first, which gives `restore` its ascending enum order.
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

unsigned BuildProgram (const char* owner, const char* vertexBody, const char* fragmentBody, std::atomic<bool>& failureLogged)
{
    const Failure failure { owner, failureLogged };
    const std::string version = versionLine();
    // Both stages are compiled even when the first fails, so each failure is checked; only the
    // first is printed.
    const GLuint vertex = compile (GL_VERTEX_SHADER, version + vertexBody, failure);
    const GLuint fragment = compile (GL_FRAGMENT_SHADER, version + fragmentBody, failure);
    GLuint program = 0;
    if (vertex != 0 && fragment != 0)
    {
        program = glCreateProgram();
        glAttachShader (program, vertex);
        glAttachShader (program, fragment);
        glLinkProgram (program);
        if (failure.failed ("shader link", program, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog))
        {
            glDeleteProgram (program);
            program = 0;
        }
    }
    // `glDeleteShader` ignores 0, so failed stages pass through here too. Shaders that are still
    // attached stay alive until the program itself is deleted.
    glDeleteShader (vertex);
    glDeleteShader (fragment);
    return program;
}

void DeleteProgram (unsigned program)
{
    if (program == 0)
        return;
    GLint current = 0;
    glGetIntegerv (GL_CURRENT_PROGRAM, &current);
    // Cast to compare with the unsigned name.
    if ((GLuint) current == program)
        glUseProgram (0);
    glDeleteProgram (program);
}
} // namespace KRTOpenGLHelpers
