// A user preset file that cannot be used as it is, whatever the reason: the
// list shows what can still be used (its good part, else its backup's
// presets), every save succeeds and starts from that, and no byte the user
// had is lost: the old file is kept aside whole, never made the backup, and a
// failed save sets nothing aside.
#include "PresetControllerSupport.h"

#include "KRTPresetFile.h"

#include "os/SafeFileWriter.h"

#include <set>

using namespace PresetTest;
using json = nlohmann::json;

namespace
{
const std::string kTwoFactoryPresets = R"({"QV3W": {"favorite": "s-1", "sections": [{"section": "Factory", "presets": [
    {"name": "Start", "uuid": "s-1", "values": {"1": -23.0}},
    {"name": "Other", "uuid": "s-2", "values": {"1": -14.0}}]}]}})";

// A backup as the writer leaves it: two user presets.
const std::string kGoodBackup = R"({"QV3W": {"sections": [{"section": "User", "presets": [
    {"name": "B1", "uuid": "b-1", "values": {"1": -10.0}},
    {"name": "B2", "uuid": "b-2", "values": {"1": -11.0}}]}]}})";

const std::vector<std::string> kFactoryPresetUuids { "s-1", "s-2" };

std::array<float, QZParameterCount> recoveryValues()
{
    std::array<float, QZParameterCount> values {};
    values[1] = -18.0f;
    return values;
}

// The uuids of every preset the user file holds, in any section.
std::set<std::string> presetUuidsIn (const std::string& path)
{
    std::set<std::string> uuids;
    const auto root = json::parse (readFile (path));
    for (const auto& section : root["QV3W"]["sections"])
        for (const auto& preset : section["presets"])
            uuids.insert (preset["uuid"].get<std::string>());
    return uuids;
}

std::vector<std::string> thenFactory (std::vector<std::string> user)
{
    user.insert (user.end(), kFactoryPresetUuids.begin(), kFactoryPresetUuids.end());
    return user;
}

// The texts of the copies set aside beside the user file, sorted.
std::vector<std::string> setAsideTexts (const std::string& file)
{
    std::vector<std::string> texts;
    for (const auto& path : setAsideCopies (file))
        texts.push_back (readFile (path));
    std::sort (texts.begin(), texts.end());
    return texts;
}
} // namespace

// Three presets saved; then the file is emptied, or holds only `null` or an
// object without presets (a sync tool, another program). The list shows the
// backup's presets; a save or a default chosen starts from them, keeps the
// emptied file aside and leaves the backup as it was: every preset the
// backup holds is still in the file.
TEST (UserFileRecovery, AFileThatHoldsNothingGivesWayToItsBackup)
{
    for (const std::string& emptied : { std::string (""), std::string ("null"), std::string ("\n null \n"), std::string ("{}"),
                                        std::string ("{\"QV3W\": null}"), std::string ("{\"QV3W\": {}}") })
        for (const bool save : { true, false })
        {
            SCOPED_TRACE ("\"" + emptied + "\", then " + (save ? "a save" : "a default chosen"));
            PresetRig rig (kTwoFactoryPresets);
            auto& controller = rig.controller();
            std::vector<std::string> saved;
            for (const char* name : { "P1", "P2", "P3" })
                saved.push_back (controller.SaveCurrent (name, "", "", recoveryValues()).toStdString());
            const auto backupPath = rig.home.userFile() + ".bak";
            const auto backup = readFile (backupPath);
            const auto inBackup = presetUuidsIn (backupPath);
            ASSERT_EQ (inBackup, (std::set<std::string> { saved[0], saved[1] }));

            writeFile (rig.home.userFile(), emptied);
            controller.ReparseCurrentFiles();
            EXPECT_EQ (rig.uuids(), thenFactory ({ saved[0], saved[1] }));

            if (save)
            {
                const auto fourth = controller.SaveCurrent ("P4", "", "", recoveryValues()).toStdString();
                ASSERT_FALSE (fourth.empty()) << controller.userFileProblem();
                EXPECT_EQ (presetUuidsIn (rig.home.userFile()), (std::set<std::string> { saved[0], saved[1], fourth }));
            }
            else
            {
                ASSERT_TRUE (controller.SetFavoritePreset ((unsigned) rig.uuids().size() - 1)) << controller.userFileProblem();
                EXPECT_EQ (presetUuidsIn (rig.home.userFile()), inBackup);
                EXPECT_EQ (json::parse (readFile (rig.home.userFile()))["QV3W"]["favorite"], "s-2");
            }
            EXPECT_EQ (readFile (backupPath), backup) << "the emptied file became the backup";
            EXPECT_EQ (setAsideTexts (rig.home.userFile()), std::vector<std::string> { emptied });
        }

    // Without a backup an empty file is a fresh start, and nothing is set aside.
    PresetRig rig (kTwoFactoryPresets, "");
    const auto saved = rig.controller().SaveCurrent ("P", "", "", recoveryValues()).toStdString();
    ASSERT_FALSE (saved.empty()) << rig.controller().userFileProblem();
    EXPECT_EQ (presetUuidsIn (rig.home.userFile()), std::set<std::string> { saved });
    EXPECT_TRUE (setAsideCopies (rig.home.userFile()).empty());
}

// A file of the wrong structure, next to a good backup: the list shows the
// backup's presets, the save succeeds from them, and the old bytes are kept
// aside exactly. Deleting the file, the way out a user tries, reads the
// backup too, and the second save still keeps the backup's presets.
TEST (UserFileRecovery, AFileOfTheWrongStructureGivesWayToItsBackup)
{
    const std::pair<const char*, std::string> cases[] = {
        { "root an array", R"([{"QV3W": {}}])" },
        { "root a text", R"("presets")" },
        { "root a number", "7" },
        { "the product's key an array", R"({"QV3W": [1, 2]})" },
        { "the product's key a text", R"({"QV3W": "x", "other": 1})" },
        { "sections a number", R"({"QV3W": {"sections": 5}})" },
        { "sections an empty object", R"({"QV3W": {"sections": {}}})" },
        { "a section a number", R"({"QV3W": {"sections": [7]}})" },
        { "a section without a name", R"({"QV3W": {"sections": [{"presets": [{"name": "x"}]}]}})" },
        { "presets a text", R"({"QV3W": {"sections": [{"section": "User", "presets": "x"}]}})" },
        { "a preset a number", R"({"QV3W": {"sections": [{"section": "User", "presets": [5]}]}})" },
        { "a name a number", R"({"QV3W": {"sections": [{"section": "User", "presets": [{"name": 5, "uuid": "n"}]}]}})" },
        { "a favourite a number", R"({"QV3W": {"favorite": 3, "sections": []}})" },
    };
    for (const auto& [name, text] : cases)
    {
        SCOPED_TRACE (name);
        PresetRig rig (kTwoFactoryPresets, text);
        writeFile (rig.home.userFile() + ".bak", kGoodBackup);
        auto& controller = rig.controller();
        controller.ReparseCurrentFiles();
        EXPECT_EQ (rig.uuids(), thenFactory ({ "b-1", "b-2" }));

        testing::internal::CaptureStderr();
        const auto saved = controller.SaveCurrent ("New", "", "", recoveryValues()).toStdString();
        const auto log = testing::internal::GetCapturedStderr();
        ASSERT_FALSE (saved.empty()) << controller.userFileProblem();
        EXPECT_EQ (rig.uuids(), thenFactory ({ "b-1", "b-2", saved }));
        EXPECT_EQ (presetUuidsIn (rig.home.userFile()), (std::set<std::string> { "b-1", "b-2", saved }));
        EXPECT_EQ (readFile (rig.home.userFile() + ".bak"), kGoodBackup);
        const auto aside = setAsideCopies (rig.home.userFile());
        ASSERT_EQ (aside.size(), 1u);
        EXPECT_EQ (readFile (aside.front()), text);
        EXPECT_NE (log.find (rig.home.userFile()), std::string::npos) << log;
        EXPECT_NE (log.find (aside.front()), std::string::npos) << log;

        // The next save is an ordinary one.
        ASSERT_FALSE (controller.SaveCurrent ("Later", "", "", recoveryValues()).isEmpty()) << controller.userFileProblem();
        EXPECT_EQ (setAsideCopies (rig.home.userFile()), aside);
    }

    PresetRig rig (kTwoFactoryPresets, R"({"QV3W": []})");
    writeFile (rig.home.userFile() + ".bak", kGoodBackup);
    fs::remove (rig.home.userFile());
    auto& controller = rig.controller();
    controller.ReparseCurrentFiles();
    EXPECT_EQ (rig.uuids(), thenFactory ({ "b-1", "b-2" }));
    const auto first = controller.SaveCurrent ("First", "", "", recoveryValues()).toStdString();
    const auto second = controller.SaveCurrent ("Second", "", "", recoveryValues()).toStdString();
    EXPECT_EQ (presetUuidsIn (rig.home.userFile()), (std::set<std::string> { "b-1", "b-2", first, second }));
    EXPECT_EQ (presetUuidsIn (rig.home.userFile() + ".bak"), (std::set<std::string> { "b-1", "b-2", first }));
}

// One bad preset among good ones, and lists in a form the writer never
// makes: the list keeps every preset that reads, a save keeps them all and
// still keeps the whole old file aside.
TEST (UserFileRecovery, APartlyReadableFileKeepsWhatIsGood)
{
    const std::pair<const char*, std::string> cases[] = {
        { "a bad preset between good ones",
          R"({"QV3W": {"sections": [{"section": "User", "presets": [{"name": "G1", "uuid": "g-1"}, 5, {"name": 6}]},
              {"section": "More", "presets": [{"name": "G2", "uuid": "g-2", "note": 7}, {"name": "G3", "uuid": "g-3"}]}]}})" },
        { "sections and presets as objects",
          R"({"QV3W": {"sections": {"a": {"section": "User", "presets": {"x": {"name": "G1", "uuid": "g-1"}}},
              "b": {"section": "More", "presets": [{"name": "G3", "uuid": "g-3"}]}}}})" },
    };
    for (const auto& [name, text] : cases)
    {
        SCOPED_TRACE (name);
        PresetRig rig (kTwoFactoryPresets, text);
        writeFile (rig.home.userFile() + ".bak", kGoodBackup);
        auto& controller = rig.controller();
        controller.ReparseCurrentFiles();
        EXPECT_EQ (rig.uuids(), thenFactory ({ "g-1", "g-3" }));

        const auto saved = controller.SaveCurrent ("New", "", "", recoveryValues()).toStdString();
        ASSERT_FALSE (saved.empty()) << controller.userFileProblem();
        EXPECT_EQ (rig.uuids(), thenFactory ({ "g-1", saved, "g-3" }));
        EXPECT_EQ (presetUuidsIn (rig.home.userFile()), (std::set<std::string> { "g-1", "g-3", saved }));
        EXPECT_EQ (readFile (rig.home.userFile() + ".bak"), kGoodBackup);
        EXPECT_EQ (setAsideTexts (rig.home.userFile()), std::vector<std::string> { text });
    }
}

// Neither the file nor its backup can be used: a save still succeeds, from
// nothing, and both are kept aside before a later save replaces the backup.
TEST (UserFileRecovery, AnUnusableBackupNeverBlocksASave)
{
    for (const std::string& backup : { std::string ("[]"), std::string ("{\"QV3W\": {\"sections\": 5}}"), std::string ("{ cut") })
    {
        SCOPED_TRACE (backup);
        const std::string file = "{\"QV3W\": \"x\"}";
        PresetRig rig (kTwoFactoryPresets, file);
        writeFile (rig.home.userFile() + ".bak", backup);
        auto& controller = rig.controller();
        controller.ReparseCurrentFiles();
        EXPECT_EQ (rig.uuids(), kFactoryPresetUuids);

        const auto first = controller.SaveCurrent ("First", "", "", recoveryValues()).toStdString();
        ASSERT_FALSE (first.empty()) << controller.userFileProblem();
        const auto second = controller.SaveCurrent ("Second", "", "", recoveryValues()).toStdString();
        ASSERT_FALSE (second.empty()) << controller.userFileProblem();
        EXPECT_EQ (rig.uuids(), thenFactory ({ first, second }));
        auto both = std::vector<std::string> { file, backup };
        std::sort (both.begin(), both.end());
        EXPECT_EQ (setAsideTexts (rig.home.userFile()), both);
    }
}

// No user file, and a backup that cannot be used: the save starts from
// nothing, keeps the backup aside, and the log says it is the backup's copy.
TEST (UserFileRecovery, TheLogNamesTheBackupItKeptAside)
{
    PresetRig rig (kTwoFactoryPresets);
    const auto backup = rig.home.userFile() + ".bak";
    writeFile (backup, "[]");
    auto& controller = rig.controller();
    controller.ReparseCurrentFiles();
    testing::internal::CaptureStderr();
    ASSERT_FALSE (controller.SaveCurrent ("New", "", "", recoveryValues()).isEmpty()) << controller.userFileProblem();
    const auto log = testing::internal::GetCapturedStderr();
    const auto aside = setAsideCopies (rig.home.userFile());
    ASSERT_EQ (aside.size(), 1u);
    EXPECT_EQ (readFile (aside.front()), "[]");
    EXPECT_NE (log.find (backup + " cannot be used either"), std::string::npos) << log;
    EXPECT_NE (log.find ("it is kept as " + aside.front()), std::string::npos) << log;
    EXPECT_EQ (log.find (rig.home.userFile() + " cannot be read"), std::string::npos) << log;
}

// Opening the window only reads: a file that cannot be used, or one in the
// old form that is partly readable, is neither rewritten nor set aside until
// the user changes something.
TEST (UserFileRecovery, AReadingNeverSetsAFileAside)
{
    const std::string oldForm = R"({"0029": {"sections": [{"section": "User", "presets": [{"name": "O", "uuid": "o-1"}, 5]}]}})";
    const std::pair<std::string, std::string> cases[] = {
        { "{ cut", oldForm },
        { oldForm, kGoodBackup },
    };
    for (const auto& [file, backup] : cases)
    {
        SCOPED_TRACE (file);
        PresetRig rig (kTwoFactoryPresets, file);
        writeFile (rig.home.userFile() + ".bak", backup);
        rig.controller().ReparseCurrentFiles();
        EXPECT_EQ (rig.uuids().front(), "o-1");
        EXPECT_EQ (readFile (rig.home.userFile()), file);
        EXPECT_EQ (readFile (rig.home.userFile() + ".bak"), backup);
        EXPECT_TRUE (setAsideCopies (rig.home.userFile()).empty());
    }
}

// A pipe or a folder at the user path reads as absent: the list shows the
// backup's presets, and a save is refused with a message, the entry left
// as it is.
TEST (UserFileRecovery, AnEntryThatIsNotAFileShowsItsBackup)
{
    for (const bool pipe : { true, false })
    {
        SCOPED_TRACE (pipe ? "a pipe" : "a folder");
        PresetRig rig (kTwoFactoryPresets);
        if (pipe)
            makePipe (rig.home.userFile());
        else
            fs::create_directories (rig.home.userFile());
        writeFile (rig.home.userFile() + ".bak", kGoodBackup);
        auto& controller = rig.controller();
        controller.ReparseCurrentFiles();
        EXPECT_EQ (rig.uuids(), thenFactory ({ "b-1", "b-2" }));
        EXPECT_TRUE (controller.SaveCurrent ("New", "", "", recoveryValues()).isEmpty());
        EXPECT_TRUE (controller.userFileProblem().contains ("not a regular file")) << controller.userFileProblem();
        EXPECT_EQ (readFile (rig.home.userFile() + ".bak"), kGoodBackup);
        EXPECT_EQ (pipe ? isPipe (rig.home.userFile()) : fs::is_directory (rig.home.userFile()), true);
    }
}

// Whatever stands where the backup goes and is not a regular file (a link
// to /dev/null, the way one turns backups off, to a folder, to nothing or
// even to a file; a pipe, a folder): every save and every default chosen
// goes through without a backup, says so in the log, and leaves the entry
// as it was. A link there is never written through.
TEST (UserFileRecovery, WhateverStandsWhereTheBackupGoesNeverStopsASave)
{
    for (const auto& entry : oddEntries())
    {
        SCOPED_TRACE (entry.name);
        PresetRig rig (kTwoFactoryPresets);
        auto& controller = rig.controller();
        const auto first = controller.SaveCurrent ("First", "", "", recoveryValues()).toStdString();
        ASSERT_FALSE (first.empty()) << controller.userFileProblem();
        const auto backup = rig.home.userFile() + ".bak";
        entry.make (backup, rig.home.root);
        const auto before = entryAt (backup);

        testing::internal::CaptureStderr();
        const auto second = controller.SaveCurrent ("Second", "", "", recoveryValues()).toStdString();
        const bool chosen = controller.SetFavoritePreset (0u);
        const auto log = testing::internal::GetCapturedStderr();
        ASSERT_FALSE (second.empty()) << controller.userFileProblem();
        ASSERT_TRUE (chosen) << controller.userFileProblem();
        EXPECT_EQ (presetUuidsIn (rig.home.userFile()), (std::set<std::string> { first, second }));
        EXPECT_EQ (json::parse (readFile (rig.home.userFile()))["QV3W"]["favorite"], rig.uuids().front());
        EXPECT_EQ (entryAt (backup), before);
        EXPECT_NE (log.find (backup + " is not a regular file: " + rig.home.userFile() + " is replaced without a backup"),
                   std::string::npos)
            << log;
    }
}

// Whatever stands where the lock file goes and is not a regular file (a
// folder, any link, which is never followed) stops every save: the window
// names that entry, says it is not a regular file and must be removed, and
// leaves it and the file as they were. (A pipe there locks as a file does.)
TEST (UserFileRecovery, WhateverStandsWhereTheLockGoesIsNamed)
{
    for (const auto& entry : oddEntries())
    {
        if (entry.name == std::string ("a pipe"))
            continue;
        SCOPED_TRACE (entry.name);
        PresetRig rig (kTwoFactoryPresets);
        auto& controller = rig.controller();
        const auto first = controller.SaveCurrent ("First", "", "", recoveryValues()).toStdString();
        ASSERT_FALSE (first.empty()) << controller.userFileProblem();
        const auto lock = tlm::os::SafeFileWriter (rig.home.userFile(), 1).lockPath();
        fs::remove (lock);
        entry.make (lock, rig.home.root);
        const auto before = entryAt (lock);
        const auto text = readFile (rig.home.userFile());

        EXPECT_TRUE (controller.SaveCurrent ("Second", "", "", recoveryValues()).isEmpty());
        const auto problem = controller.userFileProblem().toStdString();
        EXPECT_NE (problem.find (lock + " is not a regular file"), std::string::npos) << problem;
        EXPECT_NE (problem.find ("removed"), std::string::npos) << problem;
        EXPECT_EQ (entryAt (lock), before);
        EXPECT_EQ (readFile (rig.home.userFile()), text);
        if (fs::is_directory (rig.home.root + "/folder"))
        {
            EXPECT_TRUE (filesIn (rig.home.root + "/folder").empty());
        }
    }
}

// Presets still under the old key, in a file that cannot be used as it is
// or in the backup it gives way to: the list shows them, the browser edits
// them, and a save keeps them beside the new preset.
TEST (UserFileRecovery, PresetsUnderTheOldKeyStayThroughAChange)
{
    const std::string oldForm = R"({"0029": {"sections": [{"section": "User", "presets": [{"name": "O", "uuid": "o-1"}, 5]}]}})";
    const std::string oldBackup = R"({"0029": {"sections": [{"section": "User", "presets": [{"name": "O", "uuid": "o-1"}]}]}})";
    const std::pair<std::string, std::string> cases[] = {
        { oldForm, "" },
        { "{ cut", oldBackup },
        { "{}", oldBackup },
    };
    for (const auto& [file, backup] : cases)
        for (const bool edit : { false, true })
        {
            SCOPED_TRACE (file + (edit ? ", renamed in the browser" : ", then a save"));
            PresetRig rig (kTwoFactoryPresets, file);
            if (! backup.empty())
                writeFile (rig.home.userFile() + ".bak", backup);
            auto& controller = rig.controller();
            controller.ReparseCurrentFiles();
            ASSERT_EQ (rig.uuids(), thenFactory ({ "o-1" }));
            if (edit)
            {
                EXPECT_EQ (controller.SetUserPresetText ("o-1", "Renamed", ""), juce::String());
                EXPECT_EQ (rig.uuids(), thenFactory ({ "o-1" }));
                EXPECT_EQ (controller.presets.front().name, "Renamed");
                continue;
            }
            const auto saved = controller.SaveCurrent ("New", "", "", recoveryValues()).toStdString();
            ASSERT_FALSE (saved.empty()) << controller.userFileProblem();
            EXPECT_EQ (rig.uuids(), thenFactory ({ "o-1", saved }));
            EXPECT_EQ (presetUuidsIn (rig.home.userFile()), (std::set<std::string> { "o-1", saved }));
        }
}

// The file is shared by the maker's products, each under a key of its own:
// when this product's part gives way to the backup, the other products'
// parts stay as the file has them, not as the older backup had them.
TEST (UserFileRecovery, OtherProductsPartsStayAsTheFileHasThem)
{
    const std::string backup = R"({"OTHR": {"presets": ["old"]}, "QV3W": {"sections": [{"section": "User", "presets": [
        {"name": "B1", "uuid": "b-1"}]}]}})";
    for (const std::string& file : { std::string (R"({"OTHR": {"presets": ["new"]}})"),
                                     std::string (R"({"OTHR": {"presets": ["new"]}, "QV3W": [1]})") })
    {
        SCOPED_TRACE (file);
        PresetRig rig (kTwoFactoryPresets, file);
        writeFile (rig.home.userFile() + ".bak", backup);
        auto& controller = rig.controller();
        controller.ReparseCurrentFiles();
        EXPECT_EQ (rig.uuids(), thenFactory ({ "b-1" }));
        const auto saved = controller.SaveCurrent ("New", "", "", recoveryValues()).toStdString();
        ASSERT_FALSE (saved.empty()) << controller.userFileProblem();
        const auto written = json::parse (readFile (rig.home.userFile()));
        EXPECT_EQ (written["OTHR"], json::parse (R"({"presets": ["new"]})"));
        EXPECT_EQ (presetUuidsIn (rig.home.userFile()), (std::set<std::string> { "b-1", saved }));
    }
}

// On a full disk a save fails before anything is set aside: the copy kept
// from an earlier corruption, the only place a preset still lives, survives
// any number of failed saves, and the log claims no copy that was not made.
TEST (UserFileRecovery, FailedSavesOnAFullDiskKeepEveryCopy)
{
    PresetRig rig (kTwoFactoryPresets);
    auto& controller = rig.controller();
    for (const char* name : { "P1", "P2", "P3" })
        ASSERT_FALSE (controller.SaveCurrent (name, "", "", recoveryValues()).isEmpty());
    writeFile (rig.home.userFile(), "{ cut short");
    controller.ReparseCurrentFiles();
    ASSERT_FALSE (controller.SaveCurrent ("P4", "", "", recoveryValues()).isEmpty());
    const auto copyA = setAsideCopies (rig.home.userFile());
    ASSERT_EQ (copyA.size(), 1u);

    controller.fileIo.write = &noSpaceLeft;
    writeFile (rig.home.userFile(), "{ cut again");
    controller.ReparseCurrentFiles();
    for (int i = 0; i < 4; ++i)
    {
        testing::internal::CaptureStderr();
        EXPECT_TRUE (controller.SaveCurrent ("Full", "", "", recoveryValues()).isEmpty());
        const auto log = testing::internal::GetCapturedStderr();
        EXPECT_EQ (log.find ("kept as"), std::string::npos) << log;
        EXPECT_TRUE (controller.userFileProblem().contains ("No space left")) << controller.userFileProblem();
        EXPECT_EQ (setAsideCopies (rig.home.userFile()), copyA);
        EXPECT_EQ (readFile (copyA.front()), "{ cut short");
        EXPECT_EQ (readFile (rig.home.userFile()), "{ cut again");
    }

    // Space again: the save goes through and keeps the second corruption too.
    controller.fileIo.write = &::write;
    ASSERT_FALSE (controller.SaveCurrent ("Room", "", "", recoveryValues()).isEmpty()) << controller.userFileProblem();
    EXPECT_EQ (setAsideTexts (rig.home.userFile()), (std::vector<std::string> { "{ cut again", "{ cut short" }));
}

// A preset folder that is a link to a folder not there (a share not
// mounted): the save is refused with a message naming that folder, and
// nothing is made in its place.
TEST (UserFileRecovery, AFolderLinkToNothingIsNamed)
{
    PresetRig rig (kTwoFactoryPresets);
    const auto folder = fs::path (rig.home.userFile()).parent_path();
    const auto share = rig.home.root + "/Share/Presets";
    fs::create_directories (folder.parent_path());
    fs::create_symlink (share, folder);
    auto& controller = rig.controller();
    EXPECT_TRUE (controller.SaveCurrent ("P", "", "", recoveryValues()).isEmpty());
    EXPECT_TRUE (controller.userFileProblem().contains (folder.string())) << controller.userFileProblem();
    EXPECT_TRUE (controller.userFileProblem().contains ("not mounted")) << controller.userFileProblem();
    EXPECT_FALSE (fs::exists (share));
    EXPECT_TRUE (fs::is_symlink (folder));
}
