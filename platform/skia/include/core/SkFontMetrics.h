#pragma once
// Vertical measures of a font at its size.

#include "include/core/SkTypes.h"

/// Font-wide measures in canvas units at the font's size; y grows downwards,
/// so ascent and top are negative.
struct SkFontMetrics
{
    uint32_t fFlags = 0;
    SkScalar fTop = 0;        ///< highest extent above the baseline (negative)
    SkScalar fAscent = 0;     ///< typographic ascent (negative)
    SkScalar fDescent = 0;    ///< typographic descent (positive)
    SkScalar fBottom = 0;     ///< lowest extent below the baseline
    SkScalar fLeading = 0;    ///< line gap
    SkScalar fAvgCharWidth = 0;
    SkScalar fMaxCharWidth = 0;
    SkScalar fXMin = 0;
    SkScalar fXMax = 0;
    SkScalar fXHeight = 0;    ///< height of the small letters (positive)
    SkScalar fCapHeight = 0;  ///< height of the capitals (positive)
    SkScalar fUnderlineThickness = 0;
    SkScalar fUnderlinePosition = 0;
    SkScalar fStrikeoutThickness = 0;
    SkScalar fStrikeoutPosition = 0;
};
