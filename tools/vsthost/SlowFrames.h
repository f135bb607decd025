#pragma once

/**
 * Frames made slow on purpose, for tests of what a window does while a
 * frame takes long, without loading the machine: the host defines
 * glXGetProcAddress itself (the executable exports it, so the plug-in's
 * OpenGL loader asks it), and hands out a glBlitFramebuffer that, before
 * each copy into a window's own framebuffer (framebuffer 0), waits the
 * seconds given here. A window that draws its picture offscreen and copies
 * it to the window at the end of a frame thus has each such frame last
 * that much longer, between its drawing and its swap. Every other function
 * is the real one.
 */
namespace SlowFrames
{
/** From now on each copy into a window's framebuffer waits `seconds` (0:
    none). Any thread. */
void set(double seconds);
} // namespace SlowFrames
