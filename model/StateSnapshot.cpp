/*
 * Records the processor's parameter values with the current preset's uuid and modified mark, and
 * replays them later. CaptureState fills a snapshot and RestoreState writes it back through the
 * host before bringing the preset controller's selection and modified mark into line. The
 * controller is held weakly and locked on each use; once it is gone, only the parameter values are
 * restored.
 */
#include "StateSnapshot.h"

#include "KRTAudioProcessor.h"
#include "KRTPresetController.h"

StateSnapshot::StateSnapshot (KRTAudioProcessor& owner, std::weak_ptr<KRTPresetController> controller)
    : processor (&owner), presetController (std::move (controller))
{
}

void StateSnapshot::record (int index)
{
    // Appends rather than replaces, so capturing twice records each parameter twice; RestoreState
    // replays entries in order, so the later value wins.
    recordedValues.add ({ index, processor->parameters.at ((std::size_t) index)->getValue() });
}

void StateSnapshot::CaptureState (juce::String uuid)
{
    for (int i = 0; i < (int) QZParameterCount; ++i)
        record (i);
    presetUUID = std::move (uuid);
    const auto controller = presetController.lock();
    // With no controller, the snapshot counts as modified.
    presetDirty = controller == nullptr || controller->isDirty;
}

void StateSnapshot::RestoreState()
{
    for (const auto& [index, value] : recordedValues)
        processor->parameters.at ((std::size_t) index)->setValueNotifyingHost (value);

    const auto controller = presetController.lock();
    if (controller == nullptr)
        return;

    // An empty uuid means no preset was recorded, so only the modified mark is synced.
    if (presetUUID.isEmpty())
    {
        const bool changed = controller->isDirty != presetDirty;
        controller->isDirty = presetDirty;
        if (changed)
            controller->dirtyChanged (presetDirty);
        return;
    }

    const auto& presets = controller->presets;
    // If the recorded preset is no longer in the list, only the parameter values are restored.
    for (std::size_t n = 0; n < presets.size(); ++n)
    {
        if (presets[n].uuid != presetUUID)
            continue;
        // Copies: the slots below may rebuild the list.
        const auto name = presets[n].name;
        const auto uuid = presets[n].uuid;
        controller->SetCurrentSelection ((unsigned) n, KRTPresetController::Quiet, false);
        controller->isDirty = presetDirty;
        controller->dirtyChanged (presetDirty);
        controller->presetNameChanged (name, false);
        controller->lastPresetChanged (uuid);
        return;
    }
}
