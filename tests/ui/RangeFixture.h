#pragma once
// A range pair the product's table does not have: "Target LUFS" (-48 ... 0)
// as the low end and "Target RMS" as the high end, both reading one
// horizontal row with the track (10, 25, 200, 10) in a 220 x 60 control.
// Shared by the range control's tests and the gallery.

#include "KRTRangeControl.h"

#include <memory>

/** The row both ends read. */
inline QZParameter rangeFixtureRow()
{
    QZParameter row = QZ_Parameters[1];
    row.horizontal = true;
    row.inverted = false;
    row.style = 0;
    row.hitArea = { 10, 25, 200, 10 };
    row.bounds = { 0, 0, 220, 60 };
    return row;
}

/** A range control over parameters 1 and 2 with thumbs `handleSize` wide,
    sized 220 x 60. */
struct RangeFixture : KRTRangeControl
{
    struct End : KRTSlider
    {
        End (KRTAudioParameter& p, unsigned index, RangeType type, unsigned handleSize)
            : KRTSlider (p, index, type, handleSize, rangeFixtureRow())
        {
        }
    };

    RangeFixture (KRTAudioParameter& low, KRTAudioParameter& high, unsigned handleSize)
        : KRTRangeControl (std::make_shared<End> (low, 1u, KRTSlider::LowerEnd, handleSize),
                           std::make_shared<End> (high, 2u, KRTSlider::UpperEnd, handleSize))
    {
        setBounds (0, 0, 220, 60);
    }
};
