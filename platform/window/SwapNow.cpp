#include "window/SwapNow.h"

#include <GL/glx.h>

bool TLMSwapNow::swap()
{
    Display* const display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (display == nullptr || drawable == 0)
        return false;
    // The toolkit's connection, shared with its message thread: held as
    // the toolkit holds it for its own swaps.
    XLockDisplay (display);
    glXSwapBuffers (display, drawable);
    XUnlockDisplay (display);
    return true;
}
