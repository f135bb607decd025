#pragma once

#include "TLMDrawnTexts.h"
#include "TLMSketch.h"
#include "TLMTrackedValue.h"

#include <array>
#include <cstdint>

class MeterData;

/**
 * The strip of three readouts under the loudness history: the momentary,
 * short-term and long-term value of the selected meter type, each with its
 * unit and a swatch coloured by its distance from the target. The cells lie
 * on the measurement-window control, which sits on top and takes the clicks.
 * Values repaint on the display's refresh tick (about once a second) so they
 * stay readable; a change of meter type repaints at once.
 *
 * Render thread only; the sink stores and never allocates.
 */
class TLM0029LoudnessMeters : public TLMSketch
{
public:
    /** The meters of row 4, drawn in front of the history. */
    TLM0029LoudnessMeters();

    /** Sink of the four values (momentary, short term, long term, meter
        type); a record that is not an array of floats throws
        std::bad_cast. Render thread, during the meter drain. */
    void processMeterData (const MeterData& record);

    /** Marks the strip for redraw when the meter type changed, or on a
        refresh tick when a value changed, and then takes the values; clears
        the refresh tick. */
    void prepareForDrawing (float frameSeconds) override;
    /** Draws the three cells. */
    void updateSkiaBackground (SkCanvas* canvas) override;
    /** Drawn whether or not metering is on. */
    bool shouldDraw (Layer layer) override;

    bool absoluteUnits = true;  ///< false: LUFS readouts relative to the target, in LU
    float target = 0.0f;        ///< target of the current meter type
    std::array<TLMTrackedValue<float>, 3> values;  ///< momentary, short term, long term
    TLMTrackedValue<float> meterType { -1.0f };    ///< 0 LUFS, 1 RMS, 2 Peak, 3 True Peak

    /** What the last drawing drew: per cell its readout then its unit. */
    TLMDrawnTexts drawn;
    std::array<std::uint32_t, 3> swatches {};  ///< ARGB of each cell's swatch
};
