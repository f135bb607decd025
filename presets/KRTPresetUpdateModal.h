#pragma once

#include "KRTPresetModal.h"

/** The update dialog: stores the current settings into a user preset, keeping its name and note. Message thread. */
class KRTPresetUpdateModal : public KRTPresetModal
{
public:
    KRTPresetUpdateModal (std::shared_ptr<KRTPresetController> controller, Values values, juce::String presetURL, KRTModalSettings settings);
    ~KRTPresetUpdateModal() override;

    void handleActionClick() override;

    std::shared_ptr<KRTTextEditorWithLabel> urlRow;
};
