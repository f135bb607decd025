#pragma once

#include "TLMSketch.h"

#include "KRTAnimationController.h"

#include "include/core/SkPath.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/**
 * The balance scale along the top edge of the goniometer area: a "dB"
 * symbol at the centre and dB labels with tick marks to both sides on a
 * scale that spreads the values near the centre. Its labels light up over
 * half a second while the pointer is over the (clickable) scale.
 *
 * Render thread only; the tick path is built on the first drawing after the
 * display emptied it (a range change) and reused afterwards.
 */
class TLM0029BalanceBackground : public TLMSketch
{
public:
    /** The scale of row `sketchId`, drawn behind the other sketches. */
    explicit TLM0029BalanceBackground (std::int32_t sketchId);

    /** The position (units) of `value` dB on a balance scale of ± `range` dB
        (infinite: the whole line) spanning `width` units: −range at 0, 0 at
        the centre, +range at `width`. Not snapped. */
    static float balancePosition (float value, float range, float width) noexcept;

    /** Marks for redraw while the highlight animation runs. */
    void prepareForDrawing (float frameSeconds) override;
    /** The symbol, labels and tick marks; advances the animation a frame. */
    void updateSkiaBackground (SkCanvas* canvas) override;
    /** Always drawn, metering or not. */
    bool shouldDraw (Layer layer) override;

    /** The opaque greys of the ticks and labels and the highlight they move
        towards, for the current theme. */
    struct Colours
    {
        juce::Colour tick, label, highlight;
    };
    Colours colours() const;

    /** Pointer over the scale (or not): the highlight eases towards it. */
    void setHover (bool over);

    float balanceRange = 0.0f;    ///< ± dB (infinite: no limit); written by the display, which then empties `ticks`
    bool hover = false;
    float highlight = 0.0f;       ///< 0 … 1
    KRTAnimationController animation;
    SkPath ticks;                 ///< cached marks

    /** A label the last drawing drew: its text and centre x (units). */
    struct Label
    {
        juce::String text;
        float x;
    };
    std::vector<Label> drawnLabels;  ///< the last drawing's labels, the centre symbol first
};
