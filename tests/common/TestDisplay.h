#pragma once
// The displays of test processes: none at all for those that need no
// window, an X server of their own for those that do.

#include <csignal>
#include <string>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

/** A DISPLAY that names no display: it does not parse as a display name, so
    connecting fails at once, without looking for a server anywhere. (With
    DISPLAY unset the framework tries :0, where a server that is no test's
    may run.) */
inline constexpr const char* kNoDisplay = ":none";

/** An X server of a test's own: Xvfb (found on PATH) at a display number no
    other process uses, from 100 on and never :0. It ends with the object,
    and with the process that started it when that dies. */
class XvfbServer
{
public:
    XvfbServer() = default;
    ~XvfbServer() { stop(); }
    XvfbServer (const XvfbServer&) = delete;
    XvfbServer& operator= (const XvfbServer&) = delete;

    /** Starts the server at a free display number, with `arguments` after
        the usual ones and its error output (its notices, its audit lines)
        into the file `errors` (discarded when empty). True once it takes
        connections; false when no number from 50 tried would do (no Xvfb).
        Blocks up to 30 s per number tried; allocates. */
    bool start (const std::vector<std::string>& arguments = {}, const std::string& errors = {})
    {
        // From a place of this process's own, so that parallel tests seldom
        // try the same number first.
        constexpr int first = 100, count = 900;
        const int from = static_cast<int> (getpid()) % count;
        for (int tried = 0; tried < 50; ++tried)
            if (startAt (first + (from + tried) % count, arguments, errors))
                return true;
        return false;
    }

    /** The server's display name (":N"); empty while none runs. */
    std::string display() const { return server > 0 ? ":" + std::to_string (number) : std::string(); }

    /** Ends the server and waits until it has ended (its output is then
        complete). Nothing when none runs. */
    void stop()
    {
        if (server <= 0)
            return;
        kill (server, SIGTERM);
        waitpid (server, nullptr, 0);
        server = -1;
    }

private:
    /** Starts Xvfb on display `at`; true once it takes connections, false
        when it ended first (the number is taken, or no Xvfb). */
    bool startAt (int at, const std::vector<std::string>& arguments, const std::string& errors)
    {
        int ready[2];
        if (pipe (ready) != 0)
            return false;
        const pid_t parent = getpid();
        const std::string name = ":" + std::to_string (at), fd = std::to_string (ready[1]);
        std::vector<std::string> words { "Xvfb", name, "-displayfd", fd, "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset" };
        words.insert (words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back (word.data());
        argv.push_back (nullptr);
        server = fork();
        if (server == 0)
        {
            // The server goes with the test process, however that ends.
            prctl (PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit (1);
            close (ready[0]);
            const int output = open (errors.empty() ? "/dev/null" : errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (output >= 0)
                dup2 (output, STDERR_FILENO);
            execvp ("Xvfb", argv.data());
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
        else
            number = at;
        return written;
    }

    pid_t server = -1;
    int number = -1;
};
