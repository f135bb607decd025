#include "os/PreferenceDomains.h"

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
// How long the last attempt at unload waits, per domain.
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

// A domain file that does not parse reads as its backup when that parses,
// else as an empty domain.
nlohmann::json readDomain (const std::string& file)
{
    if (auto parsed = readParsed (SafeFileWriter (file, kMaxFileBytes), parseDomain))
        return std::move (*parsed);
    return nlohmann::json::object();
}

void applyChanges (nlohmann::json& values, const PreferenceDomains::Changes& changes)
{
    for (const auto& [key, value] : changes)
    {
        if (value)
            values[key] = *value;
        else
            values.erase (key);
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
        if (isFolder (parentFolder (file)))
            writePending (file, kUnloadLockWait);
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
    switch (writePending (file, kCallerLockWait))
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

PreferenceDomains::Outcome PreferenceDomains::writePending (const std::string& file, std::chrono::milliseconds lockWait)
{
    Changes written;
    std::optional<nlohmann::json> merged;
    const SafeFileWriter writer (file, kMaxFileBytes, FileIo::system(), lockWait);
    const auto result = writer.change ([&] (const std::optional<std::string>& current) {
        // Taken under the file's lock: a change made while waiting for it
        // goes out with this write.
        {
            std::lock_guard<std::mutex> guard (lock);
            written = domains[file].pending;
        }
        SafeFileWriter::Edit edit;
        if (written.empty())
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
        applyChanges (*merged, written);
        if (onDisk && *merged == *onDisk)
            return SafeFileWriter::Edit {};
        edit.text = merged->dump (4) + "\n";
        return edit;
    });
    if (result.outcome == SafeFileWriter::Result::Busy)
        return Outcome::Busy;
    if (! result.succeeded())
        return Outcome::Failed;

    std::lock_guard<std::mutex> guard (lock);
    auto& domain = domains[file];
    // A key changed again since it was taken stays pending.
    for (const auto& [key, value] : written)
    {
        const auto found = domain.pending.find (key);
        if (found != domain.pending.end() && found->second == value)
            domain.pending.erase (found);
    }
    if (merged)
    {
        domain.values = std::move (*merged);
        applyChanges (domain.values, domain.pending);
    }
    return Outcome::Written;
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
            const auto outcome = writePending (file, kRetryLockWait);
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
