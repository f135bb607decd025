// The preference store: typed keys in per-application domains, one JSON file
// per domain, merged under a lock so that instances and products sharing a
// domain keep each other's keys.
#include "PreferenceLocks.h"
#include "PresetTestSupport.h"

#include "TLMPrefs.h"

#include "os/PreferenceStore.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <signal.h>

using namespace PresetTest;

namespace
{
nlohmann::json domainOnDisk (const TempHome& home, const std::string& domain)
{
    return nlohmann::json::parse (readFile (home.preferenceFile (domain)));
}

/** Whether every thread of this process but the calling one waits on a futex
    (a lock or a condition variable), sleeps (a sanitizer's own threads) or is
    gone: the background writer, which no longer sleeps once its change has
    landed, has settled. False after a minute. */
bool otherThreadsSettled()
{
    const auto self = std::to_string (gettid());
    const auto waiting = [] (const std::string& call) {
        return call.rfind ("202 ", 0) == 0 || call.rfind ("35 ", 0) == 0 || call.rfind ("230 ", 0) == 0;
    };
    for (int i = 0; i < 6000; ++i)
    {
        bool settled = true;
        for (const auto& task : fs::directory_iterator ("/proc/self/task"))
            if (task.path().filename() != self)
                settled = settled && waiting (readFile (task.path().string() + "/syscall"));
        if (settled)
            return true;
        usleep (10000);
    }
    return false;
}

/** Forks a process that runs `body` and then exit() (static destructors
    included); false when it has not ended `seconds` later, in which case it
    is killed. */
bool exitsWithin (unsigned seconds, const std::function<void()>& body)
{
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0)
    {
        body();
        std::exit (0);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (seconds);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (waitpid (pid, nullptr, WNOHANG) == pid)
            return true;
        usleep (10000);
    }
    ::kill (pid, SIGKILL);
    waitpid (pid, nullptr, 0);
    return false;
}
} // namespace

TEST (PreferenceStore, DomainNames)
{
    TempHome home;
    EXPECT_EQ (TLMPrefs ("0029").applicationId, "com.tallowmere.0029");
    EXPECT_EQ (TLMPrefs ("").applicationId, "com.tallowmere");
    EXPECT_EQ (tlm::os::preferences::domainFile ("com.tallowmere"), home.preferenceFile ("com.tallowmere"));
    EXPECT_EQ (tlm::os::preferences::domainFile ("../escape"), "");
    EXPECT_EQ (tlm::os::preferences::domainFile ("a/b"), "");

    const auto handle = TLMPrefs ("0029")["UIScale"];
    EXPECT_EQ (handle.key, "UIScale");
    EXPECT_EQ (handle.applicationId, "com.tallowmere.0029");
    EXPECT_FALSE (handle.valid);
}

TEST (PreferenceStore, TypedValuesSurviveTheStoreAndReachTheDisk)
{
    TempHome home;
    {
        TLMPrefs store ("0029");
        auto count = store["Count"];
        count = 42;
        EXPECT_TRUE (count.valid);
        store["Name"] = std::string ("Hebrew \xd7\xa2");
        store["Negative"] = -7;
        EXPECT_FALSE (fs::exists (home.preferenceFile ("com.tallowmere.0029"))) << "nothing is written before synchronising";
    }
    EXPECT_EQ (domainOnDisk (home, "com.tallowmere.0029"),
               nlohmann::json ({ { "Count", 42 }, { "Name", "Hebrew \xd7\xa2" }, { "Negative", -7 } }));

    TLMPrefs again ("0029");
    auto count = again["Count"];
    EXPECT_EQ ((int) count, 42);
    EXPECT_TRUE (count.valid);
    auto name = again["Name"];
    EXPECT_EQ ((std::string) name, "Hebrew \xd7\xa2");
    EXPECT_TRUE (name.valid);
    auto negative = again["Negative"];
    EXPECT_EQ ((int) negative, -7);
}

TEST (PreferenceStore, ReadsOfAnotherTypeComeBackInvalid)
{
    TempHome home;
    writeFile (home.preferenceFile ("com.tallowmere"),
               R"({"Int": 3, "Text": "abc", "Fraction": 1.5, "Huge": 4294967296, "Bool": true, "Long": ")"
                   + std::string (8192, 'x') + R"(", "Fits": ")" + std::string (8191, 'y') + "\"}");
    TLMPrefs store ("");

    struct IntCase
    {
        const char* key;
        int expected;
        bool valid;
    };
    for (const auto& c : { IntCase { "Int", 3, true }, IntCase { "Text", 0, false }, IntCase { "Missing", 0, false },
                           IntCase { "Fraction", 1, false }, IntCase { "Bool", 0, false } })
    {
        SCOPED_TRACE (c.key);
        auto handle = store[c.key];
        EXPECT_EQ ((int) handle, c.expected);
        EXPECT_EQ (handle.valid, c.valid);
    }
    auto huge = store["Huge"];
    (void) (int) huge;
    EXPECT_FALSE (huge.valid);

    struct TextCase
    {
        const char* key;
        std::string expected;
        bool valid;
    };
    for (const auto& c : { TextCase { "Text", "abc", true }, TextCase { "Int", "", false },
                           TextCase { "Missing", "", false }, TextCase { "Long", "", true },
                           TextCase { "Fits", std::string (8191, 'y'), true } })
    {
        SCOPED_TRACE (c.key);
        auto handle = store[c.key];
        EXPECT_EQ ((std::string) handle, c.expected);
        EXPECT_EQ (handle.valid, c.valid);
    }
}

TEST (PreferenceStore, TextThatIsNotUtf8RemovesTheKey)
{
    TempHome home;
    {
        TLMPrefs store ("");
        store["Language"] = std::string ("English");
    }
    {
        TLMPrefs store ("");
        store["Language"] = std::string ("\xff\xfe");
    }
    EXPECT_EQ (domainOnDisk (home, "com.tallowmere"), nlohmann::json::object());
}

// A domain file larger than the reader accepts would read as corrupt at the
// next load: such a write is refused and the file stays as it was.
TEST (PreferenceStore, AWritePastTheReadersLimitIsRefused)
{
    TempHome home;
    {
        TLMPrefs store ("");
        store["DarkMode"] = 1;
    }
    const auto before = readFile (home.preferenceFile ("com.tallowmere"));

    TLMPrefs store ("");
    store["Huge"] = std::string (2u << 20, 'x');
    EXPECT_FALSE (tlm::os::preferences::synchronise (store.applicationId));
    EXPECT_EQ (readFile (home.preferenceFile ("com.tallowmere")), before);
}

using PreferenceLocks::HeldLock;
using PreferenceLocks::pendingFilesOf;
using PreferenceLocks::landsOnDisk;

// Another process holds the file's lock for longer than a write takes: the
// change stays in memory, it is not on disk while the lock is held, and it
// lands once the lock is released. (In a child process, so that its
// background writer stays out of the other cases' processes.)
TEST (PreferenceStore, AChangeMadeWhileTheFileIsLockedLandsOnceItIsFree)
{
    TempHome home;
    const auto file = home.preferenceFile ("com.tallowmere");
    {
        TLMPrefs store ("");
        store["DarkMode"] = 1;
    }
    const auto before = readFile (file);

    EXPECT_TRUE (finishesInChild ([&]() -> std::string {
        HeldLock held (file);
        {
            TLMPrefs store ("");
            store["DarkMode"] = 0;
            store["Tooltips"] = 0;
        }
        if (tlm::os::preferences::synchronise ("com.tallowmere"))
            return "reported as written while the lock is held";
        if (readFile (file) != before)
            return "written while the lock is held";
        TLMPrefs reader ("");
        if ((int) reader["DarkMode"] != 0)
            return "the change is not kept in memory";
        held.release();
        if (! landsOnDisk (file, { { "DarkMode", 0 }, { "Tooltips", 0 } }))
            return "the change did not land once the lock was free";
        return {};
    }));
}

// A process that ends while its change is still pending writes it as it ends,
// once the lock is free.
TEST (PreferenceStore, PendingChangesAreWrittenWhenTheProcessEnds)
{
    TempHome home;
    const auto file = home.preferenceFile ("com.tallowmere");
    int toParent[2], toChild[2];
    ASSERT_EQ (pipe (toParent), 0);
    ASSERT_EQ (pipe (toChild), 0);
    HeldLock held (file);

    const pid_t pid = fork();
    ASSERT_GE (pid, 0);
    if (pid == 0)
    {
        ::close (held.fd); // the lock stays with the parent
        {
            TLMPrefs store ("");
            store["Metering"] = 0;
        }
        char go = 0;
        if (::write (toParent[1], "s", 1) != 1 || ::read (toChild[0], &go, 1) != 1)
            _exit (2);
        std::exit (0);
    }
    char set = 0;
    ASSERT_EQ (::read (toParent[0], &set, 1), 1);
    held.release();
    ASSERT_EQ (::write (toChild[1], "g", 1), 1);
    EXPECT_TRUE (allSucceeded ({ pid }));
    EXPECT_TRUE (landsOnDisk (file, { { "Metering", 0 } }));
    for (const int fd : { toParent[0], toParent[1], toChild[0], toChild[1] })
        ::close (fd);
}

// A host may fork a process that ends without running anything else: the
// changes pending at the fork are the parent's to write. Were the forked
// process to write them as it ends, it could put back a value the parent has
// changed since.
TEST (PreferenceStore, AForkedProcessLeavesThePendingChangesToTheParent)
{
    TempHome home;
    const auto file = home.preferenceFile ("com.tallowmere");
    makePipe (file); // never replaced: the change stays pending
    {
        TLMPrefs store ("");
        store["DarkMode"] = 0;
    }
    EXPECT_TRUE (finishesInChild ([&]() -> std::string {
        ::unlink (file.c_str()); // from now on a write would succeed
        std::exit (0);
    }));
    EXPECT_FALSE (fs::exists (file)) << "the forked process wrote the parent's change";
    EXPECT_TRUE (tlm::os::preferences::synchronise ("com.tallowmere"));
    EXPECT_EQ (domainOnDisk (home, "com.tallowmere").at ("DarkMode"), 0);
}

// A host may fork a helper process after a preference write had to wait for
// another process's lock, its background writer then idle. The forked process
// has none of the parent's threads and must never wait for one of them, not
// even as it ends.
TEST (PreferenceStore, AForkedProcessEndsAfterAWriteWaitedForTheLock)
{
    TempHome home;
    const auto file = home.preferenceFile ("com.tallowmere");
    EXPECT_TRUE (finishesInChild ([&]() -> std::string {
        HeldLock held (file);
        {
            TLMPrefs store ("");
            store["DarkMode"] = 0;
        }
        held.release();
        if (! landsOnDisk (file, { { "DarkMode", 0 } }))
            return "the change did not land once the lock was free";
        if (! otherThreadsSettled())
            return "the background writer never settled";
        if (! exitsWithin (10, [] {}))
            return "the forked process hung as it ended";
        if (! exitsWithin (10, [] {
                TLMPrefs store ("");
                store["Tooltips"] = 0;
            }))
            return "the forked process that wrote a preference hung as it ended";
        return {};
    }));
}

// Another process holds the lock for longer than this process lives (a hung
// host, a backup tool): what is still pending as the plug-in goes away is kept
// beside the file, where every later reader sees it and the next writer,
// once the lock is free, merges it into the file.
TEST (PreferenceStore, AChangeStillLockedOutAtUnloadIsKeptForTheNextWriter)
{
    TempHome home;
    const auto file = home.preferenceFile ("com.tallowmere");
    writeFile (file, R"({"Other": "kept"})");
    const auto before = readFile (file);
    HeldLock held (file);
    ASSERT_TRUE (finishesInChild ([&]() -> std::string {
        ::close (held.fd); // the lock stays with the parent
        {
            TLMPrefs store ("");
            store["DarkMode"] = 1;
            store["Language"] = std::string ("Korean");
        }
        std::exit (0);
    }));
    EXPECT_EQ (readFile (file), before) << "written while the lock is held";
    EXPECT_EQ (pendingFilesOf (file).size(), 1u);

    EXPECT_TRUE (finishesInChild ([&]() -> std::string {
        ::close (held.fd);
        TLMPrefs store ("");
        auto dark = store["DarkMode"];
        if ((int) dark != 1 || ! dark.valid || (std::string) store["Language"] != "Korean")
            return "a later process does not see the change";
        return {};
    }));

    held.release();
    EXPECT_TRUE (finishesInChild ([&]() -> std::string {
        TLMPrefs store ("");
        store["Tooltips"] = 0;
        return {};
    }));
    EXPECT_EQ (domainOnDisk (home, "com.tallowmere"),
               nlohmann::json ({ { "Other", "kept" }, { "DarkMode", 1 }, { "Language", "Korean" }, { "Tooltips", 0 } }));
    EXPECT_TRUE (pendingFilesOf (file).empty()) << "merged changes are kept beside the file";
}

// Another product stored a key that makes the shared file larger than this
// reader accepts. Its file is never touched: the changes are kept beside it
// (one file however many changes), every later reader sees them, and they
// merge into the file once it is back within the limit.
TEST (PreferenceStore, ChangesToAFileOverTheLimitAreKeptBesideIt)
{
    TempHome home;
    const auto file = home.preferenceFile ("com.tallowmere");
    const auto large = nlohmann::json ({ { "Other", std::string (1u << 20, 'x') }, { "DarkMode", 2 } }).dump();
    writeFile (file, large);

    ASSERT_TRUE (finishesInChild ([&]() -> std::string {
        {
            TLMPrefs store ("");
            store["DarkMode"] = 1;
        }
        {
            TLMPrefs store ("");
            store["Tooltips"] = 0;
        }
        TLMPrefs store ("");
        store["Language"] = std::string ("Korean");
        return {};
    }));
    EXPECT_TRUE (readFile (file) == large) << "the other product's file was changed";
    EXPECT_EQ (pendingFilesOf (file).size(), 1u);

    EXPECT_TRUE (finishesInChild ([&]() -> std::string {
        TLMPrefs store ("");
        auto dark = store["DarkMode"];
        if ((int) dark != 1 || ! dark.valid || (int) store["Tooltips"] != 0 || (std::string) store["Language"] != "Korean")
            return "a later process does not see the changes";
        return {};
    }));

    writeFile (file, R"({"Other": "smaller"})");
    EXPECT_TRUE (finishesInChild ([&]() -> std::string {
        TLMPrefs store ("");
        store["Metering"] = 0;
        return {};
    }));
    EXPECT_EQ (domainOnDisk (home, "com.tallowmere"),
               nlohmann::json ({ { "Other", "smaller" }, { "DarkMode", 1 }, { "Tooltips", 0 }, { "Language", "Korean" },
                                 { "Metering", 0 } }));
    EXPECT_TRUE (pendingFilesOf (file).empty());
}

TEST (PreferenceStore, ProcessesSharingADomainKeepEachOthersKeys)
{
    TempHome home;
    writeFile (home.preferenceFile ("com.tallowmere"), R"({"Existing": 1})");

    std::vector<pid_t> children;
    for (int p = 0; p < 3; ++p)
    {
        const pid_t pid = fork();
        ASSERT_GE (pid, 0);
        if (pid == 0)
        {
            for (int k = 0; k < 10; ++k)
            {
                TLMPrefs store ("");
                store["Key" + std::to_string (p) + "-" + std::to_string (k)] = k;
            }
            // A change that met another process's lock is written in the
            // background, and at the latest when the process ends.
            std::exit (0);
        }
        children.push_back (pid);
    }
    EXPECT_TRUE (allSucceeded (children));
    // On a loaded machine a change may still wait beside the file (its
    // process's last attempt met another's lock for a whole second): the
    // next writer merges it.
    EXPECT_TRUE (finishesInChild ([]() -> std::string {
        TLMPrefs store ("");
        store["Last"] = 1;
        return {};
    }));

    const auto domain = domainOnDisk (home, "com.tallowmere");
    EXPECT_EQ (domain.size(), 32u);
    EXPECT_EQ (domain.at ("Existing"), 1);
    EXPECT_EQ (domain.at ("Key2-9"), 9);
}

TEST (PreferenceStore, CorruptFileReadsEmptyAndIsKeptAside)
{
    for (const std::string& corrupt : { std::string ("{\"DarkMode\": 1,"), std::string ("[1, 2]"),
                                        std::string (100000, '[') })
    {
        TempHome home;
        const auto file = home.preferenceFile ("com.tallowmere");
        writeFile (file, corrupt);
        {
            TLMPrefs store ("");
            auto dark = store["DarkMode"];
            EXPECT_EQ ((int) dark, 0);
            EXPECT_FALSE (dark.valid);
            store["DarkMode"] = 2;
        }
        EXPECT_EQ (domainOnDisk (home, "com.tallowmere"), nlohmann::json ({ { "DarkMode", 2 } }));

        int aside = 0;
        for (const auto& entry : fs::directory_iterator (fs::path (file).parent_path()))
            if (entry.path().filename().string().rfind ("com.tallowmere.json.corrupt-", 0) == 0)
            {
                ++aside;
                EXPECT_EQ (readFile (entry.path().string()), corrupt);
            }
        EXPECT_EQ (aside, 1);
    }
}

// Whatever stands where the preference file's backup goes and is not a
// regular file (a link to /dev/null, to a folder, to nothing, to a file; a
// pipe, a folder): each change is written without a backup, synchronise()
// says so, nothing is left waiting beside the file at unload however many
// processes change it, and the entry stays as it was.
TEST (PreferenceStore, WhateverStandsWhereTheBackupGoesNeverStopsAChange)
{
    for (const auto& entry : oddEntries())
    {
        SCOPED_TRACE (entry.name);
        TempHome home;
        const auto file = home.preferenceFile ("com.tallowmere");
        writeFile (file, R"({"Other": "kept"})");
        entry.make (file + ".bak", home.root);
        const auto before = entryAt (file + ".bak");
        for (int change = 1; change <= 3; ++change)
            ASSERT_TRUE (finishesInChild ([&]() -> std::string {
                tlm::os::preferences::setValue ("DarkMode", change, "com.tallowmere");
                if (! tlm::os::preferences::synchronise ("com.tallowmere"))
                    return "synchronise() reports a failure";
                std::exit (0); // unloads the store
            }));
        EXPECT_EQ (domainOnDisk (home, "com.tallowmere"), nlohmann::json ({ { "Other", "kept" }, { "DarkMode", 3 } }));
        EXPECT_TRUE (PreferenceLocks::pendingFilesOf (file).empty()) << "changes pile up beside the file";
        EXPECT_EQ (entryAt (file + ".bak"), before);
    }
}
