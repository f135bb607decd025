#pragma once

#include "KRTSketchAbstract.h"
#include "TLM0029Histogram.h"

class MeterData;

/**
 * The vertical occupancy strip between the loudness history and the trim
 * meter, on the history's gain scale: counts the momentary loudness in 29
 * bands coloured by their distance from the target, and marks the long-term
 * loudness with a white bar. Render thread only.
 */
class TLM0029LoudnessHistogram : public TLM0029Histogram
{
public:
    /** The strip of row `sketchId`; reads "Meter Type" from `parameters`
        (the display's current view, which must outlive it). Allocates. */
    TLM0029LoudnessHistogram (std::int32_t sketchId, const KRTSketchAbstract::ParameterView& parameters);

    /** Sink of [momentary, long term, block seconds] (a `DataArray<float>`;
        another record type throws std::bad_cast). Ignored while the gain
        range is 0; a NaN momentary value is not counted and a NaN long-term
        value leaves the marker. Never allocates. */
    void updateLongTerm (const MeterData& record);

    /** Recolours the bands for `target` and the current meter type, unless
        `force` is clear and the stored target already equals it. */
    void setTargetValue (float target, bool force);

    /** Band above 0 dB, the bands, the long-term marker. */
    void updateSkiaBackground (SkCanvas* canvas) override;

    /** The band position (in bands, unrounded) of `value` dB on the gain
        scale: 0 at the top, N − 1 at the bottom. */
    float bandPosition (float value) const noexcept;
    /** The height (units) of `value` dB on the gain scale. */
    float heightOf (float value) const noexcept;

    float gainRange = 0.0f;  ///< span of the gain scale, dB; written by the display
    float target = 0.0f;
    bool targetValid = false;

private:
    const KRTSketchAbstract::ParameterView& parameters;
};
