#include "KRTSavedState.h"

#include "KRTAudioProcessor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

namespace
{
constexpr juce::uint32 kMagic = 0x21324356;
const char* const kRootTag = "MYPLUGINSETTINGS";
const char* const kStateTag = "PluginState";
const char* const kFirstSavedVersion = "3.6.4";

// Whether a processing instruction ("<?...") follows the XML declaration: the
// parser loops forever on one that is followed by text inside an element.
bool hasInstructionAfterDeclaration (const juce::String& xml)
{
    auto rest = xml.trimStart();
    if (rest.startsWith ("<?xml"))
        rest = rest.fromFirstOccurrenceOf ("?>", false, false);
    return rest.contains ("<?");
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
        || ! juce::CharPointer_UTF8::isValidString (text, textBytes)
        || std::count (text, text + textBytes, '<') > KRTSavedState::maxTags)
        return {};
    const auto xml = juce::String::fromUTF8 (text, textBytes);
    if (xml.containsIgnoreCase ("<!DOCTYPE") || hasInstructionAfterDeclaration (xml))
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
