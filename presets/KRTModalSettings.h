#pragma once

#include "TLMChecked.h"

#include <juce_core/juce_core.h>

#include <map>
#include <string>

/**
 * A request for a modal of the editor (a preset dialog): whether the viewer
 * may close it (close button, Escape) and a map of keyed values saying which
 * dialog and which preset. The editor's modal viewer keeps one with every
 * modal it shows and ignores a request equal to the one shown.
 * Message thread; copying allocates.
 */
class KRTModalSettings
{
public:
    /** Keys of the map. */
    enum class Key : int
    {
        Type = 0,        ///< the dialog kind, integer
        PresetName = 1,  ///< the typed preset name, text
        PresetNote = 2,  ///< the typed note, text
        PresetUUID = 3,  ///< uuid of the preset the dialog acts on, text
        MakeDefault = 4, ///< whether the preset becomes the default, bool
    };

    /** Stores `text` under `key`, replacing any value there. */
    void insertStringForKey (Key key, const std::string& text);

    /** The value under `key` as text; invalid when the key is absent. */
    TLMChecked<std::string> getStringForKey (Key key) const;

    /** The value under `key` as an integer; invalid when absent. */
    TLMChecked<int> getIntForKey (Key key) const;

    /** The value under `key` as a bool; invalid when absent. */
    TLMChecked<bool> getBoolForKey (Key key) const;

    /** Equal flags and the same keys with equal values. */
    bool operator== (const KRTModalSettings& other) const;
    bool operator!= (const KRTModalSettings& other) const { return ! (*this == other); }

    bool closable = false;
    std::map<Key, juce::var> values;
};
