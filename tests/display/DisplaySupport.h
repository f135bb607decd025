#pragma once
// What the product display's tests share: audio settings, parameter values
// and one frame as the render callback runs it.

#include "TLM0029KRTSketch.h"

#include "QZParameter.h"
#include "TLM0029ParameterConversions.h"

#include "dsp/MeterMessaging.h"

#include <array>
#include <initializer_list>
#include <utility>

/** Audio settings of 64-frame blocks at 48 kHz. */
inline TLMSketch::AudioParams settings (unsigned inputs = 2, unsigned outputs = 2)
{
    TLMSketch::AudioParams p;
    p.blockSize = p.processingBlockSize = 64;
    p.sampleRate = p.processingSampleRate = 48000.0;
    p.numInputs = inputs;
    p.numOutputs = outputs;
    return p;
}

/** The normalised values of the parameters' defaults, with some raw values set. */
inline std::array<float, 40> normalisedWith (std::initializer_list<std::pair<unsigned, float>> raw)
{
    std::array<float, 40> n {};
    for (unsigned i = 0; i < 40; ++i)
        n[i] = TLM0029ParameterFloatValueToPercentage (i, QZ_Parameters[i].defaultValue);
    for (const auto& [index, value] : raw)
        n[index] = TLM0029ParameterFloatValueToPercentage (index, value);
    return n;
}

/** One frame as the render callback runs it: drain, views, preparation. */
inline void frame (TLM0029KRTSketch& display, MeterMessaging* channel, const std::array<float, 40>& values, bool changed = true)
{
    if (channel != nullptr)
        channel->Drain();
    display.updateParameterViews (values, changed);
    display.prepareForDrawing (1.0f / 60.0f);
}
