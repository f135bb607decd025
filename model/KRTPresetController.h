#pragma once

#include "KRTPreset.h"
#include "KRTSignals.h"
#include "TLMChecked.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

class KRTAudioProcessor;

/**
 * The plug-in's model of its presets: the preset files, the flat preset list
 * grouped by section headers, the default ("favourite") preset and the
 * selection, and the signals that announce their changes.
 *
 * Reading the preset files is not built yet: the list stays empty, so
 * GetPreset is invalid and every parameter starts at its table default.
 * Message thread only; shared by the processor, the editor and the browser.
 */
class KRTPresetController : public KRTSignals::Trackable
{
public:
    explicit KRTPresetController (KRTAudioProcessor& owner);
    ~KRTPresetController() override;

    /** Rebuilds the lists from the preset files. Reads nothing yet. */
    void ReparseCurrentFiles();

    /** A copy of preset `index`, valid; an invalid empty preset for an index at
        or past the end. */
    TLMChecked<KRTPreset> GetPreset (std::uint32_t index) const;

    KRTSignals::Signal<void()> favoriteChanged;                        ///< the default preset changed
    KRTSignals::Signal<void (bool)> dirtyChanged;                      ///< the modified mark changed
    KRTSignals::Signal<void (const juce::String&, bool)> presetNameChanged; ///< a preset was selected: name
    KRTSignals::Signal<void (const juce::String&)> lastPresetChanged;  ///< a preset was selected: uuid
    KRTSignals::Signal<void (juce::String)> presetChangeStarted;       ///< undoable change begins: old uuid
    KRTSignals::Signal<void (unsigned)> selectionChanged;              ///< a preset was selected: flat index
    KRTSignals::Signal<void (unsigned)> sectionOpened;                 ///< a section header opened
    KRTSignals::Signal<void (juce::String)> presetChangeEnded;         ///< undoable change ends: new uuid
    KRTSignals::Signal<void()> presetsReloaded;                        ///< the lists were rebuilt

    KRTAudioProcessor* processor;
    std::uint32_t favoriteIndex = 0;                       ///< flat index of the default preset
    TLMChecked<std::uint32_t> currentSelection { 0u };      ///< flat index of the selected preset
    bool isDirty = false;                                   ///< the parameters differ from the selection
    std::vector<KRTSectionHeader> sections;
    std::vector<KRTPreset> presets;
    std::vector<PresetFile> files;                          ///< read in this order
};
