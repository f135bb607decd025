#pragma once

#include "KRTMetaComponent.h"

#include <memory>
#include <vector>

/** A form of rows (widgets or plain JUCE components), filled once. Message thread. */
class KRTGenericForm : public KRTMetaComponent
{
public:
    /** Replaces the JUCE children by `newRows`, all shown, and repaints them. */
    void addComponents (std::vector<std::shared_ptr<juce::Component>> newRows);

    std::vector<std::shared_ptr<juce::Component>> rows;
};
