#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tlm::os
{
/** Changes of a preference domain by key; std::nullopt removes the key. */
using PreferenceChanges = std::map<std::string, std::optional<nlohmann::json>>;

/** Applies `changes` to the domain object `values`, in key order. */
void applyChanges (nlohmann::json& values, const PreferenceChanges& changes);

/**
 * Changes of a preference domain kept beside its file, for when the file
 * cannot take them: another process holds its lock as the plug-in goes away,
 * or the file is larger than its readers accept. Each is a file of its own,
 * "<file>.pending-<time>-<process id>", written once (temporary file, fsync,
 * rename) and never changed, so that writing one needs no lock: it can never
 * spoil a file that another process is reading or merging. Its text is
 * {"set": {key: value...}, "remove": [key...]}.
 *
 * Readers apply them, oldest first, over what the domain file holds; the next
 * writer that holds the file's lock merges them into the file and removes
 * exactly the ones it merged, after the file is on disk. A pending file that
 * does not read or parse is left alone.
 *
 * Any thread; blocks on disk; allocates. Never throws except std::bad_alloc.
 */
struct PendingPreferences
{
    std::string path;        ///< the pending file
    std::uint64_t stamp = 0; ///< when it was written, in nanoseconds since 1970 (orders them)
    PreferenceChanges changes;

    /** The pending files of the domain file `file` that read and parse, oldest
        first. Files over `maxBytes` or nested deeper than `maxDepth` are skipped. */
    static std::vector<PendingPreferences> read (const std::string& file, std::size_t maxBytes, std::size_t maxDepth);

    /** Writes `changes` into a new pending file beside the domain file `file`,
        ordered after every stamp up to `after`. Returns its path, or an empty
        text with the reason in `error` (the folder cannot be written, or the
        text would be larger than `maxBytes`). */
    static std::string write (const std::string& file, const PreferenceChanges& changes, std::size_t maxBytes,
                              std::uint64_t after, std::string& error);

    /** Removes the pending files `merged`, whose changes are now elsewhere. */
    static void remove (const std::vector<PendingPreferences>& merged);
};
} // namespace tlm::os
