#include "KRTParameterManager.h"

#include "KRTAudioProcessor.h"

KRTParameterManager::KRTParameterManager (KRTAudioProcessor& owner, KRTUndoManager& undo)
    : processor (owner), undoManager (undo)
{
    processor.addListener (this);
}

KRTParameterManager::~KRTParameterManager()
{
    processor.removeListener (this);
}

void KRTParameterManager::audioProcessorParameterChanged (juce::AudioProcessor*, int, float) {}

void KRTParameterManager::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) {}

void KRTParameterManager::PresetChangeStart (juce::String) {}

void KRTParameterManager::PresetChangeEnd (juce::String) {}

void KRTParameterManager::setPresetController (std::weak_ptr<KRTPresetController> controller)
{
    presetController = std::move (controller);
}
