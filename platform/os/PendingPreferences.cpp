#include "os/PendingPreferences.h"

#include "os/Log.h"
#include "os/SafeFileWriter.h"
#include "os/TextFile.h"
#include "os/UntrustedJson.h"
#include "os/UserFolders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>

namespace tlm::os
{
namespace
{
constexpr std::size_t kStampDigits = 20;

std::string nameOf (const std::string& path)
{
    const auto slash = path.find_last_of ('/');
    return slash == std::string::npos ? path : path.substr (slash + 1);
}

std::string pendingPrefix (const std::string& file)
{
    return nameOf (file) + ".pending-";
}

// The stamp of a pending file's name: "<prefix><20 digits>-<digits>", the
// digits a time that fits 64 bits.
std::optional<std::uint64_t> stampOf (const std::string& name, const std::string& prefix)
{
    if (name.size() < prefix.size() + kStampDigits + 2 || name.compare (0, prefix.size(), prefix) != 0
        || name[prefix.size() + kStampDigits] != '-')
        return std::nullopt;
    std::uint64_t stamp = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i)
    {
        if (i == prefix.size() + kStampDigits)
            continue;
        if (! std::isdigit ((unsigned char) name[i]))
            return std::nullopt;
        if (i < prefix.size() + kStampDigits)
        {
            const auto digit = (std::uint64_t) (name[i] - '0');
            if (stamp > (UINT64_MAX - digit) / 10)
                return std::nullopt;
            stamp = stamp * 10 + digit;
        }
    }
    return stamp;
}

std::uint64_t addSaturating (std::uint64_t a, std::uint64_t b)
{
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// The next time of the sequence `last` keeps: at least `atLeast`, and later
// than every time it gave before. Any thread.
std::uint64_t nextInSequence (std::atomic<std::uint64_t>& last, std::uint64_t atLeast)
{
    auto previous = last.load();
    std::uint64_t time = 0;
    do
        time = std::max (atLeast, addSaturating (previous, 1));
    while (! last.compare_exchange_weak (previous, time));
    return time;
}

std::atomic<ChangeClock> clockInUse { nullptr };

// The clock now, in nanoseconds since 1970: the system clock unless a test
// set another.
std::uint64_t clockNow()
{
    if (const auto clock = clockInUse.load (std::memory_order_relaxed))
        return clock();
    return (std::uint64_t) std::chrono::duration_cast<std::chrono::nanoseconds> (
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string changeTimesPath (const std::string& file)
{
    return parentFolder (file) + "/." + nameOf (file) + ".made";
}

// What names a domain file's text in its change times: its size and the
// 64-bit FNV-1a hash of its bytes, which tells any two versions of a file
// apart but by a chance no writer meets.
nlohmann::json textTie (const std::string& text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text)
        hash = (hash ^ (unsigned char) c) * 1099511628211ull;
    char hex[17];
    std::snprintf (hex, sizeof (hex), "%016llx", (unsigned long long) hash);
    return { { "bytes", text.size() }, { "fnv1a", hex } };
}

// How many names one reading looks at to find maxFiles that read: files
// that do not parse or are too large never hold up more than this.
constexpr std::size_t kMaxExamined = 4 * PendingPreferences::maxFiles;

std::optional<PreferenceChanges> parseChanges (const std::string& text, std::size_t maxDepth, std::uint64_t stamp)
{
    try
    {
        const auto parsed = parseUntrustedJson (text, PendingPreferences::maxBytes, maxDepth);
        if (! parsed.is_object())
            return std::nullopt;
        const auto set = parsed.find ("set");
        const auto removed = parsed.find ("remove");
        const auto made = parsed.find ("made");
        if (set == parsed.end() || ! set->is_object() || removed == parsed.end() || ! removed->is_array())
            return std::nullopt;
        // A change counts as made no later than its file was written (our
        // writers name a file after the latest change it holds): a time
        // claimed beyond that never wins.
        const auto timeOf = [&] (const std::string& key) {
            if (made == parsed.end() || ! made->is_object())
                return stamp;
            const auto time = made->find (key);
            return time != made->end() && time->is_number_unsigned() ? std::min (time->get<std::uint64_t>(), stamp)
                                                                      : stamp;
        };
        PreferenceChanges changes;
        for (const auto& key : *removed)
            if (key.is_string())
                changes[key.get<std::string>()] = { std::nullopt, timeOf (key.get<std::string>()) };
        for (const auto& [key, value] : set->items())
            changes[key] = { value, timeOf (key) };
        return changes;
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}

// The stamp of a new pending file's name: the clock, but no earlier than
// `atLeast`, and later than every stamp the process gave before, so that no
// two of its files ever take one name.
std::uint64_t pendingStamp (std::uint64_t atLeast)
{
    static std::atomic<std::uint64_t> last { 0 };
    return nextInSequence (last, std::max (changeTime(), atLeast));
}

std::string changesText (const PreferenceChanges& changes)
{
    auto set = nlohmann::json::object();
    auto removed = nlohmann::json::array();
    auto made = nlohmann::json::object();
    for (const auto& [key, change] : changes)
    {
        if (change.value)
            set[key] = *change.value;
        else
            removed.push_back (key);
        made[key] = change.made;
    }
    return nlohmann::json ({ { "set", std::move (set) }, { "remove", std::move (removed) }, { "made", std::move (made) } })
               .dump (4)
           + "\n";
}

// The latest time the process's clock gave a change.
std::atomic<std::uint64_t> lastGiven { 0 };
} // namespace

std::uint64_t changeTime()
{
    return nextInSequence (lastGiven, clockNow());
}

void PreferenceClock::read (std::uint64_t time)
{
    latest = std::max (latest, time);
    // Measured against the clock changes are stamped by, which never goes
    // back: against the system clock, a clock set back would count its
    // step again with each of the process's own times read back.
    if (const auto now = std::max (clockNow(), lastGiven.load()); time >= now)
        ahead = std::max (ahead, addSaturating (time - now, 1));
}

std::uint64_t changeTime (PreferenceClock& clock)
{
    // Only this preference's clock is moved on: a time from far in the
    // future (a clock set right since) moves no other preference's changes.
    clock.latest = std::max (addSaturating (changeTime(), clock.ahead), addSaturating (clock.latest, 1));
    return clock.latest;
}

void setChangeClock (ChangeClock clock)
{
    clockInUse.store (clock, std::memory_order_relaxed);
}

void applyChanges (nlohmann::json& values, const PreferenceChanges& changes)
{
    for (const auto& [key, change] : changes)
    {
        if (change.value)
            values[key] = *change.value;
        else
            values.erase (key);
    }
}

void mergeChanges (PreferenceChanges& changes, const PreferenceChanges& other)
{
    for (const auto& [key, change] : other)
    {
        const auto found = changes.find (key);
        if (found == changes.end())
            changes.emplace (key, change);
        else if (change.made >= found->second.made)
            found->second = change;
    }
}

ChangeTimes readChangeTimes (const std::string& file, const std::optional<std::string>& fileText, ChangeTimes* anyText)
{
    ChangeTimes times;
    const auto text = readTextFile (changeTimesPath (file), PendingPreferences::maxTimesBytes);
    if (text.status != TextFile::Read)
        return times;
    try
    {
        // {"file": <tie of the text they describe>, "times": {key: time...}},
        // or the earlier form {key: time...}, whose times are all numbers.
        const auto parsed = parseUntrustedJson (text.text, PendingPreferences::maxTimesBytes, 2);
        if (! parsed.is_object())
            return times;
        const auto kept = parsed.find ("times");
        if (kept == parsed.end() || ! kept->is_object())
        {
            // The earlier form describes whatever file is there, as it did;
            // a time later than now (a clock set back since) says nothing
            // of what is newer.
            const auto now = clockNow();
            for (const auto& [key, time] : parsed.items())
                if (time.is_number_unsigned() && time.get<std::uint64_t>() <= now)
                    times[key] = time.get<std::uint64_t>();
            if (anyText != nullptr)
                *anyText = times;
            return times;
        }
        for (const auto& [key, time] : kept->items())
            if (time.is_number_unsigned())
                times[key] = time.get<std::uint64_t>();
        if (anyText != nullptr)
            *anyText = times;
        const auto described = parsed.find ("file");
        if (! fileText || described == parsed.end() || *described != textTie (*fileText))
            times.clear();
    }
    catch (const std::exception&)
    {
    }
    return times;
}

bool writeChangeTimes (const std::string& file, const std::string& fileText, const ChangeTimes& times, std::string& error)
{
    const auto text = nlohmann::json ({ { "file", textTie (fileText) }, { "times", times } }).dump() + "\n";
    if (text.size() > PendingPreferences::maxTimesBytes)
    {
        error = "the change times would take " + std::to_string (text.size()) + " bytes";
        return false;
    }
    return SafeFileWriter (file, PendingPreferences::maxTimesBytes).writeBeside (changeTimesPath (file), text, error);
}

void dropOlderThan (PreferenceChanges& changes, const ChangeTimes& times)
{
    for (auto change = changes.begin(); change != changes.end();)
    {
        const auto time = times.find (change->first);
        if (time != times.end() && change->second.made < time->second)
            change = changes.erase (change);
        else
            ++change;
    }
}

void recordTimes (ChangeTimes& times, const PreferenceChanges& changes)
{
    for (const auto& [key, change] : changes)
        times[key] = change.made;
}

std::vector<PendingPreferences> PendingPreferences::read (const std::string& file, std::size_t maxDepth, Take take,
                                                          std::vector<std::string>* unusable)
{
    std::vector<PendingPreferences> pending;
    const auto folder = parentFolder (file);
    const auto prefix = pendingPrefix (file);
    DIR* dir = ::opendir (folder.c_str());
    if (dir == nullptr)
        return pending;
    // Only regular files count: folders, pipes and links named like ours
    // are never ours, and would take the places of real ones.
    while (const auto* entry = ::readdir (dir))
        if (const auto stamp = stampOf (entry->d_name, prefix))
        {
            const auto path = folder + "/" + entry->d_name;
            struct stat info {};
            if (entry->d_type == DT_REG || (entry->d_type == DT_UNKNOWN && ::lstat (path.c_str(), &info) == 0 && S_ISREG (info.st_mode)))
                pending.push_back ({ path, *stamp, {} });
        }
    ::closedir (dir);

    std::sort (pending.begin(), pending.end(), [] (const auto& a, const auto& b) { return a.path < b.path; });
    if (take == Take::Newest)
        std::reverse (pending.begin(), pending.end());
    std::vector<PendingPreferences> parsed;
    for (std::size_t i = 0; i < pending.size() && i < kMaxExamined && parsed.size() < maxFiles; ++i)
    {
        auto& entry = pending[i];
        const auto text = readTextFile (entry.path, maxBytes);
        // The changes are one level deeper than in the domain file.
        auto changes = text.status == TextFile::Read ? parseChanges (text.text, maxDepth + 1, entry.stamp) : std::nullopt;
        if (changes)
        {
            entry.changes = std::move (*changes);
            parsed.push_back (std::move (entry));
        }
        else if (unusable != nullptr && text.status != TextFile::Missing)
            unusable->push_back (entry.path);
    }
    if (take == Take::Newest)
        std::reverse (parsed.begin(), parsed.end());
    return parsed;
}

std::string PendingPreferences::write (const std::string& file, const PreferenceChanges& changes, std::string& error)
{
    // Nothing is made beside what is not a regular file: no writer would
    // ever merge it.
    struct stat info {};
    if (::stat (file.c_str(), &info) == 0 && ! S_ISREG (info.st_mode))
    {
        error = file + " is not a regular file";
        return {};
    }
    const auto text = changesText (changes);
    if (text.size() > maxBytes)
    {
        error = "they would take " + std::to_string (text.size()) + " bytes, more than the "
                + std::to_string (maxBytes) + " bytes that can be read back";
        return {};
    }
    // Named no earlier than the latest change it holds, which may lie ahead
    // of the clock (one made after reading a time from a clock ahead): a
    // reader counts no change as made after its file was written.
    std::uint64_t latest = 0;
    for (const auto& [key, change] : changes)
        latest = std::max (latest, change.made);
    char name[64];
    std::snprintf (name, sizeof (name), ".pending-%020llu-%ld", (unsigned long long) pendingStamp (latest),
                   (long) ::getpid());
    const auto target = file + name;
    // A name comes again only at the end of the 64-bit clock (times from a
    // hostile file): never over another file of changes.
    if (::lstat (target.c_str(), &info) == 0)
    {
        error = target + " is there already";
        return {};
    }
    if (! SafeFileWriter (file, maxBytes).writeBeside (target, text, error))
        return {};
    return target;
}

void PendingPreferences::remove (const std::vector<PendingPreferences>& merged)
{
    for (const auto& entry : merged)
        ::unlink (entry.path.c_str());
}

void PendingPreferences::removeUnusable (const std::vector<std::string>& paths)
{
    std::size_t removed = 0;
    for (const auto& path : paths)
        removed += ::unlink (path.c_str()) == 0 ? 1 : 0;
    if (removed > 0)
        logLine (std::to_string (removed) + " file(s) named as pending preference changes, such as " + paths.front()
                 + ", cannot be read as them (too large, or not in their form); they are removed");
}

PreferenceChanges PendingPreferences::merged (const std::vector<PendingPreferences>& pending)
{
    PreferenceChanges all;
    for (const auto& entry : pending)
        mergeChanges (all, entry.changes);
    return all;
}
} // namespace tlm::os
