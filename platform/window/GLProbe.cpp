/*
 * Probes what OpenGL an X server gives a window by making the context the toolkit would, then
 * dropping it. version() checks GLX on the server and the client, picks a framebuffer
 * configuration, and builds a context. It makes that context current on a throwaway 1x1 window to
 * read GL_VERSION, then restores the thread's previous context and destroys what it made. Each
 * failure stops the chain and leaves a reason in missing; everything runs under an error trap held
 * for the whole call.
 */
#include "window/GLProbe.h"

#include "window/XErrorTrap.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <GL/glxext.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

namespace
{
// The configurations a window's context can use: with no multisampling
// first, then with any, as the toolkit looks for them.
GLXFBConfig chooseConfig (Display* display, const TLMGLProbe::Format& format)
{
    for (const bool noSamples : { true, false })
    {
        std::vector<int> attributes { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DOUBLEBUFFER, True,
                                      GLX_RED_SIZE, format.colourBits, GLX_GREEN_SIZE, format.colourBits,
                                      GLX_BLUE_SIZE, format.colourBits, GLX_ALPHA_SIZE, format.alphaBits,
                                      GLX_DEPTH_SIZE, format.depthBits, GLX_STENCIL_SIZE, format.stencilBits };
        if (noSamples)
            attributes.insert (attributes.end(), { GLX_SAMPLE_BUFFERS, 0, GLX_SAMPLES, 0 });
        attributes.push_back (None);
        int count = 0;
        GLXFBConfig* configs = glXChooseFBConfig (display, DefaultScreen (display), attributes.data(), &count);
        // The first entry is taken, the one glXChooseFBConfig ranks best; the list is freed
        // whether or not a config came back.
        const GLXFBConfig chosen = configs != nullptr && count > 0 ? configs[0] : nullptr;
        if (configs != nullptr)
            XFree (configs);
        if (chosen != nullptr)
            return chosen;
    }
    return nullptr;
}

GLXContext makeContext (Display* display, GLXFBConfig config, int major, int minor)
{
    using CreateWithAttributes = GLXContext (*) (Display*, GLXFBConfig, GLXContext, Bool, const int*);
    // The attribute-based creator is an extension entry point, so it is looked up at run time;
    // null sends the call to the legacy path.
    const auto create = reinterpret_cast<CreateWithAttributes> (
        glXGetProcAddressARB (reinterpret_cast<const GLubyte*> ("glXCreateContextAttribsARB")));
    GLXContext context = nullptr;
    if (create != nullptr)
    {
        const int attributes[] = { GLX_CONTEXT_MAJOR_VERSION_ARB, major, GLX_CONTEXT_MINOR_VERSION_ARB, minor,
                                   GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None };
        context = create (display, config, nullptr, True, attributes);
    }
    // Without the extension, or when the core request fails, a plain direct-rendering context of
    // the default version is made instead.
    if (context == nullptr)
        context = glXCreateNewContext (display, config, GLX_RGBA_TYPE, nullptr, True);
    return context;
}
} // namespace

std::string TLMGLProbe::version (void* toolkitDisplay, const Format& format, int major, int minor, std::string& missing)
{
    auto* const display = static_cast<Display*> (toolkitDisplay);
    missing.clear();
    if (display == nullptr)
    {
        missing = "no X display";
        return {};
    }
    // The connection stays locked, as the toolkit locks it around its own
    // GLX calls. A server that cannot give the context answers with an
    // error, which must not reach the host's handler: it may end the host.
    const TLMXErrorTrap trap (display);
    std::string text;
    int opcode = 0, event = 0, error = 0, errorBase = 0, eventBase = 0;
    // The server side is checked before the client library, so the reason names which one is
    // lacking.
    if (! XQueryExtension (display, "GLX", &opcode, &event, &error))
        missing = "the X server has no GLX";
    // The server offers GLX, yet the library that speaks it for this server
    // (the driver's) could not be loaded: the dispatch library then names
    // no vendor for the client.
    else if (! glXQueryExtension (display, &errorBase, &eventBase) || glXGetClientString (display, GLX_VENDOR) == nullptr)
        missing = "the OpenGL driver could not be loaded";
    else if (const GLXFBConfig config = chooseConfig (display, format); config == nullptr)
        missing = "no framebuffer configuration for the window";
    else if (const GLXContext context = makeContext (display, config, major, minor); context == nullptr)
        missing = "no OpenGL context could be made";
    else
    {
        // The context is made current on a 1x1 window of the config's visual that is never mapped;
        // without a visual no window is made, and the probe reports it could not make the context
        // current.
        XVisualInfo* const visual = glXGetVisualFromFBConfig (display, config);
        Window window = 0;
        if (visual != nullptr)
        {
            XSetWindowAttributes attributes {};
            attributes.colormap = XCreateColormap (display, DefaultRootWindow (display), visual->visual, AllocNone);
            window = XCreateWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, visual->depth, InputOutput, visual->visual,
                                    CWColormap, &attributes);
            XFreeColormap (display, attributes.colormap);
            XFree (visual);
        }
        // The thread's current binding is saved so the caller's context, if any, is put back after
        // the probe.
        Display* const previousDisplay = glXGetCurrentDisplay();
        const GLXContext previous = glXGetCurrentContext();
        const GLXDrawable previousDraw = glXGetCurrentDrawable(), previousRead = glXGetCurrentReadDrawable();
        if (window != 0 && glXMakeContextCurrent (display, window, window, context))
        {
            if (const auto* reported = reinterpret_cast<const char*> (glGetString (GL_VERSION)))
                text = reported;
            else
                missing = "the OpenGL context reports no version";
        }
        else
            missing = "no OpenGL context could be made current";
        // With no previous context, the probe's own is released instead, so it is no longer
        // current when destroyed.
        if (previous != nullptr)
            glXMakeContextCurrent (previousDisplay, previousDraw, previousRead, previous);
        else
            glXMakeContextCurrent (display, None, None, nullptr);
        glXDestroyContext (display, context);
        if (window != 0)
            XDestroyWindow (display, window);
    }
    // Empty on every failure branch; missing stays empty only when a version was read. The trap's
    // destructor runs after this, so errors from the teardown are kept too.
    return text;
}
