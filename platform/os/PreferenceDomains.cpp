#include "os/PreferenceDomains.h"

#include "os/SafeFileReader.h"
#include "os/SafeFileWriter.h"
#include "os/UntrustedJson.h"
#include "os/UserFolders.h"

#include <pthread.h>
#include <sys/stat.h>

#include <cstdio>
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

std::vector<PendingPreferences> pendingBeside (const std::string& file)
{
    return PendingPreferences::read (file, kMaxFileBytes, kMaxDepth);
}

// A domain file that does not parse reads as its backup when that parses,
// else as an empty domain; the changes kept beside it apply over it.
nlohmann::json readDomain (const std::string& file)
{
    auto values = nlohmann::json::object();
    if (auto parsed = readParsed (SafeFileWriter (file, kMaxFileBytes), parseDomain))
        values = std::move (*parsed);
    for (const auto& pending : pendingBeside (file))
        applyChanges (values, pending.changes);
    return values;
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
    // A folder removed since (a temporary home) is not made again.
    for (const auto& file : files)
    {
        std::string reason, error;
        if (isFolder (parentFolder (file)) && writePending (file, kUnloadLockWait, reason) != Outcome::Written
            && ! keepBeside (file, false, reason, error))
            std::fprintf (stderr, "Quarvel: %s, and the preference changes cannot be kept beside it (%s): they are lost\n",
                          reason.c_str(), error.c_str());
    }
}

PreferenceDomains::Domain& PreferenceDomains::loaded (const std::string& file)
{
    auto& domain = domains[file];
    if (! domain.loaded)
    {
        domain.values = readDomain (file);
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
    domain.pending[key] = std::move (value);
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
            auto values = readDomain (file);
            auto& reloaded = domains[file];
            reloaded.values = std::move (values);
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
    std::vector<PendingPreferences> merging;
    std::optional<nlohmann::json> merged;
    const SafeFileWriter writer (file, kMaxFileBytes, FileIo::system(), lockWait);
    const auto result = writer.change ([&] (const std::optional<std::string>& current) {
        // Taken under the file's lock: a change made while waiting for it
        // goes out with this write, and no other writer merges the changes
        // kept beside the file meanwhile.
        {
            std::lock_guard<std::mutex> guard (lock);
            written = domains[file].pending;
        }
        merging = pendingBeside (file);
        SafeFileWriter::Edit edit;
        if (written.empty() && merging.empty())
            return edit;
        edit.kind = SafeFileWriter::Edit::Replace;
        std::optional<nlohmann::json> onDisk;
        std::optional<nlohmann::json> base;
        if (current)
        {
            onDisk = parseDomain (*current);
            // A file that does not parse is set aside; the keys merge into
            // its backup, which the domain was read from.
            if (! onDisk)
            {
                edit.kind = SafeFileWriter::Edit::ReplaceAndSetAside;
                base = readBackup (writer, parseDomain);
            }
        }
        merged = onDisk ? *onDisk : (base ? *base : nlohmann::json::object());
        // Kept beside the file earlier: older than this process's changes.
        for (const auto& pending : merging)
            applyChanges (*merged, pending.changes);
        applyChanges (*merged, written);
        if (onDisk && *merged == *onDisk)
            return SafeFileWriter::Edit {};
        edit.text = merged->dump (4) + "\n";
        return edit;
    });
    if (result.outcome == SafeFileWriter::Result::Busy)
    {
        reason = file + " is locked by another process";
        return Outcome::Busy;
    }
    reason = result.message;
    // The file, or the file with the changes, is larger than its readers
    // accept (another product's large key, say): the file stays as it is,
    // and the changes wait beside it, where readers see them, until it is
    // smaller.
    if (result.outcome == SafeFileWriter::Result::TooLarge)
    {
        std::string error;
        if (keepBeside (file, true, reason, error))
            return Outcome::Written;
        std::fprintf (stderr, "Quarvel: %s, and the preference changes cannot be kept beside it (%s)\n", reason.c_str(),
                      error.c_str());
        return Outcome::Failed;
    }
    if (! result.succeeded())
    {
        std::fprintf (stderr, "Quarvel: preferences not written: %s\n", reason.c_str());
        return Outcome::Failed;
    }
    // Only now that the file holds them.
    PendingPreferences::remove (merging);

    std::lock_guard<std::mutex> guard (lock);
    auto& domain = domains[file];
    forgetStored (domain.pending, written);
    if (merged)
    {
        domain.values = std::move (*merged);
        applyChanges (domain.values, domain.pending);
    }
    return Outcome::Written;
}

bool PreferenceDomains::keepBeside (const std::string& file, bool replaceEarlier, const std::string& reason,
                                    std::string& error)
{
    Changes kept;
    {
        std::lock_guard<std::mutex> guard (lock);
        kept = domains[file].pending;
    }
    if (kept.empty())
        return true;
    // While the file cannot grow no writer merges what is beside it, so the
    // earlier files are folded into the new one instead of piling up. Not
    // otherwise: a writer holding the lock may be merging them right now.
    std::vector<PendingPreferences> earlier;
    Changes all;
    if (replaceEarlier)
        earlier = pendingBeside (file);
    for (const auto& pending : earlier)
        for (const auto& [key, value] : pending.changes)
            all[key] = value;
    for (const auto& [key, value] : kept)
        all[key] = value;

    const auto path = PendingPreferences::write (file, all, kMaxFileBytes, earlier.empty() ? 0 : earlier.back().stamp, error);
    if (path.empty())
        return false;
    PendingPreferences::remove (earlier);
    std::fprintf (stderr, "Quarvel: %s; the preference changes are kept in %s until the file can take them\n",
                  reason.c_str(), path.c_str());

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
