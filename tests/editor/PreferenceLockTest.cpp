// The window opens while another process holds the locks of the preference
// files (a second host writing them, a backup tool, a hung process): it must
// open at once and lose no preference, the defaults it repairs and the
// changes made while the locks are held landing once they are free.
#include "KRTAudioProcessorEditor.h"

#include "ConfigFolder.h"
#include "PreferenceLocks.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace
{
/** A process that holds the locks of both preference files until told to
    let go, and at most 20 seconds: far longer than opening a window takes,
    far shorter than a window that waits for each lock in turn. */
class LockHolder
{
public:
    explicit LockHolder (const ConfigFolder& config)
    {
        if (pipe (held) != 0 || pipe (letGo) != 0)
            throw std::runtime_error ("pipe failed");
        pid = fork();
        if (pid < 0)
            throw std::runtime_error ("fork failed");
        if (pid == 0)
        {
            alarm (20);
            PreferenceLocks::HeldLock maker (config.makerFile());
            PreferenceLocks::HeldLock product (config.root + "/Tallowmere/com.tallowmere.0029.json");
            char c = 0;
            if (::write (held[1], "h", 1) == 1)
                (void) ::read (letGo[0], &c, 1);
            _exit (0);
        }
        char c = 0;
        if (::read (held[0], &c, 1) != 1)
            throw std::runtime_error ("the lock holder did not start");
    }

    ~LockHolder()
    {
        release();
        for (const int fd : { held[0], held[1], letGo[0], letGo[1] })
            ::close (fd);
    }

    /** Whether the process still holds the locks. */
    bool holding() const { return pid > 0 && waitpid (pid, nullptr, WNOHANG) == 0; }

    void release()
    {
        if (pid <= 0)
            return;
        (void) ::write (letGo[1], "r", 1);
        waitpid (pid, nullptr, 0);
        pid = -1;
    }

private:
    pid_t pid = -1;
    int held[2] {}, letGo[2] {};
};
} // namespace

TEST (EditorPreferences, OpensAndLosesNothingWhileAnotherProcessHoldsTheLocks)
{
    ConfigFolder config;
    LockHolder holder (config);

    juce::ScopedJuceInitialiser_GUI gui;
    KRTAudioProcessor processor;
    {
        KRTAudioProcessorEditor editor (processor);
        EXPECT_TRUE (holder.holding()) << "the window waited for the locks";
        editor.setDarkMode (KRTUserPrefs::DarkMode::On);
        EXPECT_TRUE (holder.holding()) << "a change waited for the lock";
        EXPECT_EQ (editor.getPrefs().darkMode.value, KRTUserPrefs::DarkMode::On);
    }
    EXPECT_TRUE (holder.holding());

    holder.release();
    EXPECT_TRUE (PreferenceLocks::landsOnDisk (config.makerFile(), { { "DarkMode", 1 }, { "Metering", 1 }, { "Language", "English" } }));
    EXPECT_TRUE (PreferenceLocks::landsOnDisk (config.root + "/Tallowmere/com.tallowmere.0029.json",
                                               { { "UIScale", 100 }, { "AlwaysOpenAdvPane", 0 } }));
}
