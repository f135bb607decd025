#pragma once
// Stand-in for the toolkit's pop-up menu until the preset browser's header
// row lands: a header is the framework's plain section header.

#include <juce_gui_basics/juce_gui_basics.h>

class KRTPopupMenu : public juce::PopupMenu
{
public:
    /** Adds a row that cannot be chosen, showing `text`. */
    void addHeader (const juce::String& text) { addSectionHeader (text); }
};
