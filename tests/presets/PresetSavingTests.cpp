// Saving into the user file and choosing the default preset: the exact text
// written, what is replaced, and that the user's file survives every failure.
#include "PresetControllerSupport.h"

#include "KRTPresetFile.h"

#include <cerrno>
#include <regex>

using namespace PresetTest;
using json = nlohmann::json;

namespace
{
const char* const kFactory = R"({"QV3W": {"favorite": "s-1", "sections": [{"section": "Factory", "presets": [
    {"name": "Start", "uuid": "s-1", "values": {"1": -23.0}},
    {"name": "Other", "uuid": "s-2", "values": {"1": -14.0}}]}]}})";

const char* const kUser = R"({"QV3W": {"sections": [
    {"section": "Mine", "about": "kept", "presets": [
        {"name": "A", "note": "note a", "uuid": "u-a", "url": "old", "values": {"1": -20.0}},
        {"name": "B", "note": "note b", "uuid": "u-b", "values": {"1": -21.0}}]},
    {"section": "More", "presets": [
        {"name": "C", "note": "note c", "uuid": "u-c", "values": {"1": -22.0}}]}]}})";

std::array<float, QZParameterCount> sampleValues()
{
    std::array<float, QZParameterCount> values {};
    values[1] = -23.1f;
    values[37] = 150.0f;
    values[24] = 1.25f;
    return values;
}

json userDocument (const PresetRig& rig)
{
    return json::parse (readFile (rig.home.userFile()));
}

json userPreset (const PresetRig& rig, int section, int index)
{
    return userDocument (rig)["QV3W"]["sections"][section]["presets"][index];
}

} // namespace

TEST (PresetSaving, SaveCurrentCreatesTheUserFile)
{
    PresetRig rig (kFactory);
    auto& c = rig.controller();
    SignalLog log (c);

    const auto uuid = c.SaveCurrent ("Mix", "for \"radio\"", "https://example.invalid/3.9.4?tl=-23.1", sampleValues())
                          .toStdString();
    EXPECT_TRUE (std::regex_match (uuid, std::regex (kUuidForm)))
        << uuid;

    const auto expected = newUserFileText ("\"Mix\"", "\"for \\\"radio\\\"\"", "\"https://example.invalid/3.9.4?tl=-23.1\"",
                                           "\"" + uuid + "\"",
                                           { { 1, "-23.100000381469727" }, { 37, "150.0" }, { 24, "1.25" } });
    EXPECT_EQ (readFile (rig.home.userFile()), expected);

    ASSERT_EQ (rig.uuids(), (std::vector<std::string> { uuid, "s-1", "s-2" }));
    EXPECT_EQ (c.currentSelection.get(), 0u);
    EXPECT_EQ (rig.lastPresetRecorded(), juce::String (uuid));
    EXPECT_FALSE (c.isDirty);
    EXPECT_EQ (rig.raw (1), -23.1f);
    EXPECT_EQ (log.take(), (std::vector<std::string> { "name Start", "last s-1", "selection 1", "reloaded",
                                                       "opened 0", "started s-1", "dirty false", "name Mix",
                                                       "last " + uuid, "selection 0", "ended " + uuid,
                                                       "dirty false" }));
}

TEST (PresetSaving, SavingAnExistingNameReplacesItInPlace)
{
    PresetRig rig (kFactory, kUser);
    auto& c = rig.controller();
    const auto uuid = c.SaveCurrent ("B", "new", "u", sampleValues());
    ASSERT_TRUE (uuid.isNotEmpty());

    const auto document = userDocument (rig);
    const auto& first = document["QV3W"]["sections"][0];
    ASSERT_EQ (first["presets"].size(), 2u);
    EXPECT_EQ (first["presets"][1]["uuid"], uuid.toStdString());
    EXPECT_EQ (first["presets"][1]["note"], "new");
    EXPECT_EQ (first["about"], "kept");
    EXPECT_EQ (readFile (rig.home.userFile()).find ("u-b"), std::string::npos) << "the old uuid is gone";
    EXPECT_EQ (rig.uuids(), (std::vector<std::string> { "u-a", uuid.toStdString(), "u-c", "s-1", "s-2" }));

    // A name found only in another section is added to the first one.
    ASSERT_TRUE (c.SaveCurrent ("C", "", "", sampleValues()).isNotEmpty());
    EXPECT_EQ (userDocument (rig)["QV3W"]["sections"][0]["presets"].size(), 3u);
    EXPECT_EQ (userDocument (rig)["QV3W"]["sections"][1]["presets"][0]["uuid"], "u-c");
}

TEST (PresetSaving, UpdateAndReplaceKeepTheIdentity)
{
    PresetRig rig (kFactory, kUser);
    auto& c = rig.controller();
    auto values = sampleValues();
    values[1] = -18.0f;

    // A preset outside the first section is updated where it is.
    ASSERT_TRUE (c.UpdatePresetSettings ("u-c", "new url", values));
    auto updated = userPreset (rig, 1, 0);
    EXPECT_EQ (updated["name"], "C");
    EXPECT_EQ (updated["note"], "note c");
    EXPECT_EQ (updated["uuid"], "u-c");
    EXPECT_EQ (updated["url"], "new url");
    EXPECT_EQ (updated["values"].size(), 40u);
    EXPECT_EQ (updated["values"]["1"], -18.0);
    EXPECT_EQ (userDocument (rig)["QV3W"]["sections"][0]["presets"].size(), 2u);
    EXPECT_EQ (c.presets[c.currentSelection.get()].uuid, "u-c");

    ASSERT_TRUE (c.ReplacePreset ("u-a", "A", "replaced", "r", values));
    EXPECT_EQ (userPreset (rig, 0, 0)["note"], "replaced");
    EXPECT_EQ (userPreset (rig, 0, 0)["uuid"], "u-a");
    EXPECT_EQ (userPreset (rig, 0, 1)["uuid"], "u-b");

    const auto before = readFile (rig.home.userFile());
    EXPECT_FALSE (c.UpdatePresetSettings ("s-1", "x", values)) << "factory presets are not updated";
    EXPECT_FALSE (c.UpdatePresetSettings ("unknown", "x", values));
    EXPECT_EQ (readFile (rig.home.userFile()), before);
}

TEST (PresetSaving, ReplacingNeverOverwritesARenamedPreset)
{
    // A user file of one "User" section, as the writer prints it, holding
    // the given presets (each the JSON texts of name, note, url and uuid).
    const auto userFile = [] (const std::vector<std::array<std::string, 4>>& presets, const std::string& values) {
        std::string text = "{\n    \"QV3W\": {\n        \"sections\": [\n            {\n"
                           "                \"about\": \"User presets. Hooray!\\n\",\n"
                           "                \"presets\": [\n";
        for (std::size_t i = 0; i < presets.size(); ++i)
            text += "                    {\n"
                    "                        \"name\": " + presets[i][0] + ",\n"
                    "                        \"note\": " + presets[i][1] + ",\n"
                    "                        \"url\": " + presets[i][2] + ",\n"
                    "                        \"uuid\": " + presets[i][3] + ",\n"
                    "                        \"values\": " + values + "\n"
                    "                    }" + (i + 1 < presets.size() ? ",\n" : "\n");
        return text + "                ],\n                \"section\": \"User\"\n            }\n        ]\n    }\n}";
    };
    const auto values = valuesObject (6, { { 1, "-23.100000381469727" }, { 37, "150.0" }, { 24, "1.25" } });

    PresetRig rig (kFactory);
    auto& c = rig.controller();

    // Replacing the factory preset "Start" makes a user copy with its uuid.
    ASSERT_TRUE (c.ReplacePreset ("s-1", "Start", "copy", "u1", sampleValues()));
    ASSERT_EQ (readFile (rig.home.userFile()), userFile ({ { "\"Start\"", "\"copy\"", "\"u1\"", "\"s-1\"" } }, values));

    // The user renames the copy in the preset browser, which rewrites the file.
    const auto renamed = userFile ({ { "\"Renamed copy\"", "\"copy\"", "\"u1\"", "\"s-1\"" } }, values);
    writeFile (rig.home.userFile(), renamed);
    c.ReparseCurrentFiles();

    // Replacing "Start" again adds a preset under a new uuid and keeps the
    // renamed one byte for byte.
    ASSERT_TRUE (c.ReplacePreset ("s-1", "Start", "again", "u2", sampleValues()));
    const auto added = c.presets[c.currentSelection.get()].uuid.toStdString();
    EXPECT_TRUE (std::regex_match (added, std::regex (kUuidForm))) << added;
    EXPECT_EQ (readFile (rig.home.userFile()),
               userFile ({ { "\"Renamed copy\"", "\"copy\"", "\"u1\"", "\"s-1\"" },
                           { "\"Start\"", "\"again\"", "\"u2\"", "\"" + added + "\"" } },
                         values));
    EXPECT_EQ (rig.uuids(), (std::vector<std::string> { "s-1", added, "s-1", "s-2" }));
    EXPECT_EQ (c.presets[c.currentSelection.get()].name, "Start");
}

TEST (PresetSaving, DefaultPresetIsRecordedInTheUserFile)
{
    PresetRig rig (kFactory, kUser);
    auto& c = rig.controller();
    ASSERT_EQ (c.presets[c.favoriteIndex].uuid, "s-1");
    SignalLog log (c);

    // A user preset becomes the default, and so do the parameters' defaults.
    ASSERT_TRUE (c.SetFavoritePreset (1));
    EXPECT_EQ (c.presets[c.favoriteIndex].uuid, "u-b");
    EXPECT_EQ (userDocument (rig)["QV3W"]["favorite"], "u-b");
    EXPECT_EQ (log.events.back(), "favorite");
    EXPECT_FLOAT_EQ (rig.processor->parameters[1]->getDefaultValue(), TLM0029ParameterFloatValueToPercentage (1, -21.0f));

    // No longer the default: the first factory preset takes over.
    ASSERT_TRUE (c.SetFavoritePreset ("u-b", false));
    EXPECT_EQ (c.presets[c.favoriteIndex].uuid, "s-1");
    EXPECT_TRUE (c.SetFavoritePreset ("u-a", false)) << "not the default: nothing to do";
    EXPECT_TRUE (c.SetFavoritePreset ("unknown", true));

    // A factory preset named by the user file loses to the factory file's own favourite.
    ASSERT_TRUE (c.SetFavoritePreset (4));
    EXPECT_EQ (userDocument (rig)["QV3W"]["favorite"], "s-2");
    EXPECT_EQ (c.presets[c.favoriteIndex].uuid, "s-1");
}

TEST (PresetSaving, DefaultPresetIntoAMissingUserFile)
{
    PresetRig rig (kFactory);
    ASSERT_TRUE (rig.controller().SetFavoritePreset (1));
    EXPECT_EQ (readFile (rig.home.userFile()), "{\n    \"QV3W\": {\n        \"favorite\": \"s-2\"\n    }\n}");
}

// A disk that is full: every save and default fails with a message, and the
// user file, the list, the default and the selection stay as they were.
// (A file of the wrong structure no longer refuses saves: see the recovery
// tests.)
TEST (PresetSaving, FailuresLeaveTheUserFileAndTheListAsTheyWere)
{
    PresetRig rig (kFactory, kUser);
    auto& controller = rig.controller();
    controller.fileIo.write = &noSpaceLeft;
    const auto listed = rig.uuids();
    const auto favorite = controller.favoriteIndex;
    const auto selection = controller.currentSelection.get();

    EXPECT_TRUE (controller.SaveCurrent ("New", "", "", sampleValues()).isEmpty());
    EXPECT_TRUE (controller.userFileProblem().contains ("No space left")) << controller.userFileProblem();
    EXPECT_FALSE (controller.UpdatePresetSettings ("u-a", "", sampleValues()));
    EXPECT_FALSE (controller.SetFavoritePreset ((unsigned) controller.presets.size() - 1));

    EXPECT_EQ (readFile (rig.home.userFile()), kUser);
    EXPECT_EQ (rig.uuids(), listed);
    EXPECT_EQ (controller.favoriteIndex, favorite);
    EXPECT_EQ (controller.currentSelection.get(), selection);
    for (const auto& entry : fs::directory_iterator (fs::path (rig.home.userFile()).parent_path()))
        EXPECT_EQ (entry.path().filename().string().find (".tmp-"), std::string::npos);
}

// A user file just under the size the reader accepts, in the plug-in's own
// form: the save that would take it past the limit is refused before
// anything is written, with a message that says so. Written anyway, the file
// would be refused by every later reading, hiding every user preset.
TEST (PresetSaving, ASaveThatWouldPassTheSizeLimitIsRefused)
{
    json root;
    auto& presets = root["QV3W"]["sections"][0]["presets"];
    root["QV3W"]["sections"][0]["section"] = "User";
    for (int i = 0; i < 80; ++i)
        presets.push_back (KRTPresetFile::makePreset ("P" + juce::String (i), juce::String::repeatedString ("n", 200000),
                                                      "", "u-" + juce::String (i), sampleValues()));
    // Pad the last note so that the file ends 1,000 bytes below the limit:
    // one more preset does not fit.
    auto& lastNote = presets.back()["note"];
    lastNote = lastNote.get<std::string>()
               + std::string (KRTPresetFile::maxFileBytes - 1000 - KRTPresetFile::serialise (root).size(), 'n');
    const auto userText = KRTPresetFile::serialise (root);
    ASSERT_EQ (userText.size(), KRTPresetFile::maxFileBytes - 1000);

    PresetRig rig (kFactory, userText);
    auto& controller = rig.controller();
    const auto listed = rig.uuids();
    ASSERT_EQ (listed.size(), 82u);

    EXPECT_TRUE (controller.SaveCurrent ("One more", "", "", sampleValues()).isEmpty());
    // The message gives both sizes precisely enough to tell them apart.
    std::smatch sizes;
    const auto problem = controller.userFileProblem().toStdString();
    ASSERT_TRUE (std::regex_search (problem, sizes, std::regex ("would grow to ([0-9]+) bytes, more than the ([0-9]+) bytes \\(16 MiB\\)")))
        << problem;
    EXPECT_GT (std::stoull (sizes[1]), KRTPresetFile::maxFileBytes);
    EXPECT_EQ (std::stoull (sizes[2]), KRTPresetFile::maxFileBytes);
    EXPECT_TRUE (readFile (rig.home.userFile()) == userText) << "the user file was changed";
    EXPECT_EQ (rig.uuids(), listed);

    // A change that keeps the file within the limit still goes through.
    EXPECT_EQ (controller.RemoveUserPreset ("u-0"), "");
    EXPECT_TRUE (controller.SaveCurrent ("One more", "", "", sampleValues()).isNotEmpty());
    EXPECT_EQ (controller.userFileProblem(), "");
}

TEST (PresetSaving, EmptySectionsGetTheUserSection)
{
    for (const char* text : { R"({"QV3W": {"favorite": "s-2", "sections": []}})", R"({"QV3W": {"sections": null}})", "" })
    {
        SCOPED_TRACE (text);
        PresetRig rig (kFactory, std::string (text));
        const auto uuid = rig.controller().SaveCurrent ("P", "", "", sampleValues());
        ASSERT_TRUE (uuid.isNotEmpty());
        EXPECT_EQ (userDocument (rig)["QV3W"]["sections"][0]["section"], "User");
        EXPECT_EQ (rig.uuids().front(), uuid.toStdString());
    }
}

// Two processes save different presets into one user file at the same time,
// each through the writer that saving uses; both presets are kept.
TEST (PresetSaving, ConcurrentSavesKeepBothPresets)
{
    TempHome home;
    writeFile (home.userFile(), kUser);
    constexpr int kSavesEach = 15;

    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p)
    {
        const pid_t pid = fork();
        ASSERT_GE (pid, 0);
        if (pid == 0)
        {
            const tlm::os::SafeFileWriter writer (home.userFile(), KRTPresetFile::maxFileBytes);
            bool ok = true;
            for (int k = 0; k < kSavesEach; ++k)
            {
                const auto name = "P" + std::to_string (p) + "-" + std::to_string (k);
                const auto preset = KRTPresetFile::makePreset (name, "", "", "id-" + name, sampleValues());
                juce::Random random (p);
                const auto result = KRTPresetFile::changeFile (writer, [&] (json& root) {
                    KRTPresetFile::putPreset (root, preset, random);
                    return true;
                });
                ok = ok && result.outcome == tlm::os::SafeFileWriter::Result::Written;
            }
            _exit (ok ? 0 : 1);
        }
        children.push_back (pid);
    }
    EXPECT_TRUE (allSucceeded (children));

    KRTPresetFile::Listing listing;
    KRTPresetFile::read (KRTPresetFile::parse (readFile (home.userFile())), User, { 2, 2 }, listing);
    EXPECT_EQ (listing.presets.size(), 3u + 2u * kSavesEach);
}

// A user file that went bad again and again: each save sets it aside, and
// only the newest few copies of the writer's own naming are kept. Whatever
// else lies beside the file under a similar name is never removed.
TEST (PresetSaving, SetAsideCopiesDoNotPileUp)
{
    PresetRig rig (kFactory, kUser);
    auto& controller = rig.controller();
    const auto folder = fs::path (rig.home.userFile()).parent_path();
    const std::vector<std::string> foreign { "TlmUserPresets.json.corrupt-", "TlmUserPresets.json.corrupt-1x",
                                             "TlmUserPresets.json.corrupt-1000000000.txt",
                                             "TlmUserPresets.json.corrupt-1000000000-", "Other.json.corrupt-1000000000" };
    for (const auto& name : foreign)
        writeFile ((folder / name).string(), "not ours");
    // Named as ours, but not regular files: never removed either.
    fs::create_directory (folder / "TlmUserPresets.json.corrupt-1000000001");
    fs::create_symlink (folder / "Other.json.corrupt-1000000000", folder / "TlmUserPresets.json.corrupt-1000000002");
    // Ours, but older than every copy made here.
    writeFile ((folder / "TlmUserPresets.json.corrupt-1000000003-7").string(), "old copy");

    // A save first, which leaves a backup for the saves below to start from.
    ASSERT_TRUE (controller.SaveCurrent ("First", "", "", sampleValues()).isNotEmpty());
    std::vector<std::string> broken;
    for (int i = 0; i < 8; ++i)
    {
        broken.push_back ("broken " + std::to_string (i));
        writeFile (rig.home.userFile(), broken.back());
        controller.ReparseCurrentFiles();
        ASSERT_TRUE (controller.SaveCurrent ("P" + juce::String (i), "", "", sampleValues()).isNotEmpty())
            << controller.userFileProblem();
    }

    std::vector<std::string> kept;
    for (const auto& name : filesIn (folder.string()))
        if (fs::is_regular_file (fs::symlink_status (folder / name)) && name.rfind ("TlmUserPresets.json.corrupt-", 0) == 0
            && readFile ((folder / name).string()) != "not ours")
            kept.push_back (readFile ((folder / name).string()));
    std::sort (kept.begin(), kept.end());
    EXPECT_EQ (kept, (std::vector<std::string> (broken.end() - 3, broken.end())));
    for (const auto& name : foreign)
        EXPECT_EQ (readFile ((folder / name).string()), "not ours") << name;
    EXPECT_TRUE (fs::is_directory (fs::symlink_status (folder / "TlmUserPresets.json.corrupt-1000000001")));
    EXPECT_TRUE (fs::is_symlink (folder / "TlmUserPresets.json.corrupt-1000000002"));
}

// A link at the user file's path (to a synchronised folder, say) stays a
// link: a save writes through it, also when the file it names does not exist
// yet, but never into a folder that is not there (a folder not mounted): that
// save is refused with a message naming it. Nothing is created beside a link
// target that is not a regular file, not even the lock file.
TEST (PresetSaving, ALinkAtTheUserPathIsKept)
{
    struct Case
    {
        const char* name;
        std::string linkTarget;  // as written into the link
        std::string targetFile;  // where it points, from the home folder
        bool makeFolder, makePipe, saves;
    };
    const Case cases[] = {
        { "to a missing file in a folder that exists", "../Synced/Presets.json", "Music/Synced/Presets.json", true, false, true },
        { "into a folder that does not exist", "", "Unmounted/Presets.json", false, false, false },
        { "to a pipe", "", "Elsewhere/pipe", true, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PresetRig rig (kFactory);
        const auto link = rig.home.userFile();
        const auto target = rig.home.root + "/" + c.targetFile;
        const auto targetFolder = fs::path (target).parent_path();
        if (c.makeFolder)
            fs::create_directories (targetFolder);
        if (c.makePipe)
            makePipe (target);
        fs::create_directories (fs::path (link).parent_path());
        fs::create_symlink (c.linkTarget.empty() ? target : c.linkTarget, link);
        const auto before = c.makeFolder ? filesIn (targetFolder.string()) : std::vector<std::string>();
        auto& controller = rig.controller();
        controller.ReparseCurrentFiles();

        const auto saved = controller.SaveCurrent ("P", "", "", sampleValues());
        EXPECT_TRUE (fs::is_symlink (link));
        EXPECT_EQ (saved.isNotEmpty(), c.saves) << controller.userFileProblem();
        if (c.saves)
        {
            EXPECT_EQ (json::parse (readFile (target))["QV3W"]["sections"][0]["presets"][0]["uuid"], saved.toStdString());
            EXPECT_EQ (rig.uuids().front(), saved.toStdString());
            continue;
        }
        EXPECT_TRUE (controller.userFileProblem().contains (targetFolder.string())) << controller.userFileProblem();
        EXPECT_EQ (fs::exists (targetFolder), c.makeFolder);
        if (c.makeFolder)
        {
            EXPECT_EQ (filesIn (targetFolder.string()), before);
        }
        EXPECT_EQ (filesIn (fs::path (link).parent_path().string()), std::vector<std::string> { "TlmUserPresets.json" });
    }
}
