#include "window/XErrorTrap.h"

#include <X11/Xlib.h>
#include <X11/Xlibint.h>

namespace
{
using WireToError = Bool (*) (Display*, XErrorEvent*, xError*);

// An error Xlib hands no further: no handler is called for it.
Bool keep (Display*, XErrorEvent*, xError*) { return False; }

// Error code 0 is no error: the trap leaves its hook alone.
constexpr int kFirstCode = 1, kCodes = 256;
} // namespace

TLMXErrorTrap::TLMXErrorTrap (void* connection) : display (connection)
{
    if (display == nullptr)
        return;
    auto* const x = static_cast<Display*> (display);
    XLockDisplay (x);
    XSync (x, False);
    // The first hook set makes Xlib build the connection's table of hooks,
    // all but code 0's set to its own: that one gets Xlib's own as well, so
    // an error of code 0 still reaches the handler instead of an unset hook.
    XESetWireToError (x, 0, nullptr);
    for (int code = kFirstCode; code < kCodes; ++code)
        replaced[(size_t) code] = reinterpret_cast<void (*)()> (XESetWireToError (x, code, keep));
}

TLMXErrorTrap::~TLMXErrorTrap()
{
    if (display == nullptr)
        return;
    auto* const x = static_cast<Display*> (display);
    XSync (x, False);
    // A hook that a library set meanwhile (a driver making itself known on
    // the connection) stays.
    for (int code = kFirstCode; code < kCodes; ++code)
        if (const WireToError now = XESetWireToError (x, code, reinterpret_cast<WireToError> (replaced[(size_t) code])); now != keep)
            XESetWireToError (x, code, now);
    XUnlockDisplay (x);
}
