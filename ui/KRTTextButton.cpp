/*
 * Draws and drives a button with several states. The component keeps each state's content and
 * alpha on the message thread, publishes the current content through the painter's atomic
 * `content` pointer and the look through the staged Data and `pushData`. On the render thread
 * `skPaint` reads the latest Data, eases `onAmount` with controller 0 and draws the shape, then
 * the content scaled by a pulse. `update`, called on each editor tick, derives the blink opacity
 * from controller 1, ticks both controllers and asks for repaints. Clicks, Return and modifier
 * clicks go through `click` and `setValue`, and the signals are emitted after that.
 */
#include "KRTTextButton.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkPaint.h"
#include "include/core/SkRRect.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr float pi = 3.14159265358979f;

// Builds an anti-aliased fill paint, or a stroke paint when `stroke` is set; `width` is applied
// only to strokes.
SkPaint antiAliased (juce::Colour colour, bool stroke = false, float width = 1.0f)
{
    SkPaint paint;
    paint.setAntiAlias (true);
    paint.setColor (colour.getARGB());
    paint.setStroke (stroke);
    if (stroke)
        paint.setStrokeWidth (width);
    return paint;
}

// 5 / sqrt(area): the pulse grows a small button more than a large one. An
// empty button does not pulse (no division by zero).
float pulseScaleFor (int width, int height)
{
    // Example: a 40 x 20 button has area 800 and sqrt about 28.3, so the scale is about 0.177 and
    // the content peaks at about 1.18 times its size.
    const float area = float (width) * float (height);
    return area > 0.0f ? 5.0f / std::sqrt (area) : 0.0f;
}
} // namespace

// Sets up two controllers: 0 is the click transition (duration 125) and 1 is the blink (duration
// 500).
KRTTextButton::Painter::Painter (KRTSkiaScaffold* scaffoldToUse)
    : PainterBase (2, scaffoldToUse), tick (getTickShape())
{
    animations[0].setDuration (125.0f);
    animations[1].setDuration (500.0f);
    animations[1].jump = false;
}

SkPath KRTTextButton::Painter::getTickShape()
{
    // Converts the look-and-feel tick path into an SkPath one element at a time, keeping the
    // coordinates as they are.
    const auto shape = juce::LookAndFeel_V4().getTickShape (0.75f);
    SkPath path;
    for (juce::Path::Iterator i (shape); i.next();)
    {
        switch (i.elementType)
        {
            case juce::Path::Iterator::startNewSubPath: path.moveTo (i.x1, i.y1); break;
            case juce::Path::Iterator::lineTo: path.lineTo (i.x1, i.y1); break;
            case juce::Path::Iterator::quadraticTo: path.quadTo (i.x1, i.y1, i.x2, i.y2); break;
            case juce::Path::Iterator::cubicTo: path.cubicTo (i.x1, i.y1, i.x2, i.y2, i.x3, i.y3); break;
            case juce::Path::Iterator::closePath: path.close(); break;
        }
    }
    // Keeps the source fill rule, so overlapping subpaths fill the same way in Skia as in JUCE.
    path.setFillType (shape.isUsingNonZeroWinding() ? SkPathFillType::kWinding : SkPathFillType::kEvenOdd);
    return path;
}

void KRTTextButton::Painter::skPaint (SkCanvas* canvas)
{
    // A null result means no Data has been published yet; nothing is drawn, but the controllers
    // still advance below.
    const Data* d = data.readLatest();
    auto& transition = animations[0];
    if (d != nullptr)
    {
        const float w = float (scaffold->lastSize.x), h = float (scaffold->lastSize.y);
        // The pulse is 0 at progress 0 and again at 1. It reaches 1 when sin(p·π/2) = 0.5, which
        // is at p = 1/3; at p = 0.5 it is about 0.80.
        const float pulse = transition.running.load()
                                ? std::sin (std::sin (transition.progress.load() * pi * 0.5f) * pi)
                                : 0.0f;
        // Every frame, `onAmount` moves toward 1 for a non-zero state and toward 0 for state 0,
        // through controller 0's easing.
        onAmount = transition.ease (onAmount, d->on ? 1.0f : 0.0f);
        drawShape (canvas, *d, w, h);
        drawContent (canvas, *d, w, h, pulse);
    }
    // Each controller advances once per painted frame, after the frame has used its progress.
    for (auto& animation : animations)
        animation.advanceFrame();
}

void KRTTextButton::Painter::drawShape (SkCanvas* canvas, const Data& d, float w, float h)
{
    // Clamped so the palette mix stays between the off and on colours; for example 0.5 gives their
    // midpoint.
    const float a = std::clamp (onAmount, 0.0f, 1.0f);
    auto fill = scaffold->findColorInPalette (fillOff).interpolatedWith (scaffold->findColorInPalette (fillOn), a);
    auto outline = scaffold->findColorInPalette (outlineOff).interpolatedWith (scaffold->findColorInPalette (outlineOn), a);
    // Keyboard focus gets the same hover overlay as the mouse does.
    const bool focused = scaffold->data.focusState == 1;
    if (d.hovered || focused)
    {
        fill = fill.overlaidWith (scaffold->findColorInPalette (hoverFill));
        outline = outline.overlaidWith (scaffold->findColorInPalette (hoverOutline));
    }

    switch (d.style)
    {
        case rectangle:
            canvas->drawRect (SkRect::MakeWH (w, h), antiAliased (fill));
            break;
        case roundedRectangle:
            // The corner radius is 2 on both axes.
            canvas->drawRRect (SkRRect::MakeRectXY (SkRect::MakeWH (w, h), 2, 2), antiAliased (fill));
            if (d.outline)
                canvas->drawRRect (SkRRect::MakeRectXY (SkRect::MakeLTRB (0.5f, 0.5f, w - 0.5f, h - 0.5f), 2, 2),
                                   antiAliased (outline, true));
            break;
        case circle:
        {
            canvas->drawCircle (w / 2, h / 2, w / 2, antiAliased (fill));
            if (d.outline)
            {
                // Example: for w = h = 20, r = 9.75 and the centre is (10, 10), so the stroke sits
                // just inside the filled circle.
                const float r = std::max (w - 0.5f, 0.0f) / 2;
                canvas->drawCircle (r + 0.25f, std::max (h - 0.5f, 0.0f) / 2 + 0.25f, r, antiAliased (outline, true));
            }
            break;
        }
        default:
        {
            // Example: for h = 30, s = min(22.5, 15) × 1.1 = 16.5 and y0 = 6.75, so the box is
            // centred vertically at x = 0.5.
            const float s = std::min (h * 0.75f, 15.0f) * 1.1f;
            const float y0 = (h - s) / 2;
            if (d.outline)
            {
                // A focused box gets a 2-wide stroke in the focused outline colour; otherwise the
                // stroke is 1 wide in the plain outline colour.
                const auto edge = focused ? antiAliased (scaffold->findColorInPalette (juce::TextEditor::focusedOutlineColourId), true, 2)
                                          : antiAliased (scaffold->findColorInPalette (juce::TextEditor::outlineColourId), true, 1);
                canvas->drawRRect (SkRRect::MakeRectXY (SkRect::MakeXYWH (0.5f, y0, s, s), 2, 2), edge);
            }
            if (d.on)
            {
                // The tick is stretched, not fitted, onto its box.
                const SkRect from = tick.getBounds();
                // With s = 16.5 the tick area is 8.5 × 6.5 at (4.5, y0 + 5). The clamps keep small
                // boxes from giving negative sizes.
                const SkRect to = SkRect::MakeXYWH (4.5f, y0 + 5, std::max (s - 8, 0.0f), std::max (s - 10, 0.0f));
                // Skips a degenerate tick path, which would otherwise divide by zero in the scale
                // below.
                if (from.width() > 0 && from.height() > 0)
                {
                    canvas->save();
                    canvas->translate (to.left(), to.top());
                    canvas->scale (to.width() / from.width(), to.height() / from.height());
                    canvas->translate (-from.left(), -from.top());
                    canvas->drawPath (tick, antiAliased (scaffold->findColorInPalette (juce::ToggleButton::tickColourId)));
                    canvas->restore();
                }
            }
            break;
        }
    }
}

void KRTTextButton::Painter::drawContent (SkCanvas* canvas, const Data& d, float w, float h, float pulse)
{
    // Loads the content once, so the whole frame uses one ButtonData even if the message thread
    // stores a new one meanwhile.
    const auto current = content.load();
    if (current == nullptr)
        return;

    // Restoring to this count at the end undoes the optional layer and every translation and scale
    // made below.
    const int saved = canvas->save();
    const float opacity = d.alpha * d.pulseOpacity;
    // A layer is used only when it is needed. Example: alpha 0.8 × blink 0.35 = 0.28 gives a layer
    // alpha of lround(71.4) = 71.
    if (opacity != 1.0f || d.dropShadow)
    {
        SkPaint layer;
        if (d.dropShadow)
            layer.setImageFilter (KRTDropShadow { 0x2B000000, 0, 0, 1 }.makeImageFilter());
        layer.setAlpha (U8CPU (std::lround (std::clamp (opacity, 0.0f, 1.0f) * 255.0f)));
        canvas->saveLayer (nullptr, &layer);
    }
    canvas->translate (d.offset.x, d.offset.y);
    // f is 1 when no pulse runs. With the 40 × 20 example it peaks near 1.18.
    const float f = 1.0f + d.pulseScale * pulse;

    if (current->text != nullptr)
    {
        // The text cache centres and scales itself inside the rectangle.
        current->text->drawTextInRect (canvas, { 0, 0, w, h }, f);
    }
    else if (current->drawing.has_value())
    {
        const auto u = current->drawing->getBounds();
        // Centres a box the size of the drawing's bounds, scaled by f, in the button before
        // scaling the canvas.
        canvas->translate (w / 2 - f * u.getWidth() / 2, h / 2 - f * u.getHeight() / 2);
        canvas->scale (f, f);
        current->drawing->skiaDraw (canvas);
    }
    else if (current->paragraph != nullptr && current->paragraph->laidOut && current->paragraph->paragraph != nullptr)
    {
        auto& paragraph = *current->paragraph->paragraph;
        // The paragraph is scaled about the button's centre only while the pulse is active; it is
        // then painted with its longest line and height centred.
        if (f != 1.0f)
        {
            canvas->translate (w / 2, h / 2);
            canvas->scale (f, f);
            canvas->translate (-w / 2, -h / 2);
        }
        paragraph.paint (canvas, w / 2 - paragraph.getLongestLine() / 2, h / 2 - paragraph.getHeight() / 2);
    }
    canvas->restoreToCount (saved);
}

// The state count is forced to at least 1, so the modulo in `click` never divides by zero. All
// `stateData` entries start null, and content draws nothing until text is set.
KRTTextButton::KRTTextButton (unsigned buttonId, unsigned count)
    : id (buttonId),
      stateCount (std::max (count, 1u)),
      painter (std::make_shared<Painter> (scaffold.get())),
      stateAlpha (stateCount, 1.0f),
      stateData (stateCount)
{
    const auto transparent = juce::Colours::transparentBlack;
    scaffold->setColorInPalette (fillOff, transparent);
    scaffold->setColorInPalette (outlineOff, transparent);
    // With a single state the on colours are transparent, since only state 0 can ever be shown.
    scaffold->setColorInPalette (fillOn, stateCount >= 2 ? juce::Colour (0x66000000) : transparent);
    scaffold->setColorInPalette (outlineOn, stateCount >= 2 ? juce::Colour (0x40000000) : transparent);
    scaffold->setColorInPalette (hoverFill, juce::Colour (0x1A000000));
    scaffold->setColorInPalette (hoverOutline, transparent);

    // Ties controller 1's `finished` to this button, so the end of a blink emits `pulseFinished`
    // with this id.
    painter->animations[1].finished.connectWithArgs (&KRTTextButton::pulseAnimationFinished, this);
    setPainter (painter);
    // Publishes state 0's content and alpha before the first frame, then starts the click
    // transition once.
    painter->content.store (stateData[0]);
    painter->data.staged.alpha = stateAlpha[0];
    pushData();
    painter->animations[0].start();
}

KRTTextButton::~KRTTextButton() = default;

void KRTTextButton::setButtonText (unsigned forState, const juce::AttributedString& text, bool)
{
    if (forState >= stateCount)
        return;
    auto data = std::make_shared<ButtonData>();
    data->text = createTextCache (text);
    syncButtonCaches (forState, std::move (data), false);
}

void KRTTextButton::setButtonText (const juce::AttributedString& text, bool)
{
    auto data = std::make_shared<ButtonData>();
    data->text = createTextCache (text);
    // Every state slot shares the same immutable ButtonData, and the current state's copy is
    // published below.
    std::fill (stateData.begin(), stateData.end(), data);
    syncButtonCaches (state, std::move (data), false);
}

std::shared_ptr<const KRTTextCache> KRTTextButton::createTextCache (const juce::AttributedString& text)
{
    auto cache = std::make_shared<KRTTextCache>();
    cache->setCacheInternal (text, KRTTextCache::Centred, false, 0.0f);
    return cache;
}

void KRTTextButton::syncButtonCaches (unsigned forState, std::shared_ptr<const ButtonData> data, bool animate)
{
    if (forState >= stateCount)
        return;
    stateData[forState] = data;
    // Only the current state's content reaches the painter; other states are shown later by
    // `setValue`.
    if (forState == state)
        painter->content.store (std::move (data));
    if (animate)
        painter->animations[0].start();
    needsUpdate = true;
}

void KRTTextButton::setValue (unsigned newState, bool animate)
{
    if (newState >= stateCount)
        return;
    // Started before the same-state return, so a click that keeps the state, with `cyclesOnClick`
    // off, still pulses.
    if (animate)
        painter->animations[0].start();
    if (newState == state)
        return;
    state = newState;
    painter->content.store (stateData[state]);
    // Data is copied whole by the mover, so `on`, `alpha` and the earlier staged fields are all
    // published together.
    painter->data.staged.on = state != 0;
    painter->data.staged.alpha = stateAlpha[state];
    pushData();
    // Disabled states are recomputed for the new state, so a button can stop taking clicks after
    // entering one.
    applyClickability();
    needsUpdate = true;
}

void KRTTextButton::setDisabledForValue (unsigned disabled)
{
    // Duplicates are ignored; the shown code has no way to remove a disabled state.
    if (std::find (disabledStates.begin(), disabledStates.end(), disabled) == disabledStates.end())
        disabledStates.push_back (disabled);
    applyClickability();
    needsUpdate = true;
}

void KRTTextButton::applyClickability()
{
    const bool disabled = std::find (disabledStates.begin(), disabledStates.end(), state) != disabledStates.end();
    // Turns off clicks both on the button and on its children.
    setInterceptsMouseClicks (! disabled, ! disabled);
}

void KRTTextButton::pushData()
{
    painter->data.performUpdate();
}

bool KRTTextButton::update (bool force)
{
    auto& blink = painter->animations[1];
    // A repaint is due when it is flagged, forced or any controller is running.
    bool repaint = needsUpdate || force;
    for (const auto& animation : painter->animations)
        repaint = repaint || animation.running.load();
    if (repaint)
        needsUpdate = false;

    // While the blink runs the content dims to 35 % half-way; once it has
    // ended the last value is brought back to full opacity.
    auto& staged = painter->data.staged;
    if (blink.running.load() || staged.pulseOpacity != 1.0f)
    {
        // Opacity is cos²(π·p)·0.65 + 0.35: it is 1 at p = 0, 0.35 at p = 0.5 and 1 at p = 1. Once
        // the blink stops, one pass resets it to exactly 1.
        const float angle = pi * blink.progress.load();
        const float c = std::cos (angle);
        staged.pulseOpacity = blink.running.load() ? c * c * 0.65f + 0.35f : 1.0f;
        pushData();
        repaint = true;
    }

    // Ticks run after the blink progress has been read, so this pass used the previous step.
    for (auto& animation : painter->animations)
        animation.tick();

    if (repaint)
        skiaRepaint();
    return repaint;
}

void KRTTextButton::pulseAnimationFinished()
{
    pulseFinished (id);
}

void KRTTextButton::click()
{
    // Example: with 3 states, state 2 cycles to 0. Without cycling the state stays the same and
    // only animates; `clicked` reports the state after the change.
    const unsigned next = cyclesOnClick ? (state + 1) % stateCount : state;
    setValue (next, true);
    clicked (state, id);
}

void KRTTextButton::mouseDown (const juce::MouseEvent& e)
{
    // When the button cannot take focus, the click moves focus to the enclosing editor if it can
    // accept it; otherwise focus is cleared everywhere.
    if (! getWantsKeyboardFocus() || ! isEnabled())
    {
        auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>();
        if (editor != nullptr && editor->getWantsKeyboardFocus() && editor->isShowing() && editor->isEnabled())
            editor->grabKeyboardFocus();
        else
            juce::Component::unfocusAllComponents();
    }
    // A press hides the tooltip and clears hover tracking until the mouse enters again.
    mouseOver = false;
    setTooltip ({});
    tipShowing = false;

    // Popup-menu clicks go to the parent and do not change the state.
    if (e.mods.isPopupMenu())
    {
        if (auto* parent = getParentComponent())
            parent->mouseDown (e);
        return;
    }
    const auto keys = e.mods.withoutMouseButtons();
    // The modifiers must match exactly, so command plus alt falls through to a plain click.
    if (keys == juce::ModifierKeys (juce::ModifierKeys::commandModifier))
        commandClicked (id);
    else if (keys == juce::ModifierKeys (juce::ModifierKeys::altModifier))
        optionClicked (id);
    else
        click();
}

bool KRTTextButton::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey)
    {
        // Return is consumed even while the button is disabled; it just does nothing then.
        if (isEnabled())
            click();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::tabKey)
    {
        // Tab moves focus forward unless Shift is the only modifier held, in which case it moves
        // backward.
        moveKeyboardFocusToSibling (key.getModifiers().withoutMouseButtons() != juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
        return true;
    }
    if (key.getTextCharacter() == '`')
    {
        moveKeyboardFocusToSibling (false);
        return true;
    }
    return false;
}

void KRTTextButton::mouseEnter (const juce::MouseEvent&)
{
    painter->data.staged.hovered = true;
    pushData();
    // The hand cursor is set only when asked for; leaving the button always restores the normal
    // cursor.
    if (handCursor)
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    mouseOver = true;
    // The tip is shown once per hover; `mouseDown` clears `tipShowing` again.
    if (tooltipsEnabled && ! tipShowing)
        showTip();
    needsUpdate = true;
}

void KRTTextButton::mouseExit (const juce::MouseEvent&)
{
    mouseExit();
}

void KRTTextButton::mouseExit()
{
    painter->data.staged.hovered = false;
    pushData();
    setMouseCursor (juce::MouseCursor::NormalCursor);
    needsUpdate = true;
}

// Focus changes only flag a repaint, because `drawShape` reads the focus state from the scaffold.
void KRTTextButton::focusGained (FocusChangeType)
{
    needsUpdate = true;
}

void KRTTextButton::focusLost (FocusChangeType)
{
    needsUpdate = true;
}

void KRTTextButton::resized()
{
    // The pulse size follows the area, so it is recomputed and published on every resize.
    painter->data.staged.pulseScale = pulseScaleFor (getWidth(), getHeight());
    pushData();
}
