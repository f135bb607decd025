/*
 * Ties the editor component to the current sketch display. Each mouse handler goes through
 * `mouseEvent`, which, under the recursive lock, hit-tests the display's parameterless sketches by
 * mouse-down position, keeps the hover and key child, and collects the parameter changes sketches
 * report; `sendToHost` then wraps those changes in begin and end gestures on the processor's
 * parameters. The message-thread setters store each setting as an atomic value plus a pending
 * flag: `pushPendingState` applies the flagged ones to the display, and `initializeSketch` pushes
 * all of them. The focus ring goes the other way, through a shared pointer swapped atomically
 * between `publishFocusRing` and `takeFocusRing`.
 */
#include "KRTSketchPublic.h"

#include "KRTAudioProcessor.h"
#include "QZProductTables.h"
#include "TLM0029ParameterConversions.h"

#include <algorithm>

namespace
{
// The `pane` value of rows on the advanced pane; only such rows are shifted by the pane offset,
// both in hit-testing and in the focus ring.
constexpr std::int32_t advancedPanel = 4;
} // namespace

KRTSketchPublic::KRTSketchPublic (KRTAudioProcessor* processor)
    : KRTFocusRing (-1)
{
    // Without a processor every entry stays null, so `sendToHost` skips every gesture and value
    // change.
    if (processor != nullptr)
        parameters = processor->parameters;
    // Reserved so that filling these up to 40 changes and 80 gesture events (a begin and an end
    // per parameter) does not reallocate on the mouse path.
    parameterChanges.reserve (40);
    scratchChanges.reserve (40);
    gestureEvents.reserve (80);
}

KRTSketchPublic::~KRTSketchPublic()
{
    // Released under the lock so that a handler holding it never has the display destroyed under
    // it.
    const std::scoped_lock hold (lock);
    current.reset();
}

void KRTSketchPublic::forwardToParent (void (juce::Component::*handler) (const juce::MouseEvent&),
                                       TLMSketch::MouseEventType type, const juce::MouseEvent& e)
{
    // The parent gets the event only when no sketch took it.
    if (! mouseEvent (type, e))
        if (auto* parent = getParentComponent())
            (parent->*handler) (e);
}

void KRTSketchPublic::mouseEnter (const juce::MouseEvent& e) { forwardToParent (&juce::Component::mouseEnter, TLMSketch::MouseEnter, e); }
void KRTSketchPublic::mouseExit (const juce::MouseEvent& e) { forwardToParent (&juce::Component::mouseExit, TLMSketch::MouseExit, e); }
void KRTSketchPublic::mouseDown (const juce::MouseEvent& e) { forwardToParent (&juce::Component::mouseDown, TLMSketch::MouseDown, e); }
void KRTSketchPublic::mouseUp (const juce::MouseEvent& e) { forwardToParent (&juce::Component::mouseUp, TLMSketch::MouseUp, e); }
void KRTSketchPublic::mouseMove (const juce::MouseEvent& e) { forwardToParent (&juce::Component::mouseMove, TLMSketch::MouseMove, e); }
void KRTSketchPublic::mouseDrag (const juce::MouseEvent& e) { forwardToParent (&juce::Component::mouseDrag, TLMSketch::MouseDrag, e); }

bool KRTSketchPublic::keyPressed (const juce::KeyPress& key)
{
    // The lock keeps the display from being replaced under the key press.
    const std::scoped_lock hold (lock);
    if (current == nullptr)
        return false;
    const std::int32_t child = current->keyChild.load();
    // The key child is -1 until a mouse-down lands on a sketch, and again after the focus is lost.
    if (child < 0 || (size_t) child >= current->sketches.size())
        return false;
    return current->sketches[(size_t) child]->sketchKeyPressed (key);
}

void KRTSketchPublic::focusGained (juce::Component::FocusChangeType)
{
    // Counting gains lets `publishFocusRing` hand over an unchanged ring again after `focusLost`
    // hid it.
    focusGains.fetch_add (1);
    hasKeyboardFocus.exchange (true);
}

void KRTSketchPublic::focusLost (juce::Component::FocusChangeType)
{
    hasKeyboardFocus.exchange (false);
    focusRing.visible = false;
    const std::scoped_lock hold (lock);
    // With no key child, `keyPressed` returns false until the next mouse-down on a sketch.
    if (current != nullptr)
        current->keyChild.exchange (-1);
}

bool KRTSketchPublic::mouseEvent (TLMSketch::MouseEventType type, const juce::MouseEvent& e)
{
    const std::scoped_lock hold (lock);
    KRTSketchAbstract* display = current.get();
    if (display == nullptr)
        return false;

    auto& children = display->sketches;
    const float pane = display->paneOffset.load();
    bool consumed = false;
    for (size_t i = 0; i < children.size(); ++i)
    {
        TLMSketch& child = *children[i];
        const QZSketch& row = *child.description;
        // Areas with a parameter belong to that parameter's control.
        if (row.parameter.present)
            continue;
        // The mouse-down position: a drag or release goes where the press went.
        const float offset = (pane != 0.0f && row.pane == advancedPanel) ? pane : 0.0f;
        const float dx = e.mouseDownPosition.x - (row.bounds.getX() + offset);
        const float dy = e.mouseDownPosition.y - row.bounds.getY();
        // Rows with zero width or height are never hit; the edges count as inside.
        if (! (row.bounds.getWidth() > 0.0f && row.bounds.getHeight() > 0.0f && dx >= 0.0f && dx <= row.bounds.getWidth()
               && dy >= 0.0f && dy <= row.bounds.getHeight()))
            continue;
        // The loop does not stop at the first taker: every overlapping sketch is offered the
        // event, and the last one that takes it becomes the hovered child.
        if (! child.mouseEvent (type, display->getMouseEventRelativeToSketch (e, child), parameterChanges))
            continue;
        const std::int32_t hovered = display->hoveredChild;
        // When hover moves, the previous child gets a MouseExit; its reported changes go into the
        // scratch list and are never sent.
        if (hovered != -1 && hovered != (std::int32_t) i)
        {
            TLMSketch& previous = *children[(size_t) hovered];
            scratchChanges.clear();
            previous.mouseEvent (TLMSketch::MouseExit, display->getMouseEventRelativeToSketch (e, previous), scratchChanges);
        }
        display->hoveredChild = (std::int32_t) i;
        consumed = true;
        // Only a mouse-down moves the key child.
        if (type == TLMSketch::MouseDown)
            display->keyChild.exchange ((std::int32_t) i);
    }
    if (! consumed && display->hoveredChild != -1)
    {
        // This MouseExit carries the event in this component's coordinates, and any changes it
        // reports join the pending ones.
        children[(size_t) display->hoveredChild]->mouseEvent (TLMSketch::MouseExit, e, parameterChanges);
        display->hoveredChild = -1;
    }

    // A begin gesture is queued once per parameter for as long as it stays open; the open list
    // lives in the display, so it spans events.
    auto& open = display->gestureParameters;
    for (const auto& [index, value] : parameterChanges)
        if (std::find (open.begin(), open.end(), index) == open.end())
        {
            gestureEvents.emplace_back (index, true);
            open.push_back (index);
        }
    // A release ends every open gesture.
    if (type == TLMSketch::MouseUp)
    {
        for (const auto index : open)
            gestureEvents.emplace_back (index, false);
        open.clear();
    }
    // When nothing took the event, the changes and gesture events stay queued and go out with the
    // next event that a sketch takes.
    if (! consumed)
        return false;
    sendToHost();
    return true;
}

void KRTSketchPublic::sendToHost()
{
    // Begins go first, then values, then ends, so the host sees each value change inside its
    // gesture; `at` throws for an index of 40 or more.
    for (const auto& [index, begin] : gestureEvents)
        if (begin && parameters.at (index) != nullptr)
            parameters[index]->beginChangeGesture();
    for (const auto& [index, value] : parameterChanges)
    {
        KRTAudioParameter* parameter = parameters.at (index);
        // The value is taken to the raw domain, snapped to fine granularity and turned back into a
        // percentage.
        float raw = TLM0029PercentageToRawParameterFloatValue (index, value);
        raw = TLM0029CoerceValueWithGranularity (index, raw, TLMGranularityFine);
        raw = TLM0029CoerceValueWithGranularity (index, raw, TLMGranularityFine);
        // −0 compares equal to 0, so the assignment drops its sign.
        if (raw == 0.0f)
            raw = 0.0f; // −0 goes to the host as 0
        if (parameter != nullptr)
            parameter->setValueNotifyingHost (TLM0029ParameterFloatValueToPercentage (index, raw));
    }
    parameterChanges.clear();
    for (const auto& [index, begin] : gestureEvents)
        if (! begin && parameters.at (index) != nullptr)
            parameters[index]->endChangeGesture();
    gestureEvents.clear();
}

void KRTSketchPublic::pushAdvancedPane()
{
    // The push helpers dereference `current` without a check; `initializeSketch` and
    // `pushPendingState` check it first.
    current->advancedPaneOpen.exchange (advancedPaneOpen.load());
    current->onSetAdvancedPaneOpen();
}

void KRTSketchPublic::pushFocus()
{
    const std::int32_t index = focusIndex.load();
    // An unchanged index costs no walk over the sketches.
    if (index == current->focus)
        return;
    current->focus = index;
    for (const auto& sketch : current->sketches)
        sketch->setFocus (index);
}

void KRTSketchPublic::pushMetering()
{
    current->setEnablement (metering.load() ? KRTUserPrefs::Metering::On : KRTUserPrefs::Metering::Off);
}

// A tempo still marked fresh goes out as 120 beats per minute.
void KRTSketchPublic::pushTempo() { current->tempoUpdated (tempo.fresh ? 120.0 : tempo.value); }

void KRTSketchPublic::pushDarkMode()
{
    // The theme is stored resolved, so 1 means dark.
    current->setDarkMode (darkMode.load() == 1 ? KRTUserPrefs::DarkMode::On : KRTUserPrefs::DarkMode::Off);
}

void KRTSketchPublic::pushLanguage()
{
    const auto value = language.load();
    for (const auto& sketch : current->sketches)
        sketch->setLanguage (value);
}

void KRTSketchPublic::initializeSketch()
{
    const std::scoped_lock hold (lock);
    if (current == nullptr)
        return;
    pushAdvancedPane();
    pushFocus();
    pushMetering();
    pushTempo();
    pushDarkMode();
    pushLanguage();
}

void KRTSketchPublic::pushPendingState()
{
    // With no display, every flag stays set until a display exists.
    if (current == nullptr)
        return;
    if (advancedPanePending.exchange (false))
        pushAdvancedPane();
    if (focusPending.exchange (false))
        pushFocus();
    if (meteringPending.exchange (false))
        pushMetering();
    // Tempo uses its record's change marks rather than a pending flag; they are cleared only after
    // pushing.
    if (tempo.changed)
    {
        pushTempo();
        tempo.clearMarks();
    }
    if (darkModePending.exchange (false))
        pushDarkMode();
    if (languagePending.exchange (false))
        pushLanguage();
}

void KRTSketchPublic::setAdvancedPaneOpen (bool open)
{
    // The value is stored before the flag, so the render thread reads the new value once it takes
    // the flag.
    advancedPaneOpen.exchange (open);
    advancedPanePending.exchange (true);
}

void KRTSketchPublic::setLanguage (KRTLanguage::Language value)
{
    language.exchange (value);
    languagePending.exchange (true);
}

void KRTSketchPublic::setDarkMode (KRTUserPrefs::DarkMode resolved)
{
    darkMode.exchange (resolved == KRTUserPrefs::DarkMode::On ? 1 : 0);
    darkModePending.exchange (true);
}

void KRTSketchPublic::setMetering (KRTUserPrefs::Metering value)
{
    metering.exchange (value != KRTUserPrefs::Metering::Off);
    meteringPending.exchange (true);
}

void KRTSketchPublic::setFocusIndex (std::int32_t index)
{
    focusIndex.exchange (index);
    focusPending.exchange (true);
}

KRTFocusRing::Data KRTSketchPublic::focusRingOf (KRTSketchAbstract& display)
{
    KRTFocusRing::Data data;
    data.visible = true;
    const std::int32_t key = display.keyChild.load();
    // With no valid key child, the ring comes back visible with its default rectangle.
    if (key < 0 || (size_t) key >= display.sketches.size())
        return data;
    TLMSketch& child = *display.sketches[(size_t) key];
    const TLMSketch::FocusRingData ring = child.getFocusRingData();
    const QZSketch& row = *child.description;
    const float pane = display.paneOffset.load();
    // The ring area is in the child's coordinates; adding the row origin puts it in display units.
    juce::Rectangle<float> area = ring.area + row.bounds.getPosition();
    if (pane != 0.0f && row.pane == advancedPanel)
        area.translate (pane, 0.0f);
    // Shapes other than the rounded rectangle and the tab sit one pixel higher.
    if (data.shape != 0 && data.shape != 2)
        area.translate (0.0f, -1.0f);
    data.rectangle = area;
    data.cornerRadius = ring.cornerSize;
    data.colour = juce::Colour (ring.colour);
    return data;
}

namespace
{
bool sameRing (const KRTFocusRing::Data& a, const KRTFocusRing::Data& b)
{
    // The shape is not compared.
    return a.visible == b.visible && a.rectangle == b.rectangle && a.colour == b.colour && a.cornerRadius == b.cornerRadius;
}
} // namespace

void KRTSketchPublic::publishFocusRing()
{
    if (! hasKeyboardFocus.load() || current == nullptr)
        return;
    // Handed over when it moved or the focus came back (losing it hid the
    // ring): a still ring costs no allocation.
    const KRTFocusRing::Data ring = focusRingOf (*current);
    const std::uint32_t gains = focusGains.load();
    // Republishes only when the ring differs or the focus was gained again since the last
    // hand-over.
    if (lastPublishedRing != nullptr && gains == lastPublishedGains && sameRing (ring, *lastPublishedRing))
        return;
    lastPublishedGains = gains;
    lastPublishedRing = std::make_shared<const KRTFocusRing::Data> (ring);
    // Published atomically; the message thread takes it with an exchange.
    std::atomic_store (&publishedRing, lastPublishedRing);
}

void KRTSketchPublic::takeFocusRing()
{
    // Swapping in null means each handed-over ring is taken only once.
    const auto ring = std::atomic_exchange (&publishedRing, std::shared_ptr<const KRTFocusRing::Data>());
    // A ring that arrives after the focus was lost is dropped.
    if (ring == nullptr || ! hasKeyboardFocus.load())
        return;
    if (sameRing (*ring, focusRing))
        return;
    focusRing.visible = ring->visible;
    focusRing.rectangle = ring->rectangle;
    focusRing.colour = ring->colour;
    focusRing.cornerRadius = ring->cornerRadius;
    // `changed` is set only when the ring actually differs from the one shown.
    focusRing.changed = true;
}
