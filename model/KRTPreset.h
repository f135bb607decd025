#pragma once

#include "TLMChecked.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

/** Where a preset came from. */
enum PresetSource : std::int32_t
{
    Factory = 0, ///< the factory preset file in the plug-in bundle
    User = 1,    ///< the user preset file
};

/** One preset file that the preset controller reads. */
struct PresetFile
{
    PresetSource source;
    juce::String path; ///< as listed: "~/..." for the user file, bundle-relative for the factory file
};

/** One preset. */
struct KRTPreset
{
    std::uint32_t section = 0;  ///< position of its section header
    juce::String name;
    juce::String note;
    juce::String uuid;
    /** 40 entries by parameter index: a valid entry holds the stored value
        normalised (0 to 1); an invalid entry leaves the parameter alone. */
    std::vector<TLMChecked<float>> values;
    PresetSource source = Factory;
};

/** One section of the preset list. */
struct KRTSectionHeader
{
    juce::String name;
    bool open = false;          ///< shown expanded in the preset browser
    std::uint32_t first = 0;    ///< flat index of its first preset
    std::uint32_t count = 0;    ///< number of presets listed
    std::uint32_t end = 0;      ///< first + count
    PresetSource source = Factory;
};
