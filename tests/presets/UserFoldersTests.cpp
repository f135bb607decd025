// Where the plug-in finds the user's folders and its own bundle.
#include "PresetTestSupport.h"

#include <unistd.h>

#include <climits>

using namespace PresetTest;

TEST (UserFolders, MusicFolderFollowsTheXdgSettings)
{
    TempHome home;
    EXPECT_EQ (tlm::os::userMusicFolder(), home.root + "/Music");

    // With XDG_MUSIC_DIR unset and no user-dirs file in the temporary home, the folder falls back
    // to Music directly below the home root.
    unsetenv ("XDG_MUSIC_DIR");
    EXPECT_EQ (tlm::os::userMusicFolder(), home.root + "/Music") << "default below the home folder";

    // The user-dirs.dirs line is read with $HOME expanded to the temporary home, so its Musik
    // entry replaces the default.
    writeFile (home.root + "/.config/user-dirs.dirs",
               "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
               "XDG_MUSIC_DIR=\"$HOME/Musik\"\n");
    EXPECT_EQ (tlm::os::userMusicFolder(), home.root + "/Musik");

    // A relative XDG_MUSIC_DIR does not change the result; the user-dirs entry still gives Musik.
    setenv ("XDG_MUSIC_DIR", "relative/ignored", 1);
    EXPECT_EQ (tlm::os::userMusicFolder(), home.root + "/Musik");

    // A relative XDG_CONFIG_HOME is likewise not used, and the config folder stays .config below
    // the home root.
    setenv ("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ (tlm::os::userConfigFolder(), home.root + "/.config");
}

TEST (UserFolders, BundleFolderOfAProgramOutsideABundle)
{
    // An empty folder clears any folder set earlier, so the lookup falls back to the folder of the
    // running program.
    tlm::os::setPluginBundleFolder ({});
    char self[PATH_MAX] = {};
    // readlink writes no terminator; the zeroed buffer and the one byte held back keep self
    // terminated.
    ASSERT_GT (readlink ("/proc/self/exe", self, sizeof (self) - 1), 0);
    EXPECT_EQ (tlm::os::pluginBundleFolder(), tlm::os::parentFolder (self));

    tlm::os::setPluginBundleFolder ("/somewhere/Quarvel.vst");
    EXPECT_EQ (tlm::os::pluginBundleFolder(), "/somewhere/Quarvel.vst");
    // Cleared again so later tests start from the fallback.
    tlm::os::setPluginBundleFolder ({});
}

TEST (UserFolders, BundleFolderOfABinaryInsideABundle)
{
    // A binary in an architecture folder under Contents resolves to the bundle folder three levels
    // above the file.
    EXPECT_EQ (tlm::os::bundleFolderOf ("/home/u/.vst/Quarvel.vst/Contents/x86_64-linux/Quarvel.so"),
               "/home/u/.vst/Quarvel.vst");
    EXPECT_EQ (tlm::os::bundleFolderOf ("/home/u/.vst/Quarvel.so"), "/home/u/.vst");
    // With no Contents folder above the architecture folder, the binary's own folder is the
    // answer.
    EXPECT_EQ (tlm::os::bundleFolderOf ("/x/Other/x86_64-linux/Quarvel.so"), "/x/Other/x86_64-linux");
}

TEST (UserFolders, ParentFolders)
{
    EXPECT_EQ (tlm::os::parentFolder ("/a/b/c.json"), "/a/b");
    // A file at the root gives / rather than an empty string, and a bare name gives the current
    // folder.
    EXPECT_EQ (tlm::os::parentFolder ("/c.json"), "/");
    EXPECT_EQ (tlm::os::parentFolder ("c.json"), ".");
}
