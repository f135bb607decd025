// The window opens while another process holds the locks of the preference
// files (a second host writing them, a backup tool, a hung process): it must
// open at once and lose no preference, the defaults it repairs and the
// changes made while the locks are held landing once they are free.
#include "KRTAudioProcessorEditor.h"

#include "ConfigFolder.h"
#include "PreferenceLocks.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace
{
/** How much longer than with no lock held opening the window, or a change
    in it, may take while the locks are held: a wait for a lock shows past
    this, however long opening takes on a loaded machine. */
constexpr double kStallSeconds = 2.0;

/** Seconds `action` takes. */
template <typename Action>
double secondsOf (Action&& action)
{
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

/** A process that holds the locks of both preference files until told to
    let go, and at most 20 seconds (a bound for a test that fails): flock(1),
    spawned without a copy of this process, since a forked copy sharing its
    memory slows every later step of the test by seconds. */
class LockHolder
{
public:
    explicit LockHolder (const ConfigFolder& config)
    {
        std::string locks[2];
        for (int i = 0; i < 2; ++i)
        {
            const std::string file = i == 0 ? config.makerFile() : config.root + "/Tallowmere/com.tallowmere.0029.json";
            std::filesystem::create_directories (std::filesystem::path (file).parent_path());
            locks[i] = tlm::os::SafeFileWriter (file, 1).lockPath();
        }
        if (pipe2 (toHolder, O_CLOEXEC) != 0 || pipe2 (fromHolder, O_CLOEXEC) != 0)
            throw std::runtime_error ("pipe failed");
        // The holder says "held" once it has both locks and ends once the
        // line it reads ends (closed: let go).
        const char* argv[] = { "timeout", "20", "flock", "--exclusive", locks[0].c_str(), "flock", "--exclusive", locks[1].c_str(),
                               "sh", "-c", "echo held && read line", nullptr };
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, toHolder[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2 (&actions, fromHolder[1], STDOUT_FILENO);
        const int spawned = posix_spawnp (&pid, argv[0], &actions, nullptr, const_cast<char* const*> (argv), environ);
        posix_spawn_file_actions_destroy (&actions);
        ::close (toHolder[0]);
        ::close (fromHolder[1]);
        toHolder[0] = fromHolder[1] = -1;
        if (spawned != 0)
            throw std::runtime_error ("cannot start flock");
        char c = 0;
        if (::read (fromHolder[0], &c, 1) != 1 || c != 'h')
            throw std::runtime_error ("the lock holder did not start");
    }

    ~LockHolder()
    {
        release();
        for (const int fd : { toHolder[0], toHolder[1], fromHolder[0], fromHolder[1] })
            if (fd >= 0)
                ::close (fd);
    }

    /** Whether the process still holds the locks. */
    bool holding() const { return pid > 0 && waitpid (pid, nullptr, WNOHANG) == 0; }

    void release()
    {
        if (pid <= 0)
            return;
        ::close (toHolder[1]);
        toHolder[1] = -1;
        waitpid (pid, nullptr, 0);
        pid = -1;
    }

private:
    pid_t pid = -1;
    int toHolder[2] { -1, -1 }, fromHolder[2] { -1, -1 };
};
} // namespace

TEST (EditorPreferences, OpensAndLosesNothingWhileAnotherProcessHoldsTheLocks)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // What opening a new instance's window takes with no lock held, over a
    // folder of its own, once the process has opened one before (the first
    // takes longer).
    double unhindered = 0.0;
    {
        ConfigFolder unlocked;
        for (int opening = 0; opening < 2; ++opening)
        {
            KRTAudioProcessor processor;
            unhindered = secondsOf ([&] { KRTAudioProcessorEditor editor (processor); });
        }
    }

    ConfigFolder config;
    LockHolder holder (config);
    KRTAudioProcessor processor;
    {
        std::unique_ptr<KRTAudioProcessorEditor> editor;
        const double opening = secondsOf ([&] { editor = std::make_unique<KRTAudioProcessorEditor> (processor); });
        EXPECT_LT (opening, unhindered + kStallSeconds) << "the window waited for the locks (" << unhindered << " s with none held)";
        EXPECT_LT (secondsOf ([&] { editor->setDarkMode (KRTUserPrefs::DarkMode::On); }), kStallSeconds) << "a change waited for the lock";
        EXPECT_TRUE (holder.holding());
        EXPECT_EQ (editor->getPrefs().darkMode.value, KRTUserPrefs::DarkMode::On);
    }
    EXPECT_TRUE (holder.holding());

    holder.release();
    EXPECT_TRUE (PreferenceLocks::landsOnDisk (config.makerFile(), { { "DarkMode", 1 }, { "Metering", 1 }, { "Language", "English" } }));
    EXPECT_TRUE (PreferenceLocks::landsOnDisk (config.root + "/Tallowmere/com.tallowmere.0029.json",
                                               { { "UIScale", 100 }, { "AlwaysOpenAdvPane", 0 } }));
}
