// Linked into every test executable that needs a display (the `gui` label):
// before its first test the process starts an X server of its own (Xvfb,
// found on PATH) and points DISPLAY at it, so that parallel test processes
// never share a screen, a pointer or a keyboard focus, and no server resets
// or goes away under a test when another test's last window closes. The
// server ends with the process, also when the process dies.
//
// Without Xvfb the tests run on the display DISPLAY names; with neither they
// fail, since a test that needs a window proves nothing without one. They
// never fall back to :0, where a server that is no test's may run.
#include "TestDisplay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace
{
class OwnXServer : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (server.start())
        {
            setenv ("DISPLAY", server.display().c_str(), 1);
            return;
        }
        const char* given = std::getenv ("DISPLAY");
        if (given == nullptr || *given == '\0')
            setenv ("DISPLAY", kNoDisplay, 1);
        std::fprintf (stderr, "no X server of its own (Xvfb missing or failed): using DISPLAY=%s\n", std::getenv ("DISPLAY"));
    }

    void TearDown() override { server.stop(); }

private:
    XvfbServer server;
};

// gtest owns and deletes the environment.
[[maybe_unused]] ::testing::Environment* const ownXServer = ::testing::AddGlobalTestEnvironment (new OwnXServer);
} // namespace
