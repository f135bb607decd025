/*
 * Finds the user's home, configuration and music folders and the plug-in's bundle folder, and
 * creates folder chains. Each lookup tries an absolute environment variable first, then a file or
 * system source, then a fixed default. The music lookup reads user-dirs.dirs through readTextFile.
 * The bundle folder comes from a shared static override, or else from the path of the loaded
 * object.
 */
#include "os/UserFolders.h"

#include "os/TextFile.h"

#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace tlm::os
{
namespace
{
// The folder list is a few hundred bytes; anything far larger is not one.
constexpr std::size_t kMaxUserDirsBytes = 64u << 10;

// Unset or relative values give an empty result, which callers take as "try the next source".
std::string absoluteEnvironmentPath (const char* name)
{
    const char* value = std::getenv (name);
    if (value != nullptr && value[0] == '/')
        return value;
    return {};
}

std::string baseName (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    return slash == std::string::npos ? path : path.substr (slash + 1);
}

// The value of `key` in a user-dirs.dirs file: lines of the form
// KEY="$HOME/Folder" or KEY="/absolute/folder"; comments start with '#'.
std::string userDirsEntry (const std::string& file, const std::string& key, const std::string& home)
{
    const auto read = readTextFile (file, kMaxUserDirsBytes);
    // A missing, oversized or unreadable file gives an empty stream, so no line matches and the
    // caller falls back.
    std::istringstream in (read.status == TextFile::Read ? read.text : std::string());
    std::string line;
    while (std::getline (in, line))
    {
        const auto start = line.find_first_not_of (" \t");
        if (start == std::string::npos || line[start] == '#' || line.compare (start, key.size(), key) != 0)
            continue;
        auto rest = line.substr (start + key.size());
        const auto equals = rest.find ('=');
        // Only blanks may lie between the key and '='. This rejects a longer key that merely
        // starts with `key`, such as XDG_MUSIC_DIRX.
        if (equals == std::string::npos || rest.find_first_not_of (" \t") != equals)
            continue;
        rest = rest.substr (equals + 1);
        const auto first = rest.find ('"');
        const auto last = rest.rfind ('"');
        // The value lies between the first and last quote; a line with a single quote is skipped.
        if (first == std::string::npos || last <= first)
            continue;
        auto value = rest.substr (first + 1, last - first - 1);
        const std::string homeVariable = "$HOME";
        // Only a leading $HOME is expanded: "$HOME/Songs" with home "/home/u" gives
        // "/home/u/Songs". A value still not absolute is skipped and later lines are tried.
        if (value.compare (0, homeVariable.size(), homeVariable) == 0)
            value = home + value.substr (homeVariable.size());
        if (! value.empty() && value[0] == '/')
            return value;
    }
    return {};
}

std::string& bundleFolderOverride()
{
    // Function-local static, shared by setPluginBundleFolder and pluginBundleFolder.
    static std::string folder;
    return folder;
}

std::string loadedObjectPath()
{
    Dl_info info {};
    // The address of a function in this object names the shared object holding this code, not the
    // host program. realpath resolves links so the bundle test sees real folder names; if it
    // fails, the raw name is used.
    if (dladdr (reinterpret_cast<void*> (&loadedObjectPath), &info) == 0 || info.dli_fname == nullptr)
        return {};
    char resolved[PATH_MAX];
    if (realpath (info.dli_fname, resolved) != nullptr)
        return resolved;
    return info.dli_fname;
}
} // namespace

std::string homeFolder()
{
    auto home = absoluteEnvironmentPath ("HOME");
    if (! home.empty())
        return home;

    // If the buffer is too small for the entry's strings, getpwuid_r fails and an empty result is
    // returned.
    std::vector<char> buffer (16384);
    passwd entry {};
    passwd* result = nullptr;
    if (getpwuid_r (getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr
        && result->pw_dir != nullptr)
        return result->pw_dir;
    return {};
}

std::string userConfigFolder()
{
    auto folder = absoluteEnvironmentPath ("XDG_CONFIG_HOME");
    if (! folder.empty())
        return folder;
    // With no home known, this gives "/.config".
    return homeFolder() + "/.config";
}

std::string userMusicFolder()
{
    auto folder = absoluteEnvironmentPath ("XDG_MUSIC_DIR");
    if (! folder.empty())
        return folder;
    const auto home = homeFolder();
    folder = userDirsEntry (userConfigFolder() + "/user-dirs.dirs", "XDG_MUSIC_DIR", home);
    if (! folder.empty())
        return folder;
    return home + "/Music";
}

std::string pluginBundleFolder()
{
    if (! bundleFolderOverride().empty())
        return bundleFolderOverride();

    return bundleFolderOf (loadedObjectPath());
}

std::string bundleFolderOf (const std::string& binaryPath)
{
    const auto binaryFolder = parentFolder (binaryPath);
    const auto contents = parentFolder (binaryFolder);
    // "/p/X.vst/Contents/x86_64-linux/X.so" gives binary folder ".../x86_64-linux" and contents
    // "/p/X.vst/Contents", so the result is "/p/X.vst".
    if (baseName (binaryFolder) == "x86_64-linux" && baseName (contents) == "Contents")
        return parentFolder (contents);
    return binaryFolder;
}

void setPluginBundleFolder (std::string folder)
{
    bundleFolderOverride() = std::move (folder);
}

std::string parentFolder (const std::string& path)
{
    // "a/b" gives "a", "/b" gives "/", "b" gives ".".
    const auto slash = path.find_last_of ('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr (0, slash);
}

bool createFolders (const std::string& folder)
{
    struct stat info {};
    // An existing non-folder at the path gives false without trying mkdir.
    if (stat (folder.c_str(), &info) == 0)
        return S_ISDIR (info.st_mode);
    const auto parent = parentFolder (folder);
    // Recursion ends at "/" (its own parent) or "." for relative paths.
    if (parent != folder && parent != "." && ! createFolders (parent))
        return false;
    if (mkdir (folder.c_str(), 0755) == 0)
        return true;
    // Made meanwhile by another process; a link to a folder that is not
    // there (a share not mounted) is no folder.
    return errno == EEXIST && stat (folder.c_str(), &info) == 0 && S_ISDIR (info.st_mode);
}
} // namespace tlm::os
