#include "os/PreferenceStore.h"

#include "os/SafeFileReader.h"
#include "os/SafeFileWriter.h"
#include "os/UntrustedJson.h"
#include "os/UserFolders.h"

#include <cctype>
#include <map>
#include <mutex>

namespace tlm::os::preferences
{
namespace
{
constexpr std::size_t kMaxFileBytes = 1u << 20;
constexpr std::size_t kMaxDepth = 32;

struct Domain
{
    bool loaded = false;
    nlohmann::json values = nlohmann::json::object();
    std::map<std::string, std::optional<nlohmann::json>> pending;
};

std::mutex& domainsLock()
{
    static std::mutex lock;
    return lock;
}

// Keyed by file path, so a changed configuration folder starts afresh.
std::map<std::string, Domain>& domains()
{
    static std::map<std::string, Domain> all;
    return all;
}

bool isValidApplicationId (const std::string& id)
{
    if (id.empty() || ! std::isalnum ((unsigned char) id.front()))
        return false;
    for (const char c : id)
        if (! std::isalnum ((unsigned char) c) && c != '.' && c != '-' && c != '_')
            return false;
    return true;
}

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

Domain* domainFor (const std::string& applicationId)
{
    const auto file = domainFile (applicationId);
    if (file.empty())
        return nullptr;
    auto& domain = domains()[file];
    if (! domain.loaded)
    {
        domain.values = readDomain (file);
        domain.loaded = true;
    }
    return &domain;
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
    std::lock_guard<std::mutex> guard (domainsLock());
    const auto* domain = domainFor (applicationId);
    if (domain == nullptr)
        return std::nullopt;
    const auto found = domain->values.find (key);
    if (found == domain->values.end())
        return std::nullopt;
    return *found;
}

void setValue (const std::string& key, std::optional<nlohmann::json> value, const std::string& applicationId)
{
    std::lock_guard<std::mutex> guard (domainsLock());
    auto* domain = domainFor (applicationId);
    if (domain == nullptr)
        return;
    if (value)
        domain->values[key] = *value;
    else
        domain->values.erase (key);
    domain->pending[key] = std::move (value);
}

bool synchronise (const std::string& applicationId)
{
    std::lock_guard<std::mutex> guard (domainsLock());
    auto* domain = domainFor (applicationId);
    if (domain == nullptr)
        return false;
    const auto file = domainFile (applicationId);
    if (domain->pending.empty())
    {
        domain->values = readDomain (file);
        return true;
    }

    nlohmann::json merged;
    const SafeFileWriter writer (file, kMaxFileBytes);
    const auto result = writer.change ([&] (const std::optional<std::string>& current) {
        SafeFileWriter::Edit edit;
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
        for (const auto& [key, value] : domain->pending)
        {
            if (value)
                merged[key] = *value;
            else
                merged.erase (key);
        }
        if (onDisk && merged == *onDisk)
            return SafeFileWriter::Edit {};
        edit.text = merged.dump (4) + "\n";
        return edit;
    });
    if (! result.succeeded())
        return false;
    domain->values = std::move (merged);
    domain->pending.clear();
    return true;
}
} // namespace tlm::os::preferences
