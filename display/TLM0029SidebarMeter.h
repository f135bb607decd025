#pragma once

#include "TLMDrawnTexts.h"
#include "TLMSketch.h"
#include "TLMTrackedValue.h"

#include <limits>

class MeterData;

/**
 * The small readout in the sidebar: the statistic "Meter Mode" selects (max
 * peak, max true peak, max momentary, max short term or loudness range) as a
 * number with its unit, in white on the sidebar. A change of mode repaints
 * at once, a changing value on the display's refresh tick.
 *
 * Render thread only; the sink stores and never allocates.
 */
class TLM0029SidebarMeter : public TLMSketch
{
public:
    /** The meter of row 8. */
    TLM0029SidebarMeter();

    /** Sink of (value, meter mode); a record that is not an array of floats
        throws std::bad_cast. Render thread, during the meter drain. */
    void processMeterData (const MeterData& record);

    /** Marks for redraw when the mode changed, or on a refresh tick when the
        value changed, and takes both; clears the refresh tick. */
    void prepareForDrawing (float frameSeconds) override;
    /** Draws the readout and its unit. */
    void updateSkiaBackground (SkCanvas* canvas) override;
    /** Drawn whether or not metering is on. */
    bool shouldDraw (Layer layer) override;

    bool absoluteUnits = true;  ///< false: max momentary and short term relative to the target, in LU
    float targetLUFS = 0.0f;    ///< reference of the relative readouts
    TLMTrackedValue<float> value { -std::numeric_limits<float>::infinity() };
    TLMTrackedValue<float> meterMode { -1.0f };  ///< 0 max peak … 4 loudness range

    /** What the last drawing drew: the readout, then the unit. */
    TLMDrawnTexts drawn;
};
