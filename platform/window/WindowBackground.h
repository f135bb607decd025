#pragma once

#include <cstdint>

namespace TLMWindowBackground
{
/** Has the X server fill whatever it newly shows of a native window and of
    every window inside it (the window grown, or uncovered by the host
    widening its own) with `rgb` (0xRRGGBB), instead of leaving it as the
    screen was (black, or an older picture in a corner) until the window's
    next frame arrives. `window` is the X window id; 0 does nothing.
    `toolkitDisplay` is the toolkit's connection to the X server the window
    is on (an Xlib `Display*`): only its name is read, so the window is
    found on its own display whatever DISPLAY names (the toolkit may have
    chosen one itself); null does nothing.
    Returns how many windows took the colour (0 when the display cannot be
    reached). Message thread; opens a connection to that display for the
    call and waits until the server has taken the colour. */
int set (void* toolkitDisplay, unsigned long window, std::uint32_t rgb);
} // namespace TLMWindowBackground
