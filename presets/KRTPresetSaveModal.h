#pragma once

#include "KRTPresetModal.h"

/** The save dialog: a new user preset from the current settings, or the replace dialog when a listed preset has the typed name. Message thread. */
class KRTPresetSaveModal : public KRTPresetModal
{
public:
    KRTPresetSaveModal (std::shared_ptr<KRTPresetController> controller, Values values, juce::String presetURL, KRTModalSettings settings);
    ~KRTPresetSaveModal() override;

    void handleActionClick() override;

    std::shared_ptr<KRTTextEditorWithLabel> nameRow, noteRow, urlRow;
    std::shared_ptr<KRTComponentWithLabel<KRTTextButton>> defaultToggleRow;
};
