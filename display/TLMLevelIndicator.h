#pragma once

#include "TLMSketch.h"
#include "TLMTrackGeometry.h"

#include "QZProductTables.h"
#include "TLMChecked.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

class MeterData;

/**
 * A small triangular pointer beside the track of the row's parameter showing
 * a value accumulated over 0.125 s intervals: the maximum, time-weighted mean
 * or minimum of the last 12 intervals, rounded to the parameter's finest step
 * and glided into place. It vanishes while its source reports nothing
 * measured (a value that is not finite) and fades in again afterwards.
 * Render thread only; the row must name a parameter (the sink and `reset`
 * throw std::runtime_error otherwise).
 */
class TLMLevelIndicator : public TLMSketch
{
public:
    /** How the blocks of an interval and the kept intervals are combined. */
    enum Mode : std::int32_t { Maximum = 0, Mean = 1, Minimum = 2 };

    static constexpr double intervalSeconds = 0.125;  ///< length of one interval
    static constexpr unsigned keptIntervals = 12;      ///< intervals the statistic runs over

    /** An indicator on row `sketchId`; `audio`'s sample rate turns block
        lengths into seconds. Allocates the interval store. */
    TLMLevelIndicator (std::int32_t sketchId, const TLMSketch::AudioParams& audio);

    /** Sink of a `DataArray<float>` key of [value, block length in samples].
        A value that is not finite (infinite or NaN: nothing measured) hides
        the pointer and adds nothing; a block without samples adds nothing.
        Render thread, during the drain; never allocates. */
    void processMeterData (const MeterData& record);

    /** Glides the position (250 ms) and the alpha (exp(−4 dt)). Redraws. */
    void prepareForDrawing (float frameSeconds) override;
    /** The pointer; nothing below alpha 0.001. */
    void updateSkiaBackground (SkCanvas* canvas) override;
    /** Forgets the running interval and shows the neutral value; the kept
        intervals stay. */
    void reset() override;
    /** Only while metering is on. */
    bool shouldDraw (Layer layer) override;

    const TLMSketch::AudioParams audio;
    float neutralValue = 0.0f;        ///< the value shown after `reset`
    bool drawnOnce = false;           ///< the fade starts after the first draw
    float size = 12.0f;               ///< pointer size, units
    juce::Colour colour { juce::Colour::fromFloatRGBA (128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f) };
    std::int32_t markerSide = 1;      ///< vertical: non-zero at the sketch's left edge; horizontal: 3 at the top
    bool vertical = true;             ///< orientation of the track
    std::int32_t mode = Maximum;      ///< a Mode
    bool dimmed = false;              ///< quarter alpha
    bool visible = true;
    std::vector<float> intervalValues;  ///< the completed intervals, oldest first, at most 12
    float intervalValue;              ///< running value of the current interval
    double intervalElapsed = 0.0;     ///< seconds in the current interval
    float shownValue;                 ///< what the pointer stands for
    float targetPosition = 0.0f, position = 0.0f;  ///< 0 to 1 along the track
    float baseAlpha = 1.0f;
    float alpha = 0.0f;
    float active = 1.0f;              ///< 0 while the source reports nothing measured
    float positionTimeMs = 250.0f;

    /** The interval's starting value for the current mode: the lowest finite
        float for the maximum and the mean, the highest for the minimum. */
    float resetValue() const noexcept;

private:
    float positionOf (float value) const;
    float rounded (float value) const;

    const TLMChecked<std::uint32_t> parameter;
    const TLMTrackGeometry track;
};
