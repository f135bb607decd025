// A new processor reads the preset files and starts its 40 host parameters at
// the default preset's values; and the factory file shipped in the bundle.
#include "PresetControllerSupport.h"

#include "QZParameter.h"

#include <cmath>
#include <regex>
#include <set>

#include <signal.h>

using namespace PresetTest;

TEST (ProcessorPresetStart, ParametersStartAtTheDefaultPreset)
{
    struct Case
    {
        const char* favorite;
        std::map<int, float> stored; // raw start values that differ from the table
    };
    for (const auto& c : { Case { "f-4", { { 1, -14.0f }, { 9, 3.5f }, { 37, 500.0f } } },
                           Case { "f-5", { { 1, -48.0f } } }, // stores -60: limited to the range
                           Case { "f-6", { { 1, -24.0f }, { 24, 6.0f }, { 5, 2.0f } } } })
    {
        SCOPED_TRACE (c.favorite);
        const auto factory = fixture ("factory_two_sections.json");
        const auto at = factory.find ("\"f-4\"");
        PresetRig rig (factory.substr (0, at) + "\"" + c.favorite + "\"" + factory.substr (at + 5));

        ASSERT_EQ (rig.processor->getParameters().size(), 40);
        for (int i = 0; i < 40; ++i)
        {
            SCOPED_TRACE (i);
            const float expected = c.stored.count (i) != 0 ? c.stored.at (i) : QZ_Parameters[(std::size_t) i].defaultValue;
            // Start values go through the normalised domain unrounded.
            EXPECT_NEAR (rig.raw (i), expected, 1e-5f * std::max (1.0f, std::fabs (expected)));
            EXPECT_FLOAT_EQ (rig.processor->parameters[(std::size_t) i]->getDefaultValue(),
                             rig.processor->parameters[(std::size_t) i]->getValue());
        }
        EXPECT_EQ (rig.lastPresetRecorded(), c.favorite);
        EXPECT_FALSE (rig.controller().isDirty);
    }
}

TEST (ProcessorPresetStart, WithoutPresetFilesTheTableDefaultsHold)
{
    PresetRig rig (std::nullopt);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ (rig.raw (i), QZ_Parameters[(std::size_t) i].defaultValue) << i;
    EXPECT_EQ (rig.lastPresetRecorded(), "");
}

// A host scanning plug-ins builds the processor; a pipe at the user preset
// path, or where the user's folder list is looked up, must neither stall it
// nor be replaced.
TEST (ProcessorPresetStart, PipesAtTheUserFilesReadAsNoFiles)
{
    EXPECT_TRUE (finishesInChild ([]() -> std::string {
        TempHome home;
        writeFile (home.factoryFile(), fixture ("factory_two_sections.json"));
        unsetenv ("XDG_MUSIC_DIR");
        makePipe (home.root + "/.config/user-dirs.dirs");
        makePipe (home.userFile());
        KRTAudioProcessor processor;
        if (processor.presetController->presets.size() != 6)
            return "the factory presets are not listed";
        if (! isPipe (home.userFile()))
            return "the pipe was replaced";
        return {};
    }));
}

namespace
{
// A write that never returns: the save is caught in the middle.
ssize_t neverReturns (int, const void*, std::size_t)
{
    for (;;)
        pause();
}

std::vector<std::string> temporaryFiles (const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& name : filesIn (folder))
        if (name.find (".tmp-") != std::string::npos)
            found.push_back (name);
    return found;
}
} // namespace

// A host killed while the plug-in saved leaves the save's temporary file; the
// next processor to load removes it and lists the presets as they were.
TEST (ProcessorPresetStart, LeftoversOfAKilledSaveAreRemovedAtLoad)
{
    TempHome home;
    writeFile (home.factoryFile(), fixture ("factory_two_sections.json"));
    writeFile (home.userFile(), fixture ("user_favorite_user.json"));
    const auto folder = fs::path (home.userFile()).parent_path().string();

    const pid_t saver = fork();
    ASSERT_GE (saver, 0);
    if (saver == 0)
    {
        KRTAudioProcessor processor;
        processor.presetController->fileIo.write = &neverReturns;
        processor.presetController->SaveCurrent ("Killed", "", "", {});
        _exit (1);
    }
    for (int i = 0; i < 60000 && temporaryFiles (folder).empty(); ++i)
        usleep (1000);
    kill (saver, SIGKILL);
    waitpid (saver, nullptr, 0);
    ASSERT_FALSE (temporaryFiles (folder).empty()) << "the save was not caught in the middle";

    KRTAudioProcessor processor;
    EXPECT_EQ (temporaryFiles (folder), std::vector<std::string>());
    EXPECT_EQ (readFile (home.userFile()), fixture ("user_favorite_user.json"));
    EXPECT_EQ (processor.presetController->presets.size(), 8u);
}

TEST (ProcessorPresetStart, ShippedFactoryPresets)
{
    PresetRig rig (readFile (TLM_FACTORY_PRESETS));
    auto& c = rig.controller();

    // The fallback uuid names the default preset, which the processor starts at.
    EXPECT_EQ (c.presets.at (c.favoriteIndex).uuid, KRTPresetController::fallbackPresetUUID);
    EXPECT_EQ (rig.lastPresetRecorded(), KRTPresetController::fallbackPresetUUID);
    EXPECT_EQ (rig.raw (1), -23.0f);

    const std::regex form (kUuidForm);
    std::set<std::string> uuids;
    for (const auto& preset : c.presets)
    {
        SCOPED_TRACE (preset.name);
        EXPECT_EQ (preset.source, Factory);
        EXPECT_TRUE (preset.name.isNotEmpty());
        EXPECT_TRUE (std::regex_match (preset.uuid.toStdString(), form));
        uuids.insert (preset.uuid.toStdString());
        int stored = 0;
        for (std::uint32_t i = 0; i < 40; ++i)
        {
            if (! preset.values[i].isValid())
                continue;
            ++stored;
            // Every stored value is a value the parameter can take.
            const float raw = TLM0029PercentageToRawParameterFloatValue (i, preset.values[i].get());
            EXPECT_NEAR (raw, TLM0029CoerceValue (i, raw), 1e-3f) << i;
            EXPECT_GE (raw, QZ_Parameters[i].minimum - 1e-3f) << i;
            EXPECT_LE (raw, QZ_Parameters[i].maximum + 1e-3f) << i;
            EXPECT_EQ (QZ_Parameters[i].trigger, 0) << "a preset never fires a trigger: " << i;
        }
        EXPECT_GT (stored, 20);
        // A number and its unit stay on one line wherever the note wraps:
        // they are joined by a no-break space.
        static const std::regex split ("-?[0-9.]+ (LUFS|LU|dBTP|dBFS|dB|ms)\\b");
        EXPECT_FALSE (std::regex_search (preset.note.toStdString(), split)) << preset.note;
    }
    EXPECT_EQ (uuids.size(), c.presets.size());
    EXPECT_GE (c.sections.size(), 3u);

    // One preset is meant for mono inputs only.
    const auto stereoCount = c.presets.size();
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (rig.processor->setBusesLayout (mono));
    c.ReparseCurrentFiles();
    EXPECT_EQ (c.presets.size(), stereoCount + 1);
}
