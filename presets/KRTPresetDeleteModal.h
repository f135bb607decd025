#pragma once

#include "KRTPresetModal.h"

/** The delete dialog: removes a user preset from the user file. Message thread. */
class KRTPresetDeleteModal : public KRTPresetModal
{
public:
    KRTPresetDeleteModal (std::shared_ptr<KRTPresetController> controller, Values values, juce::String presetURL, KRTModalSettings settings);
    ~KRTPresetDeleteModal() override;

    void handleActionClick() override;
};
