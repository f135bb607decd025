#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
 * A component's tooltip with the state its owner needs to show the tip only
 * while the pointer is over the active part: the JUCE tooltip window shows
 * whatever the settable tooltip holds, and the owner hands `tipText` to it
 * (setTooltip) or clears it (empty text). Message thread.
 */
class KRTTooltipClient : public juce::SettableTooltipClient
{
public:
    /** The mouse is inside the component. */
    bool mouseOver = false;
    /** `tipText` is currently handed to the settable tooltip. */
    bool tipShowing = false;
    /** The stored tip. */
    juce::String tipText;

    /** Stores `text` as the tip; hands it over at once while it is showing
        and the mouse is over the component. */
    void setTipText (const juce::String& text)
    {
        if (text == tipText)
            return;
        tipText = text;
        if (mouseOver && tipShowing)
            setTooltip (tipText);
    }

    /** Hands the stored tip to the settable tooltip. */
    void showTip()
    {
        setTooltip (tipText);
        tipShowing = true;
    }

    /** Clears the settable tooltip when the tip is showing. */
    void hideTip()
    {
        if (! tipShowing)
            return;
        setTooltip ({});
        tipShowing = false;
    }
};
