#pragma once

#include "KRTUndoManager.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <utility>

class KRTAudioProcessor;
class KRTPresetController;

/**
 * Normalised parameter values (0 to 1) recorded from the processor, with the
 * preset they belong to and the preset's modified mark at that moment.
 * Undo steps and the A/B slots are made of these. Message thread.
 */
struct StateSnapshot
{
    /** An empty snapshot of `owner`'s parameters. */
    StateSnapshot (KRTAudioProcessor& owner, std::weak_ptr<KRTPresetController> controller);

    /** Appends (index, current value) for all 40 parameters and records
        `uuid` and the preset's modified mark (true without a controller).
        Allocates. */
    void CaptureState (juce::String uuid);

    /**
     * Sets every recorded value through the host, in recording order. For a
     * snapshot of a preset still in the list, then selects that preset quietly
     * and announces its modified mark, name and uuid; without a preset, only
     * announces the modified mark when it changes.
     */
    void RestoreState();

    /** Appends (index, current value) of one parameter. */
    void record (int index);

    KRTAudioProcessor* processor;
    juce::Array<std::pair<int, float>> recordedValues;
    juce::String presetUUID;
    bool presetDirty = true;
    std::weak_ptr<KRTPresetController> presetController;
};

/** One recorded change: `Undo` restores `before`, `Do` restores `after`. */
class ChangeAction : public KRTUndoableAction
{
public:
    ChangeAction (KRTAudioProcessor& owner, const std::weak_ptr<KRTPresetController>& controller)
        : before (owner, controller), after (owner, controller), processor (&owner)
    {
    }

    bool Do() override
    {
        after.RestoreState();
        return true;
    }

    bool Undo() override
    {
        before.RestoreState();
        return true;
    }

    StateSnapshot before;
    StateSnapshot after;
    KRTAudioProcessor* processor;
};
