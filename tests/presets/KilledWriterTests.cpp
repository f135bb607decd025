// A preference writer killed at the worst moment: right after the domain
// file took its new text, before anything else of the write happened. No
// older change waiting beside the file may win over the one the file holds.
// The test program is one of its own: it puts itself between the writer and
// the C library's rename, which no other test should meet.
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

    const pid_t writer = fork();
    if (writer == 0)
    {
        killAfterRenameTo = "/com.tallowmere.json";
        TLMPrefs store ("");
        store["DarkMode"] = 2;
        std::exit (0); // not reached: the write ends the process
    }
    int status = 0;
    waitpid (writer, &status, 0);
    ASSERT_TRUE (WIFSIGNALED (status)) << "the writer was not stopped at the rename";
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
