/*
 * Turns the processor's parameter notifications into undo steps, dependent-parameter rules and A/B
 * snapshots. A gesture begin opens or extends one pending ChangeAction and records before-values
 * for the parameter and its precomputed dependents. The matching end records after-values and,
 * once every recorded index has one, hands the action to the undo manager or drops it if nothing
 * changed. While such a gesture is open, a bit in an atomic mask lets
 * audioProcessorParameterChanged push the dependents through the host. Preset changes capture the
 * full state in a step of their own, and A/B snapshots stay outside the undo history.
 */
#include "KRTParameterManager.h"

#include "KRTAudioProcessor.h"
#include "KRTPresetController.h"
#include "KRTUndoManager.h"
#include "QZParameter.h"
#include "TLM0029ParameterConversions.h"

#include <algorithm>

namespace
{
// Only indices below QZParameterCount have table rows and dependents; notifications for any other
// index are ignored.
bool isParameterIndex (int index) { return index >= 0 && index < (int) QZParameterCount; }

// The value that the rule of `row` allows for the parameter it names, given
// the row's own coerced raw value and the named parameter's.
float ruleCandidate (const QZParameter& row, float own, float other)
{
    if (! row.exclusiveParameters.empty())
        return own == 1.0f ? 0.0f : other;
    if (row.cappedParameter != -1)
        return std::min (other, row.dependencyRatio * own);
    if (row.flooredParameter != -1)
        return std::max (other, row.dependencyRatio * own);
    return 0.0f;
}

// Replaces the entry of `index` in `snapshot`, or appends one, with the
// parameter's current value.
void setOrAppend (StateSnapshot& snapshot, int index)
{
    for (auto& entry : snapshot.recordedValues)
        if (entry.first == index)
        {
            entry.second = snapshot.processor->parameters.at ((std::size_t) index)->getValue();
            return;
        }
    snapshot.record (index);
}

// Lets a gesture end be ignored when the pending step never recorded its parameter.
bool contains (const StateSnapshot& snapshot, int index)
{
    return std::any_of (snapshot.recordedValues.begin(), snapshot.recordedValues.end(),
                        [index] (const auto& entry) { return entry.first == index; });
}
} // namespace

// Only one rule kind contributes: a capped parameter hides any floored one and the exclusive list.
std::vector<TLMChecked<unsigned>> ParametersEffectedByChangeInParameter (unsigned index)
{
    const QZParameter& row = QZ_Parameters.at (index);
    if (row.cappedParameter != -1)
        return { TLMChecked<unsigned> ((unsigned) row.cappedParameter) };
    if (row.flooredParameter != -1)
        return { TLMChecked<unsigned> ((unsigned) row.flooredParameter) };
    return { row.exclusiveParameters.begin(), row.exclusiveParameters.end() };
}

KRTParameterManager::KRTParameterManager (KRTAudioProcessor& owner, KRTUndoManager& undo)
    : processor (owner), undoManager (undo)
{
    // Computed once here, so the path taken on the audio thread only iterates vectors that already
    // exist.
    for (unsigned i = 0; i < QZParameterCount; ++i)
        dependents[i] = ParametersEffectedByChangeInParameter (i);
    processor.addListener (this);
}

KRTParameterManager::~KRTParameterManager()
{
    processor.removeListener (this);
}

bool KRTParameterManager::isPresetDirty() const
{
    const auto controller = presetController.lock();
    // Without a live controller, the preset counts as dirty.
    return controller == nullptr || controller->isDirty;
}

bool KRTParameterManager::hasDependentGesture (int index) const noexcept
{
    return (gesturesWithDependents.load (std::memory_order_acquire) >> index & 1u) != 0;
}

void KRTParameterManager::setDependentGesture (int index, bool on) noexcept
{
    // Each parameter owns one bit, and fetch_or or fetch_and touches only that bit, so gestures
    // open on other parameters keep their bits.
    const std::uint64_t bit = std::uint64_t { 1 } << index;
    if (on)
        gesturesWithDependents.fetch_or (bit, std::memory_order_acq_rel);
    else
        gesturesWithDependents.fetch_and (~bit, std::memory_order_acq_rel);
}

void KRTParameterManager::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value)
{
    if (! isParameterIndex (index))
        return;
    parameterChanged (index, value);

    // Only the user's own change moves dependents: host automation, presets,
    // undo, A/B and a loaded state change values outside any gesture.
    if (! hasDependentGesture (index))
        return;

    const auto i = (std::uint32_t) index;
    // Converts to the coerced raw value, the same form in which followRule reads the dependent.
    const float own = TLM0029CoerceValue (i, TLM0029PercentageToRawParameterFloatValue (i, value));
    for (const auto& dependent : dependents[i])
        followRule (i, own, dependent.get());
}

// The changed parameter's rule is checked first; the dependent's rule is checked only when the
// dependent already obeys. Example: with Left Solo set to 1 while Right Solo is 1, the value
// allowed is 0, which differs from 1, so Right is set to 0.
void KRTParameterManager::followRule (std::uint32_t index, float own, std::uint32_t dependent)
{
    const float other = TLM0029CoerceValue (dependent, processor.parameters.at (dependent)->getRawValue());

    const float allowed = TLM0029CoerceValue (dependent, ruleCandidate (QZ_Parameters.at (index), own, other));
    if (allowed != other)
    {
        processor.parameters.at (dependent)->setValueNotifyingHost (KRTAudioParameter::hostValue (dependent, allowed));
        return;
    }

    // The dependent already obeys; the changed parameter may break the
    // dependent's own rule.
    const float reverse = TLM0029CoerceValue (index, ruleCandidate (QZ_Parameters.at (dependent), other, own));
    if (reverse != own)
        processor.parameters.at (index)->setValueNotifyingHost (KRTAudioParameter::hostValue (index, reverse));
}

void KRTParameterManager::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) {}

void KRTParameterManager::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (! isParameterIndex (index))
        return;

    // Gestures that overlap build one step.
    if (pendingAction == nullptr)
    {
        pendingAction = std::make_unique<ChangeAction> (processor, presetController);
        pendingAction->before.presetDirty = isPresetDirty();
    }

    auto& before = pendingAction->before;
    before.record (index);
    for (const auto& dependent : dependents[(std::size_t) index])
        before.record ((int) dependent.get());
    // Only parameters that have dependents set their bit, so parameters without rules never take
    // the following path.
    if (! dependents[(std::size_t) index].empty())
        setDependentGesture (index, true);
}

void KRTParameterManager::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (! isParameterIndex (index) || pendingAction == nullptr || ! contains (pendingAction->before, index))
        return;

    auto& before = pendingAction->before;
    auto& after = pendingAction->after;
    setOrAppend (after, index);
    // Dependents get after-values only if this gesture set the bit; clearing it stops later host
    // changes from moving them.
    if (hasDependentGesture (index))
    {
        for (const auto& dependent : dependents[(std::size_t) index])
            setOrAppend (after, (int) dependent.get());
        setDependentGesture (index, false);
    }

    // Other gestures are still open: the step waits for them.
    if (after.recordedValues.size() != before.recordedValues.size())
        return;

    // Equal values under the same preset mean nothing changed, so the step is discarded.
    if (after.recordedValues == before.recordedValues && after.presetUUID == before.presetUUID)
    {
        pendingAction.reset();
        return;
    }

    after.presetDirty = isPresetDirty();

    // Only steps whose before side has no preset UUID may join the current set.
    if (before.presetUUID.isEmpty())
    {
        // Join the current step when it was created less than 0.5 s ago.
        const auto& sets = undoManager.actionSets;
        const std::int64_t now = undoManager.clockMs();
        // With no steps, or the position at 0, the step counts as created at 0 ms. Example: a step
        // created at 10000 ms and a gesture ending at 10300 ms give 0.3 s, so the gesture joins
        // that step; ending at 10600 ms starts a new set.
        const std::int64_t created =
            sets.empty() || undoManager.position == 0 ? 0 : sets[undoManager.position - 1]->timeStampMs;
        if (! ((double) (now - created) * 0.001 < 0.5))
            undoManager.startNewSet = true;
    }

    // release() clears pendingAction, so the next gesture begin opens a fresh step.
    undoManager.addToUndoStack (pendingAction.release(), false);
}

void KRTParameterManager::PresetChangeStart (juce::String uuid)
{
    // A preset change always starts its own undo set and replaces any open gesture step.
    undoManager.startNewSet = true;
    pendingAction = std::make_unique<ChangeAction> (processor, presetController);
    pendingAction->before.CaptureState (std::move (uuid));
}

void KRTParameterManager::PresetChangeEnd (juce::String uuid)
{
    // The controller always pairs the two signals; an unpaired end has no step.
    if (pendingAction == nullptr)
        return;
    pendingAction->after.CaptureState (std::move (uuid));
    undoManager.addToUndoStack (pendingAction.release(), false);
}

void KRTParameterManager::CreateStateOutsideUndoStack (juce::String name, juce::String uuid)
{
    auto snapshot = std::make_shared<StateSnapshot> (processor, presetController);
    snapshot->CaptureState (std::move (uuid));
    // Keyed by name, so storing "A" again replaces the earlier snapshot.
    namedSnapshots[name.toStdString()] = std::move (snapshot);
}

KRTParameterManager::ABState KRTParameterManager::ToggleABState (juce::String uuid, ToggleABMode mode)
{
    const ABState old = abState;
    abState = old == A ? B : A;

    if (mode == CopyToBoth)
    {
        CreateStateOutsideUndoStack ("A", uuid);
        CreateStateOutsideUndoStack ("B", uuid);
    }
    else
    {
        // Example: leaving A stores the current values as "A" and restores "B". On the first
        // Switch no "B" exists yet, so only the position changes.
        const char* const left = old == A ? "A" : "B";
        const char* const entered = old == A ? "B" : "A";
        CreateStateOutsideUndoStack (left, uuid);
        // Hold the snapshot: restoring announces to slots that may toggle again.
        const auto found = namedSnapshots.find (entered);
        if (found != namedSnapshots.end())
            std::shared_ptr<StateSnapshot> (found->second)->RestoreState();
    }
    return abState;
}

void KRTParameterManager::setPresetController (std::weak_ptr<KRTPresetController> controller)
{
    presetController = std::move (controller);
}
