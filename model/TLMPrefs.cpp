#include "TLMPrefs.h"

#include "os/PreferenceStore.h"

#include <cmath>
#include <limits>

namespace
{
const char* const kMakerDomain = "com.tallowmere";

// The stored string is copied into a buffer of this size, terminator included;
// a longer string reads back empty.
constexpr std::size_t kStringBufferBytes = 8192;

// The two kinds of stored value the store keeps.
enum class PlatformType
{
    Number,
    String,
};

// Copies the value stored under the key when it has the expected type.
bool GetHelper (const std::string& applicationId, const std::string& key, PlatformType expected, nlohmann::json& out)
{
    auto stored = tlm::os::preferences::copyValue (key, applicationId);
    if (! stored)
        return false;
    const bool matches = expected == PlatformType::Number ? stored->is_number() : stored->is_string();
    if (matches)
        out = std::move (*stored);
    return matches;
}

void SetHelper (const std::string& applicationId, const std::string& key, std::optional<nlohmann::json> value)
{
    tlm::os::preferences::setValue (key, std::move (value), applicationId);
}

bool isValidUtf8 (const std::string& text)
{
    try
    {
        (void) nlohmann::json (text).dump();
        return true;
    }
    catch (const nlohmann::json::exception&)
    {
        return false;
    }
}

// A stored number as int, and whether the conversion was exact.
int toInt (const nlohmann::json& number, bool& exact)
{
    constexpr auto lowest = std::numeric_limits<int>::min();
    constexpr auto highest = std::numeric_limits<int>::max();
    if (number.is_number_unsigned())
    {
        const auto v = number.get<std::uint64_t>();
        exact = v <= (std::uint64_t) highest;
        return exact ? (int) v : highest;
    }
    if (number.is_number_integer())
    {
        const auto v = number.get<std::int64_t>();
        exact = v >= lowest && v <= highest;
        return exact ? (int) v : (v < 0 ? lowest : highest);
    }
    const auto v = number.get<double>();
    if (! (v >= (double) lowest && v <= (double) highest))
    {
        exact = false;
        return v < 0 ? lowest : (v > 0 ? highest : 0);
    }
    const auto truncated = (int) v;
    exact = (double) truncated == v;
    return truncated;
}
} // namespace

PrefType::PrefType (std::string k, std::string id) : key (std::move (k)), applicationId (std::move (id)) {}

PrefType::operator int()
{
    nlohmann::json stored;
    valid = GetHelper (applicationId, key, PlatformType::Number, stored);
    if (! valid)
        return 0;
    return toInt (stored, valid);
}

PrefType::operator std::string()
{
    nlohmann::json stored;
    valid = GetHelper (applicationId, key, PlatformType::String, stored);
    if (! valid)
        return {};
    auto text = stored.get<std::string>();
    if (text.size() >= kStringBufferBytes)
        return {};
    return text;
}

PrefType& PrefType::operator= (int value)
{
    SetHelper (applicationId, key, nlohmann::json (value));
    valid = true;
    return *this;
}

PrefType& PrefType::operator= (std::string value)
{
    if (isValidUtf8 (value))
        SetHelper (applicationId, key, nlohmann::json (std::move (value)));
    else
        SetHelper (applicationId, key, std::nullopt);
    valid = true;
    return *this;
}

TLMPrefs::TLMPrefs (std::string scope)
    : applicationId (scope.empty() ? std::string (kMakerDomain) : std::string (kMakerDomain) + "." + scope)
{
}

TLMPrefs::~TLMPrefs()
{
    try
    {
        tlm::os::preferences::synchronise (applicationId);
    }
    catch (...)
    {
        // Nothing may leave a destructor; an unsynchronised change stays
        // pending and goes out with the next synchronisation.
    }
}

PrefType TLMPrefs::operator[] (const std::string& key) const
{
    return PrefType (key, applicationId);
}
