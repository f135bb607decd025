#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
 * A settable tooltip that a widget hands its stored tip only while the
 * pointer is over its active area: the tooltip window shows whatever the
 * settable tooltip holds. Message thread.
 */
class KRTTooltipClient : public juce::SettableTooltipClient
{
public:
    /** Stores `text` as the tip when it differs; while the tip is shown the
        tooltip gets the new text at once. */
    void storeTip (const juce::String& text)
    {
        if (text == tipText)
            return;
        tipText = text;
        if (tipShowing)
            setTooltip (tipText);
    }

    /** Hands the stored tip to the tooltip. */
    void showTip()
    {
        setTooltip (tipText);
        tipShowing = true;
    }

    /** Empties the tooltip when the tip is shown. */
    void hideTip()
    {
        if (! tipShowing)
            return;
        setTooltip ({});
        tipShowing = false;
    }

    bool mouseOver = false;   ///< the pointer is inside the widget
    bool tipShowing = false;  ///< the stored tip is handed to the tooltip
    juce::String tipText;     ///< the stored tip
};
