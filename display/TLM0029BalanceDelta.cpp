/*
 * Shows the left and right dB values as bold text, redrawn only when a refresh is due and the pair
 * changed since it was last drawn. processMeterData feeds TrackedPair::set; prepareForDrawing
 * checks the pair and settles it.
 */
#include "TLM0029BalanceDelta.h"

#include "TLM0029KRTSketch.h"

#include "QZProductTables.h"

#include "dsp/MeterData.h"
#include "ui/KRTDrawText.h"

TLM0029BalanceDelta::TLM0029BalanceDelta (std::int32_t id) : TLMSketch (id) { drawOrder = 10; }

void TLM0029BalanceDelta::TrackedPair::set (float left, float right) noexcept
{
    if (first)
    {
        // The first pair becomes both current and previous and always marks a change.
        value = previous = { left, right };
        changed = true;
        first = false;
        return;
    }
    // NaN never compares equal, so a NaN member marks a change on every set.
    if (value[0] == left && value[1] == right)
        return;
    previous = value;
    value = { left, right };
    changed = true;
}

void TLM0029BalanceDelta::TrackedPair::settle() noexcept
{
    previous = value;
    changed = false;
}

void TLM0029BalanceDelta::processMeterData (const MeterData& record)
{
    const auto& values = dynamic_cast<const SharedMeterTypes::DataArray<float>&> (record).mValues;
    if (values.size() >= 2)
        delta.set (values.data()[0], values.data()[1]);
}

void TLM0029BalanceDelta::prepareForDrawing (float)
{
    if (delta.changed && refreshDue)
    {
        markForRedraw();
        delta.settle();
    }
    // Cleared even without a change, so a pair that arrives later waits for the next refresh.
    refreshDue = false;
}

bool TLM0029BalanceDelta::shouldDraw (Layer) { return true; }

void TLM0029BalanceDelta::updateSkiaBackground (SkCanvas* canvas)
{
    const TLMRGBColor& c = darkMode ? description->colorDark : description->color;
    const std::uint32_t colour = juce::Colour::fromFloatRGBA (c.red, c.green, c.blue, 1.0f).getARGB();
    const float w = description->bounds.getWidth();
    // Two boxes 50 units wide, 25 units in from each side edge.
    const SkRect areas[2] = { SkRect::MakeLTRB (25, 13, 75, 27), SkRect::MakeLTRB (w - 75, 13, w - 25, 27) };
    for (int i = 0; i < 2; ++i)
    {
        drawnTexts[(size_t) i] = TLM0029KRTSketch::getStringForMeterValue (delta.value[(size_t) i], 0.0f, -1,
                                                                           TLM0029KRTSketch::DeltaDecibels);
        KRTDrawSimpleString (canvas, areas[i], drawnTexts[(size_t) i].toRawUTF8(), { KRTTextBoldNumbers, 13.0f, colour, KRTAlignCentre },
                             KRTAlignCentre);
    }
}
