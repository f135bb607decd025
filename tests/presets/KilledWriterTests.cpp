// A preference writer killed at the worst moments: right after the domain
// file took its new text, before anything else of the write happened, or
// right after the change times took theirs, before the file did. No older
// change waiting beside the file may win over the one the file holds, and
// none is lost to times that describe a file never written. The test
// program is one of its own: it puts itself between the writer and the C
// library's rename, which no other test should meet.
#include "PreferenceLocks.h"
#include "PresetTestSupport.h"

#include "TLMPrefs.h"

#include "os/PendingPreferences.h"

#include <nlohmann/json.hpp>

#include <dlfcn.h>
#include <signal.h>

#include <atomic>
#include <cstring>

using namespace PresetTest;

namespace
{
// The name of the file whose rename ends the process, once the rename is
// done; empty: no rename does.
std::string killAfterRenameTo;
} // namespace

extern "C" int rename (const char* from, const char* to)
{
    using Rename = int (*) (const char*, const char*);
    static const auto real = (Rename) dlsym (RTLD_NEXT, "rename");
    const int result = real (from, to);
    const std::size_t length = std::strlen (to);
    if (! killAfterRenameTo.empty() && length >= killAfterRenameTo.size()
        && std::strcmp (to + length - killAfterRenameTo.size(), killAfterRenameTo.c_str()) == 0)
        ::kill (::getpid(), SIGKILL);
    return result;
}

namespace
{
// Whether a process that sets DarkMode to `value` is killed right after it
// renames a file whose path ends in `renamed`.
bool writerKilledAfterRenaming (const std::string& renamed, int value)
{
    const pid_t writer = fork();
    if (writer == 0)
    {
        killAfterRenameTo = renamed;
        TLMPrefs store ("");
        store["DarkMode"] = value;
        std::exit (0); // not reached: the write ends the process
    }
    int status = 0;
    waitpid (writer, &status, 0);
    return WIFSIGNALED (status);
}

// Whether a new process sets `key` to `value` and ends, unloading the store;
// it first closes `heldLock` when given (the lock stays with this process).
bool setInNewProcess (const std::string& key, int value, int heldLock = -1)
{
    return finishesInChild ([&]() -> std::string {
        if (heldLock >= 0)
            ::close (heldLock);
        {
            TLMPrefs store ("");
            store[key] = value;
        }
        std::exit (0);
    });
}
} // namespace

TEST (KilledWriter, AnOlderChangeBesideTheFileNeverWinsOverTheOneTheFileHolds)
{
    TempHome home;
    const auto file = home.preferenceFile ("com.tallowmere");
    writeFile (file, R"({"DarkMode": 0})");
    // Another process's change, made first, waiting beside the file.
    std::string error;
    ASSERT_FALSE (tlm::os::PendingPreferences::write (file, { { "DarkMode", { nlohmann::json (1), tlm::os::changeTime() } } }, error)
                      .empty())
        << error;

    ASSERT_TRUE (writerKilledAfterRenaming ("/com.tallowmere.json", 2)) << "the writer was not stopped at the rename";
    ASSERT_EQ (nlohmann::json::parse (readFile (file)).value ("DarkMode", -1), 2);

    // A new reader, and then another writer of another key, keep the newer change.
    EXPECT_TRUE (finishesInChild ([]() -> std::string {
        TLMPrefs store ("");
        auto dark = store["DarkMode"];
        const int seen = (int) dark;
        if (seen != 2)
            return "a new reader sees DarkMode " + std::to_string (seen);
        store["Other"] = 1;
        return {};
    }));
    EXPECT_EQ (nlohmann::json::parse (readFile (file)).value ("DarkMode", -1), 2);
}

// A second process keeps its change beside the file (a third holds the
// lock), then a writer of another change is killed once the change times
// are in place but the file is not: the times describe a file never
// written, and the kept change still reaches every reader and the file.
TEST (KilledWriter, TimesOfAFileNeverWrittenLoseNoChange)
{
    TempHome home;
    const auto file = home.preferenceFile ("com.tallowmere");
    ASSERT_TRUE (setInNewProcess ("DarkMode", 1));
    {
        PreferenceLocks::HeldLock held (file);
        ASSERT_TRUE (setInNewProcess ("DarkMode", 3, held.fd));
    }
    ASSERT_EQ (PreferenceLocks::pendingFilesOf (file).size(), 1u);

    ASSERT_TRUE (writerKilledAfterRenaming ("/.com.tallowmere.json.made", 2)) << "the writer was not stopped at the rename";
    ASSERT_EQ (nlohmann::json::parse (readFile (file)).value ("DarkMode", -1), 1);

    EXPECT_TRUE (finishesInChild ([]() -> std::string {
        TLMPrefs store ("");
        const int seen = (int) store["DarkMode"];
        return seen == 3 ? std::string() : "a new reader sees DarkMode " + std::to_string (seen);
    }));
    EXPECT_TRUE (setInNewProcess ("Other", 1));
    EXPECT_EQ (nlohmann::json::parse (readFile (file)), nlohmann::json ({ { "DarkMode", 3 }, { "Other", 1 } }));
    EXPECT_TRUE (PreferenceLocks::pendingFilesOf (file).empty());
}
