#pragma once

// A private home folder per test: HOME, XDG_CONFIG_HOME and XDG_MUSIC_DIR
// point into a fresh temporary folder, and the plug-in bundle lies inside it,
// so tests never touch the user's files and never see each other's.

#include "os/UserFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace PresetTest
{
namespace fs = std::filesystem;

inline std::string readFile (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile (const std::string& path, const std::string& text)
{
    fs::create_directories (fs::path (path).parent_path());
    std::ofstream (path, std::ios::binary) << text;
}

/** The names in `folder`, sorted. */
inline std::vector<std::string> filesIn (const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator (folder))
        names.push_back (entry.path().filename().string());
    std::sort (names.begin(), names.end());
    return names;
}

/** The paths of the entries beside `file` whose names start with its name
    and ".corrupt-" (copies set aside, and anything named like them), sorted. */
inline std::vector<std::string> setAsideCopies (const std::string& file)
{
    const auto folder = fs::path (file).parent_path();
    const auto prefix = fs::path (file).filename().string() + ".corrupt-";
    std::vector<std::string> paths;
    for (const auto& name : filesIn (folder.string()))
        if (name.rfind (prefix, 0) == 0)
            paths.push_back ((folder / name).string());
    return paths;
}

/** Waits for forked children; true when every one exited with status 0. */
inline bool allSucceeded (const std::vector<pid_t>& children)
{
    bool ok = true;
    for (const pid_t pid : children)
    {
        int status = 0;
        waitpid (pid, &status, 0);
        ok = ok && WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }
    return ok;
}

/**
 * Runs `body` in a forked child process and tells whether it finished and
 * found nothing wrong: `body` returns an empty text on success, otherwise
 * what went wrong (printed by the child). A child still running after
 * `seconds` hangs and is ended by its alarm; no correct run comes near that.
 */
inline bool finishesInChild (const std::function<std::string()>& body, unsigned seconds = 60)
{
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0)
    {
        alarm (seconds);
        const auto fault = body();
        if (! fault.empty())
            std::fprintf (stderr, "child: %s\n", fault.c_str());
        _exit (fault.empty() ? 0 : 1);
    }
    return allSucceeded ({ pid });
}

/** Whether `path` is a named pipe (lstat: a link to one is not). */
inline bool isPipe (const std::string& path)
{
    struct stat info {};
    return ::lstat (path.c_str(), &info) == 0 && S_ISFIFO (info.st_mode);
}

/** Makes a named pipe at `path`, creating its folder. */
inline void makePipe (const std::string& path)
{
    fs::create_directories (fs::path (path).parent_path());
    if (::mkfifo (path.c_str(), 0644) != 0)
        throw std::runtime_error ("mkfifo failed: " + path);
}

/** An entry that is not a regular file, as a user or a tool may leave one
    where a file's backup goes: `make` puts it at a path, with anything it
    points to inside the folder `scratch`. */
struct OddEntry
{
    const char* name;
    std::function<void (const std::string& path, const std::string& scratch)> make;
};

/** Links (to a device, a folder, nothing, a file: a link is never written
    through), a pipe and a folder. */
inline std::vector<OddEntry> oddEntries()
{
    const auto link = [] (const std::string& to, const std::string& path) {
        fs::create_directories (fs::path (path).parent_path());
        fs::create_symlink (to, path);
    };
    return {
        { "a link to /dev/null", [=] (const std::string& path, const std::string&) { link ("/dev/null", path); } },
        { "a link to a folder",
          [=] (const std::string& path, const std::string& scratch) {
              fs::create_directories (scratch + "/folder");
              link (scratch + "/folder", path);
          } },
        { "a link to nothing", [=] (const std::string& path, const std::string& scratch) { link (scratch + "/gone", path); } },
        { "a link to a file",
          [=] (const std::string& path, const std::string& scratch) {
              writeFile (scratch + "/elsewhere.json", "kept elsewhere");
              link (scratch + "/elsewhere.json", path);
          } },
        { "a pipe", [] (const std::string& path, const std::string&) { makePipe (path); } },
        { "a folder", [] (const std::string& path, const std::string&) { fs::create_directories (path); } },
    };
}

/** What stands at `path`, to compare before and after: its kind, where a
    link points, and the text of a regular file it points to. */
inline std::string entryAt (const std::string& path)
{
    const auto status = fs::symlink_status (path);
    std::string what = std::to_string ((int) status.type());
    if (status.type() == fs::file_type::symlink)
    {
        what += " -> " + fs::read_symlink (path).string();
        if (fs::is_regular_file (path))
            what += ": " + readFile (path);
    }
    return what;
}

/** The form of the uuids the plug-in makes: lower-case version 4. */
inline const char* const kUuidForm = "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}";

inline std::string fixture (const std::string& name)
{
    return readFile (std::string (TLM_PRESET_FIXTURES) + "/" + name);
}

class TempHome
{
public:
    TempHome()
    {
        std::string pattern = (fs::temp_directory_path() / "tlm-presets-XXXXXX").string();
        if (mkdtemp (pattern.data()) == nullptr)
            throw std::runtime_error ("mkdtemp failed");
        root = pattern;
        setenv ("HOME", root.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (root + "/.config").c_str(), 1);
        setenv ("XDG_MUSIC_DIR", (root + "/Music").c_str(), 1);
        tlm::os::setPluginBundleFolder (root + "/Quarvel.vst");
    }

    ~TempHome()
    {
        tlm::os::setPluginBundleFolder ({});
        std::error_code ignored;
        fs::remove_all (root, ignored);
    }

    TempHome (const TempHome&) = delete;
    TempHome& operator= (const TempHome&) = delete;

    std::string userFile() const { return root + "/Music/Tallowmere/TlmUserPresets.json"; }
    std::string factoryFile() const { return root + "/Quarvel.vst/Contents/Resources/QZPresets.json"; }
    std::string preferenceFile (const std::string& domain) const { return root + "/.config/Tallowmere/" + domain + ".json"; }

    std::string root;
};

/** The "values" keys in the order the writer puts them: byte order. */
inline const std::array<const char*, 40> kValueKeyOrder {
    "0",  "1",  "10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "2",  "20",
    "21", "22", "23", "24", "25", "26", "27", "28", "29", "3",  "30", "31", "32", "33",
    "34", "35", "36", "37", "38", "39", "4",  "5",  "6",  "7",  "8",  "9",
};

/** The "values" object as the writer prints it at nesting level `level`, with
    `texts` by parameter index and "0.0" for every other parameter. */
inline std::string valuesObject (int level, const std::map<int, std::string>& texts)
{
    const std::string inner ((std::size_t) (level + 1) * 4, ' ');
    std::string out = "{\n";
    for (std::size_t k = 0; k < kValueKeyOrder.size(); ++k)
    {
        const int index = std::atoi (kValueKeyOrder[k]);
        const auto text = texts.count (index) != 0 ? texts.at (index) : std::string ("0.0");
        out += inner + "\"" + kValueKeyOrder[k] + "\": " + text + (k + 1 < kValueKeyOrder.size() ? ",\n" : "\n");
    }
    return out + std::string ((std::size_t) level * 4, ' ') + "}";
}

/** A new user file as the writer prints it, holding one preset in the "User"
    section; the texts are the members' JSON forms (quoted and escaped). */
inline std::string newUserFileText (const std::string& name, const std::string& note, const std::string& url,
                                    const std::string& uuid, const std::map<int, std::string>& values)
{
    return std::string ("{\n")
        + "    \"QV3W\": {\n"
        + "        \"sections\": [\n"
        + "            {\n"
        + "                \"about\": \"User presets. Hooray!\\n\",\n"
        + "                \"presets\": [\n"
        + "                    {\n"
        + "                        \"name\": " + name + ",\n"
        + "                        \"note\": " + note + ",\n"
        + "                        \"url\": " + url + ",\n"
        + "                        \"uuid\": " + uuid + ",\n"
        + "                        \"values\": " + valuesObject (6, values) + "\n"
        + "                    }\n"
        + "                ],\n"
        + "                \"section\": \"User\"\n"
        + "            }\n"
        + "        ]\n"
        + "    }\n"
        + "}";
}
} // namespace PresetTest
