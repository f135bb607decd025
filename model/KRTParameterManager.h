#pragma once

#include "KRTSignals.h"
#include "QZDSPParameter.h"
#include "StateSnapshot.h"
#include "TLMChecked.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class KRTAudioProcessor;
class KRTPresetController;
class KRTUndoManager;

/** The parameters that follow parameter `index` while the user changes it:
    the capped, else the floored parameter of its table row, else its
    exclusive parameters in order. Any thread; allocates. */
std::vector<TLMChecked<unsigned>> ParametersEffectedByChangeInParameter (unsigned index);

/**
 * The plug-in's editing model on top of the processor's parameter notifications:
 *
 * - a change the user makes through a control, framed by a change gesture,
 *   becomes one undoable ChangeAction of the values before and after; a
 *   gesture that ends less than 0.5 s after the current undo step was created
 *   joins that step;
 * - a preset change (between PresetChangeStart and PresetChangeEnd) is one step;
 * - while the user changes a parameter, the parameters that depend on it
 *   follow the table's rules ("Left Solo" and "Right Solo" exclude each other);
 *   changes outside a gesture (host automation, presets, undo, A/B, a loaded
 *   state) never move dependents;
 * - A/B keeps two named snapshots, "A" and "B", outside the undo history.
 *
 * Gestures, preset changes, undo and A/B run on the message thread.
 * audioProcessorParameterChanged runs on whatever thread sets a parameter, the
 * audio thread included: there it reads the set of parameters under a gesture
 * from one atomic 64-bit mask and, unless that parameter is under such a
 * gesture, neither allocates nor locks. No locks of its own.
 */
class KRTParameterManager : public juce::AudioProcessorListener, public KRTSignals::Trackable
{
public:
    /** Position of the A/B comparison. */
    enum ABState : std::int32_t
    {
        A = 0,
        B = 1,
    };

    /** What ToggleABState does with the two snapshots. */
    enum ToggleABMode : std::int32_t
    {
        Switch = 0,     ///< store the side being left, restore the side entered
        CopyToBoth = 1, ///< store the current values as both sides
    };

    /** Registers itself as a listener of `owner`; keeps `undo` for recording. */
    KRTParameterManager (KRTAudioProcessor& owner, KRTUndoManager& undo);
    /** Removes itself as a listener first, then drops the pending step and
        the A/B snapshots. */
    ~KRTParameterManager() override;

    /** Emits parameterChanged and, for a parameter under a gesture with
        dependents, makes its dependents follow (through the host). Indices
        above 39 are ignored. Any thread. */
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float value) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;
    /** Records the parameter's value (and its dependents') before the change.
        Message thread; allocates. */
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    /** Records the value after the change; once no gesture is open, hands the
        step to the undo manager, or drops it when nothing changed. An end
        without a begin is ignored. Message thread; allocates. */
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;

    /** A preset change leaving preset `uuid` begins: opens a step of its own,
        dropping an unfinished gesture step. Message thread. */
    void PresetChangeStart (juce::String uuid);
    /** The preset change ends on preset `uuid`: records the step. Message thread. */
    void PresetChangeEnd (juce::String uuid);

    /** Flips the A/B position and stores or restores the snapshots as `mode`
        says; returns the new position. `uuid`: the current preset. Message thread. */
    ABState ToggleABState (juce::String uuid, ToggleABMode mode);

    /** Stores the current values of preset `uuid` as snapshot `name`,
        replacing one of that name. Message thread. */
    void CreateStateOutsideUndoStack (juce::String name, juce::String uuid);

    /** The processor's preset controller, once it exists. */
    void setPresetController (std::weak_ptr<KRTPresetController> controller);

    /** (index, normalised value) of every change of parameters 0 to 39, on the
        thread of the change. */
    KRTSignals::Signal<void (int, float)> parameterChanged;

    /** The current A/B position; starts at A. Message thread. */
    ABState abState = A;

private:
    bool isPresetDirty() const;
    bool hasDependentGesture (int index) const noexcept;
    void setDependentGesture (int index, bool on) noexcept;
    void followRule (std::uint32_t index, float value, std::uint32_t dependent);

    KRTAudioProcessor& processor;
    KRTUndoManager& undoManager;
    std::unique_ptr<ChangeAction> pendingAction;
    std::map<std::string, std::shared_ptr<StateSnapshot>> namedSnapshots;
    /** Bit i set: parameter i is under an open gesture whose dependents follow
        it. One atomic word, so host threads read it without a lock. */
    std::atomic<std::uint64_t> gesturesWithDependents { 0 };
    std::weak_ptr<KRTPresetController> presetController;
    /** Each parameter's dependents, computed once so that following them
        allocates nothing. */
    std::array<std::vector<TLMChecked<unsigned>>, QZParameterCount> dependents;
};
