/*
 * Checks one fuzz block against a processor that keeps its state between calls: it saves the
 * state, loads the bytes, and if the saved bytes changed, it checks every parameter, the state
 * element's tag and the lock flags. It then checks that the new block loads into `checker` and
 * saves back unchanged.
 */
#include "StateFuzzCheck.h"

#include "TLM0029ParameterConversions.h"

#include <climits>

namespace
{
juce::MemoryBlock saved (KRTAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

std::string checkParameters (const KRTAudioProcessor& processor)
{
    for (const auto* parameter : processor.parameters)
    {
        const auto index = parameter->getIndex();
        const float value = parameter->getValue();
        const float raw = parameter->getRawValue();
        // The host sees 0 to 1 exactly, also where a curve's end rounds outside
        // (Trim Gain at -Inf gives -1.3e-9).
        if (! (value >= 0.0f && value <= 1.0f))
            return "parameter " + std::to_string (index) + " has normalised value " + std::to_string (value);
        // A raw value that sits on its grid is unchanged by coercion, so any difference means the
        // value lies between steps.
        if (TLM0029CoerceValue (index, raw) != raw)
            return "parameter " + std::to_string (index) + " is off its grid at " + std::to_string (raw);
    }
    return {};
}
} // namespace

std::string checkStateBlob (KRTAudioProcessor& processor, KRTAudioProcessor& checker,
                            const std::uint8_t* data, std::size_t size)
{
    const auto before = saved (processor);
    // Clamped because setStateInformation takes an int, so a larger block passes only INT_MAX
    // bytes.
    processor.setStateInformation (data, (int) std::min<std::size_t> (size, INT_MAX));
    const auto after = saved (processor);
    // Identical bytes mean the block was rejected or restored the same state, and both outcomes
    // are sound.
    if (after == before)
        return {};

    if (auto problem = checkParameters (processor); ! problem.empty())
        return problem;
    if (! processor.pluginState.getElement()->getTagName().equalsIgnoreCase ("PluginState"))
        return "the plug-in state element is named " + processor.pluginState.getElement()->getTagName().toStdString();
    // The result is unused; the call only reads the stored lock flags back from the loaded state.
    processor.pluginState.getParameterLockStates();

    checker.setStateInformation (after.getData(), (int) after.getSize());
    if (saved (checker) != after)
        return "the saved block does not load back to the same bytes";
    return {};
}
