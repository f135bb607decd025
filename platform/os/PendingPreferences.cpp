#include "os/PendingPreferences.h"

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
        // A change without its own time counts as made when the file was written.
        const auto timeOf = [&] (const std::string& key) {
            if (made == parsed.end() || ! made->is_object())
                return stamp;
            const auto time = made->find (key);
            return time != made->end() && time->is_number_unsigned() ? time->get<std::uint64_t>() : stamp;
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
} // namespace

std::uint64_t changeTime()
{
    static std::atomic<std::uint64_t> last { 0 };
    const auto now = (std::uint64_t) std::chrono::duration_cast<std::chrono::nanoseconds> (
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    auto previous = last.load();
    std::uint64_t time = 0;
    do
        time = std::max (now, previous + 1);
    while (! last.compare_exchange_weak (previous, time));
    return time;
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

std::vector<PendingPreferences> PendingPreferences::read (const std::string& file, std::size_t maxDepth, Take take)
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
    if (take == Take::Newest)
        std::reverse (pending.begin(), pending.end());
    std::vector<PendingPreferences> parsed;
    for (std::size_t i = 0; i < pending.size() && i < kMaxExamined && parsed.size() < maxFiles; ++i)
    {
        auto& entry = pending[i];
        const auto text = readTextFile (entry.path, maxBytes);
        if (text.status != TextFile::Read)
            continue;
        // The changes are one level deeper than in the domain file.
        if (auto changes = parseChanges (text.text, maxDepth + 1, entry.stamp))
        {
            entry.changes = std::move (*changes);
            parsed.push_back (std::move (entry));
        }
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
    char name[64];
    std::snprintf (name, sizeof (name), ".pending-%020llu-%ld", (unsigned long long) changeTime(), (long) ::getpid());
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

PreferenceChanges PendingPreferences::merged (const std::vector<PendingPreferences>& pending)
{
    PreferenceChanges all;
    for (const auto& entry : pending)
        mergeChanges (all, entry.changes);
    return all;
}
} // namespace tlm::os
