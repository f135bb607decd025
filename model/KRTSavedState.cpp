#include "KRTSavedState.h"

#include "KRTAudioProcessor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

namespace
{
constexpr juce::uint32 kMagic = 0x21324356;
const char* const kRootTag = "MYPLUGINSETTINGS";
const char* const kStateTag = "PluginState";
const char* const kFirstSavedVersion = "3.6.4";

// Whether a processing instruction ("<?...") follows the XML declaration: the
// parser loops forever on one that is followed by text inside an element.
bool hasInstructionAfterDeclaration (std::string_view xml)
{
    const auto first = xml.find_first_not_of (" \t\r\n");
    auto rest = first == std::string_view::npos ? std::string_view() : xml.substr (first);
    if (rest.substr (0, 5) == "<?xml")
    {
        const auto end = rest.find ("?>");
        rest = end == std::string_view::npos ? std::string_view() : rest.substr (end + 2);
    }
    return rest.find ("<?") != std::string_view::npos;
}

// Well-formed UTF-8 as Unicode defines it: no overlong forms, no surrogates,
// nothing above U+10FFFF, no sequence cut short. The framework's own check
// lets an overlong NUL ("\xc0\x80") through, and its string copies then
// disagree on where such a string ends: one of them wrote past its buffer.
bool isWellFormedUtf8 (const unsigned char* s, std::size_t n)
{
    for (std::size_t i = 0; i < n;)
    {
        const unsigned lead = s[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        std::size_t extra = 0;
        unsigned low = 0x80, high = 0xBF; // the range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF)
            extra = 1;
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            extra = 2;
            low = lead == 0xE0 ? 0xA0 : low;
            high = lead == 0xED ? 0x9F : high;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            extra = 3;
            low = lead == 0xF0 ? 0x90 : low;
            high = lead == 0xF4 ? 0x8F : high;
        }
        else
            return false;
        if (n - i - 1 < extra || s[i + 1] < low || s[i + 1] > high)
            return false;
        for (std::size_t k = 2; k <= extra; ++k)
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

// The XML element of a block, or null when the block does not match.
std::unique_ptr<juce::XmlElement> parseBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 9)
        return {};
    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != kMagic)
        return {};
    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return {};

    const char* const text = bytes + 8;
    auto textBytes = std::min (sizeInBytes - 8, length);
    if (const void* end = std::memchr (text, 0, (std::size_t) textBytes))
        textBytes = (int) (static_cast<const char*> (end) - text);

    // The parser would read past a truncated UTF-8 sequence at the end, nest
    // once per tag, expand the entities of a document type declaration without
    // limit and hang on some processing instructions; none of these occur in a
    // block we wrote.
    if (textBytes > KRTSavedState::maxTextBytes
        || ! isWellFormedUtf8 (reinterpret_cast<const unsigned char*> (text), (std::size_t) textBytes)
        || std::count (text, text + textBytes, '<') > KRTSavedState::maxTags)
        return {};
    if (hasInstructionAfterDeclaration (std::string_view (text, (std::size_t) textBytes)))
        return {};
    const auto xml = juce::String::fromUTF8 (text, textBytes);
    if (xml.containsIgnoreCase ("<!DOCTYPE"))
        return {};
    return juce::parseXML (xml);
}

// A saved normalised value: the whole text is one finite number, limited to
// 0 to 1. Anything else counts as missing, so that a damaged attribute keeps
// the current value instead of setting the minimum (-96 dB of trim, or the
// plug-in switched off). std::from_chars reads the number the same way in
// every locale and without overflowing on a long exponent.
std::optional<float> readNormalised (const juce::String& text)
{
    const std::string number = text.trim().toStdString();
    const char* first = number.data();
    const char* const last = first + number.size();
    if (first != last && *first == '+')
        ++first;
    double value = 0.0;
    const auto [end, error] = std::from_chars (first, last, value);
    if (error != std::errc() || end != last || ! std::isfinite (value))
        return std::nullopt;
    return (float) std::clamp (value, 0.0, 1.0);
}

const juce::XmlElement* findStateChild (const juce::XmlElement& root)
{
    for (const auto* child : root.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (kStateTag))
            return child;
    return nullptr;
}

// Removes the text inside `element` and all its descendants. The framework's
// one-line writer dereferences a null line break for an element that follows
// text and has children of its own, so a state holding text could never be
// saved again; the state never needs text.
void removeText (juce::XmlElement& element)
{
    element.deleteAllTextElements();
    for (auto* child : element.getChildIterator())
        removeText (*child);
}

juce::String attributeName (const KRTAudioParameter& parameter) { return "_" + parameter.getParameterID(); }
} // namespace

void KRTSavedState::write (const KRTAudioProcessor& processor, juce::MemoryBlock& destination)
{
    juce::XmlElement root (kRootTag);
    root.addChildElement (new juce::XmlElement (*processor.pluginState.getElement()));
    for (const auto* parameter : processor.parameters)
        root.setAttribute (attributeName (*parameter), (double) parameter->getValue());
    juce::AudioProcessor::copyXmlToBinary (root, destination);
}

void KRTSavedState::read (KRTAudioProcessor& processor, const void* data, int sizeInBytes)
{
    const auto root = parseBlock (data, sizeInBytes);
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase (kRootTag))
        return;

    if (const auto* child = findStateChild (*root))
    {
        juce::XmlElement loaded (*child);
        removeText (loaded);
        if (loaded.getStringAttribute ("InstantiationVersion").isEmpty())
            loaded.setAttribute ("InstantiationVersion", kFirstSavedVersion);
        processor.pluginState.replaceElement (loaded);
    }

    // Every parameter is set and announced, also one that keeps its value.
    for (auto* parameter : processor.parameters)
    {
        const auto saved = readNormalised (root->getStringAttribute (attributeName (*parameter)));
        parameter->setValueNotifyingHost (saved.value_or (parameter->getValue()));
    }
}
