#pragma once

/**
 * Remembers whether one of the window's pop-up menus is showing: while it
 * is, the window takes no mouse input (a click meant to dismiss the menu
 * must not reach a control). Message thread.
 */
class KRTPopupMenuHandler
{
public:
    virtual ~KRTPopupMenuHandler() = default;

    /** Set before a menu shows; cleared by the menus' result handler, and by
        the preset view and the controls through their popup signals. */
    void setPopupShowing (bool showing) noexcept { popupShowing = showing; }
    bool isPopupShowing() const noexcept { return popupShowing; }

protected:
    bool popupShowing = false;
};
