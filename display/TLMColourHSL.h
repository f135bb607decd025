#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

/**
 * A colour as hue (degrees, 0 to 360), saturation, lightness and alpha (0 to
 * 1), by the standard formulas (a grey has hue and saturation 0). The display
 * blends its meter colours in this space, so that a blend between two hues
 * stays saturated instead of passing through grey.
 *
 * Pure value type; any thread; never allocates.
 */
struct TLMColourHSL
{
    float hue = 0.0f;
    float saturation = 0.0f;
    float lightness = 0.0f;
    float alpha = 1.0f;

    /** From red, green, blue and alpha in 0..1. */
    static TLMColourHSL fromRGB (float red, float green, float blue, float alpha) noexcept;
    /** From a colour's 8-bit components divided by 255. */
    static TLMColourHSL fromColour (juce::Colour colour) noexcept;

    /** Red, green and blue in 0..1. */
    void toRGB (float& red, float& green, float& blue) const noexcept;
    /** The colour, each component rounded to 8 bits (x · 255 + 0.5, floored). */
    juce::Colour toColour() const noexcept;

    /** `from` moved towards `to` by t (0..1): a colour without saturation takes
        the other's hue; when the hues differ by more than 180 degrees, 360 is
        added to the smaller one, so the hue goes the shorter way round, and
        the mixed hue is taken modulo 360; saturation, lightness and alpha
        move linearly. */
    static TLMColourHSL mix (TLMColourHSL from, TLMColourHSL to, float t) noexcept;
    /** The same for two colours, rounded to 8 bits. */
    static juce::Colour mix (juce::Colour from, juce::Colour to, float t) noexcept;

    /** A component in 0..1 as a byte: floor(x · 255 + 0.5), clamped. */
    static std::uint8_t toByte (float x) noexcept;
};
