#pragma once

#include "TLMSketch.h"

#include "include/core/SkRect.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <string>

/**
 * The summary table of the summary page: for LUFS, RMS, Peak, True Peak and
 * crest factor the momentary, short-term and long-term readouts with the
 * section's unit and a corner mark coloured against the section's target;
 * below them the maximum momentary, maximum short-term and loudness-range
 * readouts with their units. It draws neither the captions nor the copy
 * button. Its numbers repaint at most once per refresh tick; a change of
 * units, a target, the language or the theme repaints at once.
 *
 * Render thread. Draws only into its Skia background.
 */
class TLM0029LoudnessSummary : public TLMSketch
{
public:
    static constexpr std::size_t numValues = 18;
    using Values = std::array<float, numValues>;

    /** The 18 summary values with change flags: LUFS, RMS, Peak, True Peak
        and crest factor, each momentary, short term, long term; then maximum
        momentary, maximum short term, loudness range. */
    struct TrackedValues
    {
        Values value {};
        Values previous {};
        bool changed = true;
        bool first = false;
        bool increased = false;
        bool decreased = false;

        /** Takes `next` unless it equals the value element by element (any
            NaN counts as a difference); increased and decreased follow the
            lexicographic order of the arrays. No allocation. */
        void set (const Values& next) noexcept;
        /** Previous takes the value; the change flags clear. */
        void settle() noexcept;
    };

    /** What the last drawing showed (for tests): the 15 table readouts in
        value order, the five row units, the three extra readouts and units. */
    struct DrawnTexts
    {
        std::array<std::string, 15> readouts;
        std::array<std::string, 5> units;
        std::array<std::string, 3> extraReadouts;
        std::array<std::string, 3> extraUnits;
    };

    /** The table of the summary sketch (id 13), its cell layout parsed from
        the row's layout text (a missing cell throws when drawn), every
        value −∞. Allocates. */
    TLM0029LoudnessSummary();
    ~TLM0029LoudnessSummary() override;

    /** Marks for redraw when the values changed and a refresh is due (then
        settles them); always clears the refresh. Render thread. */
    void prepareForDrawing (float frameSeconds) override;
    /** Draws the table. Render thread; allocates (text shaping). */
    void updateSkiaBackground (SkCanvas* canvas) override;
    /** The table shows whether or not metering is on. */
    bool shouldDraw (Layer layer) override;

    /** The target of table row `row` (0 LUFS ... 4 crest factor: −1, none). */
    float targetOfRow (int row) const noexcept;
    /** Sets the target of row `row` (0 ... 3); redraws when it differs. */
    void setTarget (std::size_t row, float target) noexcept;
    /** Sets the units flag; redraws when it differs. */
    void setAbsoluteUnits (bool absolute) noexcept;

    /** The unit of table row `row` ("LUFS", "dBFS", "dBFS", "dBTP", empty);
        in `relative` units the LUFS row reads "LU". Any thread; allocates. */
    static std::string unitOfRow (std::size_t row, bool relative);
    /** The readout type of table row `row`: relative to the target only for
        the LUFS row in `relative` units. Any thread. */
    static int readoutTypeOfRow (std::size_t row, bool relative) noexcept;
    /** The unit of extra value `k` (maximum momentary, maximum short term,
        loudness range): "LUFS", "LUFS", "LU"; "LU" for all in `relative`
        units. Any thread; allocates. */
    static std::string unitOfExtra (std::size_t k, bool relative);
    /** The readout type of extra value `k`: relative for the two maxima in
        `relative` units; the loudness range stays absolute. Any thread. */
    static int readoutTypeOfExtra (std::size_t k, bool relative) noexcept;

    bool absoluteUnits = true;          ///< "Loudness Metering Units" is Absolute
    float targetLUFS = 0.0f;
    float targetRMS = 0.0f;
    float targetPeak = 0.0f;
    float targetTruePeak = 0.0f;
    const float crestFactorTarget = -1.0f;  ///< no target: transparent marks
    const nlohmann::json layout;        ///< seven groups of [x, y, width, height] cells
    TrackedValues summaryValues;
    DrawnTexts drawn;                   ///< filled by each drawing

private:
    SkRect cell (std::size_t group, std::size_t index) const;
};
