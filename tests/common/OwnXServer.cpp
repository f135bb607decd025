// Linked into every test executable that needs a display (the `gui` label):
// before its first test the process starts an X server of its own (Xvfb,
// found on PATH) and points DISPLAY at it, so that parallel test processes
// never share a screen, a pointer or a keyboard focus, and no server resets
// or goes away under a test when another test's last window closes. The
// server ends with the process, also when the process dies.
//
// Without Xvfb the tests run on the display DISPLAY names; with neither they
// fail, since a test that needs a window proves nothing without one.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
class OwnXServer : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Display numbers from 100 on, from a place of this process's own so
        // that parallel tests seldom try the same one first: never :0, the
        // display the framework falls back to when DISPLAY is unset (as it
        // is for the tests without a window), which must not find a server
        // that goes away with another test.
        constexpr int first = 100, count = 900;
        const int from = static_cast<int> (getpid()) % count;
        for (int tried = 0; tried < 50; ++tried)
        {
            const int number = first + (from + tried) % count;
            if (start (number))
            {
                setenv ("DISPLAY", (":" + std::to_string (number)).c_str(), 1);
                return;
            }
        }
        std::fprintf (stderr, "no X server of its own (Xvfb missing or failed): using DISPLAY=%s\n",
                      std::getenv ("DISPLAY") != nullptr ? std::getenv ("DISPLAY") : "(none)");
    }

    void TearDown() override { stop(); }

private:
    /** Starts Xvfb on display `number`; true once it takes connections,
        false when it ended first (the number is taken, or no Xvfb). */
    bool start (int number)
    {
        int ready[2];
        if (pipe (ready) != 0)
            return false;
        const pid_t parent = getpid();
        const std::string display = ":" + std::to_string (number), fd = std::to_string (ready[1]);
        server = fork();
        if (server == 0)
        {
            // The server goes with the test process, however that ends.
            prctl (PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit (1);
            close (ready[0]);
            // Its start-up notices are no test's output.
            if (const int quiet = open ("/dev/null", O_WRONLY); quiet >= 0)
                dup2 (quiet, STDERR_FILENO);
            execlp ("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                    "-noreset", static_cast<char*> (nullptr));
            _exit (127); // no Xvfb: the pipe closes unwritten
        }
        close (ready[1]);
        if (server < 0)
        {
            close (ready[0]);
            return false;
        }
        // The server writes its display number once it takes connections,
        // and closes the pipe unwritten when it ends before.
        pollfd wait { ready[0], POLLIN, 0 };
        char c = 0;
        bool written = false;
        while (poll (&wait, 1, 30000) == 1 && read (ready[0], &c, 1) == 1)
            if (c == '\n')
            {
                written = true;
                break;
            }
        close (ready[0]);
        if (! written)
            stop();
        return written;
    }

    void stop()
    {
        if (server <= 0)
            return;
        kill (server, SIGTERM);
        waitpid (server, nullptr, 0);
        server = -1;
    }

    pid_t server = -1;
};

// gtest owns and deletes the environment.
[[maybe_unused]] ::testing::Environment* const ownXServer = ::testing::AddGlobalTestEnvironment (new OwnXServer);
} // namespace
