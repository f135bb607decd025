#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
 * The window's tooltip: the framework's tooltip window whose outer 12-pixel
 * border never takes the mouse, so that a tooltip shown near the pointer
 * does not swallow the clicks meant for what lies under its edge.
 * Message thread.
 */
class KRTTooltipWindow : public juce::TooltipWindow
{
public:
    using juce::TooltipWindow::TooltipWindow;

    /** True only inside the border (12 <= x < width - 12, same for y) and
        where the framework's own hit test agrees. */
    bool hitTest (int x, int y) override;
};
