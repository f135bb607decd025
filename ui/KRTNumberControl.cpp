/*
 * Paints a parameter's value as a translucent level fill with a marker line and dot behind the
 * value text, clipped to the row's rounded hit area, and turns mouse drags into value changes. The
 * constructor builds and installs the painter, sets up the focus ring and forces a first update. A
 * drag measures pixels from the press point over dragLength. While the first animation runs, the
 * painter eases its drawn value toward the record's value.
 */
#include "KRTNumberControl.h"

#include "KRTParameterRow.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkPaint.h"
#include "include/core/SkRRect.h"

#include <cmath>

namespace
{
SkRect numberRect (juce::Rectangle<float> r)
{
    return SkRect::MakeXYWH (r.getX(), r.getY(), r.getWidth(), r.getHeight());
}
} // namespace

KRTNumberControl::ControlPainter::ControlPainter (KRTSkiaComponent* owner, const QZParameter& row, float value)
    : KRTControl::Painter (owner, controllerCount, row, value),
      area (row.hitArea),
      vertical (row.horizontal ? 0 : 1),
      shownValue (value)
{
}

void KRTNumberControl::ControlPainter::skPaintControl (SkCanvas* canvas, const Data& record)
{
    auto& animation = animations.at (0);
    float c = record.value;
    // Eases from the target toward the last drawn value by the animation factor: a target of 0.8,
    // a shown value of 0.2 and a factor of 0.5 give 0.5. Storing the result makes the next frame
    // start from it.
    if (animation.running.load() && animation.progress.load() < 1.0f)
        c = record.value + animation.factor.load() * (shownValue - record.value);
    c = juce::jlimit (0.0f, 1.0f, c);
    shownValue = c;

    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const juce::Colour colour = rowColour (record);
    const int saveCount = canvas->save();
    canvas->clipRRect (SkRRect::MakeRectXY (numberRect (area), row->cornerRadius, row->cornerRadius), true);

    SkPaint fill;
    fill.setAntiAlias (true);
    fill.setColor (colour.withAlpha ((juce::uint8) 0x26).getARGB());
    // The vertical fill starts at the level and runs a full height downward, and the rounded clip
    // cuts off the excess. With h 100 and c 0.25, its top is 75 pixels down.
    canvas->drawRect (vertical != 0 ? SkRect::MakeXYWH (x, y + h * (1 - c), w, h) : SkRect::MakeXYWH (x, y, w * c, h), fill);

    // Keep a hole around the value text so the level never covers it.
    const auto* text = record.textData.get();
    // This inner save limits the hole to the level drawing, so the value text drawn after the
    // restore is not clipped away.
    canvas->save();
    if (text != nullptr)
    {
        const auto hole = text->valueText.getBounds()
                              .transformedBy (text->valueText.getTransformForRect (area, 1.0f))
                              .expanded (4.0f, vertical != 0 ? 3.0f : 2.0f);
        SkPath cut;
        cut.addRRect (SkRRect::MakeRectXY (numberRect (hole), 2, 2));
        canvas->clipPath (cut, SkClipOp::kDifference, true);
    }
    SkPaint marker;
    marker.setAntiAlias (true);
    marker.setColor (colour.withAlpha ((juce::uint8) (vertical != 0 ? 0xb2 : 0xcc)).getARGB());
    // The dot has radius 2 at mid-range and 4 at either end: c 0.5 gives 2, while c 0 or 1 gives
    // 4.
    const float radius = 2.0f * std::sqrt (std::abs (1.0f - 2.0f * c)) + 2.0f;
    if (vertical != 0)
    {
        const float level = y + h * (1 - c);
        canvas->drawRect (SkRect::MakeLTRB (x, level - 0.5f, x + w, level + 0.5f), marker);
        canvas->drawCircle (x + w / 2, level, radius, marker);
    }
    else
    {
        const float level = x + w * c;
        canvas->drawRect (SkRect::MakeLTRB (level - 0.5f, y, level + 0.5f, y + h), marker);
        canvas->drawCircle (level, y + h / 2, radius, marker);
    }
    canvas->restore();

    if (text != nullptr)
        text->valueText.drawTextInRect (canvas, area, 1.0f);
    canvas->restoreToCount (saveCount);
}

// Example: a 60×30 area drags over 124 pixels, and a 200×20 area over 200.
KRTNumberControl::KRTNumberControl (KRTAudioParameter& p, unsigned i)
    : KRTControl (p, i, { 1, false, true, false }),
      area (row.hitArea),
      dragLength (std::max ({ row.hitArea.getWidth(), row.hitArea.getHeight(), 124.0f }))
{
    setMouseCursor (row.horizontal ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::UpDownResizeCursor);
    numberPainter = std::make_shared<ControlPainter> (this, QZ_Parameters[index], currentValue);
    installPainter (numberPainter);
    focusRing.rectangle = (focusRing.shape == 1 || focusRing.shape == 3) ? area.translated (0, -1) : area;
    focusRing.cornerRadius = row.cornerRadius;
    focusRing.colour = KRTParameterRow::colour (row, false);
    focusRing.changed = true;
    update (true);
}

void KRTNumberControl::mouseDown (const juce::MouseEvent& e)
{
    if (handlePressStart (e))
        return;
    dragAnchor = e.getPosition();
}

void KRTNumberControl::mouseDrag (const juce::MouseEvent& e)
{
    if (handleMouseDrag (e, area.getCentre()))
        return;
    const juce::Point<int> mouse = e.getPosition();
    const auto distance = mouse - dragAnchor.get();
    const auto g = granularityFor (e.mods);
    if (g == TLMGranularityFine)
        fineDrag (distance, dragLength, mouse);
    else
        setValueFromDistance (dragStartValue.get(), distance.toFloat(), g);
}

float KRTNumberControl::setValueFromDistance (float start, juce::Point<float> distance, TLMParameterGranularity g)
{
    // Dragging right or up raises the value. With start 0.5 and a drag length of 124, moving 31
    // pixels up gives 0.75; the value is clamped before snapping.
    const float v = row.horizontal ? start + distance.x / dragLength : start - distance.y / dragLength;
    return sendSnapped (juce::jlimit (0.0f, 1.0f, v), g);
}

void KRTNumberControl::updateControl()
{
    numberPainter->animations.at (0).setDuration (150.0f);
    // exchange clears the flag as it tests it. Text that is being typed is cached again on every
    // update.
    if (textChanged.exchange (false) || textInput.text.isNotEmpty())
        cacheText (textSizeOffset);
}
