#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

/** A colour of three components red, green, blue, each 0 to 1. */
struct TLMRGBColor
{
    float red;
    float green;
    float blue;
};

/** A colour given in 8-bit components (each divided by 255). */
constexpr TLMRGBColor TLMRGB255 (int red, int green, int blue)
{
    return { (float) red / 255.0f, (float) green / 255.0f, (float) blue / 255.0f };
}

/** The colour as 0xRRGGBB, each component clamped to 0 to 1 and rounded to
    8 bits. */
inline std::uint32_t TLMRGB24 (const TLMRGBColor& colour)
{
    const auto byte = [] (float c) { return (std::uint32_t) std::lround (std::clamp (c, 0.0f, 1.0f) * 255.0f); };
    return byte (colour.red) << 16 | byte (colour.green) << 8 | byte (colour.blue);
}
