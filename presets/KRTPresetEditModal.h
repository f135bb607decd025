#pragma once

#include "KRTPresetModal.h"

/** The edit dialog: a new name and note for a user preset (a direct edit of the user file) and its default status. Message thread. */
class KRTPresetEditModal : public KRTPresetModal
{
public:
    KRTPresetEditModal (std::shared_ptr<KRTPresetController> controller, Values values, juce::String presetURL, KRTModalSettings settings);
    ~KRTPresetEditModal() override;

    void handleActionClick() override;

    std::shared_ptr<KRTTextEditorWithLabel> nameRow, noteRow;
    std::shared_ptr<KRTComponentWithLabel<KRTTextButton>> defaultToggleRow;
};
