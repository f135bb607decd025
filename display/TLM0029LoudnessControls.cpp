/*
 * Turns mouse events over the history, goniometer and summary sketches into clicks that step a
 * sketch control or copy a text summary. `mouseEvent` dispatches by event type. Moves set the
 * hover flag of the zone under the pointer, or clear all flags. A press picks a zone by sketch id
 * and position, acts on it, and sets `pressed` and `pressLatch`. A release may hand keyboard focus
 * to the control that was pressed, then resets state. The setters write the summary into
 * `summary`'s staged record and publish it, and `latestSummary` reads back the newest copy.
 */
#include "TLM0029LoudnessControls.h"

#include "TLM0029KRTSketch.h"
#include "TLM0029LoudnessSummary.h"
#include "TLM0029SummaryBackground.h"

#include "QZProductTables.h"

#include "KRTClipboard.h"
#include "KRTSketchControl.h"

#include <algorithm>
#include <limits>

namespace
{
enum Area : std::int32_t
{
    history = 1,
    goniometer = 11,
    summaryPage = 13,
};

enum Parameter : unsigned
{
    gainRange = 6,
    timeRange = 7,
    balanceRange = 29,
};

constexpr float strip = 20.0f;  // depth of the clickable scale strips, units

const char* const productName = "Quarvel";
const char* const sectionNames[] = { "LUFS", "RMS", "Peak", "True Peak", "Crest Factor" };
const char* const rowNames[] = { "Momentary", "Short Term", "Long Term" };
const char* const extraNames[] = { "Max Momentary", "Max Short Term", "Loudness Range" };
} // namespace

TLM0029LoudnessControls::TLM0029LoudnessControls (std::int32_t id) : TLMSketch (id)
{
    // Draws nothing: no background, never marked for redraw.
    hasSkiaBackground = false;
    // −∞ is what the copy shows for every value until a record arrives.
    summary.staged.values.fill (-std::numeric_limits<float>::infinity());
    summary.performUpdate();
}

TLM0029LoudnessControls::~TLM0029LoudnessControls() = default;

void TLM0029LoudnessControls::addSketchComponents (std::vector<std::shared_ptr<KRTComponent>> components)
{
    const auto& listed = description->controlParameters;
    for (const auto& component : components)
    {
        auto control = std::dynamic_pointer_cast<KRTSketchControl> (component);
        // Only sketch controls whose index is in this row's `controlParameters` are kept; every
        // other component is skipped.
        if (control == nullptr || std::find (listed.begin(), listed.end(), control->getIndex()) == listed.end())
            continue;
        controls.push_back (control);
    }
}

bool TLM0029LoudnessControls::takesKeys (unsigned parameterIndex) noexcept
{
    // These three are the parameters stepped by clicking the display.
    return parameterIndex != gainRange && parameterIndex != timeRange && parameterIndex != balanceRange;
}

void TLM0029LoudnessControls::setLanguage (KRTLanguage::Language value)
{
    TLMSketch::setLanguage (value);
    // Also kept atomically, because `onCopyButton` reads it on the message thread.
    buttonLanguage.store (value);
}

void TLM0029LoudnessControls::setSummaryValues (const float* values, std::size_t count) noexcept
{
    // Copies at most `numValues` (18). A shorter input leaves the later staged values as they
    // were, and anything beyond 18 is ignored.
    std::copy_n (values, std::min (count, numValues), summary.staged.values.begin());
    summary.performUpdate();
}

void TLM0029LoudnessControls::setTargetLUFS (float target) noexcept
{
    summary.staged.targetLUFS = target;
    summary.performUpdate();
}

void TLM0029LoudnessControls::setAbsoluteUnits (bool absolute) noexcept
{
    summary.staged.absoluteUnits = absolute;
    summary.performUpdate();
}

TLM0029LoudnessControls::SummaryState TLM0029LoudnessControls::latestSummary()
{
    // The constructor published once, so there is always a record.
    return *summary.readLatest();
}

juce::String TLM0029LoudnessControls::makeSummaryText (const SummaryState& state)
{
    const bool relative = ! state.absoluteUnits;
    const float target = state.targetLUFS;
    juce::StringArray lines;
    lines.add (juce::String ("# ") + productName + " Summary");
    lines.add ({});
    for (std::size_t i = 0; i < 5; ++i)
    {
        const juce::String section = sectionNames[i];
        const juce::String unit = TLM0029LoudnessSummary::unitOfRow (i, relative);
        const auto type = (TLM0029KRTSketch::MeterReadoutType) TLM0029LoudnessSummary::readoutTypeOfRow (i, relative);
        // Only the LUFS heading, and only in relative units, names the target, with one decimal
        // place.
        lines.add ("### " + section + (relative && i == 0 ? " (" + juce::String (target, 1) + " LUFS Target)" : juce::String()));
        for (std::size_t j = 0; j < 3; ++j)
            lines.add (juce::String (rowNames[j]) + " " + section + ": "
                       + TLM0029KRTSketch::getStringForMeterValue (state.values[3 * i + j], target, (int) i, type) + " " + unit);
        lines.add ({});
    }
    for (std::size_t k = 0; k < 3; ++k)
    {
        const auto type = (TLM0029KRTSketch::MeterReadoutType) TLM0029LoudnessSummary::readoutTypeOfExtra (k, relative);
        // The extras sit at indices 15–17 and are formatted with meter index 0.
        lines.add (juce::String (extraNames[k]) + ": " + TLM0029KRTSketch::getStringForMeterValue (state.values[15 + k], target, 0, type)
                   + " " + juce::String (TLM0029LoudnessSummary::unitOfExtra (k, relative)));
    }
    lines.add ({});
    return lines.joinIntoString ("\n");
}

void TLM0029LoudnessControls::clearHover() noexcept
{
    for (auto* flag : { &hoverGainScale, &hoverTimeAxis, &hoverBalanceRange, &hoverCopyButton })
        flag->store (false);
}

void TLM0029LoudnessControls::resetState() noexcept
{
    pressed.store (false);
    // −1 means no sketch control was under the press, so `release` does nothing.
    pressedControl = -1;
    clearHover();
}

bool TLM0029LoudnessControls::onCopyButton (juce::Point<float> p) const
{
    const juce::Point<float> corner = TLM0029SummaryBackground::getRectForClipboardButton (buttonLanguage.load());
    // The button spans from (8, 8) up to a language-dependent corner, with that corner excluded.
    return p.x >= 8.0f && p.x < corner.x && p.y >= 8.0f && p.y < corner.y;
}

void TLM0029LoudnessControls::hover (juce::Point<float> p)
{
    const float w = description->bounds.getWidth(), h = description->bounds.getHeight();
    std::atomic<bool>* zone = nullptr;
    // The right strip is tested first, so the bottom-right corner counts as the gain scale. With w
    // = 300 and h = 200, (290, 190) hovers the gain scale.
    if (sketchId == history)
        zone = p.x >= w - strip ? &hoverGainScale : p.y >= h - strip ? &hoverTimeAxis : nullptr;
    else if (sketchId == goniometer)
        zone = p.y <= strip ? &hoverBalanceRange : nullptr;
    else if (sketchId == summaryPage)
        zone = onCopyButton (p) ? &hoverCopyButton : nullptr;
    // A hit sets only its own flag and leaves the others unchanged. Outside every zone, all flags
    // are cleared.
    if (zone != nullptr)
        zone->store (true);
    else
        clearHover();
}

KRTSketchControl* TLM0029LoudnessControls::controlOf (unsigned parameter) const
{
    for (const auto& control : controls)
        if (control->getIndex() == parameter)
            return control.get();
    // A parameter with no taken-over control makes `step` do nothing.
    return nullptr;
}

void TLM0029LoudnessControls::step (unsigned parameter, const juce::ModifierKeys& modifiers)
{
    if (auto* control = controlOf (parameter))
        control->increment (modifiers, true);
}

bool TLM0029LoudnessControls::press (const juce::MouseEvent& e)
{
    const juce::ModifierKeys& mods = e.mods;
    // A plain popup-menu click is not taken. With Shift, Alt or Command held, it still steps.
    if (mods.isPopupMenu() && ! (mods.isShiftDown() || mods.isAltDown() || mods.isCommandDown()))
        return false;
    const auto* origin = dynamic_cast<const KRTSketchControl*> (e.originalComponent);
    // The control directly under the press, or −1 when the press began elsewhere.
    const int underPress = origin != nullptr ? (int) origin->getIndex() : -1;

    const juce::Point<float> p = e.mouseDownPosition;
    const float w = description->bounds.getWidth(), h = description->bounds.getHeight();
    bool hit = true;
    // The same zones and order as `hover`, so a click acts on the zone that was highlighted.
    if (sketchId == history && p.x >= w - strip)
        step (gainRange, mods);
    else if (sketchId == history && p.y >= h - strip)
        step (timeRange, mods);
    else if (sketchId == goniometer && p.y <= strip)
        step (balanceRange, mods);
    else if (sketchId == summaryPage && onCopyButton (p))
        KRTClipboard::copyText (makeSummaryText (latestSummary()));
    else
        hit = false;

    if (! hit)
    {
        clearHover();
        return false;
    }
    // Only a press on a zone counts: the summary background shows "Copied!"
    // for it, which must not follow a press beside the button.
    pressedControl = underPress;
    pressed.store (true);
    // Left set after the release, unlike `pressed`.
    pressLatch.store (true);
    return true;
}

void TLM0029LoudnessControls::release (const juce::MouseEvent& e)
{
    if (pressedControl < 0)
        return;
    if (auto* control = controlOf ((unsigned) pressedControl))
        if (! control->hasKeyboardFocus (false) && (control->keyEntryOnDoubleClick.load() == 0 || e.getNumberOfClicks() == 2))
            control->grabKeyboardFocus();
}

bool TLM0029LoudnessControls::mouseEvent (MouseEventType type, const juce::MouseEvent& e, ParameterChanges&)
{
    switch (type)
    {
        case MouseEnter:
        // Enter and drag are taken without changing any state.
        case MouseDrag: return true;
        case MouseExit: resetState(); return true;
        case MouseMove: hover (e.position); return true;
        case MouseDown: return press (e);
        case MouseUp:
            // `release` must run before `resetState`, which clears the `pressedControl` it reads.
            release (e);
            resetState();
            return true;
    }
    return false;
}
