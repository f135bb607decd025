// Reading the preset files through the controller: which files, in which
// order, which preset is the default and which is selected, and what happens
// to files that are old, broken or hostile.
#include "PresetControllerSupport.h"

#include "KRTPresetFile.h"

using namespace PresetTest;

namespace
{
// Only the first occurrence of `from` is replaced. A missing `from` throws rather than returning
// the text unchanged, so a fixture edit cannot quietly turn a case into a copy of another.
std::string replaced (std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find (from);
    if (at == std::string::npos)
        throw std::runtime_error ("fixture text not found: " + from);
    return text.replace (at, from.size(), to);
}
} // namespace

TEST (PresetReading, UserFileFirstThenFactoryFile)
{
    // With both files present, the user file's two presets come first in flat order, followed by
    // the factory file's six.
    PresetRig rig (fixture ("factory_two_sections.json"), fixture ("user_favorite_user.json"));
    auto& c = rig.controller();
    EXPECT_EQ (rig.uuids(), (std::vector<std::string> { "u-1", "u-2", "f-1", "f-2", "f-3", "f-4", "f-5", "f-6" }));
    // Three sections: one from the user file and the factory file's two. A section's `first` is
    // its start in the flat list, so the first factory section starts at index 2, right after u-1
    // and u-2.
    ASSERT_EQ (c.sections.size(), 3u);
    EXPECT_EQ (c.sections[0].source, User);
    EXPECT_EQ (c.sections[1].first, 2u);
    EXPECT_EQ (c.presets[0].source, User);
    EXPECT_EQ (c.presets[2].source, Factory);
    EXPECT_EQ (c.presets[2].section, 1u);
    EXPECT_EQ (c.files.size(), 2u);
    // The `files` list keeps the same order as the presets, so the user file comes first.
    EXPECT_EQ (KRTPresetController::resolvePath (c.files[0]), rig.home.userFile());
    EXPECT_EQ (KRTPresetController::resolvePath (c.files[1]), rig.home.factoryFile());
}

TEST (PresetReading, DefaultPresetPrecedence)
{
    const auto factory = fixture ("factory_two_sections.json");
    // "gone" names no listed preset, so this factory text still has a favorite key but no usable
    // factory favorite.
    const auto factoryWithout = replaced (factory, "\"favorite\": \"f-4\"", "\"favorite\": \"gone\"");
    const auto userNamesFactory = fixture ("user_favorite_factory.json");
    struct Case
    {
        const char* name;
        std::string factoryText;
        std::optional<std::string> userText;
        std::string expected;
    };
    // Each case traces the precedence. A user favorite naming a user preset beats everything. A
    // factory favorite that is listed beats a user favorite naming a factory preset. That user
    // favorite (f-2) counts only when the factory favorite is not listed. With no favorite found,
    // the first factory preset, f-1, is used.
    const Case cases[] = {
        { "factory favorite", factory, std::nullopt, "f-4" },
        { "no favorite found: first factory preset", factoryWithout, std::nullopt, "f-1" },
        { "user favorite naming a user preset wins", factory, fixture ("user_favorite_user.json"), "u-2" },
        { "factory favorite replaces a user favorite naming a factory preset", factory, userNamesFactory, "f-4" },
        { "user favorite naming a factory preset, factory favorite not listed", factoryWithout, userNamesFactory, "f-2" },
        { "no favorite found with user presets: first factory preset", factoryWithout,
          replaced (userNamesFactory, "\"f-2\"", "\"nobody\""), "f-1" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PresetRig rig (c.factoryText, c.userText);
        auto& controller = rig.controller();
        // favoriteIndex indexes the flat preset list, so its uuid is compared with the expected
        // default.
        EXPECT_EQ (controller.presets.at (controller.favoriteIndex).uuid.toStdString(), c.expected);
        // With nothing recorded yet, the default preset is selected.
        EXPECT_EQ (controller.currentSelection.get(), controller.favoriteIndex);
        // Selecting the default also records its uuid in the plugin state.
        EXPECT_EQ (rig.lastPresetRecorded().toStdString(), c.expected);
    }
}

TEST (PresetReading, OldKeyOfTheUserFileIsMigratedOnDisk)
{
    // With no factory file, o-1 is the only preset. Reading rewrites the user file under the
    // current key and keeps the original bytes beside it as ".bak".
    PresetRig rig (std::nullopt, fixture ("user_old_key.json"));
    EXPECT_EQ (readFile (rig.home.userFile()), fixture ("user_old_key.migrated.json"));
    EXPECT_EQ (readFile (rig.home.userFile() + ".bak"), fixture ("user_old_key.json"));
    ASSERT_EQ (rig.uuids(), (std::vector<std::string> { "o-1" }));
    EXPECT_EQ (rig.controller().presets[0].source, User);
    // The note carries a UTF-8 "é" and embedded quotes, so the migrated text must keep both.
    EXPECT_EQ (rig.controller().presets[0].note, juce::String::fromUTF8 ("caf\xc3\xa9 \"quoted\""));

    // Reading again changes nothing more.
    rig.controller().ReparseCurrentFiles();
    // A second reading finds the current key and writes nothing. This includes not replacing the
    // .bak with the migrated file.
    EXPECT_EQ (readFile (rig.home.userFile()), fixture ("user_old_key.migrated.json"));
    EXPECT_EQ (readFile (rig.home.userFile() + ".bak"), fixture ("user_old_key.json"));
}

TEST (PresetReading, OldKeyOfTheFactoryFileIsMigratedInMemoryOnly)
{
    // Putting "0029" in place of "QV3W" turns the factory fixture into a file with the old key.
    const auto old = replaced (fixture ("factory_two_sections.json"), "\"QV3W\"", "\"0029\"");
    PresetRig rig (old);
    EXPECT_EQ (rig.uuids().size(), 6u);
    // The factory file is read with the old key but never rewritten, and its directory gains no
    // ".bak" or other file.
    EXPECT_EQ (readFile (rig.home.factoryFile()), old);
    EXPECT_EQ (filesIn (fs::path (rig.home.factoryFile()).parent_path().string()),
               (std::vector<std::string> { "QZPresets.json" }));
}

TEST (PresetReading, MigrationThatCannotBeWrittenStillListsThePresets)
{
    // The rig starts without a user file, so the processor's own first reading has nothing to
    // migrate. The old file is written afterwards and read with the failing write hook in place.
    PresetRig rig (std::nullopt);
    writeFile (rig.home.userFile(), fixture ("user_old_key.json"));
    // Each write fails as on a full disk, with ENOSPC, the same as `noSpaceLeft`.
    rig.controller().fileIo.write = [] (int, const void*, std::size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    rig.controller().ReparseCurrentFiles();
    EXPECT_EQ (rig.uuids(), (std::vector<std::string> { "o-1" }));
    // A failed migration leaves the file's bytes as they were, yet its preset is still listed.
    EXPECT_EQ (readFile (rig.home.userFile()), fixture ("user_old_key.json"));
}

TEST (PresetReading, BrokenAndHostileUserFilesAreSkippedAndKept)
{
    // 16u << 20 is 16,777,216, so the padded text is one byte over 16 MiB beyond the JSON itself.
    const std::string tooLarge = "{\"QV3W\": {}}" + std::string ((16u << 20) + 1, ' ');
    // 200,000 nested arrays, far deeper than any reader limit a preset file needs.
    const std::string tooDeep = std::string (200000, '[') + std::string (200000, ']');
    struct Case
    {
        const char* name;
        std::string text;
    };
    for (const auto& c : { Case { "syntax error", fixture ("user_syntax_error.json") },
                           Case { "comment", "// presets\n{\"QV3W\": {}}" },
                           Case { "too large", tooLarge },
                           Case { "nested too deeply", tooDeep },
                           Case { "not UTF-8", "{\"QV3W\": {\"sections\": [{\"section\": \"\xff\", \"presets\": []}]}}" } })
    {
        SCOPED_TRACE (c.name);
        PresetRig rig (fixture ("factory_two_sections.json"), c.text);
        // Each bad user file yields only the six factory presets.
        EXPECT_EQ (rig.uuids(), (std::vector<std::string> { "f-1", "f-2", "f-3", "f-4", "f-5", "f-6" }));
        // EXPECT_TRUE is used so that a failure does not print texts of many megabytes.
        EXPECT_TRUE (readFile (rig.home.userFile()) == c.text) << "reading never rewrites the user file";
        // Skipping a bad file never makes a backup of it.
        EXPECT_FALSE (fs::exists (rig.home.userFile() + ".bak"));
    }
}

// A save leaves the previous version as the backup; then the user file is
// cut short on disk. The next reading lists the backup's presets, and the
// next save starts from them.
TEST (PresetReading, ACorruptUserFileReadsItsBackup)
{
    PresetRig rig (fixture ("factory_two_sections.json"), fixture ("user_favorite_user.json"));
    auto& controller = rig.controller();
    const auto listed = rig.uuids();
    ASSERT_EQ (listed.size(), 8u);
    // SaveCurrent returns the new preset's uuid, and an empty result means the save failed. This
    // first save copies the previous user file to ".bak".
    ASSERT_TRUE (controller.SaveCurrent ("Saved", "", "", rig.rawValues()).isNotEmpty());
    const auto backup = readFile (rig.home.userFile() + ".bak");
    ASSERT_EQ (backup, fixture ("user_favorite_user.json"));

    // The first 200 bytes of the saved file stand for a write cut short.
    const auto cut = readFile (rig.home.userFile()).substr (0, 200);
    writeFile (rig.home.userFile(), cut);
    controller.ReparseCurrentFiles();
    // The list falls back to the backup, so it matches the eight uuids from before the save,
    // without "Saved".
    EXPECT_EQ (rig.uuids(), listed);

    // A save starts from the presets the list shows; the cut file is kept
    // aside, and the backup stays the last version that parsed.
    const auto another = controller.SaveCurrent ("Another", "", "", rig.rawValues());
    ASSERT_TRUE (another.isNotEmpty()) << controller.userFileProblem();
    auto expected = listed; // the user section lists its presets before the factory's
    // The new preset lands at index 2, after the backup's two user presets and before f-1.
    expected.insert (expected.begin() + 2, another.toStdString());
    EXPECT_EQ (rig.uuids(), expected);
    EXPECT_EQ (readFile (rig.home.userFile() + ".bak"), backup);
    std::vector<std::string> setAside;
    // The set-aside copy is found by the ".corrupt-" part of its name. Exactly one copy must
    // exist, holding the cut bytes.
    for (const auto& entry : std::filesystem::directory_iterator (std::filesystem::path (rig.home.userFile()).parent_path()))
        if (entry.path().filename().string().find (".corrupt-") != std::string::npos)
            setAside.push_back (readFile (entry.path().string()));
    EXPECT_EQ (setAside, std::vector<std::string> { cut });
}

// A user file the reader cannot accept (it does not parse, nests deeper than
// the reader goes, or is larger than it reads) never blocks saving: the list
// shows its backup's presets, or none without one; the next save starts from
// them, sets the file aside as "<file>.corrupt-<time>" and names that copy in
// the log; the backup is not touched, and saving goes on as usual.
TEST (PresetReading, AnUnreadableUserFileIsSetAsideByTheNextSave)
{
    const auto good = fixture ("user_favorite_user.json");
    struct Case
    {
        const char* name;
        std::string text;
    };
    // 65 nested arrays go past the reader's depth limit. Appending maxFileBytes spaces to a valid
    // file makes it longer than maxFileBytes.
    const Case cases[] = {
        { "does not parse", good.substr (0, 100) },
        { "nested too deeply", "{\"QV3W\": {}, \"deep\": " + std::string (65, '[') + std::string (65, ']') + "}" },
        { "larger than the reader reads", good + std::string (KRTPresetFile::maxFileBytes, ' ') },
    };
    for (const auto& c : cases)
        for (const bool withBackup : { true, false })
        {
            SCOPED_TRACE (std::string (c.name) + (withBackup ? ", with a backup" : ", without a backup"));
            PresetRig rig (fixture ("factory_two_sections.json"), c.text);
            const auto backup = rig.home.userFile() + ".bak";
            if (withBackup)
                writeFile (backup, good);
            auto& controller = rig.controller();
            controller.ReparseCurrentFiles();
            const auto listed = rig.uuids();
            // With the backup, the list is 2 user presets plus 6 factory presets; without it, only
            // the 6 factory presets.
            ASSERT_EQ (listed.size(), withBackup ? 8u : 6u);

            // stderr is captured so that the log can be searched for the set-aside copy's path.
            testing::internal::CaptureStderr();
            const auto saved = controller.SaveCurrent ("Saved", "", "", rig.rawValues());
            const auto log = testing::internal::GetCapturedStderr();
            ASSERT_TRUE (saved.isNotEmpty()) << controller.userFileProblem();
            auto expected = listed; // the user section lists its presets before the factory's
            // The saved preset starts the user section, at index 2 after the backup's two presets
            // or at index 0 when the list had no user presets.
            expected.insert (expected.begin() + (withBackup ? 2 : 0), saved.toStdString());
            EXPECT_EQ (rig.uuids(), expected);

            const auto aside = setAsideCopies (rig.home.userFile());
            ASSERT_EQ (aside.size(), 1u);
            EXPECT_TRUE (readFile (aside.front()) == c.text) << "the set-aside copy holds the old file";
            EXPECT_NE (log.find (aside.front()), std::string::npos) << log;
            EXPECT_EQ (fs::exists (backup), withBackup);
            if (withBackup)
            {
                EXPECT_EQ (readFile (backup), good);
            }

            // The next save is an ordinary one, and the copy stays.
            const auto again = controller.SaveCurrent ("Again", "", "", rig.rawValues());
            ASSERT_TRUE (again.isNotEmpty()) << controller.userFileProblem();
            // "Again" follows "Saved" at the end of the user section: index 3 with the backup,
            // index 1 without.
            expected.insert (expected.begin() + (withBackup ? 3 : 1), again.toStdString());
            EXPECT_EQ (rig.uuids(), expected);
            // The ordinary save sets nothing more aside, so the list of copies is unchanged.
            EXPECT_EQ (setAsideCopies (rig.home.userFile()), aside);
        }
}

TEST (PresetReading, RecordedPresetIsSelectedAgain)
{
    PresetRig rig (fixture ("factory_two_sections.json"));
    auto& c = rig.controller();
    rig.processor->pluginState.setLastPresetRecorded ("f-5");
    SignalLog log (c);
    c.ReparseCurrentFiles();
    // f-5 is the fifth factory preset, so it sits at flat index 4 when there is no user file.
    EXPECT_EQ (c.currentSelection.get(), 4u);
    // The log has no "started" or "ended" entries, which shows that reselecting applies no preset.
    EXPECT_EQ (log.take(), (std::vector<std::string> { "name B2", "last f-5", "selection 4", "reloaded" }))
        << "a re-read selects quietly and applies nothing";

    // The recorded preset is gone: the default preset is selected and the
    // modified mark is worked out from the parameters.
    rig.processor->pluginState.setLastPresetRecorded ("deleted");
    // Parameter 1 is changed before the reading, so the "dirty true" entry comes after the
    // selection of f-4, at index 3.
    rig.setRaw (1, -30.0f);
    c.ReparseCurrentFiles();
    EXPECT_EQ (c.currentSelection.get(), 3u);
    EXPECT_TRUE (c.isDirty);
    EXPECT_EQ (log.take(),
               (std::vector<std::string> { "name B1", "last f-4", "selection 3", "dirty true", "reloaded" }));
}

TEST (PresetReading, SectionsKeepTheirOpenFlagAcrossReadings)
{
    PresetRig rig (fixture ("factory_two_sections.json"));
    auto& c = rig.controller();
    // Only section 1 starts open, because it holds the default f-4, which is selected.
    EXPECT_FALSE (c.sections[0].open);
    EXPECT_TRUE (c.sections[1].open) << "the selected preset's section opens";

    c.sections[0].open = true;
    c.sections[1].open = false;
    c.ReparseCurrentFiles();
    EXPECT_TRUE (c.sections[0].open);
    // Section 0 keeps the open flag it was given. Section 1 is opened again even though it was
    // closed, because it holds the selection.
    EXPECT_TRUE (c.sections[1].open);

    c.sections[0].open = false;
    writeFile (rig.home.factoryFile(), replaced (fixture ("factory_two_sections.json"), "\"Alpha\"", "\"Renamed\""));
    // Section 0 is set open just before the reading, so its closed state afterwards comes from the
    // rename, not from the flag.
    c.sections[0].open = true;
    c.ReparseCurrentFiles();
    EXPECT_EQ (c.sections[0].name, "Renamed");
    EXPECT_FALSE (c.sections[0].open) << "a renamed section starts closed";
}

TEST (PresetReading, LookUps)
{
    // Preset f-2, named A2, gets an empty name for the lookups below.
    PresetRig rig (replaced (fixture ("factory_two_sections.json"), "\"name\": \"A2\"", "\"name\": \"\""));
    auto& c = rig.controller();
    EXPECT_EQ (c.GetPresetNameForUUID ("f-3").get(), "A3");
    EXPECT_EQ (c.GetPresetNameForUUID ("unknown").get(), "None");
    // An empty name reads as "None", the same as an unknown uuid.
    EXPECT_EQ (c.GetPresetNameForUUID ("f-2").get(), "None");
    EXPECT_EQ (c.GetPresetNoteForUUID ("f-3").get(), "third");
    try
    {
        // An unknown uuid gives an invalid note. Only its get() throws, with the checked value's
        // message.
        c.GetPresetNoteForUUID ("unknown");
        ADD_FAILURE() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ (e.what(), "TLMChecked: value not valid");
    }
    // Six factory presets give valid indices 0 through 5.
    EXPECT_TRUE (c.GetPreset (5).isValid());
    EXPECT_FALSE (c.GetPreset (6).isValid());
    EXPECT_EQ (c.GetCurrentPresetUUID(), "f-4");
}

TEST (PresetReading, NoPresetsSelectNothing)
{
    // There are no files at all, so there is nothing to select or record.
    PresetRig rig (std::nullopt);
    auto& c = rig.controller();
    EXPECT_TRUE (c.presets.empty());
    EXPECT_FALSE (c.currentSelection.isValid());
    EXPECT_EQ (c.GetCurrentPresetUUID(), KRTPresetController::fallbackPresetUUID);
    // Index 0 is out of range for an empty list, so the selection is refused.
    EXPECT_FALSE (c.SetCurrentSelection (0, KRTPresetController::Broadcast, true));

    SignalLog log (c);
    c.ReparseCurrentFiles();
    // A reading with no presets only announces the reload.
    EXPECT_EQ (log.take(), (std::vector<std::string> { "reloaded" }));
}
