#pragma once

#include "TLM0029Histogram.h"

class MeterData;

/**
 * The horizontal occupancy strip under the balance view, on the balance
 * scale of the goniometer area: counts one balance value in 29 bands
 * coloured from green at the centre to crimson at the ends, and marks a
 * second one with a white bar. Render thread only.
 */
class TLM0029BalanceHistogram : public TLM0029Histogram
{
public:
    /** The strip of row `sketchId`. Allocates. */
    explicit TLM0029BalanceHistogram (std::int32_t sketchId);

    /** Sink of [counted balance, marked balance, block seconds] in dB (a
        `DataArray<float>`; another record type throws std::bad_cast).
        Ignored while the balance range is 0; a NaN balance is not counted
        (a NaN mark leaves the marker), ±infinity counts at the ends. Never
        allocates. */
    void updateShortOrLongTerm (const MeterData& record);

    /** The bands, the marker. */
    void updateSkiaBackground (SkCanvas* canvas) override;

    /** The position (units) of `value` dB across the balance scale. */
    float positionOf (float value) const noexcept;

    const float bandWidth;       ///< units
    float balanceRange = 0.0f;   ///< ± dB (infinite: no limit); written by the display
};
