#pragma once

#include <string>

namespace tlm::os
{
/** The user's home folder: $HOME when it is an absolute path, otherwise the
    password database's entry; empty when neither is known. Any thread. */
std::string homeFolder();

/** The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute
    path, otherwise <home>/.config. Any thread. */
std::string userConfigFolder();

/** The user's music folder: $XDG_MUSIC_DIR when it is an absolute path,
    otherwise the XDG_MUSIC_DIR line of <config>/user-dirs.dirs (with $HOME
    expanded) when it names an absolute path, otherwise <home>/Music.
    Reads a small file; any thread. */
std::string userMusicFolder();

/** The folder of the plug-in bundle that holds this code, found from the path
    of the loaded shared object (dladdr): for
    <Product>.vst/Contents/x86_64-linux/<Product>.so it is <Product>.vst; for a
    shared object or program outside such a bundle it is the folder that holds
    it. A folder set with setPluginBundleFolder takes precedence. Any thread. */
std::string pluginBundleFolder();

/** The bundle folder for the binary at `binaryPath`: three levels up for
    <bundle>/Contents/x86_64-linux/<binary>, else the binary's folder. */
std::string bundleFolderOf (const std::string& binaryPath);

/** Makes pluginBundleFolder() return `folder` from now on (an empty text
    restores the lookup). For hosts and tests that keep the bundle's resources
    elsewhere. Not thread-safe against concurrent pluginBundleFolder() calls. */
void setPluginBundleFolder (std::string folder);

/** The folder part of `path` (up to, not including, the last '/'); "/" for a
    file in the root, "." for a bare name. */
std::string parentFolder (const std::string& path);

/** Creates `folder` and its missing parents (mode 0755). True when the folder
    exists afterwards. */
bool createFolders (const std::string& folder);
} // namespace tlm::os
