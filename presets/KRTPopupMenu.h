#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
 * A popup menu that can open with a title row: a row in the look-and-feel's
 * header style that cannot be chosen (clicking it neither closes the menu
 * nor delivers a result). Message thread, like every popup menu.
 */
class KRTPopupMenu : public juce::PopupMenu
{
public:
    /** The title row; its text is the component's name. */
    class Header : public juce::PopupMenu::CustomComponent
    {
    public:
        Header();
        ~Header() override;

        /** Paints the row with Skia in the header style of a KRTLookAndFeel;
            nothing with any other look-and-feel. */
        void paint (juce::Graphics& g) override;

        /** Not exposed to accessibility clients. */
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

        /** The header measure of the text with a KRTLookAndFeel; otherwise
            leaves both unchanged. */
        void getIdealSize (int& width, int& height) override;
    };

    /** Appends a header row showing `text`, result id -1. The menu owns it. */
    void addHeader (const juce::String& text);
};
