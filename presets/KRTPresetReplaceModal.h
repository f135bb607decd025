#pragma once

#include "KRTPresetModal.h"

/** The replace dialog: overwrites the listed preset of the typed name with the current settings; closes itself and the save dialog under it. Message thread. */
class KRTPresetReplaceModal : public KRTPresetModal
{
public:
    KRTPresetReplaceModal (std::shared_ptr<KRTPresetController> controller, Values values, juce::String presetURL, KRTModalSettings settings);
    ~KRTPresetReplaceModal() override;

    void handleActionClick() override;
};
