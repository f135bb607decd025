/*
 * Maps an application id to its domain file and hands reads, writes and synchronisation to the
 * process's single PreferenceDomains instance. An id that fails validation maps to an empty path,
 * so reads give std::nullopt, writes are dropped and synchronise returns false, without touching
 * the instance.
 */
#include "os/PreferenceStore.h"

#include "os/PreferenceDomains.h"
#include "os/UserFolders.h"

#include <cctype>

namespace tlm::os::preferences
{
namespace
{
bool isValidApplicationId (const std::string& id)
{
    // The first character must be a letter or digit, and '/' is never allowed, so ids such as
    // "..", ".hidden" or "a/b" name no file outside or hidden in the folder; the cast keeps
    // std::isalnum defined for bytes above 127.
    if (id.empty() || ! std::isalnum ((unsigned char) id.front()))
        return false;
    for (const char c : id)
        if (! std::isalnum ((unsigned char) c) && c != '.' && c != '-' && c != '_')
            return false;
    return true;
}
} // namespace

std::string domainFile (const std::string& applicationId)
{
    if (! isValidApplicationId (applicationId))
        return {};
    return userConfigFolder() + "/Tallowmere/" + applicationId + ".json";
}

std::optional<nlohmann::json> copyValue (const std::string& key, const std::string& applicationId)
{
    const auto file = domainFile (applicationId);
    if (file.empty())
        return std::nullopt;
    return PreferenceDomains::instance().copyValue (file, key);
}

void setValue (const std::string& key, std::optional<nlohmann::json> value, const std::string& applicationId)
{
    const auto file = domainFile (applicationId);
    if (! file.empty())
        PreferenceDomains::instance().setValue (file, key, std::move (value));
}

bool synchronise (const std::string& applicationId)
{
    const auto file = domainFile (applicationId);
    return ! file.empty() && PreferenceDomains::instance().synchronise (file);
}
} // namespace tlm::os::preferences
