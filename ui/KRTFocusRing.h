#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

/**
 * Holder of the focus-ring record of a focusable widget: where the editor's
 * focus-ring component draws the dashed ring while the widget has the
 * keyboard focus. The widget writes the record on the message thread and
 * sets `changed`; the focus-ring component reads it on the same thread.
 */
class KRTFocusRing
{
public:
    /** The ring of one widget, in the widget's own coordinates. */
    struct Data
    {
        std::int32_t index = -1;           ///< the widget's parameter index, −1 for none
        juce::Colour colour { 0x00000000 };
        float dash = 4.0f;                 ///< dash length, px
        float gap = 3.0f;                  ///< gap between dashes, px
        float outset = 3.0f;               ///< distance from the rectangle, px
        bool visible = false;
        juce::Rectangle<float> rectangle;
        float cornerRadius = 0.0f;
        std::int32_t shape = 2;            ///< 1 and 3 sit one pixel higher; 2 open side
        juce::AffineTransform transform;
        bool changed = false;              ///< set by the widget, cleared by the reader
    };

    /** A ring for parameter `index` (−1: a widget that is no parameter's)
        with the defaults above. */
    explicit KRTFocusRing (std::int32_t index) { focusRing.index = index; }
    virtual ~KRTFocusRing() = default;

    Data focusRing;
};
