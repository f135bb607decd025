/*
 * Stores a modal request's keyed values as juce::var and compares two requests. Each getter
 * returns an invalid result when the key is absent, and otherwise converts whatever var is stored.
 */
#include "KRTModalSettings.h"

void KRTModalSettings::insertStringForKey (Key key, const std::string& text)
{
    // The text is read as UTF-8, so non-ASCII preset names and notes keep their characters in the
    // juce::String.
    values[key] = juce::String::fromUTF8 (text.c_str());
}

TLMChecked<std::string> KRTModalSettings::getStringForKey (Key key) const
{
    const auto found = values.find (key);
    if (found == values.end())
        return {};
    return found->second.toString().toStdString();
}

TLMChecked<int> KRTModalSettings::getIntForKey (Key key) const
{
    const auto found = values.find (key);
    if (found == values.end())
        return {};
    return (int) found->second;
}

TLMChecked<bool> KRTModalSettings::getBoolForKey (Key key) const
{
    const auto found = values.find (key);
    if (found == values.end())
        return {};
    return (bool) found->second;
}

bool KRTModalSettings::operator== (const KRTModalSettings& other) const
{
    // The sizes are checked first, so finding every key of this map in the other one is enough to
    // prove that both have the same keys.
    if (closable != other.closable || values.size() != other.values.size())
        return false;
    for (const auto& [key, value] : values)
    {
        const auto found = other.values.find (key);
        // Same type and value: the text "1" is not the integer 1.
        if (found == other.values.end() || ! found->second.equalsWithSameType (value))
            return false;
    }
    return true;
}
