#pragma once

#include "os/PendingPreferences.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace tlm::os
{
/**
 * The preference domains of the process, each one JSON object cached from its
 * file, and the writing of their changes (the preference store's engine).
 *
 * A write changes the cache at once and is remembered as pending; a
 * synchronisation merges the pending keys into the file as it is on disk at
 * that moment, under the file's lock. The caller waits at most a moment for
 * that lock: when another process holds it for longer, the change stays
 * pending in memory and a background thread keeps trying until the lock is
 * free, taking along whatever changed in the meantime. Any other failure
 * keeps the change pending for the next synchronisation. When the process
 * ends or the plug-in is unloaded, what is still pending gets one last
 * attempt of bounded length; what that cannot write into the file is kept
 * in a file of pending changes beside it (PendingPreferences), as are the
 * changes to a file larger than its readers accept, which is never touched.
 * Every change carries the time it was made, and of two changes of one key
 * the later one wins, across processes; a change is stamped later than every
 * time the process has read for its key, so that one made after seeing
 * another wins over it whatever the two clocks say, and a time read from a
 * clock ahead moves the process's clock for that key on, from where it keeps
 * running (PreferenceClock). Readers apply the pending changes over the
 * file; only a writer holding the file's lock merges them into it (or, while
 * the file cannot grow, folds them into one) and removes them.
 *
 * A file that does not parse reads as its backup when that parses, else as
 * an empty domain; at the next write it is set aside and the keys merge into
 * the backup's. Files over 1 MiB or nested deeper than 32 levels count as not
 * parsing, and no write makes a file larger than that. A change that cannot
 * be kept anywhere (a full disk, a folder that cannot be written or is not
 * there, an entry at the path that is not a regular file, a change too large
 * to wait beside the file) is lost at unload, with a message in the log.
 *
 * Thread-safe: one internal lock, never held while waiting for a file's lock.
 * Blocks on disk; allocates.
 */
class PreferenceDomains
{
public:
    /** Pending changes by key; std::nullopt removes the key. */
    using Changes = PreferenceChanges;

    /** Stops the background writer and gives what is still pending one last
        attempt, waiting at most a second per domain for its lock; what it
        cannot write into the file is kept beside it. */
    ~PreferenceDomains();

    PreferenceDomains (const PreferenceDomains&) = delete;
    PreferenceDomains& operator= (const PreferenceDomains&) = delete;

    /** The value stored under `key` in the domain kept in `file`. */
    std::optional<nlohmann::json> copyValue (const std::string& file, const std::string& key);

    /** Stores `value` under `key` (std::nullopt removes it); pending until synchronised. */
    void setValue (const std::string& file, const std::string& key, std::optional<nlohmann::json> value);

    /** Writes the pending changes of the domain, or without any reloads it
        from disk. True when they are on disk: in the file, or beside it when
        the file is larger than its readers accept. False when the lock was
        busy (the background writer has them) or the write failed (they stay
        pending). Never waits more than a moment for the lock. */
    bool synchronise (const std::string& file);

    /** The one instance of the process. */
    static PreferenceDomains& instance();

private:
    /** Registers fork handlers: a child process has none of the parent's
        threads and leaves the parent's pending changes to the parent. Only
        instance() makes one: the handlers act on it, and a second object
        would take its lock twice at every fork. */
    PreferenceDomains();

    struct Domain
    {
        bool loaded = false;
        nlohmann::json values = nlohmann::json::object();
        Changes pending;
        /** The process's clock for each key: its next change of the key
            is stamped later than every time it has read or given for it,
            and wins over every change it has seen, whatever the clocks say. */
        std::map<std::string, PreferenceClock> clocks;
    };

    enum class Outcome
    {
        Written, ///< on disk: in the file, or beside it when the file cannot grow to hold them
        Busy,
        Failed,
    };

    static void beforeFork();
    static void afterForkInParent();
    static void afterForkInChild();

    Domain& loaded (const std::string& file);
    // `reason`: why the changes are not in the file, when they are not.
    Outcome writePending (const std::string& file, std::chrono::milliseconds lockWait, std::string& reason);
    // Writes the pending changes into a new file beside the domain's, without
    // the lock; false, with `error`, when it cannot.
    bool keepBeside (const std::string& file, const std::string& reason, std::string& error);
    void retryLater (const std::string& file);
    void retryUntilWritten();

    std::mutex lock; ///< guards everything below
    std::map<std::string, Domain> domains; ///< by file path, so a changed folder starts afresh
    std::set<std::string> retrying;        ///< files the background writer tries again
    bool stopping = false;
    std::condition_variable retryWake;
    std::thread retryThread;
};
} // namespace tlm::os
