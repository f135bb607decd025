/*
 * Joins two `KRTSlider` ends, one for a low parameter and one for a high parameter, into one
 * control that draws a band between their thumbs. The control stacks the ends, split at the low
 * end's track centre, and listens to their thumb, enablement and mouse events. On `update` it
 * recomputes the thumb centres, band, colour and focus ring. Those values are staged into the
 * `Painter`'s mover and published with `performUpdate`, and `skPaint` draws from the latest
 * published copy. Arrow keys move both ends together. Focus given directly is handed on to the
 * editor, while a click or Tab keeps it here.
 */
#include "KRTRangeControl.h"

#include "KRTControlPainter.h"
#include "KRTParameterRow.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkPaint.h"
#include "include/core/SkPath.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>

namespace
{
/** The track centre of an end: the middle of its control area. */
float trackCentre (const KRTSlider& end)
{
    // Vertical middle of the end's control area, taken from its parameter row.
    const auto& area = end.getRow().hitArea;
    return area.getY() + area.getHeight() * 0.5f;
}

/** The centre of an end's drawn thumb, in the range control's coordinates. */
juce::Point<float> thumbCentre (const KRTSlider& end)
{
    const auto thumb = end.getThumb();
    // Transforms the thumb as it is drawn. The centre of the box around its four transformed
    // corners, moved by the end's position, is the thumb's centre in this control.
    const auto t = KRTSlider::getTransform (thumb, (float) end.getHeight(), end.getGeometry(), true);
    const auto box = juce::Rectangle<float>::findAreaContainingPoints (
        std::array<juce::Point<float>, 4> { thumb.getTopLeft().transformedBy (t), thumb.getTopRight().transformedBy (t),
                                            thumb.getBottomLeft().transformedBy (t), thumb.getBottomRight().transformedBy (t) }
            .data(),
        4);
    return box.getCentre() + end.getPosition().toFloat();
}
} // namespace

KRTRangeControl::Painter::Painter (KRTSkiaComponent& owner, std::shared_ptr<KRTControl::Painter> end)
    : PainterBase (0, owner.scaffold.get()), endPainter (std::move (end))
{
    // Publishes the staged defaults at once, before the first `update` fills them.
    mover.performUpdate();
}

void KRTRangeControl::Painter::skPaint (SkCanvas* canvas)
{
    const Data* latest = mover.readLatest();
    if (latest == nullptr)
        return;
    // Copied once, so every shape below uses the same set of values.
    const Data d = *latest;
    // The low end's label is drawn first, beneath the band.
    endPainter->skiaDrawLabel (canvas, {});

    const juce::Colour band (d.bandColour);
    SkPaint fill;
    fill.setAntiAlias (true);
    // Fill: the band colour mixed halfway towards white, at alpha 0x40.
    fill.setColor (band.overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 128)).withAlpha ((juce::uint8) 0x40).getARGB());
    canvas->drawRect (d.band, fill);

    SkPath edges;
    edges.moveTo (d.band.fLeft, d.band.fTop);
    edges.lineTo (d.band.fRight, d.band.fTop);
    edges.moveTo (d.band.fLeft, d.band.fBottom);
    edges.lineTo (d.band.fRight, d.band.fBottom);
    SkPaint edge;
    edge.setAntiAlias (true);
    edge.setStyle (SkPaint::kStroke_Style);
    edge.setColor (band.overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 64)).withAlpha ((juce::uint8) 0x59).getARGB());
    canvas->drawPath (edges, edge);

    // Connectors run from the band's bottom-left corner to the low thumb and from its top-right
    // corner to the high thumb.
    SkPath connectors;
    connectors.moveTo (d.band.fLeft, d.band.fBottom + 0.5f);
    connectors.lineTo (d.lowCentre.x, d.lowCentre.y);
    connectors.moveTo (d.band.fRight, d.band.fTop - 0.5f);
    connectors.lineTo (d.highCentre.x, d.highCentre.y);
    SkPaint connector;
    connector.setAntiAlias (true);
    connector.setStyle (SkPaint::kStroke_Style);
    connector.setStrokeWidth (2.0f);
    // Mid-grey at alpha 89 tints the band colour; the result keeps the row colour's opaque alpha.
    connector.setColor (band.overlaidWith (juce::Colour (0xFF808080).withAlpha ((juce::uint8) 89)).getARGB());
    canvas->drawPath (connectors, connector);
}

KRTRangeControl::KRTRangeControl (KRTAudioParameter& lowParameter, KRTAudioParameter& highParameter, unsigned index,
                                  unsigned handleSize)
    : KRTRangeControl (std::make_shared<KRTSlider> (lowParameter, index, KRTSlider::LowerEnd, handleSize),
                       std::make_shared<KRTSlider> (highParameter, index + 1, KRTSlider::UpperEnd, handleSize))
{
}

KRTRangeControl::KRTRangeControl (std::shared_ptr<KRTSlider> low, std::shared_ptr<KRTSlider> high)
    : KRTFocusRing ((std::int32_t) low->getIndex()), lowEnd (std::move (low)), highEnd (std::move (high))
{
    focusRing.outset = 2.5f;
    for (auto* end : { lowEnd.get(), highEnd.get() })
        addAndMakeVisible (*end);
    for (auto* end : { lowEnd.get(), highEnd.get() })
    {
        end->thumbMoved.connectWithArgs (&KRTRangeControl::updateSliderPosition, this);
        end->enablementSignal.connectWithArgs (&KRTRangeControl::rangeEnablementChanged, this);
    }
    // Sets the initial click interception before any enablement signal arrives.
    rangeEnablementChanged();
    // Lets presses on either end reach this control's `mouseDown` and `mouseUp`.
    lowEnd->addMouseListener (this, false);
    highEnd->addMouseListener (this, false);
    setWantsKeyboardFocus (true);
    // The range painter draws its label through the low end's painter.
    rangePainter = std::make_shared<Painter> (*this, lowEnd->getPainter());
    setPainter (rangePainter);
    // Forces a first computation of the band and ring.
    update (true);
}

KRTRangeControl::~KRTRangeControl()
{
    lowEnd->removeMouseListener (this);
    highEnd->removeMouseListener (this);
    // Detaches both ends before the members release them.
    removeAllChildren();
}

void KRTRangeControl::mouseDown (const juce::MouseEvent& e)
{
    // Popup-menu clicks go to `KRTComponent`'s handling and do not mark an update.
    if (e.mods.isPopupMenu())
    {
        KRTComponent::mouseDown (e);
        return;
    }
    // Only the change from up to down marks an update; repeated downs do not.
    if (! mouseIsDown.exchange (true))
        needsUpdate.store (true);
}

void KRTRangeControl::mouseUp (const juce::MouseEvent&)
{
    if (mouseIsDown.exchange (false))
        needsUpdate.store (true);
}

std::unique_ptr<juce::ComponentTraverser> KRTRangeControl::createKeyboardFocusTraverser()
{
    // While this control has focus, the traverser walks its two ends. Otherwise the parent's
    // traverser is used, or the default one when there is no parent.
    if (juce::Component::getCurrentlyFocusedComponent() == this)
        return std::make_unique<KRTKeyboardFocusTraverser> (lowEnd.get(), highEnd.get());
    if (auto* parent = getParentComponent())
        return parent->createKeyboardFocusTraverser();
    return juce::Component::createKeyboardFocusTraverser();
}

void KRTRangeControl::handFocusOn()
{
    auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>();
    // Focus goes to the editor only if it wants keyboard focus and is enabled; otherwise no
    // component keeps it.
    if (editor != nullptr && editor->getWantsKeyboardFocus() && editor->isEnabled())
        editor->grabKeyboardFocus();
    else
        juce::Component::unfocusAllComponents();
}

bool KRTRangeControl::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const auto mods = key.getModifiers();
    if (code == juce::KeyPress::escapeKey)
    {
        handFocusOn();
        return true;
    }
    if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
    {
        // Both ends step in the same direction, so the band moves as a whole.
        lowEnd->decrement (mods, true);
        highEnd->decrement (mods, true);
        return true;
    }
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
    {
        lowEnd->increment (mods, true);
        highEnd->increment (mods, true);
        return true;
    }
    if (code == juce::KeyPress::tabKey)
    {
        // Moves forward unless the raw modifiers are exactly Shift. Shift+Tab goes back, while
        // Ctrl+Shift+Tab still goes forward.
        moveKeyboardFocusToSibling (mods.getRawFlags() != juce::ModifierKeys::shiftModifier);
        return true;
    }
    if (key.getTextCharacter() == '`')
    {
        // A backtick always moves to the previous sibling.
        moveKeyboardFocusToSibling (false);
        return true;
    }
    return false;
}

void KRTRangeControl::focusGained (FocusChangeType cause)
{
    // Only a click or Tab keeps the focus here; anything else passes it on.
    if (cause == focusChangedDirectly)
        handFocusOn();
}

void KRTRangeControl::focusLost (FocusChangeType)
{
    needsUpdate.store (true);
}

void KRTRangeControl::resized()
{
    const int w = getWidth(), h = getHeight();
    const int c = (int) trackCentre (*lowEnd);
    // Splits at the low end's track centre: with height 60 and centre 20, the low end gets rows
    // 0–20 and the high end rows 20–60. A negative centre gives the low end zero height.
    lowEnd->setBounds (0, 0, w, std::max (0, c));
    highEnd->setBounds (0, c, w, std::max (0, h - c));
}

bool KRTRangeControl::disabledUpwards (const juce::Component* c)
{
    // Checks `c` itself and every ancestor.
    for (; c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return true;
    return false;
}

void KRTRangeControl::rangeEnablementChanged()
{
    const bool disabled = disabledUpwards (lowEnd.get()) || disabledUpwards (highEnd.get());
    // When either end is disabled anywhere up its parent chain, neither this control nor its
    // children take clicks.
    setInterceptsMouseClicks (! disabled, ! disabled);
}

bool KRTRangeControl::update (bool force)
{
    // Consumes the flag set by mouse and focus events, so each event causes one recomputation.
    const bool pending = needsUpdate.exchange (false);
    // While focused, every update recomputes, and the ends are forced too.
    force = force || juce::Component::getCurrentlyFocusedComponent() == this;
    // Both ends are updated unconditionally, so the second is not skipped when the first reports a
    // change.
    const bool a = lowEnd->update (force);
    const bool b = highEnd->update (force);
    const bool changed = pending || force || a || b;

    if (changed)
    {
        const auto low = thumbCentre (*lowEnd), high = thumbCentre (*highEnd);
        const float dx = high.x - low.x;
        // The band is centred on the low track with height `rangeGap`: centre 30 and gap 8 give
        // top 26 and bottom 34.
        const float top = trackCentre (*lowEnd) - lowEnd->getGeometry().rangeGap / 2;
        const float bottom = top + lowEnd->getGeometry().rangeGap;
        const bool dark = lowEnd->getPainter()->data.staged.darkMode == 1;
        const juce::Colour colour = KRTParameterRow::colour (lowEnd->getRow(), dark);

        // The ring is shown only when the high thumb lies to the right of the low thumb.
        if (dx > 0)
        {
            focusRing.rectangle = { low.x, top, dx, bottom - top };
            if (focusRing.shape != 0 && focusRing.shape != 2)
                focusRing.rectangle.translate (0, -1);
            focusRing.cornerRadius = 0;
            focusRing.colour = colour;
            focusRing.visible = true;
        }
        else
        {
            focusRing.visible = false;
        }
        focusRing.changed = true;

        auto& staged = rangePainter->mover.staged;
        staged.lowCentre = low;
        staged.highCentre = high;
        staged.band = SkRect::MakeLTRB (low.x, top, high.x, bottom);
        staged.bandColour = colour.getARGB();
        // Publishes the staged values for `skPaint`.
        rangePainter->mover.performUpdate();
    }

    // A dimmed range fades both ends with it.
    const float dim = lowEnd->getPainter()->data.staged.dim;
    // Alpha falls from 255 at dim 0 to 102 at dim 1, clamped to 0–255. Comparing rounded bytes
    // means `setAlpha` runs only when the value really changes.
    const int alpha = std::clamp ((int) std::nearbyint ((1.0f - 0.6f * dim) * 255.0f), 0, 255);
    if ((int) std::lround (getAlpha() * 255.0f) != alpha)
        setAlpha ((float) alpha / 255.0f);

    // Repaints only when the band data changed; the alpha change above is handled by `setAlpha`
    // itself.
    if (changed)
        skiaRepaint();
    return changed;
}
