#pragma once

#include "QZParameter.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

/**
 * What the parameter controls read of a parameter table row beyond its plain
 * fields, in one place.
 *
 * The controls read the row by the table's own field names: `horizontal`
 * (value axis), `hitArea` (the control area: hit test and drag length),
 * `outlineArea` (the rectangle framed by the hover markers), `paintBounds`
 * (size of the lock-tick border), `style`, `trigger`, `automationKind`
 * (0 continuous, 1 discrete), `pane`, `sketchId`, `controlExtent` (slider
 * thumb size), `valueAreas` (one segment per value, window coordinates),
 * `valueTooltips` (one host text per value), `scaleLabels` (slider label
 * zones), `stepCount` (number of values), `typedValueStops` and
 * `textPatterns` (typed entry), `dimTargets` and `dimRule` (which controls a
 * parameter dims and how a control combines them), `lockSourceGroups`
 * (per-value visibility: a row with entries offers no lock),
 * `secondaryColor`/`secondaryColorDark` (hover colour), `menuHighlight`
 * (drawn choice menu rows). The helpers below derive the few facts the
 * table does not store as fields. Pure functions; any thread.
 */
namespace KRTParameterRow
{
/** The key of the row's drawings in the drawing document: the parameter
    index; 0 (row 0) means the row has none of its own. */
inline std::int32_t drawingId (const QZParameter& row) noexcept
{
    return (std::int32_t) row.index;
}

/** The row's tooltip text. Rows carry none of their own (the per-value
    texts are `valueTooltips`), so this is empty. */
inline juce::String tooltip (const QZParameter&)
{
    return {};
}

/** True when the row pairs with another parameter as a range (two slider
    ends in one control); the table has no such pairs. */
inline bool hasRangePair (const QZParameter&) noexcept
{
    return false;
}

/** Whether the control shows a lock: the row has drawings and no per-value
    visibility lists. */
inline bool lockable (const QZParameter& row) noexcept
{
    return drawingId (row) != 0 && row.lockSourceGroups.empty();
}

/** For a sketch control's row: true when the row's sketch names this row's
    drawings as its own (its first control parameter). Defined apart from the
    text layer, whose typeface names clash with the product tables'. */
bool sketchBelongsToRow (const QZParameter& row);

/** A table colour as opaque ARGB: each component 0 at or below 0, 255 at or
    above 1, otherwise rounded to the nearest 8-bit step. */
inline juce::Colour opaque (const TLMRGBColor& c) noexcept
{
    auto byte = [] (float v) -> juce::uint8
    {
        if (! (v > 0.0f)) return 0;
        if (v >= 1.0f) return 255;
        return (juce::uint8) juce::roundToInt (v * 255.0f);
    };
    return juce::Colour (byte (c.red), byte (c.green), byte (c.blue));
}

/** A Latin-1 table text as a string; null gives the empty string. */
inline juce::String latin1 (const char* text)
{
    juce::String s;
    if (text != nullptr)
        for (auto* c = reinterpret_cast<const unsigned char*> (text); *c != 0; ++c)
            s += (juce::juce_wchar) *c;
    return s;
}

/** The row's control colour in the light (`dark` false) or dark theme, opaque. */
inline juce::Colour colour (const QZParameter& row, bool dark) noexcept
{
    return opaque (dark ? row.colorDark : row.color);
}
} // namespace KRTParameterRow
