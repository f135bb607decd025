#pragma once
// Parameter values as the editor hands them to a display: normalised, each
// parameter at its default except the raw values given.

#include "QZParameter.h"
#include "TLM0029ParameterConversions.h"

#include <array>
#include <initializer_list>
#include <utility>

inline std::array<float, 40> normalisedWith (std::initializer_list<std::pair<unsigned, float>> raw)
{
    std::array<float, 40> n {};
    for (unsigned i = 0; i < 40; ++i)
        n[i] = TLM0029ParameterFloatValueToPercentage (i, QZ_Parameters[i].defaultValue);
    for (const auto& [index, value] : raw)
        n[index] = TLM0029ParameterFloatValueToPercentage (index, value);
    return n;
}
