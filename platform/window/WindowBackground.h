#pragma once

#include <cstdint>

namespace TLMWindowBackground
{
/** Has the X server fill whatever it newly shows of a native window and of
    every window inside it (the window grown, or uncovered by the host
    widening its own) with `rgb` (0xRRGGBB), instead of leaving it as the
    screen was (black, or an older picture in a corner) until the window's
    next frame arrives. `window` is the X window id; 0 does nothing.
    Returns how many windows took the colour (0 without an X display).
    Message thread; opens a connection to the X server for the call and
    waits until the server has taken the colour. */
int set (unsigned long window, std::uint32_t rgb);
} // namespace TLMWindowBackground
