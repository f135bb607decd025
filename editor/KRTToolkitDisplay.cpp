// The framework declares its X window system only beside Xlib's headers,
// whose macros (None, KeyPress) clash with its other names: this file reads
// it alone, outside the editor's unity units.
#include <X11/Xlib.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "KRTToolkitDisplay.h"

void* KRTToolkitDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}
