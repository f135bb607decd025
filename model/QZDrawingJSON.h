#pragma once

#include "KRTLanguage.h"
#include "ui/TLMAtomicSharedPtr.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

/**
 * The process-wide vector drawing document: the gzip-compressed JSON built
 * into the plug-in, and once per process the translations overlay merged into
 * it. Reached only through juce::SharedResourcePointer<QZDrawingJSON>: the
 * first holder parses the embedded document, the release of the last holder
 * destroys it.
 *
 * The document is immutable once published; readers take a snapshot
 * (`document()`) and keep it for their whole read, so the single replacement
 * by the merged copy never changes a document under a reader. Look keys up
 * with `child` (never with operator[]): a missing key reads as null and
 * nothing is ever inserted into the shared document.
 */
class QZDrawingJSON
{
public:
    using json = nlohmann::json;

    /** Parses the embedded document and publishes it (null when it does not
        decompress or parse). Any thread; allocates. */
    QZDrawingJSON();
    QZDrawingJSON (const QZDrawingJSON&) = delete;
    QZDrawingJSON& operator= (const QZDrawingJSON&) = delete;

    /** Decompresses `size` gzip bytes at `data` and parses the JSON text in
        them (no comments). Null for anything that fails; never throws. Any
        thread; allocates. */
    static json parse (const void* data, std::size_t size);

    /** Merges the translations overlay into the document, once per process:
        the first call does it (other callers wait until it is done), later
        calls return at once. A missing overlay file is ignored and not looked
        for again; an overlay that is not an object, or that does not fit the
        document's shape, leaves the document unchanged. Callers pass the
        language they are about to read; English needs no overlay and never
        calls this. Any thread; the first call reads a file and allocates. */
    void parseOnLangChange (KRTLanguage::Language language);

    /** A snapshot of the current document, never null (an empty document
        reads as a null JSON value). Any thread; no allocation. */
    std::shared_ptr<const json> document() const;

    /** Replaces the document. Used once by the overlay merge; tests install
        small documents with it. Any thread. */
    void store (std::shared_ptr<const json> newDocument);

    /** The member `key` of `node` when `node` is an object holding it,
        otherwise a null value. Never inserts, never throws. */
    static const json& child (const json& node, const std::string& key);

    /** The folder that holds the product's installed assets (fonts, the
        pattern images, the translations overlay):
        ${XDG_DATA_HOME:-$HOME/.local/share}/Tallowmere, read from the
        environment on each call. Any thread; allocates. */
    static std::string assetFolder();

    /** The translations overlay: <asset folder>/v3.9.4/0029_i18n.gz. */
    static std::string overlayFile();

private:
    void mergeOverlay();

    std::once_flag overlayFlag;
    TLMAtomicSharedPtr<const json> current;
};
