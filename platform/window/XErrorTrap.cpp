#include "window/XErrorTrap.h"

#include <X11/Xlib.h>

#include <atomic>
#include <mutex>

namespace
{
std::mutex oneTrap;
// The handler a trap replaced: another thread may pass an error on to it
// while the trap is being installed, so it is read and written under a lock.
std::mutex handlerSwap;
XErrorHandler replaced = nullptr;
// The connection whose errors are kept; null between traps.
std::atomic<Display*> trapped { nullptr };

int trapError (Display* display, XErrorEvent* error)
{
    if (display != nullptr && display == trapped.load())
        return 0;
    XErrorHandler next = nullptr;
    {
        const std::scoped_lock hold (handlerSwap);
        next = replaced;
    }
    return next != nullptr ? next (display, error) : 0;
}
} // namespace

TLMXErrorTrap::TLMXErrorTrap (void* connection) : display (connection)
{
    if (display == nullptr)
        return;
    oneTrap.lock();
    auto* const x = static_cast<Display*> (display);
    XLockDisplay (x);
    XSync (x, False);
    trapped.store (x);
    const std::scoped_lock hold (handlerSwap);
    replaced = XSetErrorHandler (trapError);
}

TLMXErrorTrap::~TLMXErrorTrap()
{
    if (display == nullptr)
        return;
    auto* const x = static_cast<Display*> (display);
    XSync (x, False);
    {
        // `replaced` stays: a thread that took this handler before it was
        // put back still passes its error on.
        const std::scoped_lock hold (handlerSwap);
        XSetErrorHandler (replaced);
    }
    trapped.store (nullptr);
    XUnlockDisplay (x);
    oneTrap.unlock();
}
