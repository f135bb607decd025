#pragma once

#include "KRTDrawableComposite.h"
#include "KRTLanguage.h"
#include "KRTUserPrefs.h"
#include "QZDrawingJSON.h"

#include <juce_events/juce_events.h>

#include <string>

/**
 * The readers that turn lists of the shared drawing document into drawables.
 * One per process, reached through juce::SharedResourcePointer<QZDrawingData>;
 * it keeps the document alive while it exists.
 *
 * Every read checks the JSON type of what it reads: an item of the wrong
 * shape is skipped, a missing key reads as empty, and nothing throws (the
 * painters read on the render thread). The shared document is never changed.
 */
class QZDrawingData
{
public:
    using json = nlohmann::json;

    /** Reads the item list `items` in the style `mode` ("default", "dark" ...;
        an item without that style uses its "default"). An array is read in
        order, an object as the list of its values, anything else as an empty
        list; items that are not shaped like drawing items are skipped.
        Any thread; allocates. */
    static KRTDrawableComposite getDrawableComposite (const json& items, const std::string& mode);

    /** The style name a reader asks for: "dark" for On, "default" otherwise
        (the caller resolves Auto first). */
    static const char* modeName (KRTUserPrefs::DarkMode darkMode);

    /** The drawn name of value `valueIndex` of parameter `parameterIndex` in
        `language` (English when the document has no drawing for it), in the
        style of `darkMode`. Merges the translations overlay first for a
        language other than English. Any thread; allocates. */
    KRTDrawableComposite StringTranslationComposite (int parameterIndex, int valueIndex,
                                                     KRTLanguage::Language language,
                                                     KRTUserPrefs::DarkMode darkMode);

    /** The shared document. */
    QZDrawingJSON& drawingJSON() { return *documents; }

private:
    juce::SharedResourcePointer<QZDrawingJSON> documents;
};
