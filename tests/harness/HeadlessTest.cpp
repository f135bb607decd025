// The test processes that need no window run without a display, whatever X
// server the machine has: a server that is no test's, at the display that
// DISPLAY names (or at :0, the framework's choice without DISPLAY), gets no
// connection from them, so its coming and going cannot end them. Here that
// server is one of the test's own that logs every client connecting, and
// DISPLAY names it while one test of each such executable runs whose code
// looks for a display: the editor, the controls and the preset browser ask
// the framework's desktop for its screens, and so does the plug-in that a
// careless host loads in a child process of its own.
#include "common/TestDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
struct Probe
{
    const char* executable;
    const char* test;
};

const Probe kProbes[] = {
    { TLM_EDITOR_TESTS, "Editor.AttachesToItsQueuesAndDropsOldWork" },
    { TLM_UI_TESTS, "ControlContrastTest.ValueTextsStandOutInBothThemes" },
    { TLM_PRESETS_BROWSER_TESTS, "PresetBrowser.SectionsAndRowsFollowTheControllersList" },
    { TLM_E2E_MISUSE_TESTS, "Cases/HostMisuse.SurvivesWithFiniteSamples/EntryPoint_main" },
};

std::string fileText (const std::string& path)
{
    std::ifstream in (path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/** Runs the probe's test with DISPLAY naming `display`, its output into the
    file `output`; its exit status as waitpid gives it. */
int runWithDisplay (const Probe& probe, const std::string& display, const std::string& output)
{
    const std::string filter = std::string ("--gtest_filter=") + probe.test;
    const pid_t child = fork();
    if (child == 0)
    {
        setenv ("DISPLAY", display.c_str(), 1);
        const int out = open (output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0)
        {
            dup2 (out, STDOUT_FILENO);
            dup2 (out, STDERR_FILENO);
        }
        execl (probe.executable, probe.executable, filter.c_str(), static_cast<char*> (nullptr));
        _exit (127);
    }
    int status = -1;
    if (child > 0)
        waitpid (child, &status, 0);
    return status;
}
} // namespace

TEST (Headless, TestsWithoutAWindowConnectToNoXServerAtTheirDisplay)
{
    char folder[] = "/tmp/tlm-headless-XXXXXX";
    ASSERT_NE (mkdtemp (folder), nullptr);
    const std::string clients = std::string (folder) + "/clients.log", output = std::string (folder) + "/test.log";
    for (const Probe& probe : kProbes)
    {
        SCOPED_TRACE (probe.test);
        std::filesystem::remove (clients);
        XvfbServer server;
        ASSERT_TRUE (server.start ({ "-audit", "4" }, clients)) << "no Xvfb";
        const int status = runWithDisplay (probe, server.display(), output);
        server.stop(); // its log is complete once it has ended
        const std::string ran = fileText (output);
        EXPECT_EQ (status, 0) << ran;
        EXPECT_NE (ran.find ("[  PASSED  ] 1 test."), std::string::npos) << "the test ran\n" << ran;
        EXPECT_EQ (fileText (clients).find (" connected from "), std::string::npos)
            << probe.executable << " connected to the X server that DISPLAY named:\n" << fileText (clients);
    }
    std::filesystem::remove_all (folder);
}
