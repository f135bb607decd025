#pragma once

#include "TLMDrawnTexts.h"
#include "TLMSketch.h"
#include "TLMTrackedValue.h"

#include <limits>

class MeterData;

/**
 * A "∆" and the gain change in dB that would bring the selected measurement
 * to its target, as the DSP reports it, shown on the 0.1 dB grid and under
 * the cap the DSP's trim applies ("> " when the distance exceeds the cap).
 * The readout changes at most once a second (the display's refresh tick)
 * and at once when the trim gain is written.
 *
 * Render thread only; the sink stores and never allocates.
 */
class TLM0029LoudnessDelta : public TLMSketch
{
public:
    /** The delta of row 6, drawn in front. */
    TLM0029LoudnessDelta();

    /** Sink of the gain to target (dB); a record that is not a single float
        throws std::bad_cast. Render thread, during the meter drain. */
    void processMeterData (const MeterData& record);

    /** On a refresh tick with a changed delta: marks for redraw and takes
        it. Clears the refresh tick. */
    void prepareForDrawing (float frameSeconds) override;
    /** Draws the sign and the readout. */
    void updateSkiaBackground (SkCanvas* canvas) override;
    /** Drawn whether or not metering is on. */
    bool shouldDraw (Layer layer) override;

    /** The readout of `delta` with the trim at `trimGain` dB: `delta` capped
        at the larger of −trimGain and 60, floored to the 0.1 dB grid in
        single precision as the trim is, signed, with " dB"; ">" in front
        (and no "+") when the cap cut more than 0.1 dB. A delta that is not
        finite reads "–". Allocates. */
    static juce::String readoutText (float delta, float trimGain);

    TLMTrackedValue<float> delta { std::numeric_limits<float>::infinity() };
    float trimGain = 0.0f;  ///< "Trim Gain", dB

    /** What the last drawing drew: the sign, then the readout. */
    TLMDrawnTexts drawn;
};
