#pragma once

/**
 * The OpenGL functions the host hands the plug-in, for tests of what a
 * window does when its frames are slow or its GL fails, without loading
 * the machine or breaking the driver: the host defines glXGetProcAddress
 * itself (the executable exports it, so the plug-in's OpenGL loader asks
 * it). Every function is the real one but for those set here.
 */
namespace GLLoader
{
/** From now on each copy into a window's own framebuffer (framebuffer 0)
    by glBlitFramebuffer waits `seconds` first (0: none). A window that
    draws its picture offscreen and copies it to the window at the end of a
    frame thus has each such frame last that much longer, between its
    drawing and its swap. Any thread. */
void slowFrames(double seconds);

/** From now on (while `failing`) glCheckFramebufferStatus answers that no
    framebuffer is complete: a window that draws into a texture of its own
    finds it cannot, once its context was made and made current. Any
    thread. */
void failFramebuffers(bool failing);
} // namespace GLLoader
