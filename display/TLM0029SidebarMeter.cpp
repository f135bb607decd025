/*
 * Turns a pair of floats from the meter drain, a value and a mode, into a right-aligned readout
 * with its unit below it. `processMeterData` stores both in tracked values. `prepareForDrawing`
 * decides whether a change is worth a redraw and settles them only when it marks one.
 * `updateSkiaBackground` then picks the unit and the formatting row from the stored mode and draws
 * both texts through `drawn`, which records them.
 */
#include "TLM0029SidebarMeter.h"

#include "TLM0029KRTSketch.h"

#include "QZProductTables.h"

#include "dsp/MeterData.h"

// Each drawing records exactly two texts, so reserving two keeps later drawings from growing the
// record.
TLM0029SidebarMeter::TLM0029SidebarMeter() : TLMSketch (8) { drawn.texts.reserve (2); }

void TLM0029SidebarMeter::processMeterData (const MeterData& record)
{
    const auto& array = dynamic_cast<const SharedMeterTypes::DataArray<float>&> (record);
    // A record with fewer than two floats is dropped, and the previous value and mode stay.
    if (array.mValues.size() < 2)
        return;
    value.set (array.mValues.data()[0]);
    meterMode.set (array.mValues.data()[1]);
}

void TLM0029SidebarMeter::prepareForDrawing (float)
{
    // A mode change redraws on any frame, but a value change waits for a frame with `refreshDue`
    // set; until then it stays unsettled, so the next refresh tick still sees it.
    if (meterMode.changed || (refreshDue && value.changed))
    {
        markForRedraw();
        value.settle();
        meterMode.settle();
    }
    refreshDue = false;
}

void TLM0029SidebarMeter::updateSkiaBackground (SkCanvas* canvas)
{
    drawn.clear();
    const TLMRGBColor& c = description->color;
    const std::uint32_t colour = juce::Colour::fromFloatRGBA (c.red, c.green, c.blue, 0.75f).getARGB();

    const float mode = meterMode.value;
    // Mode 1, and any mode outside 0 to 4, keeps this default unit and type.
    juce::String unit = "dBTP";
    int type = 3;
    // A mode outside the five (NaN included) falls to the last row.
    switch (mode >= 0.0f && mode < 5.0f ? (int) mode : -1)
    {
        case 0: unit = "dBFS"; type = 2; break;
        case 2:
        case 3: unit = "LUFS"; type = 0; break;
        case 4: unit = "LU"; type = 0; break;
        default: break;
    }
    auto readout = TLM0029KRTSketch::Value;
    // Only modes 2 and 3 switch to relative: dropping the last two characters turns "LUFS" into
    // "LU". Mode 4 already reads "LU".
    if (! absoluteUnits && (mode == 2.0f || mode == 3.0f))
    {
        unit = unit.dropLastCharacters (2);
        readout = TLM0029KRTSketch::RelativeValue;
    }

    const float w = description->bounds.getWidth(), h = description->bounds.getHeight();
    // The readout box runs from 2 to 2 + w/2 and the unit box starts at w/2 − 1, so they overlap
    // by 3 units; with w = 40 that is 2..22 against 19..h − 7.
    drawn.simple (canvas, SkRect::MakeLTRB (0, 2, w, 2 + w / 2),
                  TLM0029KRTSketch::getStringForMeterValue (value.value, targetLUFS, type, readout),
                  { KRTTextBoldNumbers, 14.0f, colour, KRTAlignRight });
    drawn.simple (canvas, SkRect::MakeLTRB (0, w / 2 - 1, w, h - 7), unit, { KRTTextItalic, 10.0f, colour, KRTAlignRight });
}

bool TLM0029SidebarMeter::shouldDraw (Layer) { return true; }
