/*
 * Shows the three loudness readouts of one meter type in cells taken from the measurement-window
 * control's value areas. Meter records arrive through processMeterData, which only stores them in
 * tracked values. prepareForDrawing then decides whether the strip repaints. updateSkiaBackground
 * turns the stored values and type into swatches, numbers and units, recording each text in
 * `drawn`.
 */
#include "TLM0029LoudnessMeters.h"

#include "TLM0029KRTSketch.h"

#include "QZParameter.h"
#include "QZProductTables.h"

#include "dsp/MeterData.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkPaint.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace
{
constexpr float minusInfinity = -std::numeric_limits<float>::infinity();
}

// Starting at −∞ makes the cells read as silence until the first record arrives.
TLM0029LoudnessMeters::TLM0029LoudnessMeters()
    : TLMSketch (4), values { TLMTrackedValue<float> (minusInfinity), TLMTrackedValue<float> (minusInfinity),
                              TLMTrackedValue<float> (minusInfinity) }
{
    drawOrder = 10;
    // Three cells each draw a readout and a unit, so a drawing never grows the text list beyond
    // six.
    drawn.texts.reserve (6);
}

void TLM0029LoudnessMeters::processMeterData (const MeterData& record)
{
    // Any other record type throws std::bad_cast here rather than being ignored.
    const auto& array = dynamic_cast<const SharedMeterTypes::DataArray<float>&> (record);
    // A shorter array carries no meter type, so nothing is stored and the last values stay.
    if (array.mValues.size() < 4)
        return;
    for (unsigned i = 0; i < 3; ++i)
        values[i].set (array.mValues.data()[i]);
    meterType.set (array.mValues.data()[3]);
}

void TLM0029LoudnessMeters::prepareForDrawing (float)
{
    const bool valueChanged = values[0].changed || values[1].changed || values[2].changed;
    // A changed value that misses the tick keeps its changed flag and repaints on the next tick,
    // while a type change repaints on the next frame.
    if (meterType.changed || (refreshDue && valueChanged))
    {
        markForRedraw();
        for (auto& v : values)
            v.settle();
        meterType.settle();
    }
    // The tick is used up even when nothing repainted, so only a later tick can release pending
    // values.
    refreshDue = false;
}

void TLM0029LoudnessMeters::updateSkiaBackground (SkCanvas* canvas)
{
    drawn.clear();
    // The cells are the measurement-window control's rectangles, so the
    // control drawn on top lines up with the numbers.
    if (! description->parameter.present)
        throw std::runtime_error ("TLMChecked: value not valid");
    // Cell positions are in display units; subtracting the sketch's top-left puts them in this
    // sketch's own coordinates.
    const auto& cells = QZ_Parameters[description->parameter.index].valueAreas;
    const auto origin = description->bounds.getTopLeft();
    const TLMRGBColor& c = darkMode ? description->colorDark : description->color;
    const juce::Colour colour = juce::Colour::fromFloatRGBA (c.red, c.green, c.blue, 1.0f);

    SkPaint separator;
    separator.setStyle (SkPaint::kStroke_Style);
    separator.setStrokeWidth (1.0f);
    separator.setColor (colour.withAlpha (0.3f).getARGB());
    for (unsigned i = 0; i < 2; ++i)
    {
        const auto cell = cells.at (i) - origin;
        canvas->drawLine (cell.getRight(), cell.getY() + 4.0f, cell.getRight(), cell.getBottom() - 4.0f, separator);
    }

    const float type = meterType.value;
    // A type outside the four (NaN included) reads as none: the default unit.
    const int t = type >= 0.0f && type < 4.0f ? (int) type : -1;
    juce::String unit = (t == 1 || t == 2) ? "dBFS" : t == 3 ? "dBTP" : "LUFS";
    auto readout = TLM0029KRTSketch::Value;
    // Only the LUFS type has a relative form: "LUFS" minus its last two characters reads "LU".
    if (! absoluteUnits && type == 0.0f)
    {
        unit = unit.dropLastCharacters (2);
        readout = TLM0029KRTSketch::RelativeValue;
    }

    SkPaint swatch;
    swatch.setAntiAlias (true);
    for (unsigned i = 0; i < 3; ++i)
    {
        const auto cell = cells.at (i) - origin;
        const float x = cell.getX(), y = cell.getY(), w = cell.getWidth(), h = cell.getHeight();
        const float v = values[i].value;
        swatches[i] = TLM0029KRTSketch::getMeterColor (v, target, t, false, 1.0f);
        swatch.setColor (swatches[i]);
        // A 10 × 10 swatch sits 6 units in from the cell's top-right corner.
        canvas->drawRect (SkRect::MakeLTRB (x + w - 16, y + 6, x + w - 6, y + 16), swatch);
        drawn.simple (canvas, SkRect::MakeLTRB (x + 6, y + h - 19, x + w - 6, y + h - 3),
                      TLM0029KRTSketch::getStringForMeterValue (v, target, t, readout),
                      { KRTTextBoldNumbers, 16.0f, colour.getARGB(), KRTAlignRight });
        // The unit box ends on the same line as the readout's but is 2 units shorter, to fit the
        // 12-point text against the 16-point number.
        drawn.simple (canvas, SkRect::MakeLTRB (x + 6, y + h - 17, x + w - 6, y + h - 3), unit,
                      { KRTTextNarrowest, 12.0f, colour.getARGB(), KRTAlignLeft });
    }
}

bool TLM0029LoudnessMeters::shouldDraw (Layer) { return true; }
