#pragma once

/** The framework's connection to the X server its windows are on (an Xlib
    `Display*`), made on the first call when none was; null when no server
    can be reached. The framework chose the server when it first connected
    (DISPLAY then, or a default of its own when DISPLAY was unset), so
    DISPLAY need not name it now. Message thread. */
void* KRTToolkitDisplay();
