#include "KRTDrawableComposite.h"

#include "include/core/SkCanvas.h"

#include <cmath>

// Starts from the first non-empty bounds and widens by union, so items with empty bounds add
// nothing.
juce::Rectangle<float> KRTDrawableComposite::getBounds() const
{
    juce::Rectangle<float> area;
    for (const auto& item : items)
        if (! item.bounds.isEmpty())
            area = area.isEmpty() ? item.bounds : area.getUnion (item.bounds);
    return area;
}

void KRTDrawableComposite::recolour (SkColor colour)
{
    for (auto& item : items)
        item.recolour (colour);
}

void KRTDrawableComposite::skiaDraw (SkCanvas* canvas) const
{
    const int saved = canvas->save();
    // Any opacity other than exactly 1 draws through a layer, including values above 1, which
    // clamp to 255. 0.5 gives floor(128.0) = 128, and NaN gives 0.
    if (opacity != 1.0f)
    {
        // The float-to-8-bit conversion of a colour: clamp, scale, round half up.
        const float clamped = std::isnan (opacity) ? 0.0f : std::fmin (std::fmax (opacity, 0.0f), 1.0f);
        canvas->saveLayerAlpha (nullptr, U8CPU (std::floor (clamped * 255.0f + 0.5f)));
    }
    for (const auto& item : items)
        item.skiaDraw (canvas);
    canvas->restoreToCount (saved);
}
