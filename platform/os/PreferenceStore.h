#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace tlm::os
{
/**
 * The per-application preference domains of the user, in place of the
 * platform's preference service: one JSON object per application id in
 * "<config>/Tallowmere/<application id>.json".
 *
 * Like that service, the domains are cached per process: a read loads the
 * domain's file once, a write changes the cache at once and is remembered as
 * pending, and synchronising merges the pending keys into the file as it is on
 * disk at that moment (under the file's lock, replaced atomically, previous
 * version kept as ".bak"), so that plug-in instances and products sharing a
 * domain never lose each other's keys. Synchronising never waits more than a
 * moment for another process's lock: the changes then stay in memory and a
 * background thread writes them once the lock is free; at unload what is
 * still pending gets a last attempt of bounded length, and what that cannot
 * write is kept in a file of pending changes beside the domain's, as are the
 * changes to a domain file larger than its readers accept; readers apply
 * them over the file and its next writer merges them in (PreferenceDomains).
 * A file that does not parse reads as its backup when that parses (else as an
 * empty domain) and, at the next write, is kept aside under a new name rather
 * than overwritten, the keys merging into the backup's.
 *
 * Application ids are made of letters, digits, '.', '-' and '_' and start with
 * a letter or digit; any other id names no domain (reads find nothing, writes
 * are dropped). Thread-safe (one internal lock); blocks on disk; allocates.
 */
namespace preferences
{
/** The value stored under `key`, or std::nullopt. */
std::optional<nlohmann::json> copyValue (const std::string& key, const std::string& applicationId);

/** Stores `value` under `key` (std::nullopt removes the key); pending until
    synchronise(). */
void setValue (const std::string& key, std::optional<nlohmann::json> value, const std::string& applicationId);

/** Merges the pending changes of the domain into its file and reloads the
    domain from the merged result (without pending changes: reloads it from
    disk). True when the changes are on disk: in the file, or beside it when
    the file is larger than its readers accept. False when another process
    holds the file's lock (they are written in the background once it is
    free) or they could not be written (they stay pending for the next call). */
bool synchronise (const std::string& applicationId);

/** The file of a domain: "<config>/Tallowmere/<application id>.json";
    empty for an id that names no domain. Follows $XDG_CONFIG_HOME at each call. */
std::string domainFile (const std::string& applicationId);
} // namespace preferences
} // namespace tlm::os
