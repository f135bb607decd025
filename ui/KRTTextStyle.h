#pragma once
// The style every text operation of the toolkit takes.

#include "include/core/SkFont.h"
#include "ui/KRTTypeface.h"

#include <cstdint>

/// Typeface id, size in canvas units, ARGB colour and alignment: a 16-byte
/// value passed by value, usable on any thread.
struct KRTTextStyle
{
    KRTTypeface typeface = KRTTextRegular;
    float size = 24.0f;
    uint32_t colour = 0xFF111111;
    KRTAlign align = KRTAlignCentre;

    /// A font of the style's typeface and size: sub-pixel anti-aliasing, no
    /// hinting, sub-pixel positions. An empty typeface leaves the default
    /// typeface. May make the typeface on its first request (allocates).
    SkFont getFont() const;

    /// Strict order for cache keys: typeface, size, colour (unsigned), align.
    bool operator<(const KRTTextStyle& o) const;
};
static_assert(sizeof(KRTTextStyle) == 16, "a text style is four 32-bit fields");
