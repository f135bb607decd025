// Preference changes that wait beside their file (it is locked past unload,
// or larger than its readers accept): none is lost or applied out of the
// order in which it was made, across processes; nothing waits beside an
// entry that is not a file; and no reader is held up by what lies there.
#include "PreferenceLocks.h"
#include "PresetTestSupport.h"

#include "TLMPrefs.h"

#include "os/PendingPreferences.h"
#include "os/PreferenceStore.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/mman.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>

using namespace PresetTest;
using PreferenceLocks::HeldLock;
using PreferenceLocks::pendingFilesOf;

namespace
{
// A domain file over the readers' limit: another product's large key.
void writeLargeDomain (const std::string& file)
{
    writeFile (file, nlohmann::json ({ { "Other", std::string (1u << 20, 'x') } }).dump());
}

constexpr std::int64_t kHour = 3600ll * 1000000000ll;

// How much time the test has let pass, shared by the processes it forks,
// which read it at once: a shared anonymous page, which fork does not copy,
// mapped before any test runs.
std::atomic<std::int64_t>& timePassed = *new (::mmap (nullptr, sizeof (std::atomic<std::int64_t>),
                                                      PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0))
                                            std::atomic<std::int64_t> (0);

// The clock of a process of these tests, wrong by `clockError`: a fixed
// start plus the time the test let pass, moving on a microsecond at each
// reading, as a clock moves between a reading and a change.
std::atomic<std::int64_t> clockError { 0 };
std::atomic<std::uint64_t> clockTicks { 0 };

std::uint64_t testClock()
{
    return (std::uint64_t) (1750000000ll * 1000000000ll + clockError + timePassed) + 1000 * ++clockTicks;
}

// Moves the clocks of every process of the test on by `time`.
void letTimePass (std::int64_t time)
{
    timePassed += time;
}

// Makes this process's clock the test clock, wrong by `error`.
void useClock (std::int64_t error)
{
    clockError = error;
    tlm::os::setChangeClock (&testClock);
}

// What a new process reads of `key` (an int), -1 when it is not there; with
// the test clock wrong by `error` when given.
int readInChild (const std::string& key, std::optional<std::int64_t> error = std::nullopt)
{
    int pipeEnds[2];
    if (::pipe (pipeEnds) != 0)
        return -2;
    const pid_t pid = fork();
    if (pid == 0)
    {
        if (error)
            useClock (*error);
        TLMPrefs store ("");
        auto handle = store[key];
        const int value = (int) handle;
        const int result = handle.valid ? value : -1;
        (void) ! ::write (pipeEnds[1], &result, sizeof (result));
        _exit (0);
    }
    ::close (pipeEnds[1]);
    int result = -2;
    if (::read (pipeEnds[0], &result, sizeof (result)) != (ssize_t) sizeof (result))
        result = -2;
    ::close (pipeEnds[0]);
    allSucceeded ({ pid });
    return result;
}

// Children that each set one key, released together: they wait on a pipe
// that the parent closes.
bool setAtOnce (const std::vector<std::pair<std::string, int>>& changes)
{
    int gate[2];
    if (::pipe (gate) != 0)
        return false;
    std::vector<pid_t> children;
    for (const auto& [key, value] : changes)
    {
        const pid_t pid = fork();
        if (pid == 0)
        {
            ::close (gate[1]);
            char byte;
            (void) ! ::read (gate[0], &byte, 1);
            {
                TLMPrefs store ("");
                store[key] = value;
            }
            std::exit (0);
        }
        children.push_back (pid);
    }
    ::close (gate[0]);
    ::close (gate[1]);
    return allSucceeded (children);
}

// Runs `body` in a child whose standard error goes to `log`.
bool runLogged (const std::string& log, const std::function<void()>& body)
{
    return finishesInChild ([&]() -> std::string {
        const int fd = ::open (log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2 (fd, 2);
        body();
        std::exit (0);
    });
}
} // namespace

// While the file is over the limit, two processes change two different
// preferences at the same moment: both changes survive, and neither brings
// back a value older than the other's.
TEST (PendingPreferences, TwoProcessesChangingAFileOverTheLimitLoseNothing)
{
    for (int round = 0; round < 40; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        TempHome home;
        const auto file = home.preferenceFile ("com.tallowmere");
        writeLargeDomain (file);
        ASSERT_TRUE (setAtOnce ({ { "DarkMode", 1 } }));
        ASSERT_TRUE (setAtOnce ({ { "DarkMode", 2 }, { "Tooltips", 5 } }));
        ASSERT_EQ (readInChild ("DarkMode"), 2);
        ASSERT_EQ (readInChild ("Tooltips"), 5);
        EXPECT_EQ (pendingFilesOf (file).size(), 1u) << "the changes beside the file pile up";
    }
}

// Two processes change one preference while another holds the lock past
// their unload: the one that changed it last wins, although its change was
// written down first.
TEST (PendingPreferences, ChangesApplyInTheOrderTheyWereMade)
{
    TempHome home;
    const auto file = home.preferenceFile ("com.tallowmere");
    writeFile (file, "{}");
    HeldLock held (file);

    int madeFirst[2], goOn[2];
    ASSERT_EQ (::pipe (madeFirst), 0);
    ASSERT_EQ (::pipe (goOn), 0);
    const pid_t early = fork();
    if (early == 0)
    {
        ::close (held.fd);
        {
            TLMPrefs store ("");
            store["DarkMode"] = 1;
        }
        (void) ! ::write (madeFirst[1], "x", 1);
        char byte;
        (void) ! ::read (goOn[0], &byte, 1);
        std::exit (0); // its change is written beside the file only now
    }
    char byte;
    ASSERT_EQ (::read (madeFirst[0], &byte, 1), 1);
    ASSERT_TRUE (finishesInChild ([&]() -> std::string {
        ::close (held.fd);
        {
            TLMPrefs store ("");
            store["DarkMode"] = 2;
        }
        std::exit (0);
    }));
    ASSERT_EQ (pendingFilesOf (file).size(), 1u);
    ASSERT_EQ (::write (goOn[1], "x", 1), 1);
    EXPECT_TRUE (allSucceeded ({ early }));
    ASSERT_EQ (pendingFilesOf (file).size(), 2u);

    EXPECT_EQ (readInChild ("DarkMode"), 2);
    held.release();
    ASSERT_TRUE (setAtOnce ({ { "Tooltips", 0 } }));
    EXPECT_EQ (nlohmann::json::parse (readFile (file)), nlohmann::json ({ { "DarkMode", 2 }, { "Tooltips", 0 } }));
    EXPECT_TRUE (pendingFilesOf (file).empty());
}

// A pipe, a folder or a link to a device at the preference path: the change
// cannot be kept anywhere, nothing is made beside the entry, and the log
// says the change is lost. So does a folder that is a link to nothing.
TEST (PendingPreferences, NothingIsKeptBesideAnEntryThatIsNotAFile)
{
    struct Case
    {
        const char* name;
        std::function<void (const std::string& file)> make;
        std::string logged;
    };
    const Case cases[] = {
        { "a pipe", [] (const std::string& file) { makePipe (file); }, "they are lost" },
        { "a folder", [] (const std::string& file) { fs::create_directories (file); }, "they are lost" },
        { "a link to a device",
          [] (const std::string& file) {
              fs::create_directories (fs::path (file).parent_path());
              fs::create_symlink ("/dev/zero", file);
          },
          "they are lost" },
        { "a folder that is a link to nothing",
          [] (const std::string& file) {
              const auto folder = fs::path (file).parent_path();
              fs::create_directories (folder.parent_path());
              fs::create_symlink (folder.string() + "-share/unmounted", folder);
          },
          "is not there" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempHome home;
        const auto file = home.preferenceFile ("com.tallowmere");
        c.make (file);
        const auto folder = fs::path (file).parent_path();
        const auto before = fs::exists (folder) ? filesIn (folder.string()) : std::vector<std::string>();
        const auto log = home.root + "/log";
        for (int unload = 0; unload < 2; ++unload)
            ASSERT_TRUE (runLogged (log, [] {
                TLMPrefs store ("");
                store["DarkMode"] = 1;
            }));
        EXPECT_EQ (fs::exists (folder) ? filesIn (folder.string()) : std::vector<std::string>(), before);
        const auto printed = readFile (log);
        EXPECT_NE (printed.find (c.logged), std::string::npos) << printed;
        EXPECT_NE (printed.find (folder.string()), std::string::npos) << printed;
    }
}

// Whatever stands where the preference file's lock goes and is not a
// regular file (a folder, any link, which is never followed): the log names
// that entry, says it is not a regular file and must be removed, and the
// change waits beside the file, where a new host reads it.
TEST (PendingPreferences, WhateverStandsWhereTheLockGoesIsNamedInTheLog)
{
    for (const auto& entry : oddEntries())
    {
        if (entry.name == std::string ("a pipe"))
            continue;
        SCOPED_TRACE (entry.name);
        TempHome home;
        const auto file = home.preferenceFile ("com.tallowmere");
        writeFile (file, R"({"DarkMode": 0})");
        const auto lock = tlm::os::SafeFileWriter (file, 1).lockPath();
        entry.make (lock, home.root);
        const auto before = entryAt (lock);
        const auto log = home.root + "/log";
        ASSERT_TRUE (runLogged (log, [] {
            TLMPrefs store ("");
            store["DarkMode"] = 1;
        }));
        const auto printed = readFile (log);
        EXPECT_NE (printed.find (lock + " is not a regular file"), std::string::npos) << printed;
        EXPECT_NE (printed.find ("removed"), std::string::npos) << printed;
        EXPECT_EQ (entryAt (lock), before);
        EXPECT_EQ (readFile (file), R"({"DarkMode": 0})");
        EXPECT_EQ (pendingFilesOf (file).size(), 1u);
        EXPECT_EQ (readInChild ("DarkMode"), 1);
    }
}

// Another program's leftovers beside the file: a pending file larger than
// any change, or one that does not parse, is never applied, and the writers
// remove them however many lie before the real ones; a reader takes only the
// newest of many. The older ones wait for the writers, which merge them
// without losing one.
TEST (PendingPreferences, ReadersTakeABoundedShareOfWhatWaitsBeside)
{
    TempHome home;
    const auto file = home.preferenceFile ("com.tallowmere");
    writeFile (file, "{}");
    const auto pendingPath = [&] (int n) {
        char name[64];
        std::snprintf (name, sizeof (name), ".pending-%020d-1", 1000 + n);
        return file + name;
    };
    const int junk = 5 * (int) tlm::os::PendingPreferences::maxFiles;
    for (int n = 0; n < junk; ++n)
        writeFile (pendingPath (n), "not json");
    // Folders named like ours, older and newer than everything: never ours.
    const int folders = 2 * (4 * (int) tlm::os::PendingPreferences::maxFiles + 2);
    for (int n = 0; n < folders; ++n)
        fs::create_directories (pendingPath (n % 2 == 0 ? -1 - n : 100000 + n));
    const int many = 3 * (int) tlm::os::PendingPreferences::maxFiles + 4;
    for (int n = junk; n < junk + many; ++n)
        writeFile (pendingPath (n), nlohmann::json ({ { "set", { { "Key" + std::to_string (n), n } } }, { "remove", nlohmann::json::array() } }).dump());
    const auto huge = nlohmann::json ({ { "set", { { "DarkMode", 7 }, { "Pad", std::string (100000, 'x') } } },
                                        { "remove", nlohmann::json::array() } })
                          .dump();
    writeFile (pendingPath (junk + many), huge);

    EXPECT_EQ (readInChild ("DarkMode"), -1) << "a pending file larger than any change was applied";
    EXPECT_EQ (readInChild ("Key" + std::to_string (junk + many - 1)), junk + many - 1);
    EXPECT_EQ (readInChild ("Key" + std::to_string (junk)), -1) << "a reader took more than its share";

    for (int write = 0; write < 12 && pendingFilesOf (file).size() > (std::size_t) folders; ++write)
        ASSERT_TRUE (setAtOnce ({ { "Tooltips", write } }));
    EXPECT_EQ (pendingFilesOf (file).size(), (std::size_t) folders) << "pending files are left, or folders went";
    const auto onDisk = nlohmann::json::parse (readFile (file));
    for (int n = junk; n < junk + many; ++n)
        EXPECT_EQ (onDisk.value ("Key" + std::to_string (n), -1), n);
    EXPECT_FALSE (onDisk.contains ("DarkMode"));
}

// Two processes change one preference while a third holds the lock; both
// keep trying in the background, and whichever gets the lock last, the
// change made last is the one that stays.
TEST (PendingPreferences, TheChangeMadeLastWinsWhicheverWritesLast)
{
    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        TempHome home;
        const auto file = home.preferenceFile ("com.tallowmere");
        writeFile (file, "{}");
        auto held = std::make_unique<HeldLock> (file);
        std::vector<pid_t> children;
        int made[2], release[2];
        ASSERT_EQ (::pipe (made), 0);
        ASSERT_EQ (::pipe (release), 0);
        for (const int value : { 1, 2 })
        {
            const pid_t pid = fork();
            if (pid == 0)
            {
                ::close (held->fd);
                ::close (release[1]);
                {
                    // The lock is held: the background writer takes the change over.
                    TLMPrefs store ("");
                    store["DarkMode"] = value;
                }
                (void) ! ::write (made[1], "x", 1);
                char byte;
                (void) ! ::read (release[0], &byte, 1);
                std::exit (0);
            }
            children.push_back (pid);
            char byte;
            ASSERT_EQ (::read (made[0], &byte, 1), 1); // the second change is made after the first
        }
        held.reset();
        ASSERT_TRUE (PreferenceLocks::landsOnDisk (file, { { "DarkMode", 2 } }));
        ::close (release[1]);
        EXPECT_TRUE (allSucceeded (children));
        EXPECT_EQ (nlohmann::json::parse (readFile (file)).value ("DarkMode", -1), 2);
        EXPECT_EQ (readInChild ("DarkMode"), 2);
    }
}

// Times from the future (a clock set right since, or a hostile file) never
// win over a change made after them. A change claiming a time later than its
// file was written counts as made then; a process that has read a change, or
// a change time kept beside the file, from the future stamps its own change
// of the preference later still, so that change wins, and so does the next.
TEST (PendingPreferences, TimesFromTheFutureNeverWinForEver)
{
    const auto now = (unsigned long long) std::chrono::duration_cast<std::chrono::nanoseconds> (
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const auto hour = 3600ull * 1000000000ull;
    struct Case
    {
        const char* name;
        unsigned long long stamp, made;
    };
    const Case cases[] = {
        { "a change made after its file was written", now - 1000000000ull, now + hour },
        { "a change made at the end of time", now - 1000000000ull, UINT64_MAX },
        { "a file written in the future", now + hour, now + hour },
        { "a file written at the end of the 64-bit clock", 18446744073709551615ull, UINT64_MAX },
        { "a change time kept beside the file in the future", 0, now + hour },
        { "a change time kept beside the file at the end of time", 0, UINT64_MAX },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempHome home;
        const auto file = home.preferenceFile ("com.tallowmere");
        writeFile (file, R"({"DarkMode": 0})");
        std::string error;
        if (c.stamp == 0)
            ASSERT_TRUE (tlm::os::writeChangeTimes (file, readFile (file), { { "DarkMode", c.made } }, error)) << error;
        else
        {
            char name[64];
            std::snprintf (name, sizeof (name), ".pending-%020llu-1", c.stamp);
            writeFile (file + name, nlohmann::json ({ { "set", { { "DarkMode", 1 } } },
                                                      { "remove", nlohmann::json::array() },
                                                      { "made", { { "DarkMode", c.made } } } })
                                        .dump());
        }
        ASSERT_TRUE (setAtOnce ({ { "DarkMode", 5 } }));
        EXPECT_EQ (nlohmann::json::parse (readFile (file)).value ("DarkMode", -1), 5);
        EXPECT_TRUE (pendingFilesOf (file).empty());
        ASSERT_TRUE (setAtOnce ({ { "DarkMode", 6 } }));
        EXPECT_EQ (readInChild ("DarkMode"), 6);
    }
}

// The change times kept beside the file count only for the text they name:
// times of another text (a writer killed before its file took it) count as
// none, and a change waiting beside the file applies over it however old it
// is. Times kept in the earlier form, without their text, count for the
// file there as they did, unless they lie in the future. A waiting change
// counts as made no later than its file was written (the time in its name),
// whatever time it claims.
TEST (PendingPreferences, ChangeTimesCountOnlyForTheTextTheyDescribe)
{
    constexpr std::uint64_t second = 1000000000ull, made = 1500000000ull * second;
    const auto timesPath = [] (const std::string& file) {
        return fs::path (file).parent_path().string() + "/.com.tallowmere.json.made";
    };
    struct Case
    {
        const char* name;
        std::function<void (const std::string& file)> keepTimes;
        int read;
        std::optional<std::uint64_t> claimed = std::nullopt; // the waiting change's own time
    };
    const auto keep = [=] (const std::string& file, const std::string& text) {
        std::string error;
        if (! tlm::os::writeChangeTimes (file, text, { { "DarkMode", made } }, error))
            throw std::runtime_error (error);
    };
    const auto keepEarlierForm = [=] (const std::string& file, std::uint64_t time) {
        writeFile (timesPath (file), nlohmann::json ({ { "DarkMode", time } }).dump());
    };
    const auto future = (std::uint64_t) std::chrono::duration_cast<std::chrono::nanoseconds> (
                            std::chrono::system_clock::now().time_since_epoch())
                            .count()
                        + 24 * (std::uint64_t) kHour;
    const Case cases[] = {
        { "times of the file", [&] (const std::string& file) { keep (file, readFile (file)); }, 0 },
        { "times of another text", [&] (const std::string& file) { keep (file, R"({"DarkMode": 2})"); }, 1 },
        { "times of a text one byte longer", [&] (const std::string& file) { keep (file, readFile (file) + " "); }, 1 },
        { "times in the earlier form", [&] (const std::string& file) { keepEarlierForm (file, made); }, 0 },
        { "times in the earlier form, from the future", [&] (const std::string& file) { keepEarlierForm (file, future); }, 1 },
        { "times of the file, and a waiting change claiming a later time than its file's",
          [&] (const std::string& file) { keep (file, readFile (file)); }, 0, made + 24 * (std::uint64_t) kHour },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempHome home;
        const auto file = home.preferenceFile ("com.tallowmere");
        writeFile (file, R"({"DarkMode": 0})");
        char name[64];
        std::snprintf (name, sizeof (name), ".pending-%020llu-1", (unsigned long long) (made - second));
        auto waiting = nlohmann::json ({ { "set", { { "DarkMode", 1 } } }, { "remove", nlohmann::json::array() } });
        if (c.claimed)
            waiting["made"] = { { "DarkMode", *c.claimed } };
        writeFile (file + name, waiting.dump());
        c.keepTimes (file);
        EXPECT_EQ (readInChild ("DarkMode"), c.read);
        ASSERT_TRUE (setAtOnce ({ { "Tooltips", 0 } }));
        EXPECT_EQ (nlohmann::json::parse (readFile (file)).value ("DarkMode", -1), c.read);
        EXPECT_TRUE (pendingFilesOf (file).empty());
    }
}

// Clocks that disagree (a clock set right between two hosts' changes): a
// change made by a process that has read another change of the preference
// wins over it, and the process reports it written, whatever either clock
// says; every new host reads it, whatever its clock. The first change waits
// beside the file (another process holds the lock, or the file is over the
// readers' limit) or is in it; the second is made by a process whose clock
// is behind the first's, or jumps back between its reading and its change.
TEST (PendingPreferences, AChangeMadeAfterSeeingAnotherWinsWhateverTheClocks)
{
    struct Case
    {
        const char* name;
        bool large, lockHeld;
        std::int64_t firstClock, secondClock, jumpBeforeChange = 0;
    };
    const Case cases[] = {
        { "beside the file, from a clock an hour ahead", false, true, kHour, 0 },
        { "beside a large file, then a clock an hour behind", true, false, 0, -kHour },
        { "beside a large file, from a clock an hour ahead", true, false, kHour, 0 },
        { "in the file, from a clock an hour ahead", false, false, kHour, 0 },
        { "beside the file, then a clock an hour behind", false, true, 0, -kHour },
        { "in the file, then the reader's clock jumps back an hour", false, false, 0, 0, -kHour },
        { "in the file from a clock an hour ahead, then the reader's clock jumps back", false, false, kHour, 0, -2 * kHour },
        { "beside a large file from a clock an hour ahead, then the reader's clock jumps back", true, false, kHour, 0, -kHour },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempHome home;
        const auto file = home.preferenceFile ("com.tallowmere");
        if (c.large)
            writeLargeDomain (file);
        else
            writeFile (file, R"({"DarkMode": 0})");
        {
            std::optional<HeldLock> held;
            if (c.lockHeld)
                held.emplace (file);
            ASSERT_TRUE (finishesInChild ([&]() -> std::string {
                if (held)
                    ::close (held->fd);
                useClock (c.firstClock);
                {
                    TLMPrefs store ("");
                    store["DarkMode"] = 1;
                }
                std::exit (0);
            }));
        }
        ASSERT_EQ (pendingFilesOf (file).size(), c.large || c.lockHeld ? 1u : 0u);

        EXPECT_TRUE (finishesInChild ([&]() -> std::string {
            useClock (c.secondClock);
            TLMPrefs store ("");
            if ((int) store["DarkMode"] != 1)
                return "the second process does not read the first change";
            clockError += c.jumpBeforeChange;
            store["DarkMode"] = 2;
            if (! tlm::os::preferences::synchronise ("com.tallowmere"))
                return "the change is not reported written";
            const int shown = (int) store["DarkMode"];
            if (shown != 2)
                return "the process now shows " + std::to_string (shown);
            // Another change of the same process keeps the first.
            store["Tooltips"] = 7;
            return tlm::os::preferences::synchronise ("com.tallowmere") ? std::string() : "the next change is not written";
        }));
        for (const auto clock : { std::int64_t (0), kHour, -kHour })
        {
            EXPECT_EQ (readInChild ("DarkMode", clock), 2) << "a new host whose clock is off by " << clock;
            EXPECT_EQ (readInChild ("Tooltips", clock), 7) << "a new host whose clock is off by " << clock;
        }
    }
}

// A process whose clock was an hour ahead changed a preference; two hosts
// with right clocks then read that change, and neither sees the other's: the
// one that changes the preference later wins, however many changes the
// other made, in the file or while another process holds its lock past
// both unloads. (Each change comes after the time read from the future, and
// goes on with its own clock from there.)
TEST (PendingPreferences, ChangesThatNeverSawEachOtherFollowTheirClocksAfterOneAhead)
{
    for (const bool lockHeld : { false, true })
    {
        SCOPED_TRACE (lockHeld ? "another process holds the lock" : "the lock is free");
        TempHome home;
        const auto file = home.preferenceFile ("com.tallowmere");
        writeFile (file, R"({"DarkMode": 0})");
        ASSERT_TRUE (finishesInChild ([&]() -> std::string {
            useClock (kHour);
            {
                TLMPrefs store ("");
                store["DarkMode"] = 1;
            }
            std::exit (0);
        }));
        ASSERT_EQ (nlohmann::json::parse (readFile (file)).value ("DarkMode", -1), 1);

        std::optional<HeldLock> held;
        if (lockHeld)
            held.emplace (file);
        // The later host reads first, and changes the preference last.
        int loaded[2], go[2];
        ASSERT_EQ (::pipe (loaded), 0);
        ASSERT_EQ (::pipe (go), 0);
        const pid_t later = fork();
        if (later == 0)
        {
            if (held)
                ::close (held->fd);
            useClock (0);
            bool fine = false;
            {
                TLMPrefs store ("");
                fine = (int) store["DarkMode"] == 1;
                (void) ! ::write (loaded[1], "x", 1);
                char byte;
                (void) ! ::read (go[0], &byte, 1);
                store["DarkMode"] = 2;
                if (! held)
                    fine = fine && tlm::os::preferences::synchronise ("com.tallowmere") && (int) store["DarkMode"] == 2;
            }
            std::exit (fine ? 0 : 1);
        }
        char byte;
        ASSERT_EQ (::read (loaded[0], &byte, 1), 1);
        letTimePass (1000000000ll);
        ASSERT_TRUE (finishesInChild ([&]() -> std::string {
            if (held)
                ::close (held->fd);
            useClock (0);
            for (const int value : { 5, 6, 3 })
            {
                TLMPrefs store ("");
                store["DarkMode"] = value;
            }
            std::exit (0);
        }));
        letTimePass (1000000000ll);
        ASSERT_EQ (::write (go[1], "x", 1), 1);
        EXPECT_TRUE (allSucceeded ({ later })) << "the later host does not keep its change";
        held.reset();
        EXPECT_EQ (readInChild ("DarkMode"), 2);
        EXPECT_EQ (readInChild ("DarkMode", kHour), 2);
        for (const int end : { loaded[0], loaded[1], go[0], go[1] })
            ::close (end);
    }
}

// While the file is over the limit, a process whose clock is an hour behind
// changes a preference after another process changed it unseen: the other
// change, the later by the clocks, wins, and the slow process then shows
// what every new host reads, not its own lost value.
TEST (PendingPreferences, OverTheLimitAProcessShowsTheChangeThatWon)
{
    TempHome home;
    const auto file = home.preferenceFile ("com.tallowmere");
    writeLargeDomain (file);
    int loaded[2], go[2], shown[2];
    ASSERT_EQ (::pipe (loaded), 0);
    ASSERT_EQ (::pipe (go), 0);
    ASSERT_EQ (::pipe (shown), 0);
    const pid_t slow = fork();
    if (slow == 0)
    {
        useClock (-kHour);
        int value = -2;
        {
            TLMPrefs store ("");
            (void) (int) store["DarkMode"];
            (void) ! ::write (loaded[1], "x", 1);
            char byte;
            (void) ! ::read (go[0], &byte, 1);
            store["DarkMode"] = 3;
            if (tlm::os::preferences::synchronise ("com.tallowmere"))
                value = (int) store["DarkMode"];
        }
        (void) ! ::write (shown[1], &value, sizeof (value));
        std::exit (0);
    }
    char byte;
    ASSERT_EQ (::read (loaded[0], &byte, 1), 1);
    ASSERT_TRUE (finishesInChild ([&]() -> std::string {
        useClock (0);
        {
            TLMPrefs store ("");
            store["DarkMode"] = 2;
        }
        std::exit (0);
    }));
    ASSERT_EQ (::write (go[1], "x", 1), 1);
    int value = -2;
    ASSERT_EQ (::read (shown[0], &value, sizeof (value)), (ssize_t) sizeof (value));
    EXPECT_TRUE (allSucceeded ({ slow }));
    EXPECT_EQ (readInChild ("DarkMode"), 2);
    EXPECT_EQ (value, 2) << "the slow process shows its own lost change";
    for (const int end : { loaded[0], loaded[1], go[0], go[1], shown[0], shown[1] })
        ::close (end);
}

// A process reads a change stamped by a clock an hour ahead and changes the
// preference; its own clock is then set back an hour, and it changes the
// preference ten times more: its changes keep the lead they took and
// gather no more. Once that hour has
// passed, a host that was open all along and never read any of them
// changes the preference last, and its change wins.
TEST (PendingPreferences, AClockSetBackNeverPushesChangesFurtherAhead)
{
    TempHome home;
    const auto file = home.preferenceFile ("com.tallowmere");
    writeFile (file, R"({"DarkMode": 0})");
    int loaded[2], go[2];
    ASSERT_EQ (::pipe (loaded), 0);
    ASSERT_EQ (::pipe (go), 0);
    const pid_t early = fork();
    if (early == 0)
    {
        useClock (0);
        bool fine = false;
        {
            TLMPrefs store ("");
            (void) (int) store["DarkMode"];
            (void) ! ::write (loaded[1], "x", 1);
            char byte;
            (void) ! ::read (go[0], &byte, 1);
            store["DarkMode"] = 9;
            fine = tlm::os::preferences::synchronise ("com.tallowmere");
        }
        std::exit (fine ? 0 : 1);
    }
    char byte;
    ASSERT_EQ (::read (loaded[0], &byte, 1), 1);
    ASSERT_TRUE (finishesInChild ([&]() -> std::string {
        useClock (kHour);
        {
            TLMPrefs store ("");
            store["DarkMode"] = 1;
        }
        std::exit (0);
    }));
    ASSERT_TRUE (finishesInChild ([&]() -> std::string {
        useClock (0);
        TLMPrefs store ("");
        if ((int) store["DarkMode"] != 1)
            return "the change from the clock ahead is not read";
        for (int value = 2; value <= 12; ++value)
        {
            if (value == 3)
                clockError -= kHour;
            store["DarkMode"] = value;
            if (! tlm::os::preferences::synchronise ("com.tallowmere"))
                return "a change is not written";
        }
        return std::string();
    }));
    letTimePass (3 * kHour);
    ASSERT_EQ (::write (go[1], "x", 1), 1);
    EXPECT_TRUE (allSucceeded ({ early }));
    EXPECT_EQ (readInChild ("DarkMode"), 9) << "changes from a clock set back ran ahead of the hour they took";
    for (const int end : { loaded[0], loaded[1], go[0], go[1] })
        ::close (end);
}
