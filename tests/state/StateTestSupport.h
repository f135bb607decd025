#pragma once

#include "KRTAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <string>
#include <vector>

namespace StateTest
{
using Bytes = std::vector<std::uint8_t>;

/** The processor's saved block. */
inline Bytes save (KRTAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    const auto* data = static_cast<const std::uint8_t*> (block.getData());
    return Bytes (data, data + block.getSize());
}

inline void load (KRTAudioProcessor& processor, const Bytes& bytes)
{
    processor.setStateInformation (bytes.data(), (int) bytes.size());
}

/** The XML text of a saved block (between the length field and the final 0). */
inline std::string textOf (const Bytes& bytes)
{
    return std::string (bytes.begin() + 8, bytes.end() - 1);
}

/** A block in the saved form around `text`, with its true length. */
inline Bytes blockOf (const std::string& text)
{
    Bytes bytes { 0x56, 0x43, 0x32, 0x21 };
    const auto length = (std::uint32_t) text.size();
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back ((std::uint8_t) (length >> shift));
    bytes.insert (bytes.end(), text.begin(), text.end());
    bytes.push_back (0);
    return bytes;
}

/** Counts the parameter changes the processor announces. */
struct ChangeCounter : juce::AudioProcessorListener
{
    explicit ChangeCounter (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~ChangeCounter() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::AudioProcessor& processor;
    int changes = 0;
};

/** Sets parameter `index` through the host to normalised `value`. */
inline void setParameter (KRTAudioProcessor& processor, int index, float value)
{
    processor.parameters.at ((std::size_t) index)->setValueNotifyingHost (value);
}

inline float valueOf (KRTAudioProcessor& processor, int index)
{
    return processor.parameters.at ((std::size_t) index)->getValue();
}

/** The normalised values of all 40 parameters. */
inline std::vector<float> valuesOf (KRTAudioProcessor& processor)
{
    std::vector<float> values;
    for (const auto* parameter : processor.parameters)
        values.push_back (parameter->getValue());
    return values;
}
} // namespace StateTest
