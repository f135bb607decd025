#include "window/WindowBackground.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

namespace
{
// One channel of `rgb` (8 bits at `shift`) placed where `mask` keeps it.
unsigned long channel (std::uint32_t rgb, int shift, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int low = 0;
    while (((mask >> low) & 1) == 0)
        ++low;
    int bits = 0;
    while (((mask >> (low + bits)) & 1) != 0)
        ++bits;
    const unsigned long value = (rgb >> shift) & 0xFFu;
    const unsigned long scaled = bits >= 8 ? value << (bits - 8) : value >> (8 - bits);
    return (scaled << low) & mask;
}

// The pixel value of `rgb` in a window's visual; the bits a deeper visual
// keeps besides its colour (an alpha channel) are all set: opaque.
unsigned long pixelFor (Display* display, Window window, std::uint32_t rgb)
{
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.visual == nullptr)
        return 0;
    const Visual& visual = *attributes.visual;
    const unsigned long colourBits = visual.red_mask | visual.green_mask | visual.blue_mask;
    const unsigned long depthBits = attributes.depth >= 32 ? 0xFFFFFFFFul : (1ul << attributes.depth) - 1;
    return channel (rgb, 16, visual.red_mask) | channel (rgb, 8, visual.green_mask) | channel (rgb, 0, visual.blue_mask)
           | (depthBits & ~colourBits);
}
} // namespace

int TLMWindowBackground::set (void* toolkitDisplay, unsigned long window, std::uint32_t rgb)
{
    if (window == 0 || toolkitDisplay == nullptr)
        return 0;
    // A connection for this call alone, to the display the toolkit's is
    // on: the toolkit's own is not ours to use, and one kept open would
    // outlive an unloaded plug-in. An error (a window gone meanwhile) goes
    // to the handler the toolkit installed.
    Display* const display = XOpenDisplay (XDisplayString (static_cast<Display*> (toolkitDisplay)));
    if (display == nullptr)
        return 0;
    std::vector<Window> tree { window };
    for (size_t i = 0; i < tree.size(); ++i)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree (display, tree[i], &root, &parent, &children, &count) == 0)
            continue;
        tree.insert (tree.end(), children, children + count);
        if (children != nullptr)
            XFree (children);
    }
    int set = 0;
    for (const Window w : tree)
    {
        XSetWindowAttributes attributes {};
        attributes.background_pixel = pixelFor (display, w, rgb);
        attributes.bit_gravity = ForgetGravity;
        attributes.backing_store = WhenMapped;
        XChangeWindowAttributes (display, w, CWBackPixel | CWBitGravity | CWBackingStore, &attributes);
        ++set;
    }
    XCloseDisplay (display); // waits until the server has taken every change
    return set;
}

void TLMWindowBackground::resize (void* toolkitDisplay, unsigned long window, int width, int height)
{
    if (toolkitDisplay == nullptr)
        return;
    // Held as the toolkit holds it: its render thread swaps through it.
    Display* const display = static_cast<Display*> (toolkitDisplay);
    XLockDisplay (display);
    if (window != 0 && width > 0 && height > 0)
        XResizeWindow (display, window, (unsigned) width, (unsigned) height);
    XSync (display, False);
    XUnlockDisplay (display);
}
