/*
 * Builds the control for a parameter the display draws itself: it configures KRTControl from the
 * parameter's unit kind, installs a ControlPainter, and passes each mouse event on to the host
 * after its own tooltip and focus handling. The painter takes its draw rectangle, hide flag,
 * corner radius and angle from whoever sets them, and draws only the staged value and suffix
 * texts, rotated and clipped. Hit testing reads the painter's separate `hitRect`, so both
 * rectangles must be set before the control both shows and takes the mouse.
 */
#include "KRTSketchControl.h"

#include "KRTAudioParameter.h"
#include "KRTParameterRow.h"
#include "display/KRTSketchPublic.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkRRect.h"

#include <algorithm>

namespace
{
KRTControl::KRTControlConfig sketchConfig (const QZParameter& row)
{
    KRTControl::KRTControlConfig config;
    config.gestures = true;
    config.textEntry = row.unitKind == QZParameter::UnitFrequency ? 3u : row.unitKind == QZParameter::UnitChoice ? 2u : 1u;
    config.wrap = row.unitKind == QZParameter::UnitChoice;
    return config;
}

juce::Rectangle<float> latestOf (TLMDataMover<juce::Rectangle<float>>& mover)
{
    const auto* r = mover.readLatest();
    // An empty rectangle when the mover holds no record yet, which the painter and the hit test
    // both treat as nothing there.
    return r != nullptr ? *r : juce::Rectangle<float>();
}
} // namespace

KRTSketchControl::ControlPainter::ControlPainter (KRTSkiaComponent* owner, const QZParameter& row, float value)
    : KRTControl::Painter (owner, controllerCount, row, value)
{
    drawRect.performUpdate();
    hitRect.performUpdate();
}

void KRTSketchControl::ControlPainter::skPaintControl (SkCanvas* canvas, const Data& record)
{
    const auto r = latestOf (drawRect);
    if (hidden.load() || r.getWidth() <= 0.0f || r.getHeight() <= 0.0f)
        return;
    const int saveCount = canvas->save();
    const float a = angle.load();
    // Rotates about the rectangle's centre: move the centre to the origin, turn, move it back.
    if (a != 0.0f)
    {
        canvas->translate (r.getCentreX(), r.getCentreY());
        canvas->rotate (juce::radiansToDegrees (a));
        canvas->translate (-r.getCentreX(), -r.getCentreY());
    }
    const float radius = cornerRadius.load();
    // Anti-aliased rounded clip with the same radius the hit test uses.
    canvas->clipRRect (SkRRect::MakeRectXY (SkRect::MakeXYWH (r.getX(), r.getY(), r.getWidth(), r.getHeight()), radius, radius),
                       SkClipOp::kIntersect, true);
    if (const auto* text = record.textData.get())
    {
        // Texts are inset 4 px on each side and raised 4 px, the unit text 11.5 px below the
        // value; the width is clamped so narrow rectangles never go negative.
        const juce::Rectangle<float> area (r.getX() + 4, r.getY() - 4, std::max (r.getWidth() - 8, 0.0f), std::max (r.getHeight(), 0.0f));
        text->valueText.drawTextInRect (canvas, area, 1.0f);
        text->suffixText.drawTextInRect (canvas, area.translated (0, 11.5f), 1.0f);
    }
    // Undoes both the rotation and the clip.
    canvas->restoreToCount (saveCount);
}

KRTSketchControl::KRTSketchControl (KRTAudioParameter& p, unsigned i, KRTSketchPublic* host)
    : KRTControl (p, i, sketchConfig (QZ_Parameters.at (i))), sketchHost (host)
{
    setInterceptsMouseClicks (false, false);
    setMouseClickGrabsKeyboardFocus (true);
    focusRing.outset = 2.0f;
    sketchPainter = std::make_shared<ControlPainter> (this, QZ_Parameters[index], currentValue);
    installPainter (sketchPainter);
    // Runs only once the painter is installed, so the first update reaches it.
    update (true);
}

void KRTSketchControl::forward (void (juce::Component::*handler) (const juce::MouseEvent&), const juce::MouseEvent& e)
{
    if (sketchHost != nullptr)
        (sketchHost->*handler) (e.getEventRelativeTo (sketchHost));
}

void KRTSketchControl::mouseEnter (const juce::MouseEvent& e)
{
    mouseOver = true;
    if (tooltipsEnabled.load() && ! tipShowing)
        showTip();
    forward (&juce::Component::mouseEnter, e);
}

void KRTSketchControl::mouseExit (const juce::MouseEvent& e)
{
    hideTip();
    mouseOver = false;
    forward (&juce::Component::mouseExit, e);
}

void KRTSketchControl::mouseDown (const juce::MouseEvent& e)
{
    hideTip();
    // When key entry on double-click is set, only a double click takes keyboard focus.
    if (keyEntryOnDoubleClick.load() == 0 || e.getNumberOfClicks() > 1)
        grabKeyboardFocus();
    forward (&juce::Component::mouseDown, e);
}

void KRTSketchControl::mouseUp (const juce::MouseEvent& e) { forward (&juce::Component::mouseUp, e); }
void KRTSketchControl::mouseMove (const juce::MouseEvent& e) { forward (&juce::Component::mouseMove, e); }
void KRTSketchControl::mouseDrag (const juce::MouseEvent& e) { forward (&juce::Component::mouseDrag, e); }

bool KRTSketchControl::hitTest (int x, int y)
{
    if (hideBlocksHits && sketchPainter->hidden.load())
        return false;
    const auto r = latestOf (sketchPainter->hitRect);
    // An unset `hitRect` leaves the control transparent to the mouse.
    if (r.isEmpty())
        return false;
    juce::Path shape;
    shape.addRoundedRectangle (r, sketchPainter->cornerRadius.load());
    return shape.contains ((float) x, (float) y);
}

void KRTSketchControl::updateControl()
{
    // `exchange` clears the change flag as it reads it; typed text in progress also re-caches on
    // every update.
    if (textChanged.exchange (false) || textInput.text.isNotEmpty())
        cacheText (0.0f);
    juce::String tip = KRTParameterRow::latin1 (row.name);
    if (valueInTooltip)
        tip << ": " << parameter.getStringValueRepresentation (currentRaw(), true, (KRTLanguage::Language) painter->data.staged.language);
    setTipText (tip);
}
