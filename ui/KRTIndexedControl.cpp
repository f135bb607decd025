/*
 * Turns a parameter with few values into a clickable, animated control, and draws it. The control
 * turns mouse, key and menu input into increments, decrements or normalised values, and starts the
 * painter's pulse and arrow animations. The painter reads the staged value on the render thread.
 * It picks the value's drawing when `textChanged` is raised, and draws the frame, the arrows and
 * the name. Each choices menu counts into `openMenus` when it opens and counts out again in the
 * static callback, which drives `popupSignal`.
 */
#include "KRTIndexedControl.h"

#include "KRTAudioParameter.h"
#include "KRTDrawableCustomComponent.h"
#include "KRTLookAndFeel.h"
#include "KRTParameterRow.h"
#include "KRTShapedText.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkMaskFilter.h"
#include "include/core/SkPaint.h"
#include "include/core/SkRRect.h"

#include <algorithm>
#include <cmath>

namespace
{
// Slots in the painter's `animations`; slot 0 also gets a duration in the constructor.
constexpr unsigned pulseAnimation = 2, arrowAnimation = 4;

SkRect toSkia (juce::Rectangle<float> r)
{
    return SkRect::MakeXYWH (r.getX(), r.getY(), r.getWidth(), r.getHeight());
}

// Half-open on the right and bottom, so a point on an edge shared by two zones belongs to only one
// of them.
bool inside (juce::Rectangle<float> r, juce::Point<float> p)
{
    return r.getX() <= p.x && p.x < r.getRight() && r.getY() <= p.y && p.y < r.getBottom();
}

// Only 1 means dark; every other value, including other non-zero ones, gives Off.
KRTUserPrefs::DarkMode modeOf (std::int32_t darkMode)
{
    return darkMode == 1 ? KRTUserPrefs::DarkMode::On : KRTUserPrefs::DarkMode::Off;
}

/** The value index of raw `raw` when it names one of `count` values; -1 for
    NaN, negative or too large values (no undefined conversion). */
int valueIndexOf (float raw, std::size_t count)
{
    // `! (raw >= 0)` is true for NaN as well as for negatives. For 3 values, 2.7 gives 2 and 3.0
    // gives -1.
    if (! (raw >= 0.0f) || raw >= (float) count)
        return -1;
    return (int) raw;
}

/** The menu text colour of the theme, which drawn menu rows take. */
SkColor menuTextColour (KRTUserPrefs::DarkMode mode)
{
    // The first entry with that key wins; a theme without it gives black.
    for (const auto& [key, colour] : KRTLookAndFeel::getColorsForDarkMode (mode))
        if (key == 0x3000005)
            return colour.getARGB();
    return SK_ColorBLACK;
}
} // namespace

KRTIndexedControl::ControlPainter::ControlPainter (KRTSkiaComponent* owner, const QZParameter& r, float value, juce::Rectangle<float> area)
    : KRTControl::Painter (owner, controllerCount, r, value), valueArea (area)
{
    animations.at (0).setDuration (250.0f);
    animations.at (pulseAnimation).setDuration (125.0f);
    animations.at (arrowAnimation).setDuration (250.0f);
}

// Example of the outer case: value area x 2, right 98, control width 100. The left box would start
// at -8 and is raised to 1; the right box would start at 104 and is lowered to 95.
SkPath KRTIndexedControl::ControlPainter::arrowGlyph (const QZParameter& row, juce::Rectangle<float> valueArea, int which)
{
    const float x = valueArea.getX(), y = valueArea.getY(), h = valueArea.getHeight(), right = valueArea.getRight();
    const bool inner = row.controlKind == 13;
    // Outer arrows stand beside the value area but never beyond the
    // control's own bounds (the glyph's ink is a little wider than its box,
    // hence a unit's stand-off): a value area that nearly fills its control
    // would otherwise put them over the neighbouring panel or outside the
    // window.
    const float first = 1.0f, last = row.bounds.getWidth() - 5.0f;
    const juce::Rectangle<float> box = which == 0 ? (inner ? juce::Rectangle<float> (x + 4, y, 4, h)
                                                           : juce::Rectangle<float> (std::max (x - 10, first), y, 4, h))
                                                  : (inner ? juce::Rectangle<float> (right - 8, y, 4, h)
                                                           : juce::Rectangle<float> (std::min (right + 6, last), y, 4, h));
    const char* glyphs[2] = { "\xEE\xA0\x8C", "\xEE\xA0\x8D" }; // U+E80C, U+E80D
    KRTShapedText shaped;
    // Shaped in black at 18; `drawArrows` sets the real colour through its own paint, so only the
    // outline is kept.
    shaped.shape (glyphs[which], { KRTSymbols, 18.0f, 0xFF000000, KRTAlignCentre }, { 0, 0 });
    const SkRect r = toSkia (box);
    // Centred horizontally in the 4-wide box, with the glyph's own bounds centred on the box's
    // middle line.
    return shaped.asPath ({ shaped.alignIn (r), r.centerY() - shaped.bounds.centerY() });
}

void KRTIndexedControl::ControlPainter::drawArrows (SkCanvas* canvas, juce::Colour colour)
{
    // Shaped once, on the first frame; `row` and the const `valueArea` give the same paths every
    // time.
    if (! arrowsShaped)
    {
        for (int i = 0; i < 2; ++i)
            arrowGlyphs[i] = arrowGlyph (*row, valueArea, i);
        arrowsShaped = true;
    }

    auto& arrow = animations.at (arrowAnimation);
    const bool easing = arrow.running.load() && arrow.progress.load() < 1.0f;
    for (int i = 0; i < 2; ++i)
    {
        const std::int32_t key = i == 0 ? Decrement : Increment;
        // Glyph 0 goes with Decrement and glyph 1 with Increment; the amount moves toward 1 for
        // the highlighted arrow and toward 0 for the other.
        const float target = highlighted.load() == key ? 1.0f : 0.0f;
        float& a = arrowAmounts[key];
        // While the arrow animation runs, each frame keeps `factor` of the distance left to the
        // target; at other times the amount jumps straight to it.
        a = easing ? target + arrow.factor.load() * (a - target) : target;

        const SkRect b = arrowGlyphs[i].getBounds();
        SkPaint paint;
        paint.setAntiAlias (true);
        // Amount 0 gives alpha 0.25 at normal size; amount 1 gives full alpha at 1.5 times the
        // size, scaled about the glyph's centre.
        paint.setColor (colour.withAlpha (0.25f + 0.75f * a).getARGB());
        canvas->save();
        canvas->translate (b.centerX(), b.centerY());
        canvas->scale (1.0f + 0.5f * a, 1.0f + 0.5f * a);
        canvas->translate (-b.centerX(), -b.centerY());
        canvas->drawPath (arrowGlyphs[i], paint);
        canvas->restore();
    }
}

void KRTIndexedControl::ControlPainter::drawName (SkCanvas* canvas, const Data& record, int v, juce::Colour colour, float pulse)
{
    if (valueDrawing.empty())
    {
        // A value without a drawing shows its name; a value without a name
        // (a row-data error) shows nothing.
        if (v < 0 || (std::size_t) v >= row->valueStrings.size() || row->valueStrings[(std::size_t) v] == nullptr)
            return;
        // The paragraph is rebuilt only when the value or the colour changes; `laidOut = false`
        // makes the next `layout` run again for the new text.
        if (v != nameValue || colour.getARGB() != nameColour)
        {
            name.reset (false);
            name.append (row->valueStrings[(std::size_t) v], { KRTTextRegular, 14.0f, colour.getARGB(), KRTAlignCentre });
            name.laidOut = false;
            nameValue = v;
            nameColour = colour.getARGB();
        }
        name.layout (valueArea.getWidth());
        if (name.paragraph == nullptr)
            return;
        name.paragraph->paint (canvas, valueArea.getX(), valueArea.getCentreY() - name.paragraph->getHeight() / 2);
        return;
    }
    const auto box = valueDrawing.getBounds();
    // The drawing grows by at most 15 % at the pulse's peak and is centred on the value area.
    const float s = 1.0f + 0.15f * pulse;
    canvas->save();
    canvas->translate (valueArea.getCentreX(), valueArea.getCentreY());
    canvas->scale (s, s);
    canvas->translate (-box.getCentreX(), -box.getCentreY());
    // A copy, so the dimmed opacity never sticks to the cached `valueDrawing`; a `dim` of 1 gives
    // opacity 0.75.
    auto drawing = valueDrawing;
    drawing.opacity = 1.0f - 0.25f * record.dim;
    drawing.skiaDraw (canvas);
    canvas->restore();
}

void KRTIndexedControl::ControlPainter::skPaintControl (SkCanvas* canvas, const Data& record)
{
    const float raw = TLM0029PercentageToParameterFloatValue (row->index, record.value);
    // -1 for NaN, negative or above-maximum values; fractions truncate toward the lower value.
    const int v = std::isnan (raw) || raw < 0.0f || raw > row->maximum ? -1 : (int) raw;
    const juce::Colour colour = rowColour (record);
    // The drawing is looked up only when the flag is raised, not on every frame; an invalid value
    // leaves an empty drawing, so `drawName` falls back to text.
    if (textChanged.exchange (false))
        valueDrawing = v < 0 ? KRTDrawableComposite()
                             : drawings->StringTranslationComposite ((int) row->index, v, (KRTLanguage::Language) record.language,
                                                                     modeOf (record.darkMode));
    if (row->controlKind == 3 || row->controlKind == 13)
        drawArrows (canvas, colour);

    auto& pulseRun = animations.at (pulseAnimation);
    const bool pulsing = pulseRun.running.load();
    // At rest `t` is 1 and `p` is 0; during a pulse `p` = sin(πt) rises from 0 to 1 and back to 0.
    const float t = pulsing ? pulseRun.progress.load() : 1.0f;
    const float p = pulsing ? std::sin (juce::MathConstants<float>::pi * t) : 0.0f;
    // Value 0 is off; any higher value counts as on.
    const bool on = v > 0;
    // Trigger rows ease: with t 0.25, on gives e 0.5 and off gives e ≈ 0.87. Other rows jump, so e
    // is exactly 0 or 1.
    const float e = row->trigger == 1 ? (on ? std::sqrt (t) : std::sqrt (1.0f - t)) : (on ? 1.0f : 0.0f);

    // Grows the frame by up to 3 units on each side at the pulse's peak.
    const auto frame = valueArea.expanded (3 * p); // p >= 0: sizes never shrink below 0
    const auto rrect = SkRRect::MakeRectXY (toSkia (frame), row->cornerRadius, row->cornerRadius);
    SkPaint stroke, fill;
    stroke.setAntiAlias (true);
    stroke.setStyle (SkPaint::kStroke_Style);
    stroke.setStrokeWidth (1.0f);
    fill.setAntiAlias (true);
    auto strokeAt = [&] (float alpha) { stroke.setColor (colour.withAlpha (alpha).getARGB()); canvas->drawRRect (rrect, stroke); };
    auto fillAt = [&] (float alpha) { fill.setColor (colour.withAlpha (alpha).getARGB()); canvas->drawRRect (rrect, fill); };
    switch (row->style)
    {
        case 1:
            if (row->trigger == 1)
            {
                // On a trigger, the outline fades as the fill comes in, and the fill tops out at
                // 0.3 alpha.
                strokeAt ((1.0f - e) / 2);
                fillAt (0.3f * e);
            }
            else if (row->controlKind == 1)
            {
                strokeAt ((1.0f - e) / 2);
                fillAt (e);
            }
            else
            {
                // Rows that are neither triggers nor kind 1 keep a constant half-alpha outline and
                // no fill.
                strokeAt ((float) 0x80 / 255.0f);
            }
            break;
        case 2:
            fillAt (1.0f);
            break;
        case 3:
            fillAt (1.0f);
            stroke.setColor (SkColorSetARGB (0x2b, 0, 0, 0));
            stroke.setMaskFilter (SkMaskFilter::MakeBlur (kNormal_SkBlurStyle, 0.5f));
            canvas->drawRRect (rrect, stroke);
            break;
        case 4:
            // Style 4 draws only a fill, and only for kind 1 while it is (partly) on; other styles
            // draw no frame.
            if (row->controlKind == 1 && e != 0.0f)
                fillAt (e);
            break;
        default:
            break;
    }
    // The name is drawn last, over the frame.
    drawName (canvas, record, v, colour, p);
}

KRTIndexedControl::KRTIndexedControl (KRTAudioParameter& p, unsigned i) : KRTIndexedControl (p, i, QZ_Parameters.at (i)) {}

KRTIndexedControl::KRTIndexedControl (KRTAudioParameter& p, unsigned i, const QZParameter& ownRow)
    : KRTControl (p, i, { 2, true, false, true }, ownRow), valueArea (row.hitArea)
{
    menuAnchor.setVisible (false);
    addChildComponent (menuAnchor);
    // The zones reach `k` units into the value area: 22 for kind 13, whose arrows sit inside it,
    // and 12 otherwise. Example: value area x 10, width 80, k 12: decrement 0–22, increment
    // 78–100.
    const float k = row.controlKind == 13 ? 22.0f : 12.0f;
    const float h = row.bounds.getHeight();
    decrementZone = { 0, 0, valueArea.getX() + k, h };
    incrementZone = { valueArea.getRight() - k, 0, valueArea.getX() + k, h };

    // Styles not matched here keep the ring's existing outset.
    if (row.style == 5)
        focusRing.outset = 0.0f;
    else if (row.style == 0 && row.unitKind == QZParameter::UnitSwitch)
        focusRing.outset = 1.0f;
    else if (row.bounds.getHeight() - valueArea.getHeight() < 10.0f)
        focusRing.outset = 2.0f;
    // Shapes 1 and 3 move the ring up one unit.
    focusRing.rectangle = (focusRing.shape == 1 || focusRing.shape == 3) ? valueArea.translated (0, -1) : valueArea;
    focusRing.cornerRadius = row.cornerRadius;

    indexedPainter = std::make_shared<ControlPainter> (this, row, currentValue, valueArea);
    // Without this the first frame would draw no value drawing until some later change raised the
    // flag.
    indexedPainter->textChanged.store (true); // the first frame picks the value's drawing
    installPainter (indexedPainter);
    // Read after `installPainter`, from the painter's staged dark mode.
    focusRing.colour = KRTParameterRow::colour (row, painter->data.staged.darkMode == 1);
    focusRing.changed = true;
    update (true);
}

void KRTIndexedControl::resized()
{
    // The anchor is 6 px taller above and below the value area.
    menuAnchor.setBounds ((int) valueArea.getX(), (int) valueArea.getY() - 6, std::max (0, (int) valueArea.getWidth()),
                          std::max (-12, (int) valueArea.getHeight()) + 12);
}

void KRTIndexedControl::setHighlight (CrementerHighlight h)
{
    // `exchange` returns the old highlight, so the arrow easing restarts only when the highlight
    // changes, not on every move inside the same zone.
    if (indexedPainter->highlighted.exchange (h) != h)
        painter->animations.at (arrowAnimation).start();
}

void KRTIndexedControl::mouseMove (const juce::MouseEvent& e)
{
    if (hasArrows())
        setHighlight (inside (incrementZone, e.position) ? Increment : inside (decrementZone, e.position) ? Decrement : None);
    const bool over = inside (valueArea, e.position);
    // The tip is recomputed only when the pointer crosses the value area's edge.
    if (over != hoveringValue)
    {
        hoveringValue = over;
        setTooltipForParamValue (currentRaw());
    }
    KRTControl::mouseMove (e);
}

void KRTIndexedControl::mouseExit (const juce::MouseEvent& e)
{
    if (hoveringValue)
    {
        hoveringValue = false;
        setTooltipForParamValue (currentRaw());
    }
    setHighlight (None);
    KRTControl::mouseExit (e);
}

void KRTIndexedControl::stepByHalf (juce::Point<float> p, const juce::ModifierKeys& m)
{
    // The centre is truncated to a whole unit, and a click exactly on it decrements.
    const int centre = (int) (valueArea.getX() + valueArea.getWidth() / 2);
    // Trigger rows step with the gesture flag off.
    if (p.x > (float) centre)
        increment (m, ! isTrigger());
    else
        decrement (m, ! isTrigger());
}

void KRTIndexedControl::mouseDown (const juce::MouseEvent& e)
{
    // Clicks taken by the base handlers, or by the option-click reset, stop here.
    if (handleMouseDown (e) || handleOptionClickReset (e))
        return;
    const auto m = e.mods.withoutMouseButtons();
    if (row.controlKind == 2)
    {
        juce::Path area;
        area.addRoundedRectangle (valueArea, row.cornerRadius);
        // Style 0 steps up on a click anywhere; other styles step up inside the rounded value area
        // and step by half outside it.
        if (row.style == 0 || area.contains (e.position))
            increment (m, true);
        else
            stepByHalf (e.position, m);
        return;
    }
    if (hasArrows())
    {
        if (inside (incrementZone, e.position))
            increment (m, true);
        else if (inside (decrementZone, e.position))
            decrement (m, true);
        else
        {
            // The highlight is cleared before the menu takes the mouse.
            setHighlight (None);
            showChoicesMenu();
        }
        return;
    }
    stepByHalf (e.position, m);
}

void KRTIndexedControl::sendDefault()
{
    // The default is coerced to the parameter's granularity before it is normalised.
    sendNormalised (TLM0029ParameterFloatValueToPercentage (index, TLM0029CoerceValueWithGranularity (index, row.defaultValue, 0)));
}

void KRTIndexedControl::mouseUp (const juce::MouseEvent& e)
{
    if (isTrigger() && pressActive)
    {
        // A press held for at least 251 pulses once more on release; shorter presses rely on the
        // pulse from the press's own step.
        if (e.eventTime.toMilliseconds() - lastPressTime >= 251)
            painter->animations.at (pulseAnimation).start();
        // Releasing a trigger always returns it to its default.
        sendDefault();
    }
    endPress();
}

bool KRTIndexedControl::keyPressed (const juce::KeyPress& key)
{
    // Return acts only with no typed text and text-entry mode 2, and is then always consumed.
    if (key.getKeyCode() == juce::KeyPress::returnKey && getTypedText().isEmpty() && config.textEntry == 2)
    {
        // A two-step row without arrows toggles; a trigger then drops straight back to its
        // default, so Return acts as a press and release.
        if (! hasArrows() && row.stepCount == 2.0f)
        {
            increment ({}, ! isTrigger());
            if (isTrigger())
                sendDefault();
        }
        else if (openMenus <= 0)
        {
            showChoicesMenu();
        }
        return true;
    }
    return KRTControl::keyPressed (key);
}

void KRTIndexedControl::handleArrowKey (ArrowKey key, const juce::ModifierKeys& modifiers)
{
    if (isTrigger())
        return;
    if (key == Left || key == Up)
        decrement (modifiers, true);
    else
        increment (modifiers, true);
}

// Every step, from any input, starts the pulse.
void KRTIndexedControl::increment (const juce::ModifierKeys& modifiers, bool gesture)
{
    KRTControl::increment (modifiers, gesture);
    painter->animations.at (pulseAnimation).start();
}

void KRTIndexedControl::decrement (const juce::ModifierKeys& modifiers, bool gesture)
{
    KRTControl::decrement (modifiers, gesture);
    painter->animations.at (pulseAnimation).start();
}

void KRTIndexedControl::onParameterUpdate()
{
    setTooltipForParamValue (currentRaw());
    // An open menu is replaced by a fresh one, so ticks and enabled states follow the new value;
    // the dismissed menu's callback then lowers the count.
    if (openMenus > 0)
        showChoicesMenu();
}

void KRTIndexedControl::setTooltipForParamValue (float raw)
{
    const auto& texts = row.valueTooltips;
    // With no value tips the tip is left untouched, even the row's name.
    if (texts.empty())
        return;
    if (! hoveringValue)
    {
        setTipText (KRTParameterRow::latin1 (row.name));
        return;
    }
    const int v = valueIndexOf (raw, texts.size());
    if (v >= 0)
        setTipText (juce::String::fromUTF8 (texts[(std::size_t) v].c_str()));
}

juce::PopupMenu KRTIndexedControl::buildChoicesMenu()
{
    const float raw = currentRaw();
    // A NaN value ticks nothing; any other value is truncated.
    const int current = std::isnan (raw) ? -1 : (int) raw;
    const auto& staged = painter->data.staged;
    const auto language = (KRTLanguage::Language) staged.language;
    const auto mode = modeOf (staged.darkMode);
    const SkColor drawnColour = menuTextColour (mode);
    juce::SharedResourcePointer<QZDrawingData> drawings;

    juce::PopupMenu menu;
    // Covers 0 to `maximum` inclusive; a maximum of 3 gives up to 4 items. Excluded values are
    // left out entirely rather than disabled.
    for (int v = 0; (float) v <= row.maximum; ++v)
    {
        if (KRTAudioParameter::isFlaggedIndex (row.excludedIndices, (float) v))
            continue;
        juce::PopupMenu::Item item;
        // Offset by one because JUCE reports a dismissed menu as 0.
        item.itemID = v + 1;
        item.isEnabled = parameter.isValueAllowed ((float) v);
        item.isTicked = v == current;
        auto drawing = row.menuHighlight ? drawings->StringTranslationComposite ((int) index, v, language, mode) : KRTDrawableComposite();
        if (! drawing.empty())
        {
            // Drawn rows take the theme's menu text colour in place of their own.
            drawing.recolour (drawnColour);
            item.customComponent = new KRTDrawableCustomComponent (item, drawing, drawing);
        }
        else
        {
            item.text = KRTAudioParameter::getStringForValue (index, (float) v, false, language, {});
        }
        menu.addItem (std::move (item));
    }
    return menu;
}

void KRTIndexedControl::showChoicesMenu()
{
    auto menu = buildChoicesMenu();
    const float raw = currentRaw();
    const int current = std::isnan (raw) ? -1 : (int) raw;
    // Only one menu is kept: any active one is closed before the new one opens.
    juce::PopupMenu::dismissAllActiveMenus();
    popupSignal (true);
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withTargetScreenArea (menuAnchor.getScreenBounds())
                             .withItemThatMustBeVisible (0)
                             .withMinimumWidth ((int) row.hitArea.getWidth())
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (22)
                             .withInitiallySelectedItem (current + 1);
    showMenu (menu, options);
    // Counted after `showMenu`, on every open, whether the menu is real or a test double.
    ++openMenus;
    needsUpdate.store (true);
}

void KRTIndexedControl::showMenu (juce::PopupMenu& menu, const juce::PopupMenu::Options& options)
{
    // The callback holds the control weakly: a control destroyed while its
    // menu is open turns the late result into nothing.
    menu.showMenuAsync (options, juce::ModalCallbackFunction::forComponent (comboBoxPopupMenuFinishedCallback, this));
}

void KRTIndexedControl::comboBoxPopupMenuFinishedCallback (int result, KRTIndexedControl* control)
{
    if (control == nullptr)
        return;
    const unsigned i = control->index;
    if (result > 0)
    {
        control->parameter.beginChangeGesture();
        // The chosen value is coerced to the granularity and sent inside one gesture.
        control->sendNormalised (
            TLM0029ParameterFloatValueToPercentage (i, TLM0029CoerceValueWithGranularity (i, (float) (result - 1), 0)));
        control->parameter.endChangeGesture();
    }
    else if (result == 0 && juce::Time::currentTimeMillis() - control->lastPressTime <= 499 && control->keyEntryOnDoubleClick.load() == 0)
    {
        control->sendNormalised (TLM0029ParameterFloatValueToPercentage (i, control->row.defaultValue));
    }
    // The count never goes below 0, and the popup signal ends only when the last open menu
    // finishes.
    const int was = control->openMenus;
    if (was > 0)
        control->openMenus = was - 1;
    if (was <= 1)
        control->popupSignal (false);
    control->needsUpdate.store (true);
}
