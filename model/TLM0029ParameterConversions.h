#pragma once

#include "QZDSPParameter.h"

#include <cstdint>

/**
 * Value domains of the product's 40 parameters.
 *
 * The host, the saved state and the undo snapshots work with normalised values
 * (0 to 1); the DSP, the preset files and every text work with raw values in the
 * parameter's own unit (dB, LUFS, ms, or a choice index). These pure functions
 * convert between the two and snap raw values to the parameter's step grid.
 * All arithmetic is single precision in the written order of operations, so
 * the results are the same on every machine. Any thread, no locks, never
 * allocate: the audio thread coerces every parameter in every block.
 */

/** Granularity of a value change: which step of the parameter's record applies. */
enum TLMParameterGranularity : std::int32_t
{
    TLMGranularityFine = 0,     ///< fine step; also plain coercion
    TLMGranularityStandard = 1, ///< standard step; any unknown value behaves like this
    TLMGranularityCoarse = 2,   ///< coarse step
};

/** Raw value for a normalised value by the index's fixed mapping; no rounding,
    no limiting. An index above 39 gives 0. */
float TLM0029PercentageToRawParameterFloatValue (std::uint32_t index, float normalised);

/** Normalised value for a raw value (inverse mapping); no limiting.
    An index above 39 gives 0. */
float TLM0029ParameterFloatValueToPercentage (std::uint32_t index, float raw);

/** The coerced raw value shown for a normalised value:
    coercion (fine grid) of TLM0029PercentageToRawParameterFloatValue. */
float TLM0029PercentageToParameterFloatValue (std::uint32_t index, float normalised);

/** `raw` snapped to the fine grid and limited to the range. Never returns a
    value outside [minimum, maximum]: not-a-number gives the minimum, a value
    beyond a limit gives that limit. An index above 39 gives 0. */
float TLM0029CoerceValue (std::uint32_t index, float raw);

/** `raw` limited to [minimum, maximum] without snapping to the grid;
    not-a-number gives the minimum. An index above 39 gives 0. */
float TLM0029LimitValue (std::uint32_t index, float raw);

/** `raw` snapped to the grid of `granularity` (half away from zero) and then
    limited to the range; same limits and fall-backs as TLM0029CoerceValue. */
float TLM0029CoerceValueWithGranularity (std::uint32_t index, float raw, std::int32_t granularity);

/** The step pair that coercion uses at `raw` with `granularity`, after the
    decade and finer-below rules of the parameter's record (for the glide
    times at 1234 with fine granularity: 10 / 1). `index` must be 0 to 39. */
QZStepRatio TLM0029CoercionStep (std::uint32_t index, float raw, std::int32_t granularity);
