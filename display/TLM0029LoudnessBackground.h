#pragma once

#include "TLMDrawnTexts.h"
#include "TLMSketch.h"

#include "ui/KRTAnimationController.h"

#include "include/core/SkPath.h"
#include "include/core/SkRRect.h"

#include <cstdint>

/**
 * The scales behind the loudness history: the gain scale on the right with
 * its dB labels, grid lines and marks on both edges, a hatched band above
 * 0 dB, and the time axis along the bottom with second labels. The labels of
 * both scales fade towards the sketch colour while the pointer is over them
 * (they are clickable). Marks, grid and hatch are kept as paths and rebuilt
 * only after the display root empties them.
 *
 * Render thread only; the hover flags arrive through the display root.
 */
class TLM0029LoudnessBackground : public TLMSketch
{
public:
    /** The colours of the scales in one theme (opaque ARGB unless said). */
    struct Colours
    {
        std::uint32_t ticks;      ///< marks of the scales
        std::uint32_t labels;     ///< labels at rest
        std::uint32_t highlight;  ///< labels and marks under the pointer
        std::uint32_t grid;       ///< grid lines (translucent)
        std::uint32_t hatch;      ///< the band above 0 dB (translucent)
    };

    /** The background of row 1, drawn behind everything. */
    TLM0029LoudnessBackground();

    /** Keeps redrawing while a highlight fades. */
    void prepareForDrawing (float frameSeconds) override;
    /** Draws both scales, then moves the running fades by one frame. */
    void updateSkiaBackground (SkCanvas* canvas) override;
    /** Drawn whether or not metering is on. */
    bool shouldDraw (Layer layer) override;

    /** Takes the pointer's hover state of the two scales; a change restarts
        that scale's fade and marks for redraw. */
    void setHover (bool gainScale, bool timeAxis);

    /** The colours of the light (false) or dark (true) theme. */
    static Colours coloursFor (bool dark) noexcept;

    /** The rounded area kept clear around the 0 dB unit label when 0 dB lies
        at height `zeroHeight` (units): the hatch, the grid and the curves
        drawn over the scale stay out of it. */
    static SkRRect unitCutOut (float zeroHeight);

    /** The spacing of the time axis for `seconds` of history: marks every
        `tick`, labels every `label` seconds. */
    struct TimeSteps
    {
        float tick, label;
    };
    static TimeSteps timeSteps (float seconds) noexcept;

    float gainRange = 0.0f;   ///< dB span of the gain scale (24 … 120)
    float timeRange = 0.0f;   ///< seconds of the time axis (2.5 … 30)
    std::int32_t timeDirection = 0;  ///< 0 left to right, 1 right to left
    bool hoverGainScale = false;
    bool hoverTimeAxis = false;
    float gainHighlight = 0.0f;  ///< 0 … 1
    float timeHighlight = 0.0f;  ///< 0 … 1
    KRTAnimationController gainAnimation;
    KRTAnimationController timeAnimation;
    SkPath leftTicks, rightTicks;  ///< emptied by the display root when the gain range changes (right)
    SkPath timeTicks;              ///< emptied when the time range or direction changes
    SkPath grid, hatch;

    /** What the last drawing drew: the gain labels from 0 dB down, then the
        time labels. */
    TLMDrawnTexts drawn;
};
