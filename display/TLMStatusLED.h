#pragma once

#include "TLMSketch.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>

class MeterData;

/**
 * A round lamp that blends from an off colour to an on colour as a meter
 * value goes from 0 to 1 (values are mapped through the row's parameter
 * unless told otherwise). It follows every value at once and redraws only
 * when its state changes. Render thread only.
 */
class TLMStatusLED : public TLMSketch
{
public:
    /** A lamp on row `sketchId` (std::out_of_range for an unknown id). */
    explicit TLMStatusLED (std::int32_t sketchId);

    /** Sink of a `DataPoint<float>` key: stores the value (std::bad_cast for
        another record). Render thread, during the drain; never allocates. */
    void processMeterData (const MeterData& record);

    /** The state from the value: 1 at or above 1, the value between 0 and 1,
        else 0 (NaN too); redraws when it changed. */
    void prepareForDrawing (float frameSeconds) override;
    /** Ring in the row's light colour (both themes), lamp in the blended
        colour. */
    void updateSkiaBackground (SkCanvas* canvas) override;

    bool skipParameterMapping = false;  ///< use the value itself as the state
    float radius = 4.0f;                ///< lamp radius, units
    float offsetX = 0.0f, offsetY = 0.0f;  ///< shift from the centre (y positive upwards)
    float value;                        ///< last received value
    float state = 0.0f;                 ///< 0 off to 1 on
    juce::Colour offColour { juce::Colour::fromFloatRGBA (0.0f, 128.0f / 255.0f, 0.0f, 0.5f) };
    juce::Colour onColour { juce::Colour::fromFloatRGBA (1.0f, 0.0f, 0.0f, 0.5f) };
    std::function<float (float)> valueMapper;  ///< replaces the parameter mapping when set
};
