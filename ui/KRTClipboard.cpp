#include "KRTClipboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace KRTClipboard
{
void copyText (const juce::String& text)
{
    // Without a display the X11 clipboard has no connection to set it on.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        juce::SystemClipboard::copyTextToClipboard (text);
}
} // namespace KRTClipboard
