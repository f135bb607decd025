// Xvfb without a window manager lacks the atoms the framework asks for when
// it puts a window or a menu on screen; those requests fail harmlessly, but
// Xlib's default handler would end the test. Kept apart from the tests:
// Xlib's macros (None, KeyPress) clash with the framework's names.
#include <X11/Xlib.h>

namespace
{
int ignore (Display*, XErrorEvent*) { return 0; }
} // namespace

void ignoreXErrors() { XSetErrorHandler (ignore); }
