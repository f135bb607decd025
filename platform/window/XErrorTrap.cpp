#include "window/XErrorTrap.h"

#include <X11/Xlib.h>
#include <X11/Xlibint.h>

namespace
{
using WireToError = Bool (*) (Display*, XErrorEvent*, xError*);

// An error Xlib hands no further: no handler is called for it.
Bool keep (Display*, XErrorEvent*, xError*) { return False; }

// Error code 0 is no error: Xlib leaves that hook unset, and so does the trap.
constexpr int kFirstCode = 1, kCodes = 256;
} // namespace

TLMXErrorTrap::TLMXErrorTrap (void* connection) : display (connection)
{
    if (display == nullptr)
        return;
    auto* const x = static_cast<Display*> (display);
    XLockDisplay (x);
    XSync (x, False);
    for (int code = kFirstCode; code < kCodes; ++code)
        replaced[(size_t) code] = reinterpret_cast<void (*)()> (XESetWireToError (x, code, keep));
}

TLMXErrorTrap::~TLMXErrorTrap()
{
    if (display == nullptr)
        return;
    auto* const x = static_cast<Display*> (display);
    XSync (x, False);
    for (int code = kFirstCode; code < kCodes; ++code)
        XESetWireToError (x, code, reinterpret_cast<WireToError> (replaced[(size_t) code]));
    XUnlockDisplay (x);
}
