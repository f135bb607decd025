#include "os/PendingPreferences.h"

#include "os/SafeFileWriter.h"
#include "os/TextFile.h"
#include "os/UntrustedJson.h"
#include "os/UserFolders.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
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

// The stamp of a pending file's name: "<prefix><20 digits>-<digits>".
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
            stamp = stamp * 10 + (std::uint64_t) (name[i] - '0');
    }
    return stamp;
}

// A stamp later than `after` and than every stamp this process gave before,
// normally the time now: pending files sort in the order they were written.
std::uint64_t nextStamp (std::uint64_t after)
{
    static std::atomic<std::uint64_t> last { 0 };
    const auto now = (std::uint64_t) std::chrono::duration_cast<std::chrono::nanoseconds> (
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    auto previous = last.load();
    std::uint64_t stamp = 0;
    do
        stamp = std::max ({ now, after + 1, previous + 1 });
    while (! last.compare_exchange_weak (previous, stamp));
    return stamp;
}

std::optional<PreferenceChanges> parseChanges (const std::string& text, std::size_t maxBytes, std::size_t maxDepth)
{
    try
    {
        const auto parsed = parseUntrustedJson (text, maxBytes, maxDepth);
        const auto set = parsed.find ("set");
        const auto removed = parsed.find ("remove");
        if (! parsed.is_object() || set == parsed.end() || ! set->is_object() || removed == parsed.end()
            || ! removed->is_array())
            return std::nullopt;
        PreferenceChanges changes;
        for (const auto& key : *removed)
            if (key.is_string())
                changes[key.get<std::string>()] = std::nullopt;
        for (const auto& [key, value] : set->items())
            changes[key] = value;
        return changes;
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}

std::string changesText (const PreferenceChanges& changes)
{
    auto set = nlohmann::json::object();
    auto removed = nlohmann::json::array();
    for (const auto& [key, value] : changes)
    {
        if (value)
            set[key] = *value;
        else
            removed.push_back (key);
    }
    return nlohmann::json ({ { "set", std::move (set) }, { "remove", std::move (removed) } }).dump (4) + "\n";
}

} // namespace

void applyChanges (nlohmann::json& values, const PreferenceChanges& changes)
{
    for (const auto& [key, value] : changes)
    {
        if (value)
            values[key] = *value;
        else
            values.erase (key);
    }
}

std::vector<PendingPreferences> PendingPreferences::read (const std::string& file, std::size_t maxBytes,
                                                          std::size_t maxDepth)
{
    std::vector<PendingPreferences> pending;
    const auto folder = parentFolder (file);
    const auto prefix = pendingPrefix (file);
    DIR* dir = ::opendir (folder.c_str());
    if (dir == nullptr)
        return pending;
    while (const auto* entry = ::readdir (dir))
        if (const auto stamp = stampOf (entry->d_name, prefix))
            pending.push_back ({ folder + "/" + entry->d_name, *stamp, {} });
    ::closedir (dir);

    std::sort (pending.begin(), pending.end(), [] (const auto& a, const auto& b) { return a.path < b.path; });
    std::vector<PendingPreferences> parsed;
    for (auto& entry : pending)
    {
        const auto text = readTextFile (entry.path, maxBytes);
        if (text.status != TextFile::Read)
            continue;
        // The changes are one level deeper than in the domain file.
        if (auto changes = parseChanges (text.text, maxBytes, maxDepth + 1))
        {
            entry.changes = std::move (*changes);
            parsed.push_back (std::move (entry));
        }
    }
    return parsed;
}

std::string PendingPreferences::write (const std::string& file, const PreferenceChanges& changes, std::size_t maxBytes,
                                       std::uint64_t after, std::string& error)
{
    const auto text = changesText (changes);
    if (text.size() > maxBytes)
    {
        error = "they would take " + std::to_string (text.size()) + " bytes, more than the "
                + std::to_string (maxBytes) + " bytes that can be read back";
        return {};
    }
    char name[64];
    std::snprintf (name, sizeof (name), ".pending-%020llu-%ld", (unsigned long long) nextStamp (after), (long) ::getpid());
    const auto target = file + name;
    if (! SafeFileWriter (file, maxBytes).writeBeside (target, text, error))
        return {};
    return target;
}

void PendingPreferences::remove (const std::vector<PendingPreferences>& merged)
{
    for (const auto& entry : merged)
        ::unlink (entry.path.c_str());
}
} // namespace tlm::os
