#include "KRTLinkOpener.h"

#include "KRTProductLinks.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
/**
 * Collects the children the opener started. One thread, started with the
 * first child and joined when the library unloads; it waits without a
 * timeout while there is nothing to collect, and polls every 100 ms while
 * there is (waiting on one pid would block collecting a faster one). Only
 * our own pids are waited for, never "any child": the host's children are
 * the host's.
 */
class Reaper
{
public:
    static Reaper& instance()
    {
        static Reaper reaper;
        return reaper;
    }

    void add (pid_t pid)
    {
        {
            const std::lock_guard hold (lock);
            children.push_back (pid);
            if (! worker.joinable())
                worker = std::thread ([this] { run(); });
        }
        wake.notify_one();
    }

    int pending()
    {
        const std::lock_guard hold (lock);
        return (int) children.size();
    }

    ~Reaper()
    {
        {
            const std::lock_guard hold (lock);
            stopping = true;
        }
        wake.notify_one();
        if (worker.joinable())
            worker.join();
    }

private:
    void run()
    {
        std::unique_lock hold (lock);
        while (! stopping)
        {
            for (auto it = children.begin(); it != children.end();)
            {
                int status = 0;
                const pid_t done = waitpid (*it, &status, WNOHANG);
                it = done == 0 ? it + 1 : children.erase (it); // ended, or not ours to wait for any more
            }
            if (children.empty())
                wake.wait (hold, [this] { return stopping || ! children.empty(); });
            else
                wake.wait_for (hold, std::chrono::milliseconds (100), [this] { return stopping; });
        }
    }

    std::mutex lock;
    std::condition_variable wake;
    std::vector<pid_t> children;
    std::thread worker;
    bool stopping = false;
};
} // namespace

KRTLinkOpener::KRTLinkOpener() : spawner (&KRTLinkOpener::spawnDetached) {}

bool KRTLinkOpener::open (const juce::String& url) const
{
    if (! KRTProductLinks::isOwnAddress (url) || ! spawner)
        return false;
    return spawner ({ "xdg-open", url.toStdString() });
}

bool KRTLinkOpener::spawnDetached (const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return false;
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back (const_cast<char*> (argument.c_str()));
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init (&actions) != 0)
        return false;
    // The host's files, sockets and pipes stay the host's.
    posix_spawn_file_actions_addclosefrom_np (&actions, 3);
    pid_t pid = 0;
    const int failed = posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    if (failed != 0)
        return false;
    Reaper::instance().add (pid);
    return true;
}

int KRTLinkOpener::unreapedChildren()
{
    return Reaper::instance().pending();
}
