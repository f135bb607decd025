#include "window/GLWindowGate.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace
{
// The toolkit's lock on its connection: every Xlib call of another thread
// on it (the toolkit's swap and resizes among them) waits meanwhile.
class DisplayLock
{
public:
    explicit DisplayLock (void* display) : display (static_cast<Display*> (display)) { XLockDisplay (this->display); }
    ~DisplayLock() { XUnlockDisplay (display); }
    DisplayLock (const DisplayLock&) = delete;
    DisplayLock& operator= (const DisplayLock&) = delete;

private:
    Display* const display;
};
} // namespace

void TLMGLWindowGate::beginResize() noexcept
{
    if (display == nullptr)
        return;
    const DisplayLock lock (display);
    resizes.fetch_add (1);
    if (window != 0 && ! hidden.load())
    {
        XUnmapWindow (static_cast<Display*> (display), window);
        hidden.store (true);
    }
}

void TLMGLWindowGate::endResize() noexcept
{
    if (display == nullptr)
        return;
    const DisplayLock lock (display);
    resizes.fetch_add (1);
}

void TLMGLWindowGate::contextCreated() noexcept
{
    if (display == nullptr)
        return;
    const DisplayLock lock (display);
    window = glXGetCurrentDrawable();
    hidden.store (false);
    // The buffers took the window's size as the context was made: a resize
    // counted from here on was not in it.
    checked = resizes.load();
}

void TLMGLWindowGate::contextClosing() noexcept
{
    if (display == nullptr)
        return;
    const DisplayLock lock (display);
    window = 0;
}

void TLMGLWindowGate::beforeSwap() noexcept
{
    if (display == nullptr)
        return;
    const DisplayLock lock (display);
    if (window == 0)
        return;
    // The previous frame's swap came after the previous check, and this
    // frame's buffers were sized after that swap: with no resize begun or
    // ended since that check, they have the window's size.
    const std::uint32_t now = resizes.load();
    const bool steady = now == checked && (now & 1u) == 0;
    checked = now;
    if (steady == ! hidden.load())
        return;
    if (steady)
        XMapWindow (static_cast<Display*> (display), window);
    else
        XUnmapWindow (static_cast<Display*> (display), window);
    hidden.store (! steady);
}
