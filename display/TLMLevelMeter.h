#pragma once

#include "TLMSketch.h"
#include "TLMTrackGeometry.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>

class MeterData;

/**
 * A bar on the track of the row's parameter that follows the peak level of
 * the audio blocks it receives: attack and release ballistics, an overload
 * tint that lights up when the level reaches 0 and fades afterwards, and a
 * fade in and out. Levels are in the parameter's unit (dB with `decibels`).
 * Render thread only.
 */
class TLMLevelMeter : public TLMSketch
{
public:
    /** A meter on row `sketchId`, ranged by the row's parameter (0 to 1
        without one; std::out_of_range for an unknown id). */
    explicit TLMLevelMeter (std::int32_t sketchId);

    /** Sink of an audio-block key: the target becomes the block's peak over
        all channels (in dB with `decibels`), clamped to the range; silence
        gives the minimum. A block whose peak is NaN is ignored, so one bad
        sample cannot stall the bar. Returns the record's frame count.
        Render thread, during the drain; never allocates. */
    std::uint32_t processMeterData (const MeterData& record);

    /** Glides the level and the overload tint, maps the level to a position
        on the track and moves the fade. Redraws. */
    void prepareForDrawing (float frameSeconds) override;
    /** The bar in the blended colour; nothing while hidden. */
    void updateSkiaBackground (SkCanvas* canvas) override;
    /** Level and target to the range's start (its end when inverted). */
    void reset() override;

    float minimum, maximum;          ///< range of the level
    bool clampPosition = true;       ///< clamp the position to 0..1
    bool overloadTint = true;        ///< track the overload level
    bool ballistics = true;          ///< glide; false: follow the target at once
    bool hidden = false;             ///< the fade alpha is 0
    bool skipParameterMapping = false;  ///< the level itself is the position
    bool decibels = true;            ///< the sink converts peaks to dB
    std::int32_t orientation = 0;    ///< 0 vertical, 1 horizontal
    std::int32_t inverted = 0;       ///< the bar grows from the far end; ballistics swap
    std::int32_t roundedEnds = 0;    ///< 1: round caps (horizontal) and anti-aliasing
    float thickness = 8.0f;          ///< bar width across the track, units
    float offsetX = 0.0f, offsetY = 0.0f;  ///< shift of the track (y positive upwards)
    float target, level;             ///< last block's level and the glided level
    float overload = 0.0f;           ///< 0 to 1
    float position = 0.0f;           ///< 0 to 1 along the track
    float fadeTarget = 1.0f, fadeAlpha = 1.0f;
    juce::Colour lightLow { juce::Colour::fromFloatRGBA (0.0f, 0.0f, 0.0f, 0.5f) };
    juce::Colour lightHigh { lightLow };
    juce::Colour lightOverload { juce::Colour::fromFloatRGBA (1.0f, 0.0f, 0.0f, 0.5f) };
    juce::Colour darkLow { juce::Colour::fromFloatRGBA (1.0f, 1.0f, 1.0f, 0.5f) };
    juce::Colour darkHigh { darkLow };
    juce::Colour darkOverload { juce::Colour::fromFloatRGBA (1.0f, 0.5f, 0.5f, 0.6f) };
    std::function<float (float)> valueMapper;  ///< replaces the parameter mapping when set
    float attackMs = 10.0f, releaseMs = 250.0f;

    /** The bar's colour for the current position, overload and fade. */
    juce::Colour barColour() const noexcept;

private:
    const TLMTrackGeometry track;
};
