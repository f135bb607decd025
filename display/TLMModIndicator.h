#pragma once

#include "TLMSketch.h"

#include "KRTAnimationController.h"

/**
 * A translucent band along the track of the row's parameter between two
 * positions, brightest at a live position where a line is drawn, fading in
 * and out over one second of elapsed time. The owner writes the span, the live position and
 * the visibility target, and restarts `fade` when the target changes.
 * Render thread only.
 */
class TLMModIndicator : public TLMSketch
{
public:
    /** An indicator on row `sketchId`, whose row must name a parameter for
        anything to be drawn (std::out_of_range for an unknown id). */
    explicit TLMModIndicator (std::int32_t sketchId);

    /** Eases the alpha towards the visibility target while the fade runs,
        then snaps to it; redraws while the alpha is above 0. Returns at once
        when off and idle. */
    void prepareForDrawing (float frameSeconds) override;
    /** The band and the line on the parameter's track, only when on. */
    void updateSkiaBackground (SkCanvas* canvas) override;

    bool on = false;               ///< draw at all
    float halfWidth = 0.0f;        ///< half the band's length, fraction of the track
    float centre = 0.0f;           ///< band centre, fraction (0 bottom or left, 1 top or right)
    float livePosition = 0.0f;     ///< the line, fraction of the track
    float visibilityTarget = 1.0f; ///< the alpha the fade goes to
    float alpha = 1.0f;            ///< current alpha
    KRTAnimationController fade;   ///< 1000 ms, its per-frame constants at 60 frames per second
};
