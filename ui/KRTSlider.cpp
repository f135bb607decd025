/*
 * Implements the slider control. Construction fixes the thumb geometry shared with the painter.
 * Mouse and key handlers turn presses and drags into values through the KRTControl base, and
 * updateControl works out the thumb rectangle from the current value, eases it while an animation
 * runs, and publishes it to the painter through a data mover. getTransform places that rectangle
 * in component space for hit testing, the focus ring and drawing alike, so all three agree. On the
 * render thread, ControlPainter::skPaintControl draws the latest published rectangle: a shadow, a
 * body shaped by the row style, and the value text.
 */
#include "KRTSlider.h"

#include "KRTAudioParameter.h"
#include "KRTParameterRow.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkMaskFilter.h"
#include "include/core/SkPaint.h"
#include "include/core/SkRRect.h"
#include "src/core/SkBlurMask.h"

#include <cmath>

namespace
{
constexpr float horizontalTilt = -0.767944872f; // -44 degrees

// The text-entry mode follows the row's unit kind and taper; every slider takes gestures.
KRTControl::KRTControlConfig sliderConfig (const QZParameter& row)
{
    KRTControl::KRTControlConfig config;
    config.textEntry = (row.unitKind == QZParameter::UnitFrequency && row.taper == 1) ? 3u : row.unitKind == 10 ? 4u : 1u;
    config.gestures = true;
    return config;
}

SkMatrix toSkia (const juce::AffineTransform& t)
{
    // juce's 2×3 affine fills Skia's top two rows; the bottom row stays (0, 0, 1), so there is no
    // perspective.
    SkMatrix m;
    m.setAll (t.mat00, t.mat01, t.mat02, t.mat10, t.mat11, t.mat12, 0, 0, 1);
    return m;
}

SkRect sliderRect (juce::Rectangle<float> r)
{
    return SkRect::MakeXYWH (r.getX(), r.getY(), r.getWidth(), r.getHeight());
}
} // namespace

KRTSlider::ControlPainter::ControlPainter (KRTSkiaComponent* owner, const QZParameter& row, float value, const ImmutableData& g)
    : KRTControl::Painter (owner, controllerCount, row, value), geometry (&g)
{
}

KRTSlider::KRTSlider (KRTAudioParameter& p, unsigned i, RangeType rangeType, unsigned handleSize)
    : KRTSlider (p, i, rangeType, handleSize, QZ_Parameters.at (i))
{
}

KRTSlider::KRTSlider (KRTAudioParameter& p, unsigned i, RangeType rangeType, unsigned handleSize, const QZParameter& ownRow)
    : KRTControl (p, i, sliderConfig (ownRow), ownRow)
{
    // Points at the base's `row` member, the slider's own copy, not at the table entry.
    geometry.row = &row;
    geometry.rangeType = rangeType;
    geometry.thumbWidth = (float) handleSize;
    // Style 10 thumbs are square at handleSize; other styles are 20 units high.
    geometry.thumbHeight = row.style == 10 ? geometry.thumbWidth : 20.0f;
    geometry.controlArea = row.hitArea;
    // The two ends of a range pair keep an 11-unit gap between them.
    geometry.rangeGap = rangeType == Single ? 0.0f : 11.0f;
    thumb = { 0.0f, 0.0f, geometry.thumbWidth, geometry.thumbHeight };

    if (rangeType != Single)
        focusRing.outset = 2.5f;
    // The style checks come after the range check, so styles 6 and 10 override the range outset.
    if (row.style == 6)
        focusRing.outset = 1.0f;
    else if (row.style == 10)
        focusRing.outset = 2.0f;

    sliderPainter = std::make_shared<ControlPainter> (this, QZ_Parameters[index], currentValue, geometry);
    installPainter (sliderPainter);
    // The first thumb is published at the origin, so the painter has a rectangle before any
    // update.
    sliderPainter->thumb.staged = thumb;
    sliderPainter->thumb.performUpdate();
    update (true);
}

juce::AffineTransform KRTSlider::getTransform (juce::Rectangle<float> r, float componentHeight, const ImmutableData& g,
                                               bool centreOffset)
{
    const auto& t = g.controlArea;
    // updateControl leaves the cross-axis coordinate at 0 and this transform supplies it. Vertical
    // thumbs move to the track's centre x. Horizontal ones rotate about (centre x, 0), by no angle
    // for style 10, and then drop to the track's centre y. Style 6 moves by the track's right edge
    // less half the thumb width.
    if (g.rangeType == Single)
    {
        if (g.row->style == 6)
            return juce::AffineTransform::translation (t.getRight() - r.getWidth() / 2, 0);
        if (! g.row->horizontal)
            return juce::AffineTransform::translation (t.getCentreX(), 0);
        const float angle = g.row->style == 10 ? 0.0f : horizontalTilt;
        return juce::AffineTransform::rotation (angle, r.getCentreX(), 0).translated (0, t.getCentreY());
    }
    if (g.rangeType == LowerEnd || g.rangeType == UpperEnd)
    {
        // c is the thumb's offset from the track centre in half-widths, +1 at the left edge. E.g.
        // a 20-wide thumb centred on the track's left edge gives dx = 20 × 1 × 0.5 × 0.33 = 3.3,
        // and no shift without centreOffset.
        const float c = centreOffset ? (t.getCentreX() - r.getCentreX()) / (t.getWidth() / 2) : 0.0f;
        const float dx = r.getWidth() * c * 0.5f * 0.33f;
        const float k = g.row->style == 10 ? 12.0f : 4.0f;
        // E.g. gap 11, thumb height 20 and k 4 give dy 5.5 + 5 + 5 = 15.5 for UpperEnd, and 100 −
        // 15.5 = 84.5 for LowerEnd in a component 100 high.
        const float dy = g.rangeType == UpperEnd ? g.rangeGap / 2 + 5 + r.getHeight() / k
                                                  : componentHeight - g.rangeGap / 2 - 5 - r.getHeight() / k;
        return juce::AffineTransform::translation (dx, dy);
    }
    // Any other range type leaves the thumb untransformed.
    return {};
}

juce::Path KRTSlider::thumbPath() const
{
    juce::Path path;
    path.addRoundedRectangle (thumb, row.cornerRadius);
    // Uses the same transform as the painter, so hits match what is drawn.
    path.applyTransform (getTransform (thumb, (float) getHeight(), geometry, true));
    return path;
}

bool KRTSlider::controlHitTest (juce::Point<float> p)
{
    return thumbPath().contains (p);
}

bool KRTSlider::hitTest (int x, int y)
{
    if (! juce::Component::hitTest (x, y))
        return false;
    const float trackCentre = geometry.controlArea.getCentreY();
    // A range end accepts only its side of the gap: LowerEnd takes rows above centre − gap/2,
    // UpperEnd rows from centre + gap/2 − getY() down to the bottom.
    if (geometry.rangeType == LowerEnd)
        return x >= 0 && x < getWidth() && y >= 0 && (float) y < trackCentre - geometry.rangeGap / 2;
    if (geometry.rangeType == UpperEnd)
        return x >= 0 && x < getWidth() && y < getHeight() && (float) y >= trackCentre + geometry.rangeGap / 2 - (float) getY();
    return true;
}

void KRTSlider::forceValueText()
{
    // Only style 10 shows forced text, and only once until hidden; the animation widens the thumb
    // to fit it.
    if (row.style != 10 || valueTextForced)
        return;
    valueTextForced = true;
    sliderPainter->drawValueText.exchange (true);
    auto& a = sliderPainter->animations.at (0);
    a.jump = true; // the thumb takes its new size at once
    a.start();
}

void KRTSlider::hideForcedValueText()
{
    if (row.style != 10 || ! valueTextForced)
        return;
    valueTextForced = false;
    // Falls back to whatever onTextChange last decided.
    sliderPainter->drawValueText.exchange (showValueText);
    auto& a = sliderPainter->animations.at (0);
    a.jump = true;
    a.start();
}

void KRTSlider::mouseDown (const juce::MouseEvent& e)
{
    // The base may take the press, e.g. for its own gestures, and then the slider does nothing.
    if (handlePressStart (e))
        return;
    const auto g = granularityFor (e.mods);
    if (e.mods.isShiftDown() || e.mods.isCommandDown())
        forceValueText();

    const juce::Point<int> mouse = e.getPosition();
    // A press on the thumb, or one routed from the other half of a range pair, only anchors, so
    // the value does not move.
    if (controlHitTest (e.position) || (geometry.rangeType != Single && e.originalComponent != this))
    {
        dragAnchor = mouse;
        return;
    }

    bool jump = true;
    // Labels are tested unless Command is the only keyboard modifier. A press strictly inside a
    // label's span sends the label's value, coerced and normalised, and anchors there so the
    // distance below is zero.
    if ((e.mods.getRawFlags() & juce::ModifierKeys::allKeyboardModifiers) != juce::ModifierKeys::commandModifier)
    {
        const float along = row.horizontal ? e.position.x : e.position.y;
        for (const auto& zone : row.scaleLabels)
            if (zone.from < along && along < zone.to)
            {
                const float n = TLM0029ParameterFloatValueToPercentage (index, TLM0029CoerceValueWithGranularity (index, zone.value, 0));
                sendNormalised (n);
                dragStartValue = n;
                dragAnchor = mouse;
                jump = false;
                break;
            }
    }
    // Otherwise the anchor is the thumb centre on the drag axis, and the distance below is from
    // thumb to mouse: the jump.
    if (jump)
        dragAnchor = row.horizontal ? juce::Point<int> ((int) thumb.getCentreX(), 0) : juce::Point<int> (0, (int) thumb.getCentreY());

    const auto distance = mouse - dragAnchor.get();
    // E.g. horizontal, thumb centre x 50, press at (80, 12): anchor (50, 0), distance (30, 12)
    // moves the value, and the press point becomes the new anchor.
    if (distance != juce::Point<int>())
    {
        dragStartValue = setValueFromDistance (dragStartValue.get(), distance.toFloat(), g);
        dragAnchor = mouse;
    }
}

void KRTSlider::mouseDrag (const juce::MouseEvent& e)
{
    // The base gets the thumb centre in component space and may take the drag.
    const auto centre = thumb.getCentre().transformedBy (getTransform (thumb, (float) getHeight(), geometry, true));
    if (handleMouseDrag (e, centre))
        return;
    const juce::Point<int> mouse = e.getPosition();
    const auto distance = mouse - dragAnchor.get();
    if (! showValueText && ! valueTextForced && (e.mods.isShiftDown() || e.mods.isCommandDown()))
        forceValueText();

    const auto g = granularityFor (e.mods);
    if (g != TLMGranularityFine)
    {
        // The thumb follows the mouse pixel for pixel from the press.
        setValueFromDistance (dragStartValue.get(), distance.toFloat(), g);
        return;
    }

    // Fine drags are given the track length along the drag axis.
    fineDrag (distance, row.horizontal ? row.hitArea.getWidth() : row.hitArea.getHeight(), mouse);
}

void KRTSlider::mouseUp (const juce::MouseEvent&)
{
    // Forced text is hidden on release only in this double-click mode and without keyboard focus;
    // otherwise it stays until focus is lost.
    if (keyEntryOnDoubleClick.load() == 1 && ! hasKeyboardFocus (false))
        hideForcedValueText();
    endPress();
}

void KRTSlider::focusLost (FocusChangeType)
{
    hideForcedValueText();
    clearTextInput();
    needsUpdate.store (true);
}

void KRTSlider::handleArrowKey (ArrowKey key, const juce::ModifierKeys& modifiers)
{
    // Arrow steps show the value text before the base changes the value.
    forceValueText();
    KRTControl::handleArrowKey (key, modifiers);
}

void KRTSlider::onTextChange (juce::String text)
{
    if (row.style != 10)
        return;
    // Non-empty text is shown; forced text stays visible even when the text is empty.
    showValueText = text.isNotEmpty();
    sliderPainter->drawValueText.exchange (showValueText || valueTextForced);
}

void KRTSlider::updateControl()
{
    // The text is shaped again after a change and while the user types; style 10 also refreshes
    // its tip.
    if (textChanged.exchange (false) || textInput.text.isNotEmpty())
    {
        textBounds = cacheText (0.0f);
        if (row.style == 10)
            setTipText (KRTParameterRow::latin1 (row.name) + ": "
                        + parameter.getStringValueRepresentation (currentRaw(), true, KRTLanguage::English));
    }

    auto& animation = sliderPainter->animations.at (0);
    const auto& t = geometry.controlArea;
    float width = geometry.thumbWidth, height = geometry.thumbHeight;
    // A style 10 thumb grows to hold the text while it shows or animates; e.g. corner radius 9 and
    // text 30×13 give 11 + 30 = 41 by max(19, 19) = 19.
    if (row.style == 10 && (showValueText || valueTextForced || animation.running.load()))
    {
        width = std::max (row.cornerRadius + 2.0f, 6.0f) + textBounds.getWidth();
        height = std::max (textBounds.getHeight() + 6.0f, 19.0f);
    }

    // Only horizontal rows invert; vertical rows put value 1 at the top.
    const float v = row.horizontal && row.inverted ? 1.0f - currentValue : currentValue;
    float cx = 0.0f, cy = 0.0f;
    if (! row.horizontal)
    {
        // E.g. track y 10, height 100, value 0.25 gives cy = 10 + 0.75 × 100 = 85.
        cy = t.getY() + (1.0f - v) * t.getHeight();
    }
    else if (row.style != 10)
    {
        cx = t.getX() + t.getWidth() * v;
    }
    else
    {
        // When the side margin is smaller than half the thumb plus the ring outset, the thumb is
        // pushed inward linearly: by the full shortfall at either end, by nothing at the middle.
        // E.g. v 1, margin 5, width 40, outset 2: z 22 moves it 17 left, so the ring just reaches
        // the component edge.
        float left = t.getX() + t.getWidth() * v - width / 2;
        const float margin = std::min (t.getX(), (float) getWidth() - t.getRight());
        const float z = focusRing.outset + width / 2;
        if (margin < z)
            left -= 2.0f * (v - 0.5f) * (z - margin);
        cx = left + width / 2;
    }

    animation.setDuration (dragStarted ? 50.0f : 100.0f);
    // f weights the previous thumb: 1 keeps it and 0 reaches the target; e.g. f 0.25, old 10,
    // target 30 gives 25.
    if (animation.running.load() && animation.progress.load() < 1.0f)
    {
        const float f = animation.factor.load();
        auto ease = [f] (float old, float target) { return f * (old - target) + target; };
        width = ease (thumb.getWidth(), width);
        height = ease (thumb.getHeight(), height);
        cx = ease (thumb.getCentreX(), cx);
        cy = ease (thumb.getCentreY(), cy);
    }
    thumb = { cx - width / 2, cy - height / 2, width, height };
    // Staged, then handed over whole so the painter never reads a half-written rectangle;
    // listeners are told afterwards.
    sliderPainter->thumb.staged = thumb;
    sliderPainter->thumb.performUpdate();
    thumbMoved();

    const bool dark = painter->data.staged.darkMode == 1;
    focusRing.transform = getTransform (thumb, (float) getHeight(), geometry, true);
    focusRing.cornerRadius = row.cornerRadius;
    if (row.style == 6)
    {
        focusRing.shape = 2;
        // The ring is narrower by up to 6 units, never below zero width.
        focusRing.rectangle = thumb.withWidth (thumb.getWidth() - std::min (thumb.getWidth(), 6.0f));
        focusRing.colour = juce::Colour (getTextColor (row, painter->data.staged.darkMode == 1 ? KRTUserPrefs::DarkMode::On : KRTUserPrefs::DarkMode::Off,
                                                       painter->data.staged.coveredByModal));
    }
    else
    {
        // Shapes 1 and 3 sit one unit higher.
        focusRing.rectangle = (focusRing.shape == 1 || focusRing.shape == 3) ? thumb.translated (0, -1) : thumb;
        focusRing.colour = KRTParameterRow::colour (row, dark);
    }
    focusRing.changed = true;
}

void KRTSlider::ControlPainter::skPaintControl (SkCanvas* canvas, const Data& record)
{
    // Nothing is drawn until a thumb has been published.
    const juce::Rectangle<float>* latest = thumb.readLatest();
    if (latest == nullptr)
        return;
    const auto box = *latest;
    const auto& r = *row;
    const SkRRect rounded = SkRRect::MakeRectXY (sliderRect (box), r.cornerRadius, r.cornerRadius);
    const bool dark = record.darkMode == 1;
    const juce::Colour colour = rowColour (record);
    // The range-end transform depends on the component height; without a scaffold, 0 is used.
    const float componentHeight = scaffold != nullptr ? (float) scaffold->data.boundsInParent.getHeight() : 0.0f;

    // Restoring to this count at the end undoes the transform and the style 6 clip, which also
    // clips the shadow.
    const int saveCount = canvas->save();
    canvas->concat (toSkia (getTransform (box, componentHeight, *geometry, true)));

    // The side shape of style 6: open on the left, rounded on the right.
    SkPath side;
    if (r.style == 6)
    {
        // Inset one unit on the left and seven narrower, with square left corners and right
        // corners rounded by the row's corner radius.
        const SkRect s = SkRect::MakeXYWH (box.getX() + 1, box.getY(), box.getWidth() - 7, box.getHeight());
        const float rad = r.cornerRadius;
        side.moveTo (s.fLeft, s.fTop);
        side.lineTo (s.fRight - rad, s.fTop);
        side.conicTo (s.fRight, s.fTop, s.fRight, s.fTop + rad, 0.5f);
        side.lineTo (s.fRight, s.fBottom - rad);
        side.conicTo (s.fRight, s.fBottom, s.fRight - rad, s.fBottom, 0.5f);
        side.lineTo (s.fLeft, s.fBottom);
        side.close();
        canvas->clipPath (side, true);
    }

    SkPaint shadow;
    shadow.setAntiAlias (true);
    float blur = 6.0f;
    SkColor shadowColour = SkColorSetARGB (0x26, 0, 0, 0);
    switch (r.style)
    {
        case 1: blur = 0.0f; shadowColour = colour.withAlpha ((juce::uint8) 0x1a).getARGB(); break;
        case 6: blur = 4.5f; shadowColour = dark ? colour.withAlpha ((juce::uint8) 0x4c).getARGB() : SkColorSetARGB (0x26, 0, 0, 0); break;
        case 10: blur = 2.0f; shadowColour = SkColorSetARGB (dark ? 0xb2 : 0x47, 0, 0, 0); break;
        default: break;
    }
    shadow.setColor (shadowColour);
    // The blur radius is turned into a Gaussian sigma; style 1 has a flat shadow.
    if (blur > 0.0f)
        shadow.setMaskFilter (SkMaskFilter::MakeBlur (kNormal_SkBlurStyle, SkBlurMask::ConvertRadiusToSigma (blur)));
    canvas->save();
    canvas->drawRRect (rounded, shadow);
    canvas->restore();

    SkPaint body;
    body.setAntiAlias (true);
    const auto* text = record.textData.get();
    // Text wider than the thumb is clipped to the rounded thumb; without text data nothing is
    // drawn.
    auto drawText = [&] (juce::Rectangle<float> area)
    {
        if (text == nullptr)
            return;
        const auto bounds = text->valueText.getBounds();
        canvas->save();
        if (bounds.getWidth() > box.getWidth())
            canvas->clipRRect (rounded, true); // too wide: centred, clipped to the thumb
        text->valueText.drawTextInRect (canvas, area, 1.0f);
        canvas->restore();
    };

    switch (r.style)
    {
        case 1:
        {
            // Clearing first removes the shadow under the thumb before the stroke and translucent
            // fill go on.
            body.setBlendMode (SkBlendMode::kClear);
            canvas->drawRRect (rounded, body);
            SkPaint stroke;
            stroke.setAntiAlias (true);
            stroke.setStyle (SkPaint::kStroke_Style);
            stroke.setStrokeWidth (1.0f);
            stroke.setColor (colour.withAlpha ((juce::uint8) 0xbf).getARGB());
            canvas->drawRRect (rounded, stroke);
            SkPaint fill;
            fill.setAntiAlias (true);
            fill.setColor (scaffold->findColorInPalette (0x300000b).withAlpha ((juce::uint8) 0xbf).getARGB());
            canvas->drawRRect (rounded, fill);
            drawText (box);
            break;
        }
        case 6:
        {
            body.setColor (scaffold->findColorInPalette (0x300000b).withAlpha ((juce::uint8) 0x59).getARGB());
            canvas->drawPath (side, body);
            const float mx = box.getX() + 8.25f, my = (box.getY() + box.getHeight()) / 2 - 0.5f;
            SkPath diamond;
            diamond.moveTo (mx, my - 5);
            diamond.lineTo (mx + 5, my);
            diamond.lineTo (mx, my + 5);
            diamond.lineTo (mx - 5, my);
            diamond.close();
            SkPaint mark;
            mark.setAntiAlias (true);
            mark.setColor (getTextColor (r, dark ? KRTUserPrefs::DarkMode::On : KRTUserPrefs::DarkMode::Off, record.coveredByModal));
            canvas->drawPath (diamond, mark);
            // The text area is narrowed by up to 12 units, never below zero width.
            drawText (box.withWidth (box.getWidth() - std::min (box.getWidth(), 12.0f)));
            break;
        }
        case 10:
            body.setColor (colour.getARGB());
            canvas->drawRRect (rounded, body);
            // Style 10 draws text only when asked and when it fits, so its clip branch never
            // applies.
            if (drawValueText.load() && text != nullptr && text->valueText.getBounds().getWidth() <= box.getWidth())
                drawText (box);
            break;
        default:
            body.setColor (colour.getARGB());
            canvas->drawRRect (rounded, body);
            drawText (box);
            break;
    }
    canvas->restoreToCount (saveCount);
}
