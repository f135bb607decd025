#pragma once

#include "TLMSketch.h"

#include "include/core/SkRRect.h"

/**
 * The target of the selected meter type as a dashed line: from the target
 * slider on the left (on its own 48 dB scale) across the loudness history
 * (on the history's gain scale), with the history tinted below it. Its
 * rectangle is the whole main area left of the level meter, so its units
 * are the display's.
 *
 * Render thread only. Repaints only when the display root writes its fields
 * or the theme or language changes.
 */
class TLM0029LoudnessTargetLine : public TLMSketch
{
public:
    /** The line of row 0, drawn in front of the history. */
    TLM0029LoudnessTargetLine();

    /** Draws the tint and the line. */
    void updateSkiaBackground (SkCanvas* canvas) override;
    /** Drawn whether or not metering is on. */
    bool shouldDraw (Layer layer) override;

    /** Height of `target` on the history's scale of `gainRange` dB: 0 dB at
        the top of the slider's track, −gainRange at its bottom (base units).
        A range that is not above 0 gives the top. */
    static float historyY (float target, float gainRange) noexcept;
    /** Height of `target` on the slider's own 48 dB scale (base units). */
    static float sliderY (float target) noexcept;

    float gainRange = 0.0f;  ///< dB span of the history's scale (24 … 120)
    float target = 0.0f;     ///< target of the current meter type
    /** When not empty (units): the tint stays inside it and the line ends
        at its right edge; the inside of the history's panel. */
    SkRRect historyArea;
    /** When not empty (units): the area kept clear around the gain scale's
        unit label, which targets near 0 dB would cross. The tint leaves it
        out, and the line its bounds grown by a unit. */
    SkRRect unitLabel;
};
