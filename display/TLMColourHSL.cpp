/*
 * Converts colours between RGB in 0..1 and HSL, and blends them in HSL. `fromRGB` and `fromColour`
 * convert in, and `toRGB` and `toColour` convert back through `hueChannel`. `mix` converts both
 * ends, aligns their hues, interpolates and converts back, and `toByte` rounds each component for
 * `juce::Colour`.
 */
#include "TLMColourHSL.h"

#include <algorithm>
#include <cmath>

namespace
{
// Wraps `t` by one turn into 0..1, then rises from p to q over the first sixth, holds q up to a
// half, falls back to p by two thirds, and stays at p after that.
float hueChannel (float p, float q, float t)
{
    if (t < 0.0f)
        t += 1.0f;
    if (t > 1.0f)
        t -= 1.0f;
    if (t < 1.0f / 6.0f)
        return p + (q - p) * 6.0f * t;
    if (t < 0.5f)
        return q;
    if (t < 2.0f / 3.0f)
        return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
    return p;
}
} // namespace

TLMColourHSL TLMColourHSL::fromRGB (float r, float g, float b, float a) noexcept
{
    const float hi = std::max ({ r, g, b }), lo = std::min ({ r, g, b });
    TLMColourHSL c { 0.0f, 0.0f, (hi + lo) * 0.5f, a };
    const float d = hi - lo;
    // With no spread between the channels the colour is a grey, and it keeps hue and saturation 0.
    if (d <= 0.0f)
        return c;
    c.saturation = c.lightness > 0.5f ? d / (2.0f - hi - lo) : d / (hi + lo);
    // For r = 1, g = 0.5, b = 0 red is highest and d = 1, so h = 0.5 and the hue is 30°; lightness
    // is 0.5 and saturation d/(hi + lo) = 1.
    const float h = hi == r ? (g - b) / d + (g < b ? 6.0f : 0.0f) : hi == g ? (b - r) / d + 2.0f : (r - g) / d + 4.0f;
    c.hue = h * 60.0f;
    return c;
}

TLMColourHSL TLMColourHSL::fromColour (juce::Colour c) noexcept
{
    return fromRGB ((float) c.getRed() / 255.0f, (float) c.getGreen() / 255.0f, (float) c.getBlue() / 255.0f,
                    (float) c.getAlpha() / 255.0f);
}

void TLMColourHSL::toRGB (float& r, float& g, float& b) const noexcept
{
    if (saturation <= 0.0f)
    {
        r = g = b = lightness;
        return;
    }
    const float q = lightness < 0.5f ? lightness * (1.0f + saturation) : lightness + saturation - lightness * saturation;
    const float p = 2.0f * lightness - q;
    // Red, green and blue sample the same channel curve a third of a turn apart.
    const float h = hue / 360.0f;
    r = hueChannel (p, q, h + 1.0f / 3.0f);
    g = hueChannel (p, q, h);
    b = hueChannel (p, q, h - 1.0f / 3.0f);
}

juce::Colour TLMColourHSL::toColour() const noexcept
{
    float r, g, b;
    toRGB (r, g, b);
    return juce::Colour (toByte (r), toByte (g), toByte (b), toByte (alpha));
}

TLMColourHSL TLMColourHSL::mix (TLMColourHSL a, TLMColourHSL b, float t) noexcept
{
    if (a.saturation == 0.0f)
        a.hue = b.hue;
    if (b.saturation == 0.0f)
        b.hue = a.hue;
    // For hues 350 and 10, the 10 becomes 370, so the halfway mix is 360, which fmod brings to 0
    // instead of passing through 180.
    if (std::abs (a.hue - b.hue) > 180.0f)
        (a.hue < b.hue ? a.hue : b.hue) += 360.0f;
    const float u = 1.0f - t;
    return { std::fmod (u * a.hue + t * b.hue, 360.0f), u * a.saturation + t * b.saturation, u * a.lightness + t * b.lightness,
             u * a.alpha + t * b.alpha };
}

juce::Colour TLMColourHSL::mix (juce::Colour from, juce::Colour to, float t) noexcept
{
    return mix (fromColour (from), fromColour (to), t).toColour();
}

std::uint8_t TLMColourHSL::toByte (float x) noexcept
{
    if (! (x > 0.0f))
        return 0; // NaN too
    // For example 0.5 gives floor(128.0) = 128, and anything above 1 is capped at 255.
    return (std::uint8_t) std::min (std::floor (x * 255.0f + 0.5f), 255.0f);
}
