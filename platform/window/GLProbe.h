#pragma once

#include <string>

namespace TLMGLProbe
{
/** The framebuffer a window's GL context asks for: bits per colour channel,
    alpha, depth and stencil bits, double-buffered RGBA, no multisampling. */
struct Format
{
    int colourBits = 8, alphaBits = 8, depthBits = 16, stencilBits = 0;
};

/** What OpenGL the X server of `toolkitDisplay` (the toolkit's connection,
    an Xlib `Display*`) gives a window that asks for `format` and an OpenGL
    `major`.`minor` core context, as the toolkit asks for them (a context of
    the default version when the core one cannot be had): the version text
    of such a context, read once it was made current. Empty when there is
    none, and then `missing` says why: the server has no GLX, the OpenGL
    driver could not be loaded, no framebuffer configuration matches, or
    no context could be made (or made current). Nothing is left of the
    context; the calling thread's current context, if any, is current
    again. The X errors of its requests (a server that cannot give the
    context answers with one) are kept from the process's handler
    (`TLMXErrorTrap`). Message thread; makes a small unmapped window for
    the call. */
std::string version (void* toolkitDisplay, const Format& format, int major, int minor, std::string& missing);
} // namespace TLMGLProbe
