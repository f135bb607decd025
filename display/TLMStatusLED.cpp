/*
 * Stores float meter points as they arrive, turns the latest into a state clamped to 0..1 once per
 * frame, and redraws only when that state moves. The state comes from valueMapper when set, else
 * from the row's parameter percentage unless skipParameterMapping, else from the raw value.
 * Drawing puts a stroked ring in the row's colour around a lamp blended from offColour to onColour
 * by the state.
 */
#include "TLMStatusLED.h"
#include "TLMColourHSL.h"

#include "QZParameter.h"
#include "QZProductTables.h"
#include "TLM0029ParameterConversions.h"

#include "dsp/MeterData.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkPaint.h"

TLMStatusLED::TLMStatusLED (std::int32_t sketchId)
    : TLMSketch (sketchId), value (description->parameter.present ? QZ_Parameters.at (description->parameter.index).minimum : 0.0f)
{
}

void TLMStatusLED::processMeterData (const MeterData& record)
{
    value = dynamic_cast<const SharedMeterTypes::DataPoint<float>&> (record).mValue;
}

void TLMStatusLED::prepareForDrawing (float)
{
    float m = value;
    if (valueMapper)
        m = valueMapper (value);
    else if (description->parameter.present && ! skipParameterMapping)
        m = TLM0029ParameterFloatValueToPercentage (description->parameter.index, value);
    // Both tests fail for NaN, so NaN lands on 0; 1.3 gives 1, -0.2 gives 0, 0.4 stays 0.4.
    const float next = m >= 1.0f ? 1.0f : m > 0.0f ? m : 0.0f;
    if (next != state)
    {
        state = next;
        markForRedraw();
    }
}

void TLMStatusLED::updateSkiaBackground (SkCanvas* canvas)
{
    const auto& bounds = description->bounds;
    // offsetY is subtracted because canvas y grows downwards; width 20 with offsetX 2 gives cx 12.
    const float cx = bounds.getWidth() * 0.5f + offsetX, cy = bounds.getHeight() * 0.5f - offsetY;
    SkPaint paint;
    paint.setAntiAlias (true);

    paint.setStyle (SkPaint::kStroke_Style);
    paint.setStrokeWidth (1.5f);
    const TLMRGBColor& ring = description->color;
    paint.setColor (juce::Colour::fromFloatRGBA (ring.red, ring.green, ring.blue, 1.0f).getARGB());
    // The extra half unit puts the ring just outside the filled lamp's edge.
    canvas->drawCircle (cx, cy, radius + 0.5f, paint);

    paint.setStyle (SkPaint::kFill_Style);
    paint.setColor (TLMColourHSL::mix (offColour, onColour, state).getARGB());
    canvas->drawCircle (cx, cy, radius, paint);
}
