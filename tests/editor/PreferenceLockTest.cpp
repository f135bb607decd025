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

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace
{
/** The longest the window's thread waits for another process's lock on one
    preference file, by design (kCallerLockWait in
    platform/os/PreferenceDomains.cpp); the background writer takes the
    change over after that. */
constexpr double kCallerLockWait = 0.1;

/** The preference files opening the window writes: the maker's and the
    product's, each waited for once at most. */
constexpr int kFilesWritten = 2;

/** What the measurements themselves may add to the design: 0.1 s and half
    the unhindered time (the noise grows with what is measured, as in the
    sanitizer builds). The best of several trials against the best of as
    many unhindered ones, each pair run back to back, leaves little of a
    loaded machine's noise; locks waited for twice as long as designed show
    past it. */
double slackSeconds (double unhindered)
{
    return 0.1 + 0.5 * unhindered;
}

constexpr int kTrials = 3;

/** The shortest of several times. */
struct ShortestTime
{
    double seconds = 1.0e9;
    void take (double t) { seconds = std::min (seconds, t); }
};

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
    {
        // The first window of a process takes longer: not measured.
        ConfigFolder warmUp;
        KRTAudioProcessor processor;
        KRTAudioProcessorEditor editor (processor);
    }

    // Each trial opens a window and changes a preference over a folder of
    // its own with no lock held, then over another while a process holds
    // both locks: the baseline of each measurement is taken in the same
    // run, on the same machine's load. Each window is a new instance's,
    // which has not written its files yet.
    ShortestTime openUnhindered, openLocked, changeUnhindered, changeLocked;
    for (int trial = 0; trial < kTrials; ++trial)
    {
        {
            ConfigFolder unlocked;
            KRTAudioProcessor processor;
            std::unique_ptr<KRTAudioProcessorEditor> editor;
            openUnhindered.take (secondsOf ([&] { editor = std::make_unique<KRTAudioProcessorEditor> (processor); }));
            changeUnhindered.take (secondsOf ([&] { editor->setDarkMode (KRTUserPrefs::DarkMode::On); }));
        }

        ConfigFolder config;
        LockHolder holder (config);
        KRTAudioProcessor processor;
        {
            std::unique_ptr<KRTAudioProcessorEditor> editor;
            openLocked.take (secondsOf ([&] { editor = std::make_unique<KRTAudioProcessorEditor> (processor); }));
            changeLocked.take (secondsOf ([&] { editor->setDarkMode (KRTUserPrefs::DarkMode::On); }));
            EXPECT_TRUE (holder.holding());
            EXPECT_EQ (editor->getPrefs().darkMode.value, KRTUserPrefs::DarkMode::On);
        }
        EXPECT_TRUE (holder.holding());

        holder.release();
        EXPECT_TRUE (PreferenceLocks::landsOnDisk (config.makerFile(), { { "DarkMode", 1 }, { "Metering", 1 }, { "Language", "English" } }));
        EXPECT_TRUE (PreferenceLocks::landsOnDisk (config.root + "/Tallowmere/com.tallowmere.0029.json",
                                                   { { "UIScale", 100 }, { "AlwaysOpenAdvPane", 0 } }));
    }

    // Opening waits at most once per file, a change at most once.
    EXPECT_LT (openLocked.seconds, openUnhindered.seconds + kFilesWritten * kCallerLockWait + slackSeconds (openUnhindered.seconds))
        << "the window waited for the locks longer than designed (" << openUnhindered.seconds << " s with none held)";
    EXPECT_LT (changeLocked.seconds, changeUnhindered.seconds + kCallerLockWait + slackSeconds (changeUnhindered.seconds))
        << "a change waited for the lock longer than designed (" << changeUnhindered.seconds << " s with none held)";
}
