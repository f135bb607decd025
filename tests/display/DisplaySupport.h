#pragma once
// What the product display's tests share: audio settings, parameter values,
// one frame as the render callback runs it, and where a history's curve lies.

#include "TLM0029KRTSketch.h"

#include "QZParameter.h"
#include "TLM0029ParameterConversions.h"

#include "dsp/MeterMessaging.h"

#include <array>
#include <initializer_list>
#include <limits>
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

/** The height (y, units) of `history`'s curve at `x`, between the points of
    its draw list; NaN where the curve does not reach. */
inline float curveAt (const TLMGRHistory& history, float x)
{
    const auto& d = history.drawList;
    for (size_t i = 0; i + 3 < d.size(); i += 2)
        if ((d[i] - x) * (d[i + 2] - x) <= 0.0f && d[i] != d[i + 2])
            return d[i + 1] + (x - d[i]) / (d[i + 2] - d[i]) * (d[i + 3] - d[i + 1]);
    return std::numeric_limits<float>::quiet_NaN();
}
