/*
 * Sets up an off-screen OpenGL 3.2 core context through GLX and uses it to copy a texture into a
 * framebuffer and read the pixels back. Create opens the X display, picks a frame-buffer
 * configuration that supports pbuffers, creates the context with an X error handler installed, and
 * makes the context current on a small pbuffer. It then builds the shader program and vertex array
 * that drawAndRead needs. On any failed check Create returns null with a message, and destroying
 * the half-built object releases whatever was already made. makeTexture and drawAndRead use
 * whatever context is current, so they belong on the thread that called Create, while the object
 * lives.
 */
#include "GLTestContext.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>
#include <GL/glxext.h>

namespace
{

// No vertex attributes are read; uv runs from 0 at the bottom of clip space, so texture row 0
// lands on framebuffer row 0.
const char* kVertexShader = R"(#version 150 core
out vec2 uv;
void main()
{
    // A triangle strip over the whole viewport from the vertex index.
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    uv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Copies the texel at uv unchanged, alpha included.
const char* kFragmentShader = R"(#version 150 core
in vec2 uv;
out vec4 colour;
uniform sampler2D image;
void main() { colour = texture(image, uv); }
)";

bool gXError = false;
// Installed only around context creation; returning 0 lets Xlib carry on after the error, and the
// flag tells Create that the request failed.
int recordXError(Display*, XErrorEvent*)
{
    gXError = true;
    return 0;
}

// Returns the shader name even when compilation fails, leaving only the info log, at most 1023
// characters, in error; the caller checks error after both shaders, so a second failure overwrites
// the first message.
GLuint compile(GLenum type, const char* source, std::string& error)
{
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = log;
    }
    return shader;
}

} // namespace

// Xlib and GLX handles are kept out of the header; a zero or null handle means not yet created,
// which the destructor relies on.
struct GLTestContext::Native
{
    Display* display = nullptr;
    GLXContext context = nullptr;
    GLXPbuffer pbuffer = 0;
};

std::unique_ptr<GLTestContext> GLTestContext::Create(std::string& error)
{
    // The object is built before any resource, so each early return frees what was made so far
    // through the destructor.
    std::unique_ptr<GLTestContext> gl(new GLTestContext());
    gl->native_ = std::make_unique<Native>();
    Native& n = *gl->native_;
    n.display = XOpenDisplay(nullptr);
    if (!n.display)
    {
        error = "no X display (run the GL tests under xvfb-run)";
        return nullptr;
    }
    // Eight bits per RGBA channel, usable with a pbuffer; the first matching configuration is
    // taken.
    const int configAttribs[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                                 GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_ALPHA_SIZE, 8, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(n.display, DefaultScreen(n.display), configAttribs, &count);
    if (!configs || count == 0)
    {
        error = "no GLX frame-buffer configuration with a pbuffer";
        return nullptr;
    }
    // Copied out before XFree releases the array that holds it.
    const GLXFBConfig config = configs[0];
    XFree(configs);
    const int contextAttribs[] = {GLX_CONTEXT_MAJOR_VERSION_ARB, 3, GLX_CONTEXT_MINOR_VERSION_ARB, 2,
                                  GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None};
    // A refused context arrives as an X error; record it instead of exiting.
    auto* previous = XSetErrorHandler(recordXError);
    gXError = false;
    // glXCreateContextAttribsARB is looked up at run time; if it is missing, the context stays
    // null and the error below is reported.
    const auto createContext = reinterpret_cast<PFNGLXCREATECONTEXTATTRIBSARBPROC>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
    if (createContext) n.context = createContext(n.display, config, nullptr, True, contextAttribs);
    // XSync makes the server report any error from the creation request now, while recordXError is
    // still installed.
    XSync(n.display, False);
    XSetErrorHandler(previous);
    if (!n.context || gXError)
    {
        error = "no OpenGL 3.2 core context";
        return nullptr;
    }
    // The 16×16 pbuffer only serves as the drawable that lets the context be current; drawAndRead
    // renders into its own framebuffer object.
    const int pbufferAttribs[] = {GLX_PBUFFER_WIDTH, 16, GLX_PBUFFER_HEIGHT, 16, None};
    n.pbuffer = glXCreatePbuffer(n.display, config, pbufferAttribs);
    if (!glXMakeContextCurrent(n.display, n.pbuffer, n.pbuffer, n.context))
    {
        error = "cannot make the context current";
        return nullptr;
    }

    const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader, error);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader, error);
    // error must be empty on entry, since any text in it at this point is taken as a compile
    // failure.
    if (!error.empty()) return nullptr;
    gl->program_ = glCreateProgram();
    glAttachShader(gl->program_, vs);
    glAttachShader(gl->program_, fs);
    glLinkProgram(gl->program_);
    // Shaders can be deleted once attached; the linked program keeps them alive.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(gl->program_, GL_LINK_STATUS, &linked);
    if (!linked)
    {
        error = "shader program does not link";
        return nullptr;
    }
    // A core profile needs a bound vertex array object to draw, even when no attributes are used.
    glGenVertexArrays(1, &gl->vertexArray_);
    return gl;
}

GLTestContext::~GLTestContext()
{
    // A Create that failed early leaves no display, and nothing else was made in that case.
    if (!native_ || !native_->display) return;
    Native& n = *native_;
    // GL objects can only be deleted while their context is current.
    if (n.context && glXGetCurrentContext() == n.context)
    {
        if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
        if (program_) glDeleteProgram(program_);
    }
    // Releases the context from this thread before it and the pbuffer are destroyed.
    glXMakeContextCurrent(n.display, None, None, nullptr);
    if (n.pbuffer) glXDestroyPbuffer(n.display, n.pbuffer);
    if (n.context) glXDestroyContext(n.display, n.context);
    XCloseDisplay(n.display);
}

unsigned GLTestContext::makeTexture(int width, int height, const uint32_t* pixels)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Max level 0 makes the single level complete without mipmaps; unpack alignment 4 matches rows
    // of 4-byte pixels, so rows are tight; with null pixels only storage is allocated.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

std::vector<uint32_t> GLTestContext::drawAndRead(unsigned texture, int width, int height)
{
    // A target texture with no data, used as the colour attachment; it is cleared below before
    // drawing.
    GLuint target = makeTexture(width, height);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    std::vector<uint32_t> pixels;
    // An incomplete framebuffer gives an empty vector instead of a read.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
    {
        glViewport(0, 0, width, height);
        // Blending is off, so texture alpha is written as it is rather than mixed with the cleared
        // zero pixels.
        glDisable(GL_BLEND);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program_);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Nearest filtering is set on the input texture too, so a texture made elsewhere is copied
        // texel for texel when the sizes match.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glUniform1i(glGetUniformLocation(program_, "image"), 0);
        glBindVertexArray(vertexArray_);
        // Four vertices form the strip built in the vertex shader.
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        pixels.resize(size_t(width) * size_t(height));
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // Reads width × height native-order pixels, starting from the bottom row.
        glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    }
    // The framebuffer and target texture are freed on each call; the input texture is not deleted.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &target);
    return pixels;
}
