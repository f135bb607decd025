#include "QZDrawingJSON.h"

#include "os/TextFile.h"
#include "os/UntrustedJson.h"
#include "os/UserFolders.h"
#include "resources/EmbeddedDrawing.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace
{
using json = nlohmann::json;

// The documents are a few hundred kilobytes of text nested about ten levels;
// anything far beyond that is not a drawing document, and the limits keep a
// damaged overlay from exhausting memory or the parser's stack.
constexpr std::size_t maxDocumentBytes = 64u << 20;
constexpr std::size_t maxDocumentDepth = 64;

// Merges `overlay` into `target` key by key: objects meeting objects merge
// recursively, anything else replaces or adds. False when an object meets a
// value of another kind: the caller then drops the whole merged copy.
bool mergeInto (json& target, const json& overlay)
{
    for (auto item = overlay.begin(); item != overlay.end(); ++item)
    {
        const auto existing = target.find (item.key());
        if (item.value().is_object() && existing != target.end())
        {
            if (! existing->is_object() || ! mergeInto (*existing, item.value()))
                return false;
        }
        else
        {
            target[item.key()] = item.value();
        }
    }
    return true;
}
} // namespace

QZDrawingJSON::QZDrawingJSON()
{
    store (std::make_shared<const json> (parse (EmbeddedDrawing::codeJson.data, EmbeddedDrawing::codeJson.size)));
}

json QZDrawingJSON::parse (const void* data, std::size_t size)
{
    try
    {
        if (data == nullptr || size == 0)
            return nullptr;
        const juce::MemoryBlock copy (data, size);
        juce::MemoryInputStream compressed (copy, false);
        juce::GZIPDecompressorInputStream stream (&compressed, false, juce::GZIPDecompressorInputStream::gzipFormat);
        juce::MemoryOutputStream text;
        text.writeFromInputStream (stream, -1);
        if (stream.isExhausted() == false)
            return nullptr;
        return tlm::os::parseUntrustedJson (text.toString().toStdString(), maxDocumentBytes, maxDocumentDepth);
    }
    catch (...)
    {
        return nullptr;
    }
}

void QZDrawingJSON::parseOnLangChange (KRTLanguage::Language)
{
    std::call_once (overlayFlag, [this] { mergeOverlay(); });
}

void QZDrawingJSON::mergeOverlay()
{
    try
    {
        // A pipe or device at the path reads as no overlay, without waiting.
        const auto bytes = tlm::os::readTextFile (overlayFile(), maxDocumentBytes);
        if (bytes.status != tlm::os::TextFile::Read)
            return;
        const auto snapshot = document();
        if (! snapshot->is_object())
            return;
        const json overlay = parse (bytes.text.data(), bytes.text.size());
        if (! overlay.is_object())
            return;
        auto merged = std::make_shared<json> (*snapshot);
        if (mergeInto (*merged, overlay))
            store (std::move (merged));
    }
    catch (...)
    {
        // Out of memory while copying: the document stays as it was.
    }
}

std::shared_ptr<const json> QZDrawingJSON::document() const
{
    static const auto empty = std::make_shared<const json>();
    auto snapshot = current.load();
    return snapshot != nullptr ? snapshot : empty;
}

void QZDrawingJSON::store (std::shared_ptr<const json> newDocument)
{
    current.store (std::move (newDocument));
}

const json& QZDrawingJSON::child (const json& node, const std::string& key)
{
    static const json null;
    if (! node.is_object())
        return null;
    const auto found = node.find (key);
    return found != node.end() ? *found : null;
}

std::string QZDrawingJSON::assetFolder()
{
    const char* dataHome = std::getenv ("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/')
        return std::string (dataHome) + "/Tallowmere";
    return tlm::os::homeFolder() + "/.local/share/Tallowmere";
}

std::string QZDrawingJSON::overlayFile()
{
    return assetFolder() + "/v3.9.4/0029_i18n.gz";
}
