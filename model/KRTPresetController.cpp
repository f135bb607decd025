#include "KRTPresetController.h"

KRTPresetController::KRTPresetController (KRTAudioProcessor& owner) : processor (&owner) {}

KRTPresetController::~KRTPresetController() = default;

void KRTPresetController::ReparseCurrentFiles() {}

TLMChecked<KRTPreset> KRTPresetController::GetPreset (std::uint32_t index) const
{
    if (index < presets.size())
        return presets[index];
    return TLMChecked<KRTPreset>::invalid();
}
