// A write to a pipe or socket whose reader has gone (the X server dropping a
// connection, a closed message queue) raises SIGPIPE on the writing thread,
// and its default action ends the whole process: the host. The plug-in's own
// threads must take it as a failed write, and the host's signal settings stay
// the host's.
#include "VstPlugin.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include <pthread.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Exit codes of the host session below; 0 is a clean session.
enum SessionResult
{
    sessionClean = 0,
    sessionLoadFailed = 10,
    sessionNoPluginThread = 11,
    sessionHostMaskChanged = 12,
    sessionHostActionChanged = 13,
};

const char* describeSession (int code)
{
    switch (code)
    {
    case sessionLoadFailed: return "the plug-in did not load";
    case sessionNoPluginThread: return "the plug-in started no thread to check";
    case sessionHostMaskChanged: return "the host thread's signal mask changed";
    case sessionHostActionChanged: return "the host's SIGPIPE action changed";
    default: return "unexpected exit code";
    }
}

std::set<pid_t> threadsOfThisProcess()
{
    std::set<pid_t> ids;
    for (const auto& entry : std::filesystem::directory_iterator ("/proc/self/task"))
        ids.insert ((pid_t) std::stoi (entry.path().filename().string()));
    return ids;
}

bool sameMask (const sigset_t& a, const sigset_t& b)
{
    for (int signal = 1; signal < NSIG; ++signal)
        if (sigismember (&a, signal) != sigismember (&b, signal))
            return false;
    return true;
}

// A host that keeps SIGPIPE's default action loads the plug-in, lets it start
// and restart its threads, and raises SIGPIPE on each of them as a write to a
// closed socket there would. Runs in a child process: it may die.
int hostSession()
{
    sigset_t pipeOnly;
    sigemptyset (&pipeOnly);
    sigaddset (&pipeOnly, SIGPIPE);
    pthread_sigmask (SIG_UNBLOCK, &pipeOnly, nullptr);
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigaction (SIGPIPE, &defaultAction, nullptr);

    sigset_t hostMask;
    pthread_sigmask (SIG_SETMASK, nullptr, &hostMask);
    const auto hostThreads = threadsOfThisProcess();

    std::string error;
    auto plugin = VstPlugin::load (TLM_PLUGIN_SO, error);
    if (plugin == nullptr)
        return sessionLoadFailed;
    plugin->open();
    plugin->setSampleRate (48000.0);
    plugin->setBlockSize (256);
    plugin->setActive (true);
    // Idling stops the plug-in's message thread and starts it again from
    // the host's thread.
    plugin->editorIdle();

    int signalled = 0;
    for (const pid_t thread : threadsOfThisProcess())
        if (hostThreads.count (thread) == 0 && syscall (SYS_tgkill, getpid(), thread, SIGPIPE) == 0)
            ++signalled;
    plugin.reset();

    if (signalled == 0)
        return sessionNoPluginThread;
    sigset_t maskAfter;
    pthread_sigmask (SIG_SETMASK, nullptr, &maskAfter);
    if (! sameMask (hostMask, maskAfter))
        return sessionHostMaskChanged;
    struct sigaction actionAfter {};
    sigaction (SIGPIPE, nullptr, &actionAfter);
    if (actionAfter.sa_handler != SIG_DFL)
        return sessionHostActionChanged;
    return sessionClean;
}
} // namespace

TEST(PluginSignals, BrokenPipeOnAPluginThreadLeavesTheHostRunning)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0)
        _exit(hostSession());

    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "the host died of " << strsignal(WTERMSIG(status));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), sessionClean) << describeSession(WEXITSTATUS(status));
}
