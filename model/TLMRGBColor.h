#pragma once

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
