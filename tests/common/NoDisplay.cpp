// Linked into every test executable that needs no display (all but the
// `gui` label): the process runs headless whatever X server the machine
// has. The framework connects to the display DISPLAY names, and to :0 when
// it is unset; a server that happens to run there (a desktop, another
// program's Xvfb) would give these tests a connection they never asked for,
// and its going away an X I/O error that ends the process at any point.
// Before anything else of the process runs, DISPLAY names no display, so the
// framework finds none and goes on without one, as on a machine with no
// server; the processes these tests start inherit it.
#include "TestDisplay.h"

#include <cstdlib>

namespace
{
// Before every other initialiser of the executable (101 is the first
// priority a program may use), so that none of them meets a display.
[[gnu::constructor (101)]] void runWithoutADisplay()
{
    setenv ("DISPLAY", kNoDisplay, 1);
}
} // namespace
