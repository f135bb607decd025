#include "KRTPresetURL.h"

#include "KRTAudioProcessor.h"
#include "KRTPresetController.h"
#include "KRTProductLinks.h"
#include "QZParameter.h"
#include "TLM0029ParameterConversions.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <map>
#include <sstream>

namespace
{
// A row whose partner switch is on is not written: the link makes it follow
// its leader, and the leader's pair carries the value.
bool omittedWhileLinked (const QZParameter& row, const std::array<float, QZParameterCount>& values)
{
    return row.linkLeader.isValid() && row.leaderSwitch < QZParameterCount && values[row.leaderSwitch] > 0.0f;
}

const std::map<juce::String, std::uint32_t>& shortIdTable()
{
    static const std::map<juce::String, std::uint32_t> table = [] {
        std::map<juce::String, std::uint32_t> ids;
        for (const QZParameter& row : QZ_Parameters)
            for (const char* id : row.shortIds)
                ids[juce::String (id)] = row.index; // a later row wins a shared id
        return ids;
    }();
    return table;
}

void readPairs (const juce::String& query, const char* pairSeparator, const char* keySeparator, KRTPresetURL::Request& request)
{
    juce::StringArray pairs;
    pairs.addTokens (query, pairSeparator, "\"");
    for (const auto& pair : pairs)
    {
        juce::StringArray parts;
        parts.addTokens (pair, keySeparator, "\"");
        if (parts.isEmpty())
            continue;
        const auto id = shortIdTable().find (parts[0]);
        // A trigger is a press, not a setting: an address never holds one
        // down (the control releases it at once, and nothing would here). It
        // returns to its default like a parameter the address leaves out.
        if (id == shortIdTable().end() || QZ_Parameters[id->second].trigger == 1)
            continue;
        const auto value = KRTPresetURL::readNumber (parts.size() > 1 ? parts[1] : juce::String());
        if (! value.isValid())
            continue;
        // A number outside the range (an address from a newer version, or
        // edited by hand) takes the nearest end; the bounds are floats, so
        // the limited value stays inside them in single precision too.
        const QZParameter& row = QZ_Parameters[id->second];
        request.values[id->second] = (float) std::clamp (value.get(), (double) row.minimum, (double) row.maximum);
    }
}

bool startsWithProductPage (const juce::String& text)
{
    return text.startsWith (juce::String (KRTProductLinks::productPage) + "/")
           || text.startsWith (juce::String (KRTProductLinks::productPageShort) + "/");
}
} // namespace

std::string KRTPresetURL::formatValue (float value)
{
    std::ostringstream out;
    out.imbue (std::locale::classic());
    out << (double) value;
    return out.str();
}

juce::String KRTPresetURL::build (const std::array<float, QZParameterCount>& values)
{
    std::string query = "?";
    for (std::uint32_t i = 1; i < QZParameterCount; ++i)
    {
        const QZParameter& row = QZ_Parameters[i];
        if (omittedWhileLinked (row, values) || values[i] == row.defaultValue || row.shortIds.empty())
            continue;
        query += row.shortIds.front();
        query += "=";
        query += formatValue (values[i]);
        query += "&";
    }
    query.pop_back();
    return juce::String (KRTProductLinks::productPage) + "/" + KRTProductLinks::urlVersion + juce::String (query);
}

TLMChecked<double> KRTPresetURL::readNumber (const juce::String& text)
{
    // The grammar is checked on a short ASCII copy; the standard stream
    // reader in the classic locale then converts what passed: it rounds
    // correctly, ignores the process's locale and saturates any exponent
    // (the framework's reader overflows a signed integer on a long one).
    if (text.length() > maxNumberLength)
        return {};
    const auto s = text.toStdString();
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i, ++digits;
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
            ++digits;
    if (digits == 0)
        return {};
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E'))
    {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        std::size_t exponentDigits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++exponentDigits;
        if (exponentDigits == 0)
            return {};
    }
    if (i != s.size())
        return {};
    std::istringstream in (s);
    in.imbue (std::locale::classic());
    double value = 0.0;
    in >> value;
    // A magnitude beyond double's range fails the read (and would read as
    // the largest double); one below it reads as 0 or a subnormal.
    if (in.fail() || ! std::isfinite (value))
        return {};
    return value;
}

KRTPresetURL::Request KRTPresetURL::parse (const juce::String& text)
{
    Request request;
    if (text.length() > KRTProductLinks::maxLength || ! startsWithProductPage (text))
        return request;

    juce::StringArray tokens;
    tokens.addTokens (text, "?", "\"");
    const juce::String query = tokens.size() > 1 ? tokens[1] : juce::String();
    if (query.isEmpty())
        return request;

    request.accepted = true;
    readPairs (query, "&", "=", request);
    readPairs (query, "/", ":", request);
    return request;
}

bool KRTPresetURL::apply (KRTAudioProcessor& processor, const juce::String& text)
{
    const Request request = parse (text);
    if (! request.accepted)
        return false;

    const juce::String uuid = processor.presetController != nullptr ? processor.presetController->GetCurrentPresetUUID() : juce::String();
    processor.parameterManager.PresetChangeStart (uuid);
    for (std::uint32_t i = 0; i < QZParameterCount; ++i)
    {
        auto* parameter = processor.parameters[i];
        if (parameter == nullptr)
            continue;
        const float raw = request.values[i].isValid() ? request.values[i].get() : QZ_Parameters[i].defaultValue;
        // In range, so the curve maps it into 0 to 1; the clamp only catches
        // a rounding error at either end.
        parameter->setValueNotifyingHost (std::clamp (TLM0029ParameterFloatValueToPercentage (i, raw), 0.0f, 1.0f));
    }
    processor.parameterManager.PresetChangeEnd ({});
    return true;
}
