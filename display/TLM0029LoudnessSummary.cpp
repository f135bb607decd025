/*
 * Draws the summary table: 15 readouts in five rows with a unit per row and a coloured corner mark
 * per readout, then three extra readouts with their units. Values arrive in summaryValues, whose
 * change flags prepareForDrawing checks against the refresh tick before it repaints. Targets and
 * the units flag repaint as soon as they differ. Cell rectangles come from the row's layout JSON,
 * parsed once in the constructor; groups 0–4 are table rows, 5 and 6 the extra readouts and units.
 */
#include "TLM0029LoudnessSummary.h"

#include "TLM0029KRTSketch.h"

#include "QZProductTables.h"

#include "KRTDrawText.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkPaint.h"
#include "include/core/SkPath.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace
{
constexpr std::int32_t summarySketch = 13;
constexpr std::size_t rows = 5, extras = 3;
constexpr float readoutSize = 15.0f, unitSize = 12.0f;

// Units of the five rows in absolute mode (the crest factor has none).
const char* const rowUnits[rows] = { "LUFS", "dBFS", "dBFS", "dBTP", "" };
} // namespace

std::string TLM0029LoudnessSummary::unitOfRow (std::size_t row, bool relative)
{
    // Any row past the last clamps to the crest factor, whose unit is empty.
    const std::string unit = rowUnits[std::min (row, rows - 1)];
    // Relative LUFS readouts are loudness units: "LUFS" loses its "FS".
    return relative && row == 0 ? unit.substr (0, unit.size() - 2) : unit;
}

int TLM0029LoudnessSummary::readoutTypeOfRow (std::size_t row, bool relative) noexcept
{
    return relative && row == 0 ? TLM0029KRTSketch::RelativeValue : TLM0029KRTSketch::Value;
}

// The loudness range (k = 2) is a difference of loudness, so it reads "LU" even in absolute units.
std::string TLM0029LoudnessSummary::unitOfExtra (std::size_t k, bool relative) { return relative || k == 2 ? "LU" : "LUFS"; }

int TLM0029LoudnessSummary::readoutTypeOfExtra (std::size_t k, bool relative) noexcept
{
    return relative && k != 2 ? TLM0029KRTSketch::RelativeValue : TLM0029KRTSketch::Value;
}

void TLM0029LoudnessSummary::TrackedValues::set (const Values& next) noexcept
{
    // The first value is taken whole, with previous set equal to it, so neither direction flag is
    // raised.
    if (first)
    {
        value = previous = next;
        changed = true;
        first = false;
        return;
    }
    bool same = true;
    for (std::size_t i = 0; i < numValues; ++i)
        same = same && next[i] == value[i];
    if (same)
        return;
    previous = value;
    value = next;
    // The direction flags accumulate with `||` until settle, so a rise followed by a fall between
    // ticks leaves both set.
    increased = increased || std::lexicographical_compare (previous.begin(), previous.end(), value.begin(), value.end());
    decreased = decreased || std::lexicographical_compare (value.begin(), value.end(), previous.begin(), previous.end());
    changed = true;
}

void TLM0029LoudnessSummary::TrackedValues::settle() noexcept
{
    previous = value;
    changed = increased = decreased = false;
}

TLM0029LoudnessSummary::TLM0029LoudnessSummary()
    : TLMSketch (summarySketch), layout (nlohmann::json::parse (description->layoutJSON))
{
    // A refresh is due from the start so the first frame draws the −∞ table without waiting for a
    // tick.
    refreshDue = true;
    Values silence;
    silence.fill (-std::numeric_limits<float>::infinity());
    summaryValues.set (silence);
}

TLM0029LoudnessSummary::~TLM0029LoudnessSummary() = default;

bool TLM0029LoudnessSummary::shouldDraw (Layer) { return true; }

float TLM0029LoudnessSummary::targetOfRow (int row) const noexcept
{
    switch (row)
    {
        case 0: return targetLUFS;
        case 1: return targetRMS;
        case 2: return targetPeak;
        case 3: return targetTruePeak;
        // Row 4 and any other index outside 0–3 fall to the crest factor's fixed −1.
        default: return crestFactorTarget;
    }
}

void TLM0029LoudnessSummary::setTarget (std::size_t row, float target) noexcept
{
    float* const targets[] = { &targetLUFS, &targetRMS, &targetPeak, &targetTruePeak };
    // Rows 4 and above have no settable target and are ignored; an equal target also returns, so
    // repeated writes do not repaint.
    if (row >= std::size (targets) || *targets[row] == target)
        return;
    *targets[row] = target;
    markForRedraw();
}

void TLM0029LoudnessSummary::setAbsoluteUnits (bool absolute) noexcept
{
    if (absolute == absoluteUnits)
        return;
    absoluteUnits = absolute;
    markForRedraw();
}

SkRect TLM0029LoudnessSummary::cell (std::size_t group, std::size_t index) const
{
    const auto& c = layout.at (group).at (index);
    // nlohmann's `at` throws when the group or cell is missing, and `get<float>` throws when an
    // entry is not a number.
    return SkRect::MakeXYWH (c.at (0).get<float>(), c.at (1).get<float>(), c.at (2).get<float>(), c.at (3).get<float>());
}

void TLM0029LoudnessSummary::prepareForDrawing (float)
{
    // Unlike the meters strip, nothing here repaints at once for a value change: values wait for
    // the tick.
    if (summaryValues.changed && refreshDue)
    {
        markForRedraw();
        summaryValues.settle();
    }
    refreshDue = false;
}

void TLM0029LoudnessSummary::updateSkiaBackground (SkCanvas* canvas)
{
    const TLMRGBColor& c = darkMode ? description->colorDark : description->color;
    const std::uint32_t text = juce::Colour::fromFloatRGBA (c.red, c.green, c.blue, 1.0f).getARGB();
    const Values& s = summaryValues.value;
    const bool relative = ! absoluteUnits;

    for (std::size_t b = 0; b < rows; ++b)
    {
        const auto type = (TLM0029KRTSketch::MeterReadoutType) readoutTypeOfRow (b, relative);
        const float target = targetOfRow ((int) b);
        drawn.units[b] = unitOfRow (b, relative);
        for (std::size_t k = 0; k < 3; ++k)
        {
            // Values run row by row: for example row 2 (Peak), column 1 (short term) reads s[7].
            const float value = s[3 * b + k];
            const SkRect r = cell (b, k);
            auto& readout = drawn.readouts[3 * b + k];
            readout = TLM0029KRTSketch::getStringForMeterValue (value, target, (int) b, type).toStdString();
            KRTDrawSimpleString (canvas, r, readout.c_str(), { KRTTextTableNumbers, readoutSize, text, KRTAlignCentre }, KRTAlignCentre);

            SkPaint mark;
            mark.setAntiAlias (true);
            mark.setColor (TLM0029KRTSketch::getMeterColor (value, target, (int) b, false, 0.65f));
            SkPath corner;
            // A right triangle with 10-unit legs, inset 2 units from the cell's top-left corner,
            // drawn at 0.65 opacity.
            corner.moveTo (r.fLeft + 2.0f, r.fTop + 2.0f).lineTo (r.fLeft + 12.0f, r.fTop + 2.0f).lineTo (r.fLeft + 2.0f, r.fTop + 12.0f).close();
            canvas->drawPath (corner, mark);
        }
        // Cell 3 of each row group holds that row's unit.
        KRTDrawSimpleString (canvas, cell (b, 3), drawn.units[b].c_str(), { KRTTextBoldNarrow, unitSize, text, KRTAlignCentre },
                             KRTAlignCentre);
    }

    for (std::size_t k = 0; k < extras; ++k)
    {
        drawn.extraUnits[k] = unitOfExtra (k, relative);
        const auto type = (TLM0029KRTSketch::MeterReadoutType) readoutTypeOfExtra (k, relative);
        // The extras follow the 15 table values at indices 15–17 and are formatted as LUFS type 0
        // against the LUFS target.
        drawn.extraReadouts[k] = TLM0029KRTSketch::getStringForMeterValue (s[15 + k], targetLUFS, 0, type).toStdString();
        KRTDrawSimpleString (canvas, cell (5, k), drawn.extraReadouts[k].c_str(),
                             { KRTTextTableNumbers, readoutSize, text, KRTAlignRight }, KRTAlignCentre);
        KRTDrawSimpleString (canvas, cell (6, k), drawn.extraUnits[k].c_str(), { KRTTextBoldNarrow, unitSize, text, KRTAlignCentre },
                             KRTAlignCentre);
    }
}
