#pragma once

#include "ui/KRTTextStyle.h"

#include "include/core/SkRect.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

class SkCanvas;

/**
 * Draws the texts of one sketch's background and keeps what it drew (text,
 * box in the sketch's base units, ARGB colour) until the next drawing begins,
 * so the drawn readouts can be checked without reading pixels.
 *
 * Render thread, inside `updateSkiaBackground`. Drawing text allocates (the
 * shaping does); the record keeps the capacity it grew to.
 */
class TLMDrawnTexts
{
public:
    /** One text as drawn. */
    struct Text
    {
        juce::String text;
        SkRect box;            ///< the rectangle it was placed in, base units
        std::uint32_t colour;  ///< ARGB
    };

    /** Forgets the last drawing's texts; call at the start of a drawing. */
    void clear() { texts.clear(); }

    /** `KRTDrawSimpleString` of `text` in `style`, vertically centred in
        `box`, recorded. */
    void simple (SkCanvas* canvas, SkRect box, const juce::String& text, KRTTextStyle style);

    /** `KRTDrawMonospaceText` of `text` at `size` in `colour`, aligned by
        `align` in `box`, recorded. */
    void monospace (SkCanvas* canvas, SkRect box, const juce::String& text, float size, std::uint32_t colour, KRTAlign align);

    /** The first recorded text equal to `text`, or null. */
    const Text* find (const juce::String& text) const;

    std::vector<Text> texts;  ///< in drawing order
};
