/*
 * Builds the plug-in state's element with its default attributes, then records the last selected
 * preset's uuid and the parameter lock flags in it. The lock flags are kept as one JSON object
 * text keyed by parameter index.
 */
#include "KRTAudioProcessor.h"

#include <nlohmann/json.hpp>

#include <string>

KRTAudioProcessor::KRTPluginState::KRTPluginState()
{
    element.setAttribute ("LastPresetRecorded", juce::String());
    element.setAttribute ("AdvancedPaneIsOpen", 0);
    element.setAttribute ("InstantiationVersion", JucePlugin_VersionString);
    // A value-initialised std::array<bool> is all false, so a new state starts with every
    // parameter unlocked.
    setParameterLockStates ({});
}

KRTAudioProcessor::KRTPluginState::~KRTPluginState() = default;

void KRTAudioProcessor::KRTPluginState::setLastPresetRecorded (const juce::String& uuid)
{
    element.setAttribute ("LastPresetRecorded", uuid);
}

void KRTAudioProcessor::KRTPluginState::setParameterLockStates (std::array<bool, QZParameterCount> flags)
{
    // Members keyed by the decimal index, in byte order of the keys (0, 1, 10, ...).
    nlohmann::json locks = nlohmann::json::object();
    for (std::size_t i = 0; i < flags.size(); ++i)
        locks[std::to_string (i)] = flags[i];
    element.setAttribute ("ParameterLockStates", juce::String::fromUTF8 (locks.dump().c_str()));
}
