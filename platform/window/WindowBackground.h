#pragma once

#include <cstdint>

namespace TLMWindowBackground
{
/** Has the X server fill whatever it newly shows of a native window and of
    every window inside it (the window grown, or uncovered by the host
    widening its own) with `rgb` (0xRRGGBB), instead of leaving it as the
    screen was (black, or an older picture in a corner) until the window's
    next frame arrives, and clear what they showed at a resize to that
    background. The server also keeps what they show where another
    window covers them (their backing store, where it has one): a host that
    shrinks its own window around them and grows it again shows their whole
    picture again, not the background beside a part of it. `window` is the
    X window id; 0 does nothing.
    `toolkitDisplay` is the toolkit's connection to the X server the window
    is on (an Xlib `Display*`): only its name is read, so the window is
    found on its own display whatever DISPLAY names (the toolkit may have
    chosen one itself); null does nothing.
    Returns how many windows took the change (0 when the display cannot be
    reached). Message thread; opens a connection to that display for the
    call and waits until the server has taken the change. */
int set (void* toolkitDisplay, unsigned long window, std::uint32_t rgb);

/** Gives native window `window` (the plug-in's own, which holds its GL
    window) `width` x `height` pixels, and waits until the X server has
    taken that and every request `toolkitDisplay` (the toolkit's
    connection, as above) holds back, such as the GL window's resize: the
    plug-in's windows take a new size together, and a host that hears of it
    widens its own window only after them, rather than showing its own
    background around their old picture meanwhile. The request goes through
    the toolkit's connection, behind every resize it still holds for the
    window, which therefore cannot undo it. `window` 0 (or a size below 1)
    only waits; a null display does nothing. Message thread. */
void resize (void* toolkitDisplay, unsigned long window, int width, int height);
} // namespace TLMWindowBackground
