#pragma once
// The toolkit's soft shadow description.

#include "include/core/SkImageFilter.h"

#include <cstdint>

/// Colour (ARGB), offset (dx, dy) and blur radius in canvas units. A value.
struct KRTDropShadow
{
    uint32_t colour = 0x2B000000;
    float dx = 0;
    float dy = 0;
    float radius = 1;

    /// A drop-shadow image filter of this shadow (blur sigma from the
    /// radius). Allocates.
    sk_sp<SkImageFilter> makeImageFilter() const;
};
