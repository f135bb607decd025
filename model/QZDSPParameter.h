#pragma once

#include <array>
#include <cstdint>

/** A step size as an exact ratio: numerator / denominator, both positive. */
struct QZStepRatio
{
    std::int32_t numerator;
    std::int32_t denominator;
};

/**
 * The DSP-side record of one parameter: its range, default, the three step
 * sizes of the value grid and the rules that adapt the step to the value.
 *
 * This table is the one home of these facts; the parameter table and the
 * value conversions read them from here. Plain constant data, readable from
 * every thread (the audio thread coerces all 40 values per block).
 */
struct QZDSPParameter
{
    std::int32_t index;                  ///< parameter index, equal to the row's position
    float minimum;                       ///< lowest raw value
    float maximum;                       ///< highest raw value
    float defaultValue;                  ///< raw default
    QZStepRatio fineStep;                ///< step of fine granularity and of plain coercion
    QZStepRatio coarseStep;              ///< step of coarse granularity
    QZStepRatio standardStep;            ///< step of standard granularity
    std::uint8_t decadeStepFlag1;        ///< step grows tenfold per decade from 1000 up
    std::uint8_t decadeStepFlag2;        ///< same effect as decadeStepFlag1
    std::uint8_t finerBelowTenFlag;      ///< step ten times finer below |x| = 10
    float rangeDivisor;                  ///< > 0 narrows the limits; -1 none
    const char* shortId;                 ///< short identifier (preset URL key)
    std::uint8_t finerBelowOneFlag1;     ///< standard and coarse steps ten times finer below |x| = 1
    std::uint8_t finerBelowOneFlag2;     ///< same effect as finerBelowOneFlag1
};

/** Number of parameters of the product. */
inline constexpr std::uint32_t QZParameterCount = 40;

namespace QZDSPParameterRows
{
/** A row; `decadeSteps` sets the decade rule (the glide times, whose steps grow with the value). */
constexpr QZDSPParameter row (std::int32_t index, const char* shortId, float minimum, float maximum,
                              float defaultValue, QZStepRatio fine, QZStepRatio coarse,
                              QZStepRatio standard, bool decadeSteps = false)
{
    const std::uint8_t decade = decadeSteps ? 1 : 0;
    return { index, minimum, maximum, defaultValue, fine, coarse, standard,
             0, decade, 0, -1.0f, shortId, 0, decade };
}
} // namespace QZDSPParameterRows

/** The product's 40 DSP-side parameter records, in parameter-index order. */
inline constexpr std::array<QZDSPParameter, QZParameterCount> TLM0029KRTDSP_Parameters = {{
    QZDSPParameterRows::row (0, "power", 0, 1, 1, {1, 1}, {1, 1}, {1, 1}),
    QZDSPParameterRows::row (1, "tl", -48, 0, -23, {1, 10}, {3, 1}, {1, 2}),
    QZDSPParameterRows::row (2, "tr", -48, 0, -24, {1, 10}, {3, 1}, {1, 2}),
    QZDSPParameterRows::row (3, "tp", -48, 0, 0, {1, 10}, {3, 1}, {1, 2}),
    QZDSPParameterRows::row (4, "ttp", -48, 0, 0, {1, 10}, {3, 1}, {1, 2}),
    QZDSPParameterRows::row (5, "mt", 0, 3, 0, {1, 1}, {1, 1}, {1, 1}),
    QZDSPParameterRows::row (6, "gr", 0, 4, 2, {1, 1}, {1, 1}, {1, 1}),
    QZDSPParameterRows::row (7, "tmr", 0, 4, 1, {1, 1}, {1, 1}, {1, 1}),
    QZDSPParameterRows::row (8, "tmd", 0, 1, 0, {1, 1}, {1, 1}, {1, 1}),
    QZDSPParameterRows::row (9, "tg", -96, 24, 0, {1, 10}, {3, 1}, {1, 2}),
    QZDSPParameterRows::row (10, "mw", 0, 2, 1, {1, 1}, {1, 1}, {1, 1}),
    QZDSPParameterRows::row (11, "rstm", 0, 1, 0, {1, 1}, {1, 1}, {1, 1}),
    QZDSPParameterRows::row (12, "apmo", 0, 1, 0, {1, 1}, {1, 1}, {1, 1}),
    QZDSPParameterRows::row (13, "apst", 0, 1, 0, {1, 1}, {1, 1}, {1, 1}),
    QZDSPParameterRows::row (14, "aplt", 0, 1, 0, {1, 1}, {1, 1}, {1, 1}),
    QZDSPParameterRows::row (15, "mm", 0, 4, 1, {1, 1}, {1, 1}, {1, 1}),
    QZDSPParameterRows::row (16, "lrl", 0, 1, 0, {1, 1}, {1, 1}, {1, 1}),
    QZDSPParameterRows::row (17, "lp", 0, 1, 0, {1, 1}, {1, 1}, {1, 1}),
    QZDSPParameterRows::row (18, "ls", 0, 1, 0, {1, 1}, {1, 1}, {1, 1}),
    QZDSPParameterRows::row (19, "lm", 0, 1, 0, {1, 1}, {1, 1}, {1, 1}),
    QZDSPParameterRows::row (20, "ms", 0, 1, 0, {1, 1}, {1, 1}, {1, 1}),
    QZDSPParameterRows::row (21, "rp", 0, 1, 0, {1, 1}, {1, 1}, {1, 1}),
    QZDSPParameterRows::row (22, "rs", 0, 1, 0, {1, 1}, {1, 1}, {1, 1}),
    QZDSPParameterRows::row (23, "rm", 0, 1, 0, {1, 1}, {1, 1}, {1, 1}),
    QZDSPParameterRows::row (24, "lt", -48, 24, 0, {1, 100}, {1, 1}, {1, 10}),
    QZDSPParameterRows::row (25, "rt", -48, 24, 0, {1, 100}, {1, 1}, {1, 10}),
    QZDSPParameterRows::row (26, "bmw", 0, 1, 0, {1, 1}, {1, 1}, {1, 1}),
    QZDSPParameterRows::row (27, "apbst", 0, 1, 0, {1, 1}, {1, 1}, {1, 1}),
    QZDSPParameterRows::row (28, "apblt", 0, 1, 0, {1, 1}, {1, 1}, {1, 1}),
    QZDSPParameterRows::row (29, "br", 0, 3, 0, {1, 1}, {1, 1}, {1, 1}),
    QZDSPParameterRows::row (30, "roa", 0, 1, 1, {1, 1}, {1, 1}, {1, 1}),
    QZDSPParameterRows::row (31, "rop", 0, 1, 1, {1, 1}, {1, 1}, {1, 1}),
    QZDSPParameterRows::row (32, "lmpo", 0, 1, 0, {1, 1}, {1, 1}, {1, 1}),
    QZDSPParameterRows::row (33, "lmuo", 0, 1, 0, {1, 1}, {1, 1}, {1, 1}),
    QZDSPParameterRows::row (34, "lmis", 0, 1, 1, {1, 1}, {1, 1}, {1, 1}),
    QZDSPParameterRows::row (35, "lmof", -24, 24, 0, {1, 100}, {1, 1}, {1, 10}),
    QZDSPParameterRows::row (36, "lmu", 0, 1, 0, {1, 1}, {1, 1}, {1, 1}),
    QZDSPParameterRows::row (37, "ugt", 10, 10000, 150, {1, 1}, {100, 1}, {10, 1}, true),
    QZDSPParameterRows::row (38, "dgt", 10, 10000, 150, {1, 1}, {100, 1}, {10, 1}, true),
    QZDSPParameterRows::row (39, "ap", 0, 2, 0, {1, 1}, {1, 1}, {1, 1}),
}};
