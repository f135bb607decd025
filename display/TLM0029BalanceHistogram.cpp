/*
 * Counts balance values into bands along the goniometer's balance scale and draws them as a
 * gradient with a marker bar. Positions are taken over the scale sketch's width and divided by
 * this strip's band width to pick a band.
 */
#include "TLM0029BalanceHistogram.h"

#include "TLM0029BalanceBackground.h"

#include "QZProductTables.h"

#include "include/core/SkCanvas.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr std::int32_t scaleSketch = 11;  // the goniometer area, whose width the balance scale spans

// Always odd, so one band sits at the centre: a width of 280 gives 2·ceil(14) + 1 = 29.
std::uint32_t bandsFor (std::int32_t id) { return 2u * (std::uint32_t) std::ceil (0.5f * QZ_Sketches.at (id).bounds.getWidth() / 10.0f) + 1u; }
} // namespace

TLM0029BalanceHistogram::TLM0029BalanceHistogram (std::int32_t id)
    : TLM0029Histogram (id, bandsFor (id), true), bandWidth (QZ_Sketches.at (id).bounds.getWidth() / (float) bandCount)
{
    const juce::Colour white = juce::Colours::white;
    const juce::Colour green = juce::Colours::mediumseagreen.interpolatedWith (white, 0.15f);
    const juce::Colour orange = juce::Colours::orange.interpolatedWith (white, 0.2f);
    const juce::Colour red = juce::Colours::crimson.interpolatedWith (white, 0.3f);
    for (std::uint32_t i = 0; i < bandCount; ++i)
    {
        // d is the distance from the centre, from 0 to 1: with 29 bands, band 14 is green, band 7
        // orange and band 0 red.
        const float d = std::abs (2.0f * (float) i / (float) (bandCount - 1) - 1.0f);
        bandColours[i] = (d <= 0.5f ? green.interpolatedWith (orange, 2.0f * d) : orange.interpolatedWith (red, 2.0f * (d - 0.5f))).getARGB();
    }
}

float TLM0029BalanceHistogram::positionOf (float value) const noexcept
{
    return TLM0029BalanceBackground::balancePosition (value, balanceRange, QZ_Sketches.at (scaleSketch).bounds.getWidth());
}

void TLM0029BalanceHistogram::updateShortOrLongTerm (const MeterData& record)
{
    if (const float* values = accept (record, balanceRange != 0.0f))
        count (std::floor (positionOf (values[0]) / bandWidth), values[2]);
}

void TLM0029BalanceHistogram::updateSkiaBackground (SkCanvas* canvas)
{
    const float h = description->bounds.getHeight();
    canvas->save();
    clipToArea (canvas);
    // Band i counts the positions from i to i + 1 band widths: its colour
    // stands at their middle.
    drawBands (canvas, { 0.5f * bandWidth, 0.0f }, { ((float) bandCount - 0.5f) * bandWidth, 0.0f });
    if (markerValid)
    {
        const SkRect shown = visibleArea();
        // Clamped 2 units inside the visible area, so the whole 4-unit bar stays shown.
        const float x = std::clamp (positionOf (markerValue), shown.left() + 2.0f, shown.right() - 2.0f);
        drawMarker (canvas, SkRect::MakeLTRB (x - 2.0f, 0.0f, x + 2.0f, h), true, 255);
    }
    canvas->restore();
}
