#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
 * The window's pop-up menus: a juce::PopupMenu, plus a title row and the
 * custom row that shows any component in place of a text item. Message
 * thread.
 */
class KRTPopupMenu : public juce::PopupMenu
{
public:
    using juce::PopupMenu::PopupMenu;

    /** A title row in the look-and-feel's header style that cannot be
        chosen (clicking it neither closes the menu nor delivers a result);
        its text is the component's name. */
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

    /**
     * A menu row that shows an owned component: it takes the component's
     * size as its ideal size, repaints itself on a timer while the menu is
     * open (so the content may show changing figures), draws the menu's
     * highlight behind the content with a 1-pixel margin, and closes every
     * open menu a fixed delay after a click, so that a confirmation drawn by
     * the content stays visible meanwhile. The menu never treats a click on
     * the row as choosing an item: the content acts by itself.
     */
    class CustomComponent : public juce::PopupMenu::CustomComponent, private juce::Timer
    {
    public:
        /** Takes `content` as its only child (shown, at its current size),
            dismisses all menus `dismissDelayMs` after a click (0: never) and
            repaints every `repaintPeriodMs` (0: never). */
        CustomComponent (std::unique_ptr<juce::Component> content, int dismissDelayMs, int repaintPeriodMs);
        /** Stops the timer and deletes the content. */
        ~CustomComponent() override;

        /** Schedules the dismissal of every open menu the delay after the
            click (further clicks meanwhile do not move it). The dismissal
            runs even when the row is gone by then. */
        void mouseDown (const juce::MouseEvent&) override;
        /** The menu's highlight colour over (1, 1) to (w − 1, h − 1) while the
            menu highlights the row; nothing otherwise. */
        void paint (juce::Graphics& g) override;
        /** The content's size when the row was made. */
        void getIdealSize (int& width, int& height) override;

        juce::Component* getContent() const noexcept { return content.get(); }

    private:
        void timerCallback() override;

        std::unique_ptr<juce::Component> content;
        int idealWidth = 0;
        int idealHeight = 0;
        int dismissDelayMs = 0;
    };
};
