/*
 * Narrows the framework tooltip's clickable area by a 12-pixel dead border on every side.
 */
#include "KRTTooltipWindow.h"

namespace
{
constexpr int kDeadBorder = 12;
}

bool KRTTooltipWindow::hitTest (int x, int y)
{
    const bool inside = x >= kDeadBorder && x < getWidth() - kDeadBorder && y >= kDeadBorder && y < getHeight() - kDeadBorder;
    return inside && juce::TooltipWindow::hitTest (x, y);
}
