#include "KRTAudioProcessor.h"

#include "QZParameter.h"

#include <nlohmann/json.hpp>

#include <string>

namespace
{
const juce::Identifier kLockStates { "ParameterLockStates" };

// A set flag sets its partner: the flag at position c of a row's source group
// sets the flag at position c of the matching target group. Rows in index
// order, so a flag set by an earlier pair is seen by later ones.
void spreadLockGroups (std::array<bool, QZParameterCount>& flags)
{
    for (const QZParameter& row : QZ_Parameters)
    {
        const auto groups = std::min (row.lockSourceGroups.size(), row.lockTargetGroups.size());
        for (std::size_t k = 0; k < groups; ++k)
        {
            const auto& sources = row.lockSourceGroups[k];
            const auto& targets = row.lockTargetGroups[k];
            for (std::size_t c = 0; c < sources.size() && c < targets.size(); ++c)
                if (flags.at (sources[c]))
                    flags.at (targets[c]) = true;
        }
    }
}
} // namespace

KRTAudioProcessor::KRTPluginState::KRTPluginState()
{
    auto initial = std::make_shared<juce::XmlElement> ("PluginState");
    initial->setAttribute ("LastPresetRecorded", juce::String());
    initial->setAttribute ("AdvancedPaneIsOpen", 0);
    initial->setAttribute ("InstantiationVersion", JucePlugin_VersionString);
    element = std::move (initial);
    setParameterLockStates ({});
}

KRTAudioProcessor::KRTPluginState::~KRTPluginState() = default;

std::shared_ptr<const juce::XmlElement> KRTAudioProcessor::KRTPluginState::getElement() const
{
    return std::atomic_load (&element);
}

template <typename Change>
void KRTAudioProcessor::KRTPluginState::update (Change&& change)
{
    // Copy, change, publish; start again from the newer element when another
    // thread published in between, so no change is lost.
    auto current = std::atomic_load (&element);
    for (;;)
    {
        auto next = std::make_shared<juce::XmlElement> (*current);
        change (*next);
        if (std::atomic_compare_exchange_strong (&element, &current, std::shared_ptr<const juce::XmlElement> (std::move (next))))
            return;
    }
}

void KRTAudioProcessor::KRTPluginState::setAttribute (const juce::Identifier& name, const juce::String& value)
{
    update ([&] (juce::XmlElement& e) { e.setAttribute (name, value); });
}

void KRTAudioProcessor::KRTPluginState::replaceElement (const juce::XmlElement& loaded)
{
    std::atomic_store (&element, std::shared_ptr<const juce::XmlElement> (std::make_shared<juce::XmlElement> (loaded)));
}

void KRTAudioProcessor::KRTPluginState::setLastPresetRecorded (const juce::String& uuid)
{
    setAttribute ("LastPresetRecorded", uuid);
}

void KRTAudioProcessor::KRTPluginState::setParameterLockStates (std::array<bool, QZParameterCount> flags)
{
    // The JSON object keeps its keys sorted as byte strings: 0, 1, 10, ..., 9.
    nlohmann::json locks = nlohmann::json::object();
    for (std::size_t i = 0; i < flags.size(); ++i)
        locks[std::to_string (i)] = flags[i];
    setAttribute (kLockStates, juce::String::fromUTF8 (locks.dump().c_str()));
}

std::array<bool, QZParameterCount> KRTAudioProcessor::KRTPluginState::getParameterLockStates() const
{
    std::array<bool, QZParameterCount> flags {};
    const auto text = getElement()->getStringAttribute (kLockStates);
    if (text.isNotEmpty())
    {
        const auto locks = nlohmann::json::parse (text.toStdString(), nullptr, false);
        if (locks.is_object())
        {
            for (std::size_t i = 0; i < flags.size(); ++i)
            {
                const auto member = locks.find (std::to_string (i));
                if (member == locks.end() || ! member->is_boolean())
                    break;
                flags[i] = member->get<bool>();
            }
        }
    }
    spreadLockGroups (flags);
    return flags;
}
