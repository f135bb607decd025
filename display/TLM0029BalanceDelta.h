#pragma once

#include "TLMSketch.h"

#include <juce_core/juce_core.h>

#include <array>

class MeterData;

/**
 * The two numbers above the balance view: the trim change in dB that
 * applying the balance correction would make to the left and to the right
 * channel. The numbers repaint at most once per readout refresh.
 *
 * Render thread only: the sink during the meter drain, the rest in the
 * frame. The sink never allocates; the drawing does (text).
 */
class TLM0029BalanceDelta : public TLMSketch
{
public:
    /** The readout of row `sketchId`, drawn over the other sketches. */
    explicit TLM0029BalanceDelta (std::int32_t sketchId);

    /** Sink of [left, right] in dB (a `DataArray<float>`; another record type
        throws std::bad_cast). Never allocates. */
    void processMeterData (const MeterData& record);
    /** Marks for redraw when the pair changed and a refresh is due; clears
        the refresh either way. */
    void prepareForDrawing (float frameSeconds) override;
    /** Both texts in the sketch colour. */
    void updateSkiaBackground (SkCanvas* canvas) override;
    /** Always drawn, metering or not. */
    bool shouldDraw (Layer layer) override;

    /** The pair of values with its change flag; equal only when both members
        are (NaN never is). */
    struct TrackedPair
    {
        std::array<float, 2> value { 0.0f, 0.0f };
        std::array<float, 2> previous { 0.0f, 0.0f };
        bool changed = true;
        bool first = true;

        void set (float left, float right) noexcept;
        void settle() noexcept;
    };

    TrackedPair delta;
    std::array<juce::String, 2> drawnTexts;  ///< what the last drawing drew, left and right
};
