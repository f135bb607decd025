// Mouse, wheel, keys and stepping of the control base.
#include "KRTAudioParameter.h"
#include "KRTControl.h"
#include "KRTControlPainter.h"

#include <algorithm>
#include <cmath>

namespace
{
// Handlers compare the result of keysOf with these flags for equality, so a flag matches only when
// it is the only keyboard modifier held.
constexpr int shiftFlag = juce::ModifierKeys::shiftModifier;
constexpr int commandFlag = juce::ModifierKeys::commandModifier; // Ctrl on Linux
constexpr int optionFlag = juce::ModifierKeys::altModifier;
constexpr int controlFlag = juce::ModifierKeys::ctrlModifier;
// A gap of at least this many milliseconds between wheel events clears the accumulated
// smooth-wheel distance. It is also the shortest interval between two wheel steps of a one-choice
// control.
constexpr std::int64_t wheelPauseMs = 151;

/** The modifier flags without the mouse buttons. */
int keysOf (const juce::ModifierKeys& m)
{
    // Mouse-button bits are masked off, so a right-button press with Shift still compares equal to
    // shiftFlag.
    return m.getRawFlags() & juce::ModifierKeys::allKeyboardModifiers;
}

/** `x` on the grid of `s`, halves away from zero. */
float gridPoint (float x, QZStepRatio s)
{
    // Example with a step of 1/4: x = 0.6 scales to 2.4, rounds to 2 and returns 0.5, while x =
    // 0.7 scales to 2.8, rounds to 3 and returns 0.75.
    const float scaled = x * (float) s.denominator / (float) s.numerator;
    const float rounded = std::trunc (scaled + (scaled < 0.0f ? -0.49999997f : 0.49999997f));
    return rounded * (float) s.numerator / (float) s.denominator;
}

float ratio (QZStepRatio s)
{
    return (float) s.numerator / (float) s.denominator;
}

/** Ends a gesture on every way out of a scope. */
struct GestureScope
{
    // Begins the gesture on construction and ends it on destruction, so every early return inside
    // the scope still closes the gesture.
    explicit GestureScope (juce::AudioProcessorParameter& p) : parameter (p) { parameter.beginChangeGesture(); }
    ~GestureScope() { parameter.endChangeGesture(); }
    juce::AudioProcessorParameter& parameter;
};
} // namespace

// Because the test is equality, Command with Shift is neither fine nor Shift and gets the default.
// With coarseByDefault 1, a plain step is coarse and Shift gives standard.
TLMParameterGranularity KRTControl::granularityFor (const juce::ModifierKeys& modifiers) const
{
    const int keys = keysOf (modifiers);
    const bool coarse = coarseByDefault.load() == 1;
    if (keys == commandFlag)
        return TLMGranularityFine;
    if (keys == shiftFlag)
        return coarse ? TLMGranularityStandard : TLMGranularityCoarse;
    return coarse ? TLMGranularityCoarse : TLMGranularityStandard;
}

float KRTControl::step (TLMParameterGranularity g, float x) const
{
    // The step depends on the value, so the coercion table is asked at `x` and not once per
    // parameter.
    return ratio (TLM0029CoercionStep (index, x, g));
}

bool KRTControl::isChangeAllowedForGranularity (float, float, TLMParameterGranularity)
{
    // The base control allows every step. steppingSearch passes the starting value and each
    // candidate, so a derived control can refuse a jump.
    return true;
}

float KRTControl::getNextIncrementValue (float x, TLMParameterGranularity g) const
{
    // With coarse stops {0, 50, 100}, x = 30 gives 50, x = 50 gives 100, and x = 100 or anything
    // above the last stop gives 100. The stops are scanned in ascending order. Off the stops, x is
    // snapped to the grid at x: with a step of 1, x = 2.7 snaps to 3, which is above x and is
    // returned, while x = 2.3 snaps to 2 and returns 2 + 1.
    if (config.wrap && x == row.maximum)
        return row.minimum;
    const auto& stops = row.coarseStops;
    if (g == TLMGranularityCoarse && ! stops.empty())
    {
        for (size_t i = 0; i < stops.size(); ++i)
            if (stops[i] >= x)
                return stops[i] > x ? stops[i] : stops[std::min (i + 1, stops.size() - 1)];
        return stops.back();
    }
    const float v = gridPoint (x, TLM0029CoercionStep (index, x, g));
    if (v > x)
        return v; // x was off the grid
    return v + step (g, v);
}

float KRTControl::getPreviousValue (float x, TLMParameterGranularity g) const
{
    // Coarse stepping returns the highest stop strictly below x, or the first stop when none is
    // below. Grid stepping returns the snapped value when snapping moved it down.
    if (config.wrap && x == row.minimum)
        return row.maximum;
    const auto& stops = row.coarseStops;
    if (g == TLMGranularityCoarse && ! stops.empty())
    {
        for (size_t i = stops.size(); i-- > 0;)
            if (stops[i] < x)
                return stops[i];
        return stops.front();
    }
    const float v = gridPoint (x, TLM0029CoercionStep (index, x, g));
    if (v < x)
        return v;

    // Going down across a decade (or across 10) takes the smaller step that
    // applies just below v: probe one fine step below it first.
    const auto& record = TLM0029KRTDSP_Parameters[index];
    QZStepRatio fine = record.fineStep;
    // With the decade flags, the probe step is scaled by 10^max(floor(log10 v) - 2, 0). For v =
    // 1000 that is ×10, and for v = 50 it is ×1. With the below-ten flag, the probe is a tenth of
    // the fine step while |v| < 10.
    if (record.decadeStepFlag1 != 0 || record.decadeStepFlag2 != 0)
    {
        if (v > 0.0f)
            fine.numerator *= (std::int32_t) std::lround (std::pow (10.0f, std::max (std::floor (std::log10 (v)) - 2.0f, 0.0f)));
    }
    else if (record.finerBelowTenFlag != 0 && std::abs (v) < 10.0f)
    {
        fine.denominator *= 10;
    }
    // The probe is coerced with granularity 0. The step returned is the one in force at the probe
    // value, not at v itself.
    const float below = TLM0029CoerceValueWithGranularity (index, v - ratio (fine), 0);
    return v - step (g, below);
}

bool KRTControl::steppingSearch (bool up, TLMParameterGranularity g, float x0, float& out)
{
    // Excluded choices are skipped; the search ends after one full cycle so
    // that a parameter whose every value is refused cannot hang the editor.
    const int limit = (int) std::max (row.stepCount, 1.0f) + (int) row.coarseStops.size() + 2;
    float x = x0;
    for (int i = 0; i < limit; ++i)
    {
        const float v = up ? getNextIncrementValue (x, g) : getPreviousValue (x, g);
        if (parameter.isValueAllowed (v) && isChangeAllowedForGranularity (x0, v, g))
        {
            out = v;
            return true;
        }
        if (! config.wrap && (up ? v >= row.maximum : v <= row.minimum))
            return false;
        if (v == x)
            return false; // no progress: the same refused value again
        x = v;
    }
    return false;
}

void KRTControl::stepOnce (bool up, const juce::ModifierKeys& modifiers, bool gesture)
{
    clearTextInput();
    const auto g = granularityFor (modifiers);
    const float x0 = currentRaw();
    float v = 0.0f;
    // Discrete parameters search past refused values. A search that finds nothing leaves the value
    // unchanged. Continuous parameters take the neighbouring value directly.
    if (row.automationKind == QZParameter::AutomationDiscrete)
    {
        if (! steppingSearch (up, g, x0, v))
            return;
    }
    else
    {
        v = up ? getNextIncrementValue (x0, g) : getPreviousValue (x0, g);
    }
    if (! gesture)
    {
        setRaw (v);
        return;
    }
    GestureScope scope (parameter);
    setRaw (v);
}

void KRTControl::increment (const juce::ModifierKeys& modifiers, bool gesture)
{
    stepOnce (true, modifiers, gesture);
}

void KRTControl::decrement (const juce::ModifierKeys& modifiers, bool gesture)
{
    stepOnce (false, modifiers, gesture);
}

void KRTControl::handleArrowKey (ArrowKey key, const juce::ModifierKeys& modifiers)
{
    // Each arrow key press is its own gesture, so each press is one step in the host's undo
    // history.
    if (key == Left || key == Down)
        decrement (modifiers, true);
    else
        increment (modifiers, true);
}

bool KRTControl::controlHitTest (juce::Point<float> p)
{
    return row.hitArea.contains (p);
}

float KRTControl::setValueFromDistance (float start, juce::Point<float> distance, TLMParameterGranularity g)
{
    // Example: a horizontal row 200 pixels wide, start 0.25 and distance.x 50 gives 0.5. On a
    // vertical row, upward motion (negative y) raises the value. An inverted row flips the value
    // before and after, which reverses the direction.
    float v = row.inverted ? 1.0f - start : start;
    if (row.horizontal)
        v += distance.x / row.hitArea.getWidth();
    else
        v -= distance.y / row.hitArea.getHeight();
    v = juce::jlimit (0.0f, 1.0f, v);
    if (row.inverted)
        v = 1.0f - v;

    return sendSnapped (v, g);
}

float KRTControl::sendSnapped (float v, TLMParameterGranularity g)
{
    // The normalised value becomes raw, is coerced to the grid of `g`, and is converted back to
    // normalised after any snapping.
    float r = TLM0029CoerceValueWithGranularity (index, TLM0029PercentageToParameterFloatValue (index, v), g);
    const auto& stops = row.coarseStops;
    if (g == TLMGranularityCoarse && ! stops.empty())
    {
        // The nearest stop, the lower one on a tie.
        const auto above = std::lower_bound (stops.begin(), stops.end(), r);
        if (above == stops.end())
            r = stops.back();
        else if (above == stops.begin())
            r = stops.front();
        else
            r = (r - *(above - 1) <= *above - r) ? *(above - 1) : *above;
    }
    if (r == 0.0f)
        r = 0.0f; // no negative zero
    const float n = TLM0029ParameterFloatValueToPercentage (index, r);
    sendNormalised (n);
    return n;
}

void KRTControl::mouseEnter (const juce::MouseEvent&)
{
    auto& staged = painter->data.staged;
    // Hover is staged only with hover markers on: the painter data is pushed, the hover animation
    // starts, and the next update tick is flagged. mouseOver is set regardless, because mouseMove
    // relies on it for the tooltip.
    if (staged.hoverMarkers)
    {
        staged.hovered = true;
        painter->data.performUpdate();
        painter->animations.at (Painter::hoverAnimation).start();
        needsUpdate.store (true);
    }
    mouseOver = true;
}

void KRTControl::mouseMove (const juce::MouseEvent& e)
{
    // A tip shows only over the row's control area with tooltips enabled and the mouse marked as
    // over the control; any other position hides it.
    if (controlHitTest (e.position) && tooltipsEnabled.load())
    {
        if (mouseOver && ! tipShowing)
            showTip();
    }
    else
    {
        hideTip();
    }
}

void KRTControl::mouseExit (const juce::MouseEvent&)
{
    auto& staged = painter->data.staged;
    if (staged.hoverMarkers)
    {
        staged.hovered = false;
        painter->data.performUpdate();
        painter->animations.at (Painter::hoverAnimation).start();
        needsUpdate.store (true);
    }
    hideTip();
    mouseOver = false;
}

bool KRTControl::handleMouseDown (const juce::MouseEvent& e)
{
    lastPressTime = e.eventTime.toMilliseconds();
    // Clearing mouseOver keeps mouseMove from reopening the tip for the rest of the press.
    mouseOver = false;
    hideTip();

    const int keys = keysOf (e.mods);
    if ((keys & controlFlag) != 0 || e.mods.isRightButtonDown())
    {
        // The editor opens the parameter's context menu.
        auto* parent = getParentComponent();
        // Only events that began on this control are forwarded, and the press counts as consumed
        // either way.
        if (e.originalComponent == this && parent != nullptr)
            parent->mouseDown (e.getEventRelativeTo (parent));
        return true;
    }

    // Double-click handling covers only entry kinds 1, 3 and 4, so choice-digit controls (kind 2)
    // fall through to an ordinary press.
    if (e.getNumberOfClicks() >= 2 && (config.textEntry == 1 || config.textEntry == 3 || config.textEntry == 4))
    {
        if (keyEntryOnDoubleClick.load() == 1)
        {
            grabKeyboardFocus();
        }
        else
        {
            // A reset is a user change like any other: the host and the undo
            // history see it as one gesture.
            GestureScope scope (parameter);
            sendNormalised (TLM0029ParameterFloatValueToPercentage (index, row.defaultValue));
        }
        return true;
    }

    if (keyEntryOnDoubleClick.load() == 1 && ! hasKeyboardFocus (false))
        handFocusToEditor();

    // Opens the press gesture that endPress closes. The modifiers recorded here are compared on
    // every drag event.
    if (config.gestures)
        parameter.beginChangeGesture();
    pressActive = true;
    dragStarted = false;
    dragModifiers = keys;
    wheelAccumulator = {};
    return false;
}

bool KRTControl::handlePressStart (const juce::MouseEvent& e)
{
    // The value is read before the common press handling and becomes the drag start only when that
    // handling did not consume the press.
    const float before = currentValue;
    if (handleMouseDown (e))
        return true;
    dragStartValue = before;
    return handleOptionClickReset (e);
}

void KRTControl::mouseDown (const juce::MouseEvent& e)
{
    handleMouseDown (e);
}

// The base control does not drag. Derived controls call handleMouseDrag and then apply the motion
// themselves.
void KRTControl::mouseDrag (const juce::MouseEvent&) {}

bool KRTControl::handleMouseDrag (const juce::MouseEvent& e, juce::Point<float> position)
{
    // The event is skipped when no press is active, when Option alone is held (the reset chord),
    // or before the mouse has actually moved.
    if (! pressActive)
        return true;
    const int keys = keysOf (e.mods);
    if (keys == optionFlag || ! e.mouseWasDraggedSinceMouseDown())
        return true;
    if (keys == dragModifiers.get())
    {
        dragStarted = true;
        return false;
    }
    // Changed modifiers re-anchor the drag, so the new granularity starts
    // from where the value is instead of jumping.
    dragStarted = true;
    dragModifiers = keys;
    // Only the coordinate along the row's axis is kept in the new anchor. The start value becomes
    // the current one, so the new granularity continues from where the value is.
    dragAnchor = row.horizontal ? juce::Point<int> ((int) position.x, 0) : juce::Point<int> (0, (int) position.y);
    dragStartValue = currentValue;
    return true;
}

void KRTControl::fineDrag (juce::Point<int> distance, float length, juce::Point<int> mouse)
{
    // One fine step per three pixels, or per three step widths when a step
    // is wider than a pixel; the drag restarts from each change.
    const int along = row.horizontal ? distance.x : distance.y;
    // A movement of one pixel or less along the axis is ignored.
    if (std::abs (along) <= 1)
        return;
    const float start = dragStartValue.get();
    const float raw = TLM0029PercentageToParameterFloatValue (index, start);
    const float s = step (TLMGranularityFine, raw);
    const float sign = row.horizontal ? (along > 0 ? 1.0f : -1.0f) : (along < 0 ? 1.0f : -1.0f);
    // `pixels` is the on-screen width of one fine step in the direction of motion. Example: a fine
    // step covering 0.01 of the range over a 200-pixel length is 2 pixels, so perStep is 6, and 20
    // pixels of motion rounds 3.33 to 3 steps.
    const float pixels = std::abs ((TLM0029ParameterFloatValueToPercentage (index, raw + sign * s) - start) * length);
    const float perStep = pixels > 1.0f ? 3.0f * pixels : 3.0f;
    const float ratioOfSteps = (float) along / perStep;
    const float steps = std::trunc (ratioOfSteps + (ratioOfSteps < 0.0f ? -0.5f : 0.5f));
    if (steps == 0.0f)
        return;
    // On a vertical row, upward motion makes `along` and `steps` negative, so subtracting raises
    // the value.
    const float next = row.horizontal ? raw + steps * s : raw - steps * s;
    if (next == raw)
        return;
    const float n = TLM0029ParameterFloatValueToPercentage (index, TLM0029CoerceValueWithGranularity (index, next, 0));
    sendNormalised (n);
    // Re-anchoring after every change means the next distance is measured from this point and
    // value, not from the original press.
    dragStartValue = n;
    dragAnchor = mouse;
}

void KRTControl::endPress()
{
    // The pressActive test makes a second call harmless: the gesture opened in handleMouseDown is
    // ended only once.
    if (! pressActive)
        return;
    pressActive = false;
    dragStarted = false;
    wheelAccumulator = {};
    dragAnchor = TLMChecked<juce::Point<int>>();
    dragStartValue = TLMChecked<float>();
    dragModifiers = TLMChecked<int>();
    if (config.gestures)
        parameter.endChangeGesture();
}

void KRTControl::mouseUp (const juce::MouseEvent&)
{
    endPress();
}

bool KRTControl::handleOptionClickReset (const juce::MouseEvent& e)
{
    const int keys = keysOf (e.mods);
    const bool reset = keys == optionFlag;
    const bool negate = negatable && keys == (optionFlag | shiftFlag);
    if (! reset && ! negate)
        return false;
    // The negated value is coerced to the fine grid before it is converted to normalised.
    const float target = reset ? TLM0029ParameterFloatValueToPercentage (index, row.defaultValue)
                               : TLM0029ParameterFloatValueToPercentage (index, TLM0029CoerceValueWithGranularity (index, -currentRaw(), 0));
    // A control with press gestures already has one open from handleMouseDown, so a separate
    // gesture is wrapped only when that option is off.
    if (! config.gestures)
        parameter.beginChangeGesture();
    sendNormalised (target);
    if (! config.gestures)
        parameter.endChangeGesture();
    return true;
}

// No gesture of its own: mouseWheelMove holds a GestureScope around every call.
void KRTControl::stepFromWheel (bool up, const juce::ModifierKeys& modifiers)
{
    if (up)
        increment (modifiers, false);
    else
        decrement (modifiers, false);
}

void KRTControl::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! scrollEnabled.load())
        return;
    if (! hasKeyboardFocus (false) && getWantsKeyboardFocus() && getMouseClickGrabsKeyboardFocus())
        grabKeyboardFocus();

    const std::int64_t now = e.eventTime.toMilliseconds();
    const std::int64_t gap = now - lastWheelTime;
    // A second event with the same timestamp is dropped, and so is wheel input during a mouse
    // press.
    if (gap == 0 || pressActive)
        return;
    if (gap >= wheelPauseMs)
        wheelAccumulator = {};
    lastWheelTime = now;

    float dx = wheel.deltaX;
    // The device's reversed flag and the control's invertWheel option each flip the vertical
    // direction.
    float dy = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    if (config.invertWheel)
        dy = -dy;
    const auto keyMods = juce::ModifierKeys (keysOf (e.mods));
    const auto g = granularityFor (keyMods);
    // Command alone gives fine granularity and a quarter of the distance. Inertial scrolling
    // halves the distance again.
    const float factor = keysOf (e.mods) == commandFlag ? 0.25f : 1.0f;
    if (wheel.isInertial)
    {
        dx *= 0.5f;
        dy *= 0.5f;
    }
    dx *= factor;
    dy *= factor;

    // Control kind 13 steps one choice at a time and needs 3 accumulated pixels; every other
    // control needs 0.5.
    const bool stepsOneChoice = row.controlKind == 13;
    const float threshold = stepsOneChoice ? 3.0f : 0.5f;
    float d = 0.0f;
    if (wheel.isSmooth)
    {
        // Smooth deltas are accumulated as pixels (×128), and whichever axis has moved further
        // decides the distance.
        wheelAccumulator += { dx * 128.0f, dy * 128.0f };
        d = std::abs (wheelAccumulator.x) > std::abs (wheelAccumulator.y) ? wheelAccumulator.x : wheelAccumulator.y;
        if (std::abs (d) < threshold)
            return;
    }
    else
    {
        // Notched deltas are scaled to pixels, so deltaY 0.1 becomes 2.56. A dominant horizontal
        // delta is negated. A zero delta clears the accumulator and does nothing.
        dx *= 25.6f;
        dy *= 25.6f;
        d = std::abs (dx) > std::abs (dy) ? -dx : dy;
        if (d == 0.0f)
        {
            wheelAccumulator = {};
            return;
        }
    }

    GestureScope scope (parameter);
    // `before` is the host's normalised value. A NaN value abandons the event.
    const float before = parameter.getValue();
    if (std::isnan (before))
    {
        wheelAccumulator = {};
        return;
    }
    const bool up = wheel.isSmooth ? d >= threshold : d > 0.0f;
    const bool down = wheel.isSmooth ? d <= -threshold : ! up;
    bool keepAccumulated = false;
    if (stepsOneChoice)
    {
        // At most one step per wheelPauseMs. An event that arrives too soon can keep its smooth
        // distance for the next step.
        if (now - lastWheelStepTime >= wheelPauseMs)
        {
            if (up || down)
                stepFromWheel (up, keyMods);
            lastWheelStepTime = now;
        }
        else if (wheel.isSmooth)
        {
            // Too soon for another step: keep the distance unless it pushes
            // beyond an end.
            keepAccumulated = ! ((before >= 1.0f && d > 0.0f) || (before <= 0.0f && d < 0.0f));
        }
    }
    else
    {
        // With {d, -d}, a positive d raises the value on horizontal and vertical rows alike. When
        // the distance is too small to move the value on its grid, one step is taken instead, so
        // every event past the threshold changes something.
        const float after = setValueFromDistance (before, { d, -d }, g);
        if (after == before)
        {
            if (up || down)
                stepFromWheel (up, keyMods);
            lastWheelStepTime = now;
        }
    }
    if (! keepAccumulated)
        wheelAccumulator = {};
}

void KRTControl::handFocusToEditor()
{
    auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>();
    if (editor == nullptr)
        return;
    if (editor->getWantsKeyboardFocus() && editor->isEnabled())
        editor->grabKeyboardFocus();
    else
        juce::Component::unfocusAllComponents();
}

bool KRTControl::keyPressed (const juce::KeyPress& key)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // Keys reach the control only while it or one of its children holds the focus.
    if (focused != this && ! isParentOf (focused))
        return false;

    const int code = key.getKeyCode();
    const int keys = keysOf (key.getModifiers());
    if (code == juce::KeyPress::tabKey)
    {
        // Tab commits any typed text and then moves the focus forward, or backward with Shift
        // alone.
        parseTextInput();
        moveKeyboardFocusToSibling (keys != shiftFlag);
        return true;
    }
    if (code == juce::KeyPress::returnKey)
    {
        // The focus mode is read before committing. In double-click focus mode, Return always
        // returns focus to the editor and is consumed. Otherwise it is consumed only when there
        // was text to commit.
        const int doubleClickFocus = keyEntryOnDoubleClick.load();
        const bool committed = parseTextInput();
        if (doubleClickFocus == 1)
        {
            handFocusToEditor();
            return true;
        }
        return committed;
    }
    if (code == juce::KeyPress::escapeKey)
    {
        clearTextInput();
        handFocusToEditor();
        return true;
    }
    const ArrowKey arrows[] = { Up, Down, Left, Right };
    const int arrowCodes[] = { juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::leftKey, juce::KeyPress::rightKey };
    for (int i = 0; i < 4; ++i)
        if (code == arrowCodes[i])
        {
            // Arrow keys abandon typed entry before stepping.
            clearTextInput();
            handleArrowKey (arrows[i], key.getModifiers());
            return true;
        }

    // The backtick and tap shortcuts apply only while nothing has been typed; otherwise these
    // characters go to typed entry.
    if (textInput.text.isEmpty())
    {
        const auto c = key.getTextCharacter();
        if (c == '`')
        {
            parseTextInput();
            moveKeyboardFocusToSibling (false);
            return true;
        }
        if (c == 't' && row.tapScale > 0.0f)
        {
            // Each tap after the first sets the value from the time since the previous tap.
            // Example: tapScale 60 and a 0.5 s interval give 120. An interval over 5 s only
            // restarts the timing from this tap.
            const auto now = steadyNow();
            if (tapPending)
            {
                const double interval = std::chrono::duration<double> (now - lastTapTime).count();
                lastTapTime = now;
                if (interval <= 5.0 && interval > 0.0)
                    setRaw (row.tapScale / (float) interval);
            }
            else
            {
                tapPending = true;
                lastTapTime = now;
            }
            return true;
        }
    }
    return handleTypedKey (key);
}

void KRTControl::focusGained (FocusChangeType cause)
{
    if (cause == focusChangedByMouseClick)
    {
        // The time of the press that gave the focus, on the clock of the
        // mouse events it is compared with.
        clickFocusTime = juce::Desktop::getInstance().getMainMouseSource().getLastMouseDownTime().toMilliseconds();
    }
    needsUpdate.store (true);
}

void KRTControl::focusLost (FocusChangeType)
{
    // Losing the focus abandons typed entry without committing it.
    clearTextInput();
    needsUpdate.store (true);
}
