// The preset browser's direct edits of the user file (reorder, rename and
// annotate, delete): positions by uuid around presets another channel layout
// hides, the old bytes in ".bak", and a file that does not parse, a failed
// write or a concurrent writer never costing a preset.
#include "PresetControllerSupport.h"

#include "KRTPresetFile.h"

#include <cerrno>

using namespace PresetTest;
using json = nlohmann::json;

namespace
{
const char* const kEditFactory = R"({"QV3W": {"favorite": "s-1", "sections": [{"section": "Factory", "presets": [
    {"name": "Start", "uuid": "s-1", "values": {"1": -23.0}}]}]}})";

// B is listed only for a mono layout, so a stereo instance does not show it.
const char* const kEditUser = R"({"QV3W": {"sections": [
    {"section": "Mine", "presets": [
        {"name": "A", "uuid": "u-a", "values": {}},
        {"name": "B", "note": "hidden", "uuid": "u-b", "channels": [[1, 1]], "values": {}},
        {"name": "C", "uuid": "u-c", "values": {}},
        {"name": "D", "uuid": "u-d", "values": {}}]},
    {"section": "More", "presets": [
        {"name": "E", "uuid": "u-e", "values": {}}]}]}})";

/** The names of one section's entries in file order. */
std::vector<std::string> namesInFile (const std::string& path, int section)
{
    std::vector<std::string> names;
    const auto document = json::parse (readFile (path));
    for (const auto& entry : document["QV3W"]["sections"][section]["presets"])
        names.push_back (entry["name"].get<std::string>());
    return names;
}

} // namespace

TEST (PresetDirectEdit, MovesByAnchorAroundHiddenPresets)
{
    struct Case
    {
        const char *uuid, *anchor;
        bool after;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        { "u-c", "u-a", false, { "C", "A", "B", "D" } },
        { "u-d", "u-c", false, { "A", "B", "D", "C" } }, // lands right before C, not before the hidden B
        { "u-a", "u-d", true, { "B", "C", "D", "A" } },
        { "u-a", "u-c", true, { "B", "C", "A", "D" } },
        { "u-c", "u-c", false, { "A", "B", "C", "D" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.uuid) + (c.after ? " after " : " before ") + c.anchor);
        PresetRig rig (kEditFactory, std::string (kEditUser));
        auto& controller = rig.controller();
        ASSERT_EQ (rig.uuids(), (std::vector<std::string> { "u-a", "u-c", "u-d", "u-e", "s-1" }));
        SignalLog log (controller);

        EXPECT_EQ (controller.MoveUserPreset (c.uuid, c.anchor, c.after), "");
        EXPECT_EQ (namesInFile (rig.home.userFile(), 0), c.order);
        EXPECT_EQ (namesInFile (rig.home.userFile(), 1), std::vector<std::string> { "E" });
        EXPECT_EQ (readFile (rig.home.userFile() + ".bak"), kEditUser);
        const auto events = log.take();
        EXPECT_NE (std::find (events.begin(), events.end(), "reloaded"), events.end());
    }
}

TEST (PresetDirectEdit, RenameAndDeleteChangeOnlyTheirPreset)
{
    PresetRig rig (kEditFactory, std::string (kEditUser));
    auto& controller = rig.controller();

    EXPECT_EQ (controller.SetUserPresetText ("u-e", "E2", ""), "");
    EXPECT_EQ (controller.GetPresetNameForUUID ("u-e").get(), "E2");
    auto entry = json::parse (readFile (rig.home.userFile()))["QV3W"]["sections"][1]["presets"][0];
    EXPECT_EQ (entry["name"], "E2");
    EXPECT_EQ (entry["note"], ""); // written also when empty

    EXPECT_EQ (controller.RemoveUserPreset ("u-c"), "");
    EXPECT_EQ (namesInFile (rig.home.userFile(), 0), (std::vector<std::string> { "A", "B", "D" }));
    EXPECT_EQ (rig.uuids(), (std::vector<std::string> { "u-a", "u-d", "u-e", "s-1" }));
}

// Nothing the edits cannot carry out changes a byte of the file, and each
// says why instead of reporting success.
TEST (PresetDirectEdit, RefusedEditsLeaveTheBytesAndSaySo)
{
    struct Case
    {
        const char* name;
        std::string userText;
        bool failWrites;
        const char* uuid;
    };
    const Case cases[] = {
        { "does not parse", R"({"QV3W": {"sections": [}})", false, "u-a" },
        { "empty file", "", false, "u-a" },
        { "wrong shape", R"({"QV3W": []})", false, "u-a" },
        { "disk full", kEditUser, true, "u-a" },
        { "uuid the file lacks", kEditUser, false, "u-zz" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PresetRig rig (kEditFactory, c.userText);
        auto& controller = rig.controller();
        if (c.failWrites)
            controller.fileIo.write = &noSpaceLeft;
        const auto listed = rig.uuids();

        const auto moveError = controller.MoveUserPreset (c.uuid, "u-d", false);
        EXPECT_NE (moveError, "");
        EXPECT_NE (controller.SetUserPresetText (c.uuid, "X", "note"), "");
        EXPECT_NE (controller.RemoveUserPreset (c.uuid), "");
        EXPECT_EQ (readFile (rig.home.userFile()), c.userText);
        EXPECT_EQ (rig.uuids(), listed);
        // An edit that changed nothing sets nothing aside.
        EXPECT_EQ (setAsideCopies (rig.home.userFile()), std::vector<std::string>());
    }

    // A missing file is not created.
    PresetRig rig (kEditFactory);
    EXPECT_NE (rig.controller().RemoveUserPreset ("u-a"), "");
    EXPECT_FALSE (fs::exists (rig.home.userFile()));
}

TEST (PresetDirectEdit, SavingUnderAHiddenPresetsNameKeepsIt)
{
    PresetRig rig (kEditFactory, std::string (kEditUser));
    auto& controller = rig.controller();
    const auto uuid = controller.SaveCurrent ("B", "visible", "", rig.rawValues());
    ASSERT_TRUE (uuid.isNotEmpty());

    const auto presets = json::parse (readFile (rig.home.userFile()))["QV3W"]["sections"][0]["presets"];
    ASSERT_EQ (presets.size(), 5u);
    EXPECT_EQ (presets[1]["uuid"], "u-b");
    EXPECT_EQ (presets[1]["note"], "hidden");
    EXPECT_EQ (presets[4]["uuid"], uuid.toStdString());
    EXPECT_EQ (controller.GetPresetNoteForUUID (uuid).get(), "visible");
}

// Two instances on one file, each with the list it read earlier: one deletes
// X while the other renames Y; both changes end up in the file.
TEST (PresetDirectEdit, TwoInstancesKeepEachOthersEdits)
{
    PresetRig rig (kEditFactory, std::string (kEditUser));
    KRTAudioProcessor second;
    auto& other = *second.presetController;
    ASSERT_EQ (other.presets.size(), rig.controller().presets.size());

    EXPECT_EQ (rig.controller().RemoveUserPreset ("u-a"), "");
    EXPECT_EQ (other.SetUserPresetText ("u-d", "D renamed", "n"), "");
    EXPECT_EQ (other.MoveUserPreset ("u-d", "u-c", false), "");

    EXPECT_EQ (namesInFile (rig.home.userFile(), 0), (std::vector<std::string> { "B", "D renamed", "C" }));
}

// Another process keeps saving presets into the file while this instance
// reorders, renames and deletes: every preset of both survives.
TEST (PresetDirectEdit, ConcurrentWriterLosesNothing)
{
    PresetRig rig (kEditFactory, std::string (kEditUser));
    constexpr int kSaves = 12;
    const pid_t pid = fork();
    ASSERT_GE (pid, 0);
    if (pid == 0)
    {
        const tlm::os::SafeFileWriter writer (rig.home.userFile(), KRTPresetFile::maxFileBytes);
        bool ok = true;
        for (int k = 0; k < kSaves; ++k)
        {
            const auto name = "N" + std::to_string (k);
            juce::Random random (k);
            const auto preset = KRTPresetFile::makePreset (name, "", "", "id-" + name, {});
            ok = KRTPresetFile::changeFile (writer, [&] (json& root) {
                     KRTPresetFile::putPreset (root, preset, random);
                     return true;
                 }).outcome == tlm::os::SafeFileWriter::Result::Written
                 && ok;
        }
        _exit (ok ? 0 : 1);
    }
    auto& controller = rig.controller();
    bool ok = true;
    for (int round = 0; round < 6; ++round)
    {
        ok = controller.MoveUserPreset ("u-d", "u-a", round % 2 == 0).isEmpty() && ok;
        ok = controller.SetUserPresetText ("u-c", "C" + juce::String (round), "").isEmpty() && ok;
    }
    ok = controller.RemoveUserPreset ("u-e").isEmpty() && ok;
    EXPECT_TRUE (ok);
    EXPECT_TRUE (allSucceeded ({ pid }));

    const auto names = namesInFile (rig.home.userFile(), 0);
    EXPECT_EQ (names.size(), 4u + kSaves);
    for (const char* kept : { "A", "B", "C5", "D" })
        EXPECT_NE (std::find (names.begin(), names.end(), kept), names.end()) << kept;
    EXPECT_EQ (namesInFile (rig.home.userFile(), 1), std::vector<std::string> {});
}
