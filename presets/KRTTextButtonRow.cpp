/*
 * Creates `count` KRTTextButton children side by side and sizes the row to just enclose them, with
 * the margin above and below.
 */
#include "KRTTextButtonRow.h"

KRTTextButtonRow::KRTTextButtonRow (unsigned count, int w, int h, int g, int m)
    : buttonWidth (w), buttonHeight (h), gap (g), margin (m)
{
    setInterceptsMouseClicks (false, true);
    for (unsigned i = 0; i < count; ++i)
    {
        auto button = std::make_shared<KRTTextButton> (i, 2);
        button->setBounds ((buttonWidth + gap) * (int) i, margin, buttonWidth, buttonHeight);
        buttons.push_back (button);
        addKRTComponent (button, true);
    }
    // Three 40-wide buttons with gap 4 give a width of 3·40 + 2·4 = 128.
    setSize ((int) count * buttonWidth + ((int) count - 1) * gap, buttonHeight + 2 * margin);
}

KRTTextButtonRow::~KRTTextButtonRow() = default;
