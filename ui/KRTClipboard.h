#pragma once

#include <juce_core/juce_core.h>

/** The system clipboard as the plug-in writes to it. */
namespace KRTClipboard
{
/** Replaces the clipboard's contents with `text` (plain text). Does nothing
    when the system has no display to own a clipboard (a headless machine:
    the X11 clipboard has no connection to set it on). Reports no failure.
    Message thread; allocates. */
void copyText (const juce::String& text);
} // namespace KRTClipboard
