#pragma once

#include "KRTPreset.h"
#include "KRTSignals.h"
#include "QZDSPParameter.h"
#include "TLMChecked.h"

#include "os/SafeFileWriter.h"

#include <juce_core/juce_core.h>

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class KRTAudioProcessor;

/**
 * The plug-in's model of its presets: it reads the user preset file and the
 * factory preset file into one flat list grouped by section headers, decides
 * the default ("favourite") preset and the selection, applies a selected
 * preset to the host parameters, keeps the modified mark, and saves presets
 * into the user file. Changes are announced through its signals.
 *
 * The user file is only ever changed through a safe writer (lock, re-read,
 * change, temporary file, fsync, rename, ".bak"), so a failed or concurrent
 * save never loses a preset; the factory file is never written. Reading never
 * throws: a file that is missing, too large, does not parse or has a wrong
 * structure contributes what it could list before the fault.
 *
 * Message thread only; takes no lock of its own; file access blocks the
 * message thread for its duration. Shared by the processor, the editor and
 * the preset browser.
 */
class KRTPresetController : public KRTSignals::Trackable
{
public:
    /** How a selection is announced. */
    enum SelectionBroadcast : std::int32_t
    {
        Quiet = 0,     ///< no undo step (re-reading, restoring a snapshot, the editor's start-up)
        Broadcast = 1, ///< after a valid selection: one undo step, bracketed by presetChangeStarted/Ended
    };

    /** The user preset file as listed; "~/Music" stands for the user's music folder. */
    static constexpr const char* userPresetPath = "~/Music/Tallowmere/TlmUserPresets.json";

    /** The uuid of the factory default preset, reported when no preset was
        selected yet. */
    static constexpr const char* fallbackPresetUUID = "e2225c7a-626a-461a-b2b4-d790184a4990";

    /** A controller of `owner`'s presets: lists empty, favourite 0, selection 0
        (valid), not modified. */
    explicit KRTPresetController (KRTAudioProcessor& owner);
    ~KRTPresetController() override;

    // Reading and look-up.

    /** Rebuilds `sections`, `presets`, `favoriteIndex`, the selection and the
        modified mark from `files`, then emits presetsReloaded. Never throws. */
    void ReparseCurrentFiles();

    /** A copy of preset `index`, valid; an invalid empty preset at or past the end. */
    TLMChecked<KRTPreset> GetPreset (std::uint32_t index) const;

    /** The name of the first preset with `uuid`; "None" when there is none or
        its name is empty. Always valid. */
    TLMChecked<juce::String> GetPresetNameForUUID (const juce::String& uuid) const;

    /** The note of the first preset with `uuid`; throws std::runtime_error
        "TLMChecked: value not valid" when there is none. */
    TLMChecked<juce::String> GetPresetNoteForUUID (const juce::String& uuid) const;

    /** The processor's "LastPresetRecorded" when it is not empty, otherwise
        fallbackPresetUUID. */
    juce::String GetCurrentPresetUUID() const;

    // Selection and the modified mark.

    /** Selects preset `index`; with `apply`, sets every unlocked parameter the
        preset stores (limited to its range) and clears the modified mark.
        Returns false when the list is empty, the index is past the end, or the
        same preset is selected again while the mark is clear. */
    bool SetCurrentSelection (unsigned index, SelectionBroadcast broadcast, bool apply);

    /** Selects the first preset with `uuid` with Broadcast and apply; throws
        std::runtime_error "TLMChecked: value not valid" when there is none. */
    bool SetCurrentSelection (std::string uuid);

    /** Selects the next preset with Broadcast and apply; past the last one the
        first when `wrap`, otherwise returns false. Throws std::runtime_error
        "TLMChecked: value not valid" when nothing is selected. */
    bool SelectNextPreset (bool wrap);

    /** Whether normalised `value` of parameter `index` differs from the
        selected preset's value on the parameter's step grid. False for Master
        On/Off, the triggers, a preset without that value and an empty list;
        throws "TLMChecked: value not valid" when nothing is selected. */
    bool IsValueDirty (unsigned index, float value) const;

    /** Re-evaluates the modified mark after parameter `index` took normalised
        `value` (both invalid: from all parameters) and emits dirtyChanged when
        it changes. */
    void PossibleDirtyChange (TLMChecked<unsigned> index, TLMChecked<float> value);

    // Default preset and saving. Each returns false, leaving the user file
    // and the lists as they were, when the user file cannot be changed (it
    // has the wrong structure, would grow past the size the reader accepts,
    // or cannot be written); userFileProblem() then says why. A user file
    // the reader cannot read at all (it does not parse, nests too deeply or
    // is too large) does not stop them: the change starts from its backup,
    // or from an empty file, and the file is set aside (KRTPresetFile::changeFile).

    /** Makes preset `index` the default by writing its uuid as "favorite" into
        the user file, re-reads both files and emits favoriteChanged. True also
        when it already is the default. */
    bool SetFavoritePreset (unsigned index);

    /** With `makeDefault`, makes the first preset with `uuid` the default;
        without, when it is the default, makes the first factory preset (or
        index 0) the default. True when there was nothing to do. */
    bool SetFavoritePreset (const juce::String& uuid, bool makeDefault);

    /**
     * Writes a preset with these texts and raw values (display units, in
     * parameter order) into the user file, re-reads both files and selects it.
     * It replaces the user preset with the same uuid and name wherever it is,
     * else the first preset of that name in the first user section that the
     * current channel layout lists (one it hides is never replaced), else it
     * is added to that section (which is created when the file has none); a
     * preset renamed since it took the uuid is never replaced, and the saved
     * preset takes a new uuid when another user preset keeps this one.
     * Refused when the file would not list the preset afterwards. True when
     * the preset is listed and selected.
     */
    bool SavePreset (juce::String name, juce::String note, juce::String url, juce::String uuid,
                     std::array<float, QZParameterCount> rawValues);

    /** SavePreset under a new random version-4 uuid; returns the uuid, or an
        empty text when saving failed. */
    juce::String SaveCurrent (juce::String name, juce::String note, juce::String url,
                              std::array<float, QZParameterCount> rawValues);

    /** SavePreset with these texts and `uuid`. */
    bool ReplacePreset (juce::String uuid, juce::String name, juce::String note, juce::String url,
                        std::array<float, QZParameterCount> rawValues);

    /** New url and values for the user preset with `uuid`, keeping its name,
        note and uuid; false for a factory preset or an unknown uuid. */
    bool UpdatePresetSettings (juce::String uuid, juce::String url, std::array<float, QZParameterCount> rawValues);

    // Direct edits of the user file (the preset browser's reordering,
    // renaming and deleting). Each changes the document read and parsed
    // under the safe writer's lock, so edits of other instances in between
    // are kept; after a write both files are re-read. The result is empty on
    // success; otherwise the file is as it was (it lacks the preset, or could
    // not be written) and the result says why, for the user.

    /** Moves user preset `uuid` directly before preset `anchor` of the same
        section, or directly after it with `after`. */
    juce::String MoveUserPreset (const juce::String& uuid, const juce::String& anchor, bool after);

    /** Gives user preset `uuid` a new name and note. */
    juce::String SetUserPresetText (const juce::String& uuid, const juce::String& name, const juce::String& note);

    /** Removes user preset `uuid`. */
    juce::String RemoveUserPreset (const juce::String& uuid);

    /** Why the last change of the user file (saving, setting the default, a
        direct edit) failed, phrased for the user ("the preset is no longer listed");
        empty after a change that succeeded. */
    const juce::String& userFileProblem() const noexcept { return lastProblem; }

    /** The path a listed file resolves to: for the user file "~/Music" is the
        user's music folder and "~" the home folder; the factory file lies in
        the plug-in's bundle folder. */
    static std::string resolvePath (const PresetFile& file);

    KRTSignals::Signal<void()> favoriteChanged;                             ///< the default preset changed
    KRTSignals::Signal<void (bool)> dirtyChanged;                           ///< the modified mark: new value
    KRTSignals::Signal<void (const juce::String&, bool)> presetNameChanged; ///< a preset was selected: name, true
    KRTSignals::Signal<void (const juce::String&)> lastPresetChanged;       ///< a preset was selected: uuid
    KRTSignals::Signal<void (juce::String)> presetChangeStarted;            ///< undoable change begins: old uuid
    KRTSignals::Signal<void (unsigned)> selectionChanged;                   ///< a preset was selected: flat index
    KRTSignals::Signal<void (unsigned)> sectionOpened;                      ///< selecting opened this header
    KRTSignals::Signal<void (juce::String)> presetChangeEnded;              ///< undoable change ends: new uuid
    KRTSignals::Signal<void()> presetsReloaded;                             ///< the lists were rebuilt

    KRTAudioProcessor* processor;
    std::uint32_t favoriteIndex = 0;                  ///< flat index of the default preset
    TLMChecked<std::uint32_t> currentSelection { 0u }; ///< flat index of the selected preset
    bool isDirty = false;                              ///< the parameters differ from the selected preset
    std::vector<KRTSectionHeader> sections;            ///< in reading order
    std::vector<KRTPreset> presets;                    ///< a preset's position is its flat index
    std::vector<PresetFile> files;                     ///< read in this order

    /** The system calls the user file is written with (tests make them fail). */
    tlm::os::FileIo fileIo = tlm::os::FileIo::system();

private:
    tlm::os::SafeFileWriter userFileWriter (const std::string& path) const;
    std::pair<unsigned, unsigned> mainBusLayout() const;
    TLMChecked<std::uint32_t> findUUID (const juce::String& uuid) const;
    std::uint32_t firstFactoryIndex() const;
    void applyValues (const KRTPreset& preset);
    /** SavePreset; returns the uuid the preset was saved under, or an empty
        text when it was not saved or is not listed. */
    juce::String saveIntoUserFile (const juce::String& name, const juce::String& note, const juce::String& url,
                                   const juce::String& uuid, const std::array<float, QZParameterCount>& rawValues);
    /** Runs `edit` on the user document under the writer's lock, then re-reads. */
    juce::String editUserFile (const std::function<void (nlohmann::json&)>& edit);
    /** Records the outcome of a change of the user file for userFileProblem();
        true when it succeeded. */
    bool noteUserFileChange (const tlm::os::SafeFileWriter::Result& result);

    juce::String lastProblem;
};
