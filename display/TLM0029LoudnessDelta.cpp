/*
 * Draws sketch 6: a delta sign in its bottom band and, inside the area of sketch 7, a readout of
 * the latest delta value. `processMeterData` stores each record's value in `delta`.
 * `prepareForDrawing` marks for redraw only when the value changed while `refreshDue` is set, then
 * clears `refreshDue` every frame. The readout therefore changes only on frames where `refreshDue`
 * was set, not on every record.
 */
#include "TLM0029LoudnessDelta.h"

#include "TLM0029KRTSketch.h"

#include "QZProductTables.h"

#include "dsp/MeterData.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkFontMetrics.h"
#include "include/core/SkPaint.h"

#include <algorithm>
#include <cmath>

TLM0029LoudnessDelta::TLM0029LoudnessDelta() : TLMSketch (6)
{
    drawOrder = 10;
    drawn.texts.reserve (2);
}

void TLM0029LoudnessDelta::processMeterData (const MeterData& record)
{
    // A record that is not a DataPoint<float> makes this reference cast throw std::bad_cast.
    delta.set (dynamic_cast<const SharedMeterTypes::DataPoint<float>&> (record).mValue);
}

void TLM0029LoudnessDelta::prepareForDrawing (float)
{
    if (delta.changed && refreshDue)
    {
        markForRedraw();
        // Settled only when a redraw is marked, so a change seen while no refresh is due is kept
        // for a later frame.
        delta.settle();
    }
    refreshDue = false;
}

juce::String TLM0029LoudnessDelta::readoutText (float d, float trim)
{
    // A NaN would otherwise pass the cap as the cap itself and read as a
    // number; like the infinite delta before the first record, it reads "–".
    if (! std::isfinite (d))
        return TLM0029KRTSketch::getStringForMeterValue (d, 0.0f, -1, TLM0029KRTSketch::SignedDecibels);
    // The cap is 60 dB, or −trim when that is larger; a trim of −70 gives a cap of 70.
    const float cap = std::max (-trim, 60.0f);
    // Single precision, as the trim is computed: 0.7f / 0.1f is exactly 7.
    float e = std::floor (std::min (cap, d) / 0.1f) * 0.1f;
    if (e == 0.0f)
        e = 0.0f;
    juce::String text = TLM0029KRTSketch::getStringForMeterValue (e, 0.0f, -1, TLM0029KRTSketch::SignedDecibels);
    if (d - e > 0.1f)
        text = ">" + text.trimCharactersAtStart ("+");
    return text;
}

void TLM0029LoudnessDelta::updateSkiaBackground (SkCanvas* canvas)
{
    drawn.clear();
    const TLMRGBColor& c = darkMode ? description->colorDark : description->color;
    const std::uint32_t colour = juce::Colour::fromFloatRGBA (c.red, c.green, c.blue, 1.0f).getARGB();
    const float h = description->bounds.getHeight();

    // The sign's cap height is centred in the band of the last 20 units.
    const juce::String sign = juce::String::charToString (0x2206);
    const SkFont font = KRTTextStyle { KRTSymbols, 14.0f, colour, KRTAlignLeft }.getFont();
    SkFontMetrics metrics;
    font.getMetrics (&metrics);
    SkPaint paint;
    paint.setAntiAlias (true);
    paint.setColor (colour);
    // The band runs from h − 20 to h, with its centre at h − 10. Adding half the cap height puts
    // the letters' middle on that centre.
    const float baseline = (h - 10.0f) + metrics.fCapHeight / 2.0f;
    canvas->drawSimpleText (sign.toRawUTF8(), sign.getNumBytesAsUTF8(), SkTextEncoding::kUTF8, 5.0f, baseline, font, paint);
    drawn.texts.push_back ({ sign, SkRect::MakeXYWH (5.0f, h - 20.0f, 0.0f, 20.0f), colour });

    // Sketch 7's bounds, moved into this sketch's coordinates.
    const auto readout = QZ_Sketches.at (7).bounds - description->bounds.getTopLeft();
    drawn.simple (canvas, SkRect::MakeLTRB (readout.getX(), readout.getY(), readout.getRight(), readout.getBottom()),
                  readoutText (delta.value, trimGain), { KRTTextBoldNumbers, 13.0f, colour, KRTAlignCentre });
}

bool TLM0029LoudnessDelta::shouldDraw (Layer) { return true; }
