#pragma once

#include "KRTDrawablePath.h"

#include <vector>

class SkCanvas;

/**
 * A vector drawing: its items in document order, drawn one over the other,
 * and an opacity applied to the whole. A value: copying copies every item.
 * Never shared between threads (each reader builds its own).
 */
struct KRTDrawableComposite
{
    /** The items, drawn first to last. */
    std::vector<KRTDrawablePath> items;
    /** Opacity of the whole drawing, 0 to 1; anything but exactly 1 draws
        through one layer of that alpha. */
    float opacity = 1.0f;

    /** Appends a copy of `item`. Allocates. */
    void add (const KRTDrawablePath& item) { items.push_back (item); }

    /** True when there is no item. */
    bool empty() const { return items.empty(); }

    /** The union of the items' bounds, items with empty bounds left out;
        empty when none has bounds. */
    juce::Rectangle<float> getBounds() const;

    /** Recolours every item (KRTDrawablePath::recolour). */
    void recolour (SkColor colour);

    /** Draws every item in order, through a layer of the opacity when it is
        not 1; leaves the canvas state as it found it. */
    void skiaDraw (SkCanvas* canvas) const;
};
