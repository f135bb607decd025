#include "KRTPresetController.h"

KRTPresetController::KRTPresetController (KRTAudioProcessor& owner) : processor (&owner) {}

KRTPresetController::~KRTPresetController() = default;

void KRTPresetController::ReparseCurrentFiles() {}

bool KRTPresetController::SetCurrentSelection (unsigned index, SelectionBroadcast broadcast, bool)
{
    if (presets.empty())
        return false;
    const bool hadSelection = currentSelection.isValid();
    const auto previous = hadSelection ? currentSelection.get() : 0u;
    if (hadSelection && previous == index && ! isDirty)
        return false;

    currentSelection = index;
    const KRTPreset preset = presets.at (index);
    if (preset.section < sections.size() && ! sections[preset.section].open)
    {
        sections[preset.section].open = true;
        sectionOpened (preset.section);
    }
    const bool bracket = broadcast == Broadcast && hadSelection;
    if (bracket)
        presetChangeStarted (presets.at (previous).uuid);
    presetNameChanged (preset.name, true);
    lastPresetChanged (preset.uuid);
    selectionChanged (index);
    if (bracket)
        presetChangeEnded (preset.uuid);
    return true;
}

TLMChecked<KRTPreset> KRTPresetController::GetPreset (std::uint32_t index) const
{
    if (index < presets.size())
        return presets[index];
    return TLMChecked<KRTPreset>::invalid();
}
