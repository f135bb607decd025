#pragma once

// A processor whose preset files are given by the test, and a receiver that
// records what the preset controller announces.

#include "PresetTestSupport.h"

#include "KRTAudioProcessor.h"
#include "KRTPresetController.h"
#include "TLM0029ParameterConversions.h"

#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace PresetTest
{
/** A write that fails as on a full disk (for the safe writer's write hook). */
inline ssize_t noSpaceLeft (int, const void*, std::size_t)
{
    errno = ENOSPC;
    return -1;
}

/** Records every signal of a preset controller as a line of text. */
struct SignalLog : KRTSignals::Trackable
{
    explicit SignalLog (KRTPresetController& c)
    {
        using namespace std::placeholders;
        c.favoriteChanged.connectWithArgs (&SignalLog::add0, this, std::string ("favorite"));
        c.dirtyChanged.connectWithArgs (&SignalLog::addBool, this, std::string ("dirty"), _1);
        c.presetNameChanged.connectWithArgs (&SignalLog::addText, this, std::string ("name"), _1);
        c.lastPresetChanged.connectWithArgs (&SignalLog::addText, this, std::string ("last"), _1);
        c.presetChangeStarted.connectWithArgs (&SignalLog::addText, this, std::string ("started"), _1);
        c.selectionChanged.connectWithArgs (&SignalLog::addIndex, this, std::string ("selection"), _1);
        c.sectionOpened.connectWithArgs (&SignalLog::addIndex, this, std::string ("opened"), _1);
        c.presetChangeEnded.connectWithArgs (&SignalLog::addText, this, std::string ("ended"), _1);
        c.presetsReloaded.connectWithArgs (&SignalLog::add0, this, std::string ("reloaded"));
    }

    void add0 (std::string what) { events.push_back (what); }
    void addBool (std::string what, bool v) { events.push_back (what + " " + (v ? "true" : "false")); }
    void addText (std::string what, juce::String v) { events.push_back (what + " " + v.toStdString()); }
    void addIndex (std::string what, unsigned v) { events.push_back (what + " " + std::to_string (v)); }

    std::vector<std::string> take()
    {
        auto all = std::move (events);
        events.clear();
        return all;
    }

    std::vector<std::string> events;
};

/** A private home with the given preset files, and a processor built on it. */
struct PresetRig
{
    /** Writes the files (std::nullopt: no such file) and builds the processor. */
    PresetRig (std::optional<std::string> factoryText, std::optional<std::string> userText = std::nullopt)
    {
        if (factoryText)
            writeFile (home.factoryFile(), *factoryText);
        if (userText)
            writeFile (home.userFile(), *userText);
        processor = std::make_unique<KRTAudioProcessor>();
    }

    KRTPresetController& controller() { return *processor->presetController; }

    /** The uuids of the listed presets in flat order. */
    std::vector<std::string> uuids()
    {
        std::vector<std::string> all;
        for (const auto& preset : controller().presets)
            all.push_back (preset.uuid.toStdString());
        return all;
    }

    /** The coerced raw value of parameter `index`. */
    float raw (int index) { return processor->parameters.at ((std::size_t) index)->getRawValue(); }

    /** Sets parameter `index` to raw value `value` through the host path. */
    void setRaw (int index, float value)
    {
        processor->parameters.at ((std::size_t) index)
            ->setValueNotifyingHost (TLM0029ParameterFloatValueToPercentage ((unsigned) index, value));
    }

    /** The 40 current raw values, as the editor hands them to the saving operations. */
    std::array<float, QZParameterCount> rawValues()
    {
        std::array<float, QZParameterCount> values {};
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = raw ((int) i);
        return values;
    }

    void lock (std::initializer_list<int> indices)
    {
        std::array<bool, QZParameterCount> flags {};
        for (const int i : indices)
            flags.at ((std::size_t) i) = true;
        processor->pluginState.setParameterLockStates (flags);
    }

    juce::String lastPresetRecorded()
    {
        return processor->pluginState.getElement()->getStringAttribute ("LastPresetRecorded");
    }

    TempHome home;
    std::unique_ptr<KRTAudioProcessor> processor;
};
} // namespace PresetTest
