// The one writer of every file the plug-in rewrites: the previous version
// survives every failure, is kept as ".bak", and concurrent writers never drop
// each other's changes.
#include "PresetTestSupport.h"

#include "os/Log.h"
#include "os/SafeFileWriter.h"
#include "os/UntrustedJson.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <string>
#include <vector>

using namespace PresetTest;
using tlm::os::SafeFileWriter;

namespace
{
// The size limit of the files in these tests.
constexpr std::size_t kLimit = 1u << 20;

SafeFileWriter::Change replaceWith (const std::string& text)
{
    return [text] (const std::optional<std::string>&) {
        return SafeFileWriter::Edit { SafeFileWriter::Edit::Replace, text, {} };
    };
}

// A disk that fills up: the first write call stores a few bytes, every later
// one fails with ENOSPC.
int writesSoFar = 0;
ssize_t fullDiskWrite (int fd, const void* data, std::size_t size)
{
    if (writesSoFar++ == 0)
        return ::write (fd, data, std::min<std::size_t> (size, 3));
    errno = ENOSPC;
    return -1;
}

int failingFsync (int)
{
    errno = EIO;
    return -1;
}
} // namespace

TEST (SafeFileWriter, ReplacesTheFileAndKeepsThePreviousVersion)
{
    TempHome home;
    const SafeFileWriter writer (home.root + "/deep/folder/file.json", kLimit);

    std::optional<std::string> seen = std::string ("unset");
    auto result = writer.change ([&] (const std::optional<std::string>& current) {
        seen = current;
        return SafeFileWriter::Edit { SafeFileWriter::Edit::Replace, "first", {} };
    });
    EXPECT_EQ (result.outcome, SafeFileWriter::Result::Written);
    EXPECT_FALSE (seen.has_value()) << "a missing file is handed over as no text";
    EXPECT_EQ (readFile (writer.path()), "first");
    EXPECT_FALSE (fs::exists (writer.backupPath()));

    result = writer.change ([&] (const std::optional<std::string>& current) {
        seen = current;
        return SafeFileWriter::Edit { SafeFileWriter::Edit::Replace, "second", {} };
    });
    EXPECT_EQ (result.outcome, SafeFileWriter::Result::Written);
    EXPECT_EQ (seen, std::optional<std::string> ("first"));
    EXPECT_EQ (readFile (writer.path()), "second");
    EXPECT_EQ (readFile (writer.backupPath()), "first");
    // No temporary file is left behind; the lock file is hidden.
    EXPECT_EQ (filesIn (home.root + "/deep/folder"),
               (std::vector<std::string> { ".file.json.lock", "file.json", "file.json.bak" }));
}

TEST (SafeFileWriter, ALinkedFileIsReplacedBehindTheLink)
{
    TempHome home;
    const auto real = home.root + "/synced/presets.json";
    const auto link = home.root + "/music/presets.json";
    writeFile (real, "old");
    fs::create_directories (home.root + "/music");
    fs::create_symlink (real, link);

    const SafeFileWriter writer (link, kLimit);
    ASSERT_EQ (writer.change (replaceWith ("new")).outcome, SafeFileWriter::Result::Written);
    EXPECT_TRUE (fs::is_symlink (link));
    EXPECT_EQ (readFile (link), "new");
    EXPECT_EQ (readFile (real + ".bak"), "old");
}

TEST (SafeFileWriter, FailedWritesLeaveTheOriginal)
{
    struct Case
    {
        const char* name;
        tlm::os::FileIo io;
    };
    for (const auto& c : { Case { "disk full", { &fullDiskWrite, &::fsync, &::link } },
                           Case { "fsync fails", { &::write, &failingFsync, &::link } } })
    {
        SCOPED_TRACE (c.name);
        TempHome home;
        const auto path = home.root + "/file.json";
        writeFile (path, "original");

        writesSoFar = 0;
        const SafeFileWriter writer (path, kLimit, c.io);
        const auto result = writer.change (replaceWith ("a new text that does not fit on the disk"));
        EXPECT_EQ (result.outcome, SafeFileWriter::Result::Failed);
        EXPECT_FALSE (result.message.empty());
        EXPECT_EQ (readFile (path), "original");
        for (const auto& name : filesIn (home.root))
            EXPECT_EQ (name.find (".tmp-"), std::string::npos) << name;
    }
}

TEST (SafeFileWriter, RefusedAndEmptyChangesLeaveTheFile)
{
    TempHome home;
    const auto path = home.root + "/file.json";
    writeFile (path, "original");
    const SafeFileWriter writer (path, kLimit);

    auto result = writer.change ([] (const std::optional<std::string>&) -> SafeFileWriter::Edit {
        throw std::runtime_error ("does not parse");
    });
    EXPECT_EQ (result.outcome, SafeFileWriter::Result::Refused);
    EXPECT_EQ (result.message, "does not parse");

    result = writer.change ([] (const std::optional<std::string>&) { return SafeFileWriter::Edit {}; });
    EXPECT_EQ (result.outcome, SafeFileWriter::Result::Unchanged);
    EXPECT_TRUE (result.succeeded());

    EXPECT_EQ (readFile (path), "original");
    EXPECT_FALSE (fs::exists (writer.backupPath()));
}

TEST (SafeFileWriter, ReadsWithinTheLimit)
{
    TempHome home;
    const auto path = home.root + "/file.json";
    writeFile (path, std::string (100, 'x'));

    EXPECT_EQ (tlm::os::readTextFile (path, 99).status, tlm::os::TextFile::TooLarge);
    EXPECT_EQ (tlm::os::readTextFile (path, 100).status, tlm::os::TextFile::Read);
    EXPECT_EQ (tlm::os::readTextFile (home.root + "/none", 100).status, tlm::os::TextFile::Missing);
}

// The writer and the readers share one limit: a file it writes is always
// one they read back, and a file past the limit is left alone.
TEST (SafeFileWriter, NeverWritesWhatItsReadersWouldRefuse)
{
    constexpr std::size_t limit = 99;
    struct Case
    {
        const char* name;
        std::string current, next;
        SafeFileWriter::Result::Outcome outcome;
    };
    for (const auto& c : { Case { "current file too large", std::string (100, 'x'), "small", SafeFileWriter::Result::TooLarge },
                           Case { "new text too large", "small", std::string (limit + 1, 'y'), SafeFileWriter::Result::TooLarge },
                           Case { "new text at the limit", "small", std::string (limit, 'y'), SafeFileWriter::Result::Written } })
    {
        SCOPED_TRACE (c.name);
        TempHome home;
        const auto path = home.root + "/file.json";
        writeFile (path, c.current);

        const SafeFileWriter writer (path, limit);
        const auto result = writer.change (replaceWith (c.next));
        EXPECT_EQ (result.outcome, c.outcome) << result.message;
        const auto read = tlm::os::readTextFile (path, limit);
        if (c.outcome == SafeFileWriter::Result::Written)
        {
            EXPECT_EQ (read.text, c.next);
            continue;
        }
        EXPECT_NE (result.message.find ("99 bytes"), std::string::npos) << result.message;
        EXPECT_EQ (readFile (path), c.current);
        EXPECT_EQ (filesIn (home.root), (std::vector<std::string> { ".file.json.lock", "file.json" }));
    }
}

// A pipe, a device or a folder at a data path reads as absent at once and is
// never replaced; opening a pipe for reading used to wait for a writer. One
// where the backup goes is not replaced either, and does not stop the change:
// the file is replaced without a backup (the log says so), rather than never
// again.
TEST (SafeFileWriter, NonRegularFilesReadAsAbsentAndAreNeverReplaced)
{
    TempHome home;
    const auto pipe = home.root + "/pipe.json";
    const auto mainFile = home.root + "/file.json";
    makePipe (pipe);
    makePipe (mainFile + ".bak");
    writeFile (mainFile, "original");

    EXPECT_TRUE (finishesInChild ([&]() -> std::string {
        for (const auto& path : { pipe, std::string ("/dev/null"), home.root })
            if (tlm::os::readTextFile (path, 100).status != tlm::os::TextFile::NotRegular)
                return path + " did not read as not regular";
        if (SafeFileWriter (pipe, kLimit).change (replaceWith ("new")).outcome != SafeFileWriter::Result::Failed)
            return "the pipe was replaced";
        if (SafeFileWriter (mainFile, kLimit).change (replaceWith ("new")).outcome != SafeFileWriter::Result::Written)
            return "a pipe where the backup goes stopped the change";
        return {};
    }));
    EXPECT_TRUE (isPipe (pipe));
    EXPECT_TRUE (isPipe (mainFile + ".bak"));
    EXPECT_EQ (readFile (mainFile), "new");
}

// A text set aside as not parsing never becomes the backup: the backup keeps
// the last version that parsed.
TEST (SafeFileWriter, SetAsideKeepsTheCurrentTextUnderANewName)
{
    TempHome home;
    const auto path = home.root + "/prefs.json";
    writeFile (path, "{ not json");
    writeFile (path + ".bak", "{\"good\": 1}");
    const SafeFileWriter writer (path, kLimit);

    const auto result = writer.change ([] (const std::optional<std::string>&) {
        return SafeFileWriter::Edit { SafeFileWriter::Edit::ReplaceAndSetAside, "{}", {} };
    });
    ASSERT_EQ (result.outcome, SafeFileWriter::Result::Written);
    EXPECT_EQ (readFile (path), "{}");
    EXPECT_EQ (readFile (path + ".bak"), "{\"good\": 1}");

    int asideCount = 0;
    for (const auto& name : filesIn (home.root))
        if (name.rfind ("prefs.json.corrupt-", 0) == 0)
        {
            ++asideCount;
            EXPECT_EQ (readFile (home.root + "/" + name), "{ not json");
        }
    EXPECT_EQ (asideCount, 1);
}

// A file larger than its readers read can be set aside, never made the
// backup; with hard links (no copy, whatever the size) and on a file system
// without them (a copy).
TEST (SafeFileWriter, AFileTooLargeToReadCanOnlyBeSetAside)
{
    const auto noLinks = [] (const char*, const char*) {
        errno = EPERM;
        return -1;
    };
    for (const auto& io : { tlm::os::FileIo::system(), tlm::os::FileIo { &::write, &::fsync, noLinks } })
    {
        SCOPED_TRACE (io.link == &::link ? "hard links" : "no hard links");
        TempHome home;
        const auto path = home.root + "/file.json";
        const std::string large (kLimit + 1, 'x');
        writeFile (path, large);
        const SafeFileWriter writer (path, kLimit, io);
        const auto editOf = [] (SafeFileWriter::Edit::Kind kind) {
            return [kind] (const SafeFileWriter::Current& current) {
                EXPECT_EQ (current.status, SafeFileWriter::Current::TooLarge);
                EXPECT_EQ (current.text, "");
                return SafeFileWriter::Edit { kind, "{}", "is too large" };
            };
        };

        EXPECT_EQ (writer.change (replaceWith ("{}")).outcome, SafeFileWriter::Result::TooLarge);
        EXPECT_EQ (writer.revise (editOf (SafeFileWriter::Edit::Replace)).outcome, SafeFileWriter::Result::TooLarge);
        EXPECT_TRUE (readFile (path) == large);

        ASSERT_EQ (writer.revise (editOf (SafeFileWriter::Edit::ReplaceAndSetAside)).outcome, SafeFileWriter::Result::Written);
        EXPECT_EQ (readFile (path), "{}");
        EXPECT_FALSE (fs::exists (path + ".bak"));
        const auto aside = setAsideCopies (path);
        ASSERT_EQ (aside.size(), 1u);
        EXPECT_TRUE (readFile (aside.front()) == large);
        for (const auto& name : filesIn (home.root))
            EXPECT_EQ (name.find (".tmp-"), std::string::npos) << name;
    }
}

// A writer killed in the middle of a change leaves its temporary files; the
// next change removes them, and so does a reader at load while no writer
// holds the lock. Files of other names are left alone.
TEST (SafeFileWriter, LeftoversOfKilledWritersAreRemoved)
{
    const std::vector<std::string> leftovers { ".file.json.tmp-Ab12Cd", ".file.json.bak.tmp-Zz99Yy",
                                               ".file.json.corrupt-1700000000.tmp-Qq11Ww",
                                               ".file.json.corrupt-1700000000-2.tmp-Rr22Tt" };
    const std::vector<std::string> others { ".file.json.lock", ".file.json.tmp-abc", ".other.json.tmp-abcdef",
                                            "file.json", "file.json.tmp-abcdef", ".file.json.tmp-abcdef.x",
                                            ".file.json.corrupt-.tmp-abcdef" };
    for (const bool byReader : { false, true })
    {
        SCOPED_TRACE (byReader ? "reader at load" : "next change");
        TempHome home;
        const auto path = home.root + "/file.json";
        const SafeFileWriter writer (path, kLimit);
        ASSERT_EQ (writer.change (replaceWith ("one")).outcome, SafeFileWriter::Result::Written);
        for (const auto& name : leftovers)
            writeFile (home.root + "/" + name, "partial");
        for (const auto& name : others)
            if (! fs::exists (home.root + "/" + name))
                writeFile (home.root + "/" + name, "other");

        if (byReader)
        {
            // While another writer holds the lock its temporary file may be
            // live: nothing is removed.
            const int held = ::open (writer.lockPath().c_str(), O_RDWR);
            ASSERT_EQ (flock (held, LOCK_EX), 0);
            writer.removeLeftovers();
            EXPECT_TRUE (fs::exists (home.root + "/" + leftovers.front()));
            ::close (held);
            writer.removeLeftovers();
        }
        else
        {
            ASSERT_EQ (writer.change (replaceWith ("two")).outcome, SafeFileWriter::Result::Written);
        }

        auto expected = others;
        if (! byReader)
            expected.push_back ("file.json.bak");
        std::sort (expected.begin(), expected.end());
        EXPECT_EQ (filesIn (home.root), expected);
    }
}

// Several processes add their own keys to one JSON file at the same time;
// the lock makes every read-change-write see the others' results.
TEST (SafeFileWriter, ConcurrentProcessesKeepEveryChange)
{
    TempHome home;
    const auto path = home.root + "/shared.json";
    constexpr int kProcesses = 4;
    constexpr int kChangesEach = 25;

    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p)
    {
        const pid_t pid = fork();
        ASSERT_GE (pid, 0);
        if (pid == 0)
        {
            const SafeFileWriter writer (path, kLimit);
            bool ok = true;
            for (int k = 0; k < kChangesEach; ++k)
            {
                const auto result = writer.change ([&] (const std::optional<std::string>& current) {
                    auto document = current ? nlohmann::json::parse (*current) : nlohmann::json::object();
                    document[std::to_string (p) + "-" + std::to_string (k)] = k;
                    return SafeFileWriter::Edit { SafeFileWriter::Edit::Replace, document.dump(), {} };
                });
                ok = ok && result.outcome == SafeFileWriter::Result::Written;
            }
            _exit (ok ? 0 : 1);
        }
        children.push_back (pid);
    }
    EXPECT_TRUE (allSucceeded (children));
    const auto document = nlohmann::json::parse (readFile (path));
    EXPECT_EQ (document.size(), (std::size_t) (kProcesses * kChangesEach));
}

TEST (UntrustedJson, RejectsTextBeyondItsLimits)
{
    EXPECT_EQ (tlm::os::jsonNestingDepth (R"({"a": [1, {"b": "[[[[{{"}], "c": {}})", 100), 3u);
    EXPECT_EQ (tlm::os::jsonNestingDepth (R"(["\"[[["])", 100), 1u);

    const std::string deep = std::string (100000, '[') + std::string (100000, ']');
    EXPECT_THROW (tlm::os::parseUntrustedJson (deep, 1u << 20, 64), std::runtime_error);
    EXPECT_THROW (tlm::os::parseUntrustedJson ("[1]", 2, 64), std::runtime_error);
    EXPECT_THROW (tlm::os::parseUntrustedJson ("[1] // comment", 100, 64), nlohmann::json::parse_error);
    EXPECT_EQ (tlm::os::parseUntrustedJson ("[[1]]", 100, 2), nlohmann::json::parse ("[[1]]"));
}

// A save killed after setting the file aside and before its rename leaves
// the copy: a second name of the file, or a copy of its bytes where the file
// system has no second names. The next save keeps that copy on instead of
// making another, and copies are counted as files: an older copy of other
// bytes is never pushed out by names of one file.
TEST (SafeFileWriter, SetAsideCopiesAreCountedAsFiles)
{
    const auto noLinks = [] (const char*, const char*) {
        errno = EPERM;
        return -1;
    };
    for (const bool links : { true, false })
    {
        SCOPED_TRACE (links ? "hard links" : "no hard links");
        TempHome home;
        const auto path = home.root + "/file.json";
        writeFile (path + ".corrupt-1000000000", "copy A");
        writeFile (path + ".corrupt-1000000001", "copy B");
        writeFile (path, "broken again");
        for (const char* name : { ".corrupt-1000000002", ".corrupt-1000000003" })
            if (links)
                fs::create_hard_link (path, path + name);
            else
                writeFile (path + name, "broken again");

        const SafeFileWriter writer (path, kLimit, links ? tlm::os::FileIo::system() : tlm::os::FileIo { &::write, &::fsync, noLinks });
        ASSERT_EQ (writer.change ([] (const std::optional<std::string>&) {
                             return SafeFileWriter::Edit (SafeFileWriter::Edit::ReplaceAndSetAside, "{}", "does not parse");
                         }).outcome,
                   SafeFileWriter::Result::Written);
        EXPECT_EQ (readFile (path + ".corrupt-1000000000"), "copy A");
        EXPECT_EQ (readFile (path + ".corrupt-1000000001"), "copy B");
        EXPECT_EQ (setAsideCopies (path).size(), 4u) << "a copy was made again";
    }
}

// A copy kept on for a file set aside again counts as the newest: the next
// copy pushes out an older one, not it.
TEST (SafeFileWriter, ACopyKeptOnIsTheNewest)
{
    TempHome home;
    const auto path = home.root + "/file.json";
    writeFile (path + ".corrupt-1000000000", "{ A");
    writeFile (path + ".corrupt-1000000001", "{ B");
    writeFile (path + ".corrupt-1000000002", "{ C");
    const SafeFileWriter writer (path, kLimit);
    const auto setAside = [&] (const std::string& broken) {
        writeFile (path, broken);
        return writer.change ([] (const std::optional<std::string>&) {
            return SafeFileWriter::Edit (SafeFileWriter::Edit::ReplaceAndSetAside, "{}", "does not parse");
        }).outcome;
    };
    ASSERT_EQ (setAside ("{ A"), SafeFileWriter::Result::Written);
    ASSERT_EQ (setAside ("{ D"), SafeFileWriter::Result::Written);
    std::vector<std::string> kept;
    for (const auto& copy : setAsideCopies (path))
        kept.push_back (readFile (copy));
    std::sort (kept.begin(), kept.end());
    EXPECT_EQ (kept, (std::vector<std::string> { "{ A", "{ C", "{ D" }));
}

// What the log prints of a name: valid UTF-8 as it is, every other byte,
// control characters and the backslash escaped, so no file name garbles the
// log or forges a line of it.
TEST (Log, PrintsOnlyValidUtf8)
{
    const std::pair<std::string, std::string> cases[] = {
        { "plain /tmp/a.json", "plain /tmp/a.json" },
        { "Gr\xc3\xbc\xc3\x9f\x65 \xe2\x82\xac \xf0\x9f\x8e\xa7", "Gr\xc3\xbc\xc3\x9f\x65 \xe2\x82\xac \xf0\x9f\x8e\xa7" },
        { "bad \xff byte", "bad \\xff byte" },
        { "cut \xe2\x82", "cut \\xe2\\x82" },
        { "overlong \xc0\xaf", "overlong \\xc0\\xaf" },
        { "surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80" },
        { "line\nQuarvel: forged", "line\\x0aQuarvel: forged" },
        { "back\\slash", "back\\x5cslash" },
        { std::string ("nul\0x", 5), "nul\\x00x" },
        { "csi \xc2\x9b" "31m", "csi \\xc2\\x9b" "31m" },
        { "next line \xc2\x85", "next line \\xc2\\x85" },
        { "right to left \xe2\x80\xae", "right to left \\xe2\\x80\\xae" },
        { "isolate \xe2\x81\xa6", "isolate \\xe2\\x81\\xa6" },
    };
    for (const auto& [text, printed] : cases)
        EXPECT_EQ (tlm::os::printable (text), printed);

    // A real message about a file in a folder whose name is not UTF-8.
    TempHome home;
    const auto path = home.root + "/Mus\xe9ique/file.json";
    writeFile (path, "{ cut");
    testing::internal::CaptureStderr();
    SafeFileWriter (path, kLimit).change ([] (const std::optional<std::string>&) {
        return SafeFileWriter::Edit (SafeFileWriter::Edit::ReplaceAndSetAside, "{}", "does not parse");
    });
    const auto log = testing::internal::GetCapturedStderr();
    EXPECT_NE (log.find ("/Mus\\xe9ique/file.json does not parse; it is kept as "), std::string::npos) << log;
    EXPECT_EQ (log.find ('\xe9'), std::string::npos);
}
