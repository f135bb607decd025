#include "os/PreferenceDomains.h"

#include "os/Log.h"
#include "os/SafeFileReader.h"
#include "os/SafeFileWriter.h"
#include "os/UntrustedJson.h"
#include "os/UserFolders.h"

#include <pthread.h>
#include <sys/stat.h>

#include <exception>
#include <new>
#include <vector>

namespace tlm::os
{
namespace
{
constexpr std::size_t kMaxFileBytes = 1u << 20;
constexpr std::size_t kMaxDepth = 32;

// How long a caller waits for another process's lock on a domain file. A
// write holds it for milliseconds; a lock still taken after this is held for
// longer, and the background writer takes the change over. The caller is
// usually the host's user-interface thread, which must never stall.
constexpr std::chrono::milliseconds kCallerLockWait (100);
// How long one attempt of the background writer waits for the lock.
constexpr std::chrono::milliseconds kRetryLockWait (500);
// How long the last attempt at unload waits, per domain; what it cannot
// write then is kept beside the file.
constexpr std::chrono::milliseconds kUnloadLockWait (1000);

// The domain object of a file's text, or std::nullopt when it does not parse
// or is not an object.
std::optional<nlohmann::json> parseDomain (const std::string& text)
{
    try
    {
        auto parsed = parseUntrustedJson (text, kMaxFileBytes, kMaxDepth);
        if (parsed.is_object())
            return parsed;
    }
    catch (const std::exception&)
    {
    }
    return std::nullopt;
}

// Keeps in `times` the latest time of `key`.
void noteLatest (ChangeTimes& times, const std::string& key, std::uint64_t time)
{
    if (auto& latest = times[key]; time > latest)
        latest = time;
}

// Notes in the process's clocks the times it has just read.
void noteRead (std::map<std::string, PreferenceClock>& clocks, const ChangeTimes& read)
{
    for (const auto& [key, time] : read)
        clocks[key].read (time);
}

// A domain as a process reads it: its values, and the latest time read for
// each key, which the process's next change of the key is stamped after.
struct Reading
{
    nlohmann::json values = nlohmann::json::object();
    ChangeTimes times;
};

// A domain file that does not parse reads as its backup when that parses,
// else as an empty domain; the changes kept beside it apply over it, the
// newest of them when there are more than a reading takes, and of those only
// the ones made after what the file holds for their keys.
Reading readDomain (const std::string& file)
{
    Reading reading;
    std::optional<std::string> text;
    if (auto parsed = readParsed (SafeFileWriter (file, kMaxFileBytes), parseDomain, &text))
        reading.values = std::move (*parsed);
    auto pending = PendingPreferences::merged (PendingPreferences::read (file, kMaxDepth, PendingPreferences::Take::Newest));
    // Times of another text are still times of changes made before this
    // reading (a writer was between its two renames, say): the process's
    // next changes come after them too.
    dropOlderThan (pending, readChangeTimes (file, text, &reading.times));
    applyChanges (reading.values, pending);
    for (const auto& [key, change] : pending)
        noteLatest (reading.times, key, change.made);
    return reading;
}

// Takes the stored changes off the pending ones; a key changed again since
// it was taken stays pending.
void forgetStored (PreferenceDomains::Changes& pending, const PreferenceDomains::Changes& stored)
{
    for (const auto& [key, value] : stored)
    {
        const auto found = pending.find (key);
        if (found != pending.end() && found->second == value)
            pending.erase (found);
    }
}

bool isFolder (const std::string& path)
{
    struct stat info {};
    return ::stat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode);
}
} // namespace

PreferenceDomains& PreferenceDomains::instance()
{
    static PreferenceDomains domains;
    return domains;
}

PreferenceDomains::PreferenceDomains()
{
    pthread_atfork (&beforeFork, &afterForkInParent, &afterForkInChild);
}

// The lock is held across fork, so the child's copy is never taken by a
// thread that does not exist there.
void PreferenceDomains::beforeFork()
{
    instance().lock.lock();
}

void PreferenceDomains::afterForkInParent()
{
    instance().lock.unlock();
}

void PreferenceDomains::afterForkInChild()
{
    auto& domains = instance();
    // The background writer did not come along: joining it would wait for
    // ever. What was pending is the parent's to write; a child writing it
    // too, later, could overwrite a newer value of the parent's.
    if (domains.retryThread.joinable())
        domains.retryThread.detach();
    // The copied condition variable still counts the writer as waiting on
    // it: destroying it (at exit) or signalling it would wait for a thread
    // that does not exist here. The copy is abandoned, never destroyed, and
    // a new one takes its place.
    new (&domains.retryWake) std::condition_variable;
    domains.retrying.clear();
    for (auto& entry : domains.domains)
        entry.second.pending.clear();
    domains.lock.unlock();
}

PreferenceDomains::~PreferenceDomains()
{
    {
        std::lock_guard<std::mutex> guard (lock);
        stopping = true;
    }
    retryWake.notify_all();
    if (retryThread.joinable())
        retryThread.join();

    std::vector<std::string> files;
    {
        std::lock_guard<std::mutex> guard (lock);
        for (const auto& [file, domain] : domains)
            if (! domain.pending.empty())
                files.push_back (file);
    }
    for (const auto& file : files)
    {
        // A folder removed since (a temporary home), or a link to one not
        // there (a share not mounted), is not made again.
        std::string reason, error;
        if (! isFolder (parentFolder (file)))
            logLine ("the folder " + parentFolder (file) + " of " + file
                     + " is not there: the preference changes not yet written are lost");
        else if (writePending (file, kUnloadLockWait, reason) != Outcome::Written && ! keepBeside (file, reason, error))
            logLine (reason + ", and the preference changes cannot be kept beside it (" + error + "): they are lost");
    }
}

PreferenceDomains::Domain& PreferenceDomains::loaded (const std::string& file)
{
    auto& domain = domains[file];
    if (! domain.loaded)
    {
        auto reading = readDomain (file);
        domain.values = std::move (reading.values);
        noteRead (domain.clocks, reading.times);
        domain.loaded = true;
    }
    return domain;
}

std::optional<nlohmann::json> PreferenceDomains::copyValue (const std::string& file, const std::string& key)
{
    std::lock_guard<std::mutex> guard (lock);
    const auto& values = loaded (file).values;
    const auto found = values.find (key);
    if (found == values.end())
        return std::nullopt;
    return *found;
}

void PreferenceDomains::setValue (const std::string& file, const std::string& key, std::optional<nlohmann::json> value)
{
    std::lock_guard<std::mutex> guard (lock);
    auto& domain = loaded (file);
    if (value)
        domain.values[key] = *value;
    else
        domain.values.erase (key);
    // Later than every change of the key this process has read, and than
    // its own last one: a time it read from a clock ahead may be later than
    // its own clock.
    domain.pending[key] = { std::move (value), changeTime (domain.clocks[key]) };
}

bool PreferenceDomains::synchronise (const std::string& file)
{
    {
        std::lock_guard<std::mutex> guard (lock);
        const auto& domain = loaded (file);
        // The background writer takes this change along with the others.
        if (retrying.count (file) != 0)
            return false;
        if (domain.pending.empty())
        {
            // Nothing to write: take up what other processes wrote.
            auto reading = readDomain (file);
            auto& reloaded = domains[file];
            reloaded.values = std::move (reading.values);
            noteRead (reloaded.clocks, reading.times);
            applyChanges (reloaded.values, reloaded.pending);
            return true;
        }
    }
    std::string reason;
    switch (writePending (file, kCallerLockWait, reason))
    {
        case Outcome::Written:
            return true;
        case Outcome::Busy:
            retryLater (file);
            return false;
        case Outcome::Failed:
            break;
    }
    return false;
}

PreferenceDomains::Outcome PreferenceDomains::writePending (const std::string& file, std::chrono::milliseconds lockWait,
                                                             std::string& reason)
{
    Changes written;
    std::optional<nlohmann::json> merged;
    ChangeTimes mergedTimes;
    // What readers see beside a file too large to change: this process
    // shows the same, also where its own change lost to a later one.
    std::optional<Changes> folded;
    std::string keptIn, keepError;
    bool cannotGrow = false;
    const SafeFileWriter writer (file, kMaxFileBytes, FileIo::system(), lockWait);
    // Everything below runs under the file's lock: a change made while
    // waiting for it goes out with this write, and the changes kept beside
    // the file are merged and removed by one writer at a time.
    const auto result = writer.revise ([&] (const SafeFileWriter::Current& current) {
        {
            std::lock_guard<std::mutex> guard (lock);
            written = domains[file].pending;
        }
        std::vector<std::string> unusable;
        const auto beside = PendingPreferences::read (file, kMaxDepth, PendingPreferences::Take::Oldest, &unusable);
        PendingPreferences::removeUnusable (unusable);
        SafeFileWriter::Edit edit;
        if (written.empty() && beside.empty())
            return edit;
        // Each key takes its latest change, whether it was kept beside the
        // file by another process or made here, and only when it was made
        // after the value the file holds.
        auto all = PendingPreferences::merged (beside);
        mergeChanges (all, written);
        auto times = readChangeTimes (
            file, current.status == SafeFileWriter::Current::Read ? std::optional<std::string> (current.text) : std::nullopt);
        dropOlderThan (all, times);
        recordTimes (times, all);
        // The times go to disk before the file shows the changes, so that a
        // writer killed in between never leaves an older change beside the
        // file to win over them; they name the text they describe, so that
        // one killed before its file took that text leaves times that count
        // for no file. The files the changes came from are removed once the
        // file holds them.
        const auto keepTimes = [file, times, changed = ! all.empty()] (const std::string& text) {
            std::string error;
            if (changed && ! writeChangeTimes (file, text, times, error))
                logLine ("the change times of " + file + " cannot be kept (" + error
                         + "): an older change kept beside the file may win over these");
        };
        const auto removeMerged = [beside] { PendingPreferences::remove (beside); };

        edit.kind = SafeFileWriter::Edit::Replace;
        std::optional<nlohmann::json> onDisk;
        if (current.status == SafeFileWriter::Current::Read)
        {
            onDisk = parseDomain (current.text);
            // A file that does not parse is set aside; the keys merge into
            // its backup, which the domain was read from.
            if (! onDisk)
                edit.kind = SafeFileWriter::Edit::ReplaceAndSetAside;
        }
        if (current.status != SafeFileWriter::Current::TooLarge)
        {
            auto base = onDisk;
            if (current.status == SafeFileWriter::Current::Read && ! onDisk)
                base = readBackup (writer, parseDomain);
            merged = base ? *base : nlohmann::json::object();
            applyChanges (*merged, all);
            mergedTimes = times;
            if (onDisk && *merged == *onDisk)
            {
                keepTimes (current.text);
                removeMerged();
                return SafeFileWriter::Edit {};
            }
            edit.text = merged->dump (4) + "\n";
        }
        // The file, or the file with the changes, is larger than its readers
        // accept (another product's large key, say): the file stays as it
        // is, and the changes wait beside it, where readers see them, until
        // it is smaller; folded with the earlier ones, so they never pile up.
        if (current.status == SafeFileWriter::Current::TooLarge || edit.text.size() > writer.limit())
        {
            cannotGrow = true;
            merged.reset();
            folded = all;
            mergedTimes = times;
            if (! all.empty())
                keptIn = PendingPreferences::write (file, all, keepError);
            if (all.empty() || ! keptIn.empty())
                PendingPreferences::remove (beside);
            return SafeFileWriter::Edit {};
        }
        edit.beforeReplacing = [keepTimes, text = edit.text] { keepTimes (text); };
        edit.whenWritten = removeMerged;
        return edit;
    });
    if (result.outcome == SafeFileWriter::Result::Busy)
    {
        reason = file + " is locked by another process";
        return Outcome::Busy;
    }
    reason = result.message;
    if (cannotGrow)
    {
        reason = file + " is larger than the " + std::to_string (kMaxFileBytes) + " bytes that can be read";
        if (! keepError.empty())
        {
            logLine (reason + ", and the preference changes cannot be kept beside it (" + keepError + ")");
            return Outcome::Failed;
        }
        if (! keptIn.empty())
            logLine (reason + "; the preference changes are kept in " + keptIn + " until the file can take them");
    }
    else if (! result.succeeded())
    {
        logLine ("preferences not written: " + reason);
        return Outcome::Failed;
    }

    std::lock_guard<std::mutex> guard (lock);
    auto& domain = domains[file];
    forgetStored (domain.pending, written);
    if (merged || folded)
    {
        if (merged)
            domain.values = std::move (*merged);
        else
            applyChanges (domain.values, *folded);
        noteRead (domain.clocks, mergedTimes);
        applyChanges (domain.values, domain.pending);
    }
    return Outcome::Written;
}

bool PreferenceDomains::keepBeside (const std::string& file, const std::string& reason, std::string& error)
{
    Changes kept;
    {
        std::lock_guard<std::mutex> guard (lock);
        kept = domains[file].pending;
    }
    if (kept.empty())
        return true;
    // Without the lock: only this process's own changes, in a file of their
    // own; the earlier files are left to the next writer that holds it.
    const auto path = PendingPreferences::write (file, kept, error);
    if (path.empty())
        return false;
    logLine (reason + "; the preference changes are kept in " + path + " until the file can take them");

    std::lock_guard<std::mutex> guard (lock);
    forgetStored (domains[file].pending, kept);
    return true;
}

void PreferenceDomains::retryLater (const std::string& file)
{
    std::lock_guard<std::mutex> guard (lock);
    if (stopping)
        return;
    retrying.insert (file);
    if (! retryThread.joinable())
        retryThread = std::thread ([this] { retryUntilWritten(); });
    retryWake.notify_all();
}

void PreferenceDomains::retryUntilWritten()
{
    std::unique_lock<std::mutex> guard (lock);
    for (;;)
    {
        retryWake.wait (guard, [this] { return stopping || ! retrying.empty(); });
        if (stopping)
            return;
        const auto files = retrying;
        guard.unlock();
        for (const auto& file : files)
        {
            std::string reason;
            const auto outcome = writePending (file, kRetryLockWait, reason);
            std::lock_guard<std::mutex> retried (lock);
            // Done when written and nothing changed meanwhile; a write that
            // failed otherwise stays pending for the next synchronisation.
            if (outcome == Outcome::Failed || (outcome == Outcome::Written && domains[file].pending.empty()))
                retrying.erase (file);
        }
        guard.lock();
    }
}
} // namespace tlm::os
