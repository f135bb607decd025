#pragma once

#include "include/core/SkColor.h"
#include "include/core/SkPath.h"
#include "include/core/SkShader.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>

class SkCanvas;

/**
 * One item of a vector drawing: a path with its fill, optional outline and
 * optional blurred shadow, and the area the item covers. The fill and the
 * outline exist twice, in a JUCE form (`fill`, `stroke`) and a Skia form
 * (`fillColour`, `shader`, `skStroke`) with the same values; code that
 * recolours a drawing changes both. A value: copy it freely; never shared
 * between threads (each reader builds its own).
 */
struct KRTDrawablePath
{
    /** An outline: width in layout pixels and ARGB colour. */
    struct Stroke
    {
        float width = 0;
        SkColor colour = 0;
    };

    /** The area the item covers, in unscaled layout pixels; all zero when the
        document gives none. */
    juce::Rectangle<float> bounds;
    /** The fill for JUCE-side users: the solid colour; transparent black with
        no fill or with a shadow; white with the pattern's alpha for a pattern;
        opaque black (its initial value) for a gradient. */
    juce::FillType fill { juce::Colour (0xFF000000) };
    /** The outline, when the item has one. */
    std::optional<Stroke> stroke;
    /** The shadow, when the item has one (offset always (0, 0)). */
    std::optional<juce::DropShadow> shadow;
    /** The rectangle outside which the shadow is not seen (layout pixels). */
    juce::Rectangle<int> shadowArea;
    /** The outline of the item, winding fill rule; empty without points or
        when the document's verbs and points do not match. */
    SkPath path;
    /** The solid colour drawn (under the shader when there is one); 0 for
        none. */
    SkColor fillColour = 0;
    /** The same outline as `stroke`. */
    std::optional<Stroke> skStroke;
    /** The gradient or pattern shader; null for none. */
    sk_sp<SkShader> shader;
    /** For an item that is set text, the size it was set at in layout
        pixels (the document's optional "text-size"); 0 for other items.
        Drawing tells it, scaled to the device, to the drawing layer's text
        size probe (SkTextSizeProbe.h) when one is installed. */
    float textSize = 0;

    /** Draws the item: shadow (clipped to `shadowArea`) or fill, then the
        outline; anti-aliased. Render or message thread; allocates only
        inside the drawing layer. */
    void skiaDraw (SkCanvas* canvas) const;

    /** Recolours the item to the plain colour `colour`: every outline that is
        present, the fill when its alpha is not 0 (a gradient or pattern is
        dropped) and `fillColour` when it is not 0; a shadow keeps its colour. */
    void recolour (SkColor colour);

private:
    void drawFill (SkCanvas* canvas) const;
};
