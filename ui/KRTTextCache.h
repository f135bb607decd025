#pragma once
// Attributed text shaped into a row of runs, drawn scaled and justified
// into a rectangle.

#include "ui/KRTDropShadow.h"
#include "ui/KRTShapedText.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <vector>

/// One shaped run per attribute of a juce::AttributedString, left to right.
/// Filled on the message thread (ready is set last); drawn on the render
/// thread, which draws nothing while ready is clear. Owners publish a fresh
/// cache rather than refilling one a painter may be drawing.
class KRTTextCache
{
public:
    /// Horizontal placement: 3 left edge, 4 right edge, anything else centred.
    enum Justification : int32_t
    {
        Centred = 0,
        Symbol = 2,
        Left = 3,
        Right = 4,
    };

    /// Refills the runs from `text`; the last two arguments are unused.
    /// Fonts are mapped to typefaces by name; an unknown name prints
    /// "defaulting:" and the name and uses typeface 1. Allocates.
    void setCacheInternal(const juce::AttributedString& text, Justification justification, bool, float);
    /// The union of the runs' boxes (x, y, width, height); (0, 0, 0, 0) when empty.
    juce::Rectangle<float> getBounds() const;
    /// Uniform `scale`, then the box centred vertically in `rect` and placed
    /// horizontally by the justification.
    juce::AffineTransform getTransformForRect(juce::Rectangle<float> rect, float scale) const;
    /// Draws the runs into `rect` (through a layer when alpha is not 1 or a
    /// shadow is asked for); the canvas state is restored afterwards.
    void drawTextInRect(SkCanvas* canvas, juce::Rectangle<float> rect, float scale) const;

    /// The typeface id of a font name (exact match; unknown names print the
    /// "defaulting:" line and give 1).
    static KRTTypeface typefaceForFont(const juce::Font& font);

    std::atomic<bool> ready{false};
    float alpha = 1.0f;
    std::vector<KRTShapedText> runs;
    KRTDropShadow shadow;
    bool dropShadow = false;
    float ownerSize = 12.0f;
    bool ownerFlag = false;
    Justification justification = Centred;
    int32_t ownerValue = 0;
};
