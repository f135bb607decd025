/*
 * Keeps the flat preset list that ReparseCurrentFiles builds from the listed factory and user
 * files, and drives the selection, the applying of values and the modified mark from that list.
 * Every change of the user file goes through KRTPresetFile::changeFile with a SafeFileWriter built
 * on fileIo. Each successful change from saving, setting the default or a direct edit re-reads
 * both files, which rebuilds flat indices, favoriteIndex and currentSelection, so an index held
 * from before a change may afterwards name another preset. Failures are turned into a user-facing
 * reason by noteUserFileChange, and selections and reloads are announced through the signals.
 */
#include "KRTPresetController.h"

#include "KRTAudioProcessor.h"
#include "KRTPresetFile.h"
#include "QZParameter.h"
#include "TLM0029ParameterConversions.h"

#include "os/Log.h"
#include "os/SafeFileReader.h"
#include "os/TextFile.h"
#include "os/UserFolders.h"

#include <algorithm>
#include <random>
#include <stdexcept>

namespace
{
bool startsWith (const std::string& text, const std::string& prefix)
{
    // Compares at most prefix.size() characters; a text shorter than the prefix compares unequal
    // and gives false.
    return text.compare (0, prefix.size(), prefix) == 0;
}

// A preset file's document; an empty file is an empty (null) document.
std::optional<nlohmann::json> parsePresetText (const std::string& text)
{
    // An empty text never reaches the parser and yields a null document rather than no document;
    // any other text goes to KRTPresetFile::parse, which may give none.
    return text.empty() ? nlohmann::json() : KRTPresetFile::parse (text);
}

// Random numbers for new uuids, seeded from the system's entropy: the
// framework's own seed comes from a clock and an address, which processes
// forked at one moment share, and would give them the same uuids.
juce::Random uuidRandom()
{
    std::random_device entropy;
    // The first draw is shifted into the high 32 bits and XORed with the second, forming one
    // 64-bit seed.
    return juce::Random ((juce::int64) (((std::uint64_t) entropy() << 32) ^ (std::uint64_t) entropy()));
}

// The document of one listed file as the list shows it, and whether it is
// the file itself in order, which a reading may write back (the old key
// carried over). The user file is read by the rule its changes follow
// (KRTPresetFile::chooseUserFile): from its backup when it cannot be used,
// and without the parts that cannot be read; only a change sets such a file
// aside, never a reading. The factory file is never written and has no
// backup.
struct Document
{
    // No value when the file could not be read or parsed; readPresetFile then lists nothing from
    // it.
    std::optional<nlohmann::json> root;
    // True only for the user file read directly, with no fault reported for it or its backup.
    bool writable = false;
};

Document readDocument (const PresetFile& file, const tlm::os::SafeFileWriter& writer)
{
    // Any source other than User is read plainly and is never writable.
    if (file.source != User)
        return { tlm::os::readParsed (writer, parsePresetText), false };
    writer.removeLeftovers();
    // Both the file and its backup are read, each capped at the writer's limit, and chooseUserFile
    // picks the document.
    auto chosen = KRTPresetFile::chooseUserFile (tlm::os::readTextFile (writer.targetPath(), writer.limit()),
                                                 tlm::os::readTextFile (writer.backupPath(), writer.limit()));
    if (chosen.fromBackup)
        tlm::os::logLine (writer.targetPath() + " cannot be used; reading its backup " + writer.backupPath());
    // A backup choice or a fault in either text keeps the document from being written back, but it
    // is still listed.
    return { std::move (chosen.root), ! chosen.fromBackup && chosen.fileFault.empty() && chosen.backupFault.empty() };
}

// Reads one listed file into `listing`; throws on any fault of the file's
// structure (the caller keeps what was listed before the fault).
void readPresetFile (const PresetFile& file, const std::string& path, std::pair<unsigned, unsigned> layout,
                     const tlm::os::FileIo& io, KRTPresetFile::Listing& listing)
{
    // Every file, the factory one included, is read through a writer, so reads use the same size
    // limit as changes of the user file.
    const tlm::os::SafeFileWriter writer (path, KRTPresetFile::maxFileBytes, io);
    auto document = readDocument (file, writer);
    // Nothing readable: the file adds no presets and nothing is thrown.
    if (! document.root)
        return;

    auto& root = *document.root;
    // The old key is carried over in memory in any case; only the user's own
    // file in order is written back (the factory file in the bundle never
    // is), so a failed write still lists the user's presets.
    // changeFile carries the old key over by itself: the edit adds nothing.
    if (KRTPresetFile::migrateOldKey (root) && document.writable)
        KRTPresetFile::changeFile (writer, [] (nlohmann::json&) { return false; });
    // The same listing is passed for every file of one reparse.
    KRTPresetFile::read (root, file.source, layout, listing);
}
} // namespace

KRTPresetController::KRTPresetController (KRTAudioProcessor& owner) : processor (&owner) {}

KRTPresetController::~KRTPresetController() = default;

std::string KRTPresetController::resolvePath (const PresetFile& file)
{
    const std::string path = file.path.toStdString();
    // Factory paths are relative to the bundle folder.
    if (file.source == Factory)
        return tlm::os::pluginBundleFolder() + "/" + path;
    // substr(7) keeps the slash after "~/Music", so "~/Music/a.json" becomes the music folder
    // followed by "/a.json".
    if (startsWith (path, "~/Music/"))
        return tlm::os::userMusicFolder() + path.substr (7);
    // substr(1) keeps the slash after the tilde: "~/x" becomes the home folder followed by "/x".
    if (startsWith (path, "~/"))
        return tlm::os::homeFolder() + path.substr (1);
    // Any other user path is used exactly as written.
    return path;
}

tlm::os::SafeFileWriter KRTPresetController::userFileWriter (const std::string& path) const
{
    return tlm::os::SafeFileWriter (path, KRTPresetFile::maxFileBytes, fileIo);
}

std::pair<unsigned, unsigned> KRTPresetController::mainBusLayout() const
{
    // The reader and putPreset use these counts to decide which sections the current layout shows.
    return { (unsigned) processor->getMainBusNumInputChannels(), (unsigned) processor->getMainBusNumOutputChannels() };
}

TLMChecked<std::uint32_t> KRTPresetController::findUUID (const juce::String& uuid) const
{
    // Linear search for the first match, so with duplicate uuids the earliest flat index wins; no
    // match gives an invalid result.
    for (std::uint32_t i = 0; i < presets.size(); ++i)
        if (presets[i].uuid == uuid)
            return i;
    return {};
}

std::uint32_t KRTPresetController::firstFactoryIndex() const
{
    // Falls back to 0 when no factory preset is listed, an empty list included, so the result need
    // not index any preset.
    for (std::uint32_t i = 0; i < presets.size(); ++i)
        if (presets[i].source == Factory)
            return i;
    return 0;
}

void KRTPresetController::ReparseCurrentFiles()
{
    // Copied before clearing, so each rebuilt header can take back the open state of the old
    // header of the same name.
    const auto keptSections = sections;
    sections.clear();
    presets.clear();

    KRTPresetFile::Listing listing;
    const auto layout = mainBusLayout();
    for (const auto& file : files)
    {
        // Sources other than Factory and User are skipped.
        if (file.source != Factory && file.source != User)
            continue;
        try
        {
            // A throw ends only this file's reading; what it listed before the fault stays in
            // listing.
            readPresetFile (file, resolvePath (file), layout, fileIo, listing);
        }
        catch (...)
        {
            // A faulty file keeps what it listed before the fault; the other
            // file is still read. Nothing is reported.
        }
    }
    presets = std::move (listing.presets);
    sections = std::move (listing.sections);

    for (auto& header : sections)
    {
        // Headers are matched by name only: with duplicate old names the first one's state is
        // used, and a header without a match keeps the state the reader gave it.
        const auto kept = std::find_if (keptSections.begin(), keptSections.end(),
                                        [&] (const KRTSectionHeader& old) { return old.name == header.name; });
        if (kept != keptSections.end())
            header.open = kept->open;
    }

    // The user's favourite wins; a later favourite replaces a factory one.
    bool foundFavorite = false;
    // Favourites are tried in listing order: each listed uuid becomes the favourite and the loop
    // stops at the first user one, so a user favourite beats every factory favourite, while among
    // factory favourites the last one found wins.
    for (const auto& uuid : listing.favorites)
    {
        const auto index = findUUID (uuid);
        if (! index.isValid())
            continue;
        favoriteIndex = index.get();
        foundFavorite = true;
        if (presets[favoriteIndex].source == User)
            break;
    }
    // With no listed favourite the first factory preset, or index 0, becomes the default.
    if (! foundFavorite)
        favoriteIndex = firstFactoryIndex();

    // With no valid selection, SetCurrentSelection treats the choice below as new: it cannot
    // return early for the same index and brackets no undo step.
    currentSelection = {};

    const auto lastPreset = processor->pluginState.getElement()->getStringAttribute ("LastPresetRecorded");
    // The recorded uuid is used when it is listed; an empty or unlisted one falls back to the
    // favourite.
    auto choice = lastPreset.isNotEmpty() ? findUUID (lastPreset) : TLMChecked<std::uint32_t>();
    const bool fellBack = ! choice.isValid();
    if (fellBack)
        choice = favoriteIndex;

    // Covers an empty list, where the favourite index 0 names no preset, and a preset whose
    // section position is out of range; nothing is selected then.
    if (choice.get() < presets.size() && presets[choice.get()].section < sections.size())
    {
        // Quiet and without apply: no undo step and no parameter is set, only the selection
        // signals run.
        SetCurrentSelection (choice.get(), Quiet, false);
        sections[presets[choice.get()].section].open = true;
        if (fellBack)
            PossibleDirtyChange ({}, {});
    }
    // Emitted whether or not a preset could be selected.
    presetsReloaded();
}

TLMChecked<KRTPreset> KRTPresetController::GetPreset (std::uint32_t index) const
{
    if (index < presets.size())
        return presets[index];
    return TLMChecked<KRTPreset>::invalid();
}

TLMChecked<juce::String> KRTPresetController::GetPresetNameForUUID (const juce::String& uuid) const
{
    const auto index = findUUID (uuid);
    if (! index.isValid() || presets[index.get()].name.isEmpty())
        return juce::String ("None");
    return presets[index.get()].name;
}

TLMChecked<juce::String> KRTPresetController::GetPresetNoteForUUID (const juce::String& uuid) const
{
    return presets[findUUID (uuid).get()].note;
}

juce::String KRTPresetController::GetCurrentPresetUUID() const
{
    const auto recorded = processor->pluginState.getElement()->getStringAttribute ("LastPresetRecorded");
    return recorded.isNotEmpty() ? recorded : juce::String (fallbackPresetUUID);
}

bool KRTPresetController::SetCurrentSelection (unsigned index, SelectionBroadcast broadcast, bool apply)
{
    if (presets.empty() || index >= presets.size())
        return false;
    // A selection counts only when valid and still inside the list, which a reparse may have
    // shortened.
    const bool hadSelection = currentSelection.isValid() && currentSelection.get() < presets.size();
    const auto previous = hadSelection ? currentSelection.get() : 0u;
    // Re-selecting the same preset is ignored only while unmodified; when modified it runs fully,
    // so applying restores the stored values.
    if (hadSelection && previous == index && ! isDirty)
        return false;

    // Set before any signal, so slots already see the new selection.
    currentSelection.set (index);
    // A copy: slots may re-read the files while the signals run.
    const KRTPreset preset = presets[index];
    if (preset.section < sections.size() && ! sections[preset.section].open)
    {
        sections[preset.section].open = true;
        sectionOpened (preset.section);
    }

    // An undo step needs a previous preset for its start uuid, so a selection made while none is
    // valid is never bracketed.
    const bool undoStep = broadcast == Broadcast && hadSelection;
    if (undoStep)
        presetChangeStarted (presets[previous].uuid);
    if (apply)
    {
        applyValues (preset);
        // Cleared after the values are set, so the mark ends clear whatever setting them
        // triggered.
        isDirty = false;
        dirtyChanged (false);
    }
    presetNameChanged (preset.name, true);
    lastPresetChanged (preset.uuid);
    selectionChanged (index);
    if (undoStep)
        presetChangeEnded (preset.uuid);
    return true;
}

void KRTPresetController::applyValues (const KRTPreset& preset)
{
    // A parameter with lock groups counts as locked when any member of its
    // groups is locked; its own flag is not used.
    auto locked = processor->pluginState.getParameterLockStates();
    // First pass: each parameter with lock groups takes its locked state from the group members;
    // at() checks each member index.
    for (std::uint32_t i = 0; i < QZParameterCount; ++i)
    {
        const auto& groups = QZ_Parameters[i].lockSourceGroups;
        if (groups.empty())
            continue;
        bool anyLocked = false;
        for (const auto& group : groups)
            for (const auto member : group)
                anyLocked = anyLocked || locked.at (member);
        // Written into the array the later groups read, so a later parameter whose group names
        // this one sees its derived state, not its own flag.
        locked[i] = anyLocked;
    }

    for (std::uint32_t i = 0; i < QZParameterCount; ++i)
    {
        auto* parameter = processor->parameters[i];
        // Locked parameters, missing parameter objects and indices without a valid stored value
        // are skipped and keep their current values.
        if (locked[i] || parameter == nullptr || i >= preset.values.size() || ! preset.values[i].isValid())
            continue;
        // The host only ever sees 0 to 1; the stored value of a curve's end
        // may lie a rounding error outside.
        parameter->setValueNotifyingHost (std::clamp (preset.values[i].get(), 0.0f, 1.0f));
    }
}

bool KRTPresetController::SetCurrentSelection (std::string uuid)
{
    return SetCurrentSelection (findUUID (juce::String::fromUTF8 (uuid.c_str())).get(), Broadcast, true);
}

bool KRTPresetController::SelectNextPreset (bool wrap)
{
    // At the last preset this reaches presets.size(), which either wraps to 0 or returns false.
    auto next = currentSelection.get() + 1;
    if (next >= presets.size())
    {
        if (! wrap)
            return false;
        next = 0;
    }
    return SetCurrentSelection (next, Broadcast, true);
}

bool KRTPresetController::IsValueDirty (unsigned index, float value) const
{
    if (index == 0 || index >= QZParameterCount || QZ_Parameters[index].trigger == 1)
        return false;
    if (presets.empty())
        return false;
    const auto selected = currentSelection.get();
    if (selected >= presets.size())
        return false;
    const auto& stored = presets[selected].values;
    if (index >= stored.size() || ! stored[index].isValid())
        return false;
    // Both sides go through the same conversion and are compared exactly after it.
    return TLM0029PercentageToParameterFloatValue (index, value)
        != TLM0029PercentageToParameterFloatValue (index, stored[index].get());
}

void KRTPresetController::PossibleDirtyChange (TLMChecked<unsigned> index, TLMChecked<float> value)
{
    // The changed parameter alone decides when its new value differs; otherwise every other
    // parameter is checked with its current value.
    bool mark = index.isValid() && value.isValid() && IsValueDirty (index.get(), value.get());
    if (! mark)
    {
        for (auto* parameter : processor->getParameters())
        {
            const auto i = parameter->getParameterIndex();
            // Skips the reported parameter, whose new value was already judged clean above.
            if (index.isValid() && (unsigned) i == index.get())
                continue;
            // A negative parameter index is skipped.
            if (i >= 0 && IsValueDirty ((unsigned) i, parameter->getValue()))
            {
                mark = true;
                break;
            }
        }
    }
    // dirtyChanged fires only when the mark actually changes, never twice with the same value.
    const bool changed = mark != isDirty;
    isDirty = mark;
    if (changed)
        dirtyChanged (mark);
}

bool KRTPresetController::SetFavoritePreset (unsigned index)
{
    // An out-of-range index fails before the file is touched, with a reason for userFileProblem().
    if (index >= presets.size())
    {
        lastProblem = "the preset is no longer listed";
        return false;
    }
    // Already the default: no write and no signal.
    if (index == favoriteIndex)
        return true;

    const auto uuid = presets[index].uuid;
    // The edit always reports a change, so the writer rewrites the user file with the new
    // favourite uuid.
    const auto result = KRTPresetFile::changeFile (userFileWriter (resolvePath ({ User, userPresetPath })),
                                                   [&] (nlohmann::json& root) {
                                                       KRTPresetFile::setFavorite (root, uuid);
                                                       return true;
                                                   });
    // On failure favoriteIndex, the lists and the file stay as they were.
    if (! noteUserFileChange (result))
        return false;
    favoriteIndex = index;
    ReparseCurrentFiles();
    // Emitted after the reparse, so slots see the rebuilt list.
    favoriteChanged();
    return true;
}

bool KRTPresetController::SetFavoritePreset (const juce::String& uuid, bool makeDefault)
{
    const auto index = findUUID (uuid);
    // An unknown uuid is nothing to do and counts as success.
    if (! index.isValid())
        return true;
    if (makeDefault)
        return SetFavoritePreset (index.get());
    // Without makeDefault only the current default is cleared; unmarking any other preset does
    // nothing.
    if (index.get() != favoriteIndex)
        return true;
    // Writes the first factory preset's uuid, or preset 0's when no factory preset is listed; if
    // that is already the favourite, nothing is written and the result is true.
    return SetFavoritePreset (firstFactoryIndex());
}

bool KRTPresetController::SavePreset (juce::String name, juce::String note, juce::String url, juce::String uuid,
                                      std::array<float, QZParameterCount> rawValues)
{
    // Success means a non-empty uuid came back: the preset was written and found again after the
    // reparse.
    return saveIntoUserFile (name, note, url, uuid, rawValues).isNotEmpty();
}

juce::String KRTPresetController::saveIntoUserFile (const juce::String& name, const juce::String& note,
                                                    const juce::String& url, const juce::String& uuid,
                                                    const std::array<float, QZParameterCount>& rawValues)
{
    const auto layout = mainBusLayout();
    const auto preset = KRTPresetFile::makePreset (name, note, url, uuid, rawValues);
    auto random = uuidRandom();
    juce::String written;
    const auto result = KRTPresetFile::changeFile (
        userFileWriter (resolvePath ({ User, userPresetPath })), [&] (nlohmann::json& root) {
            // putPreset returns the uuid actually used, which can differ from uuid; written keeps
            // it for the check below and the look-up after the reparse.
            written = juce::String::fromUTF8 (KRTPresetFile::putPreset (root, preset, random, layout).c_str());
            // Never write a change that the next reading would not show, for
            // example into a file whose earlier part is faulty.
            KRTPresetFile::Listing check;
            try
            {
                // The edited document is read into a throwaway listing; a fault there is swallowed
                // so the check below decides.
                KRTPresetFile::read (root, User, layout, check);
            }
            catch (...)
            {
            }
            const bool listed = std::any_of (check.presets.begin(), check.presets.end(), [&] (const KRTPreset& p) {
                // Both uuid and name must match, so a listed preset with this uuid but another
                // name does not count.
                return p.uuid == written && p.name == name;
            });
            if (! listed)
                throw std::runtime_error ("the user preset file has a fault that would hide the preset");
            return true;
        });
    // After a failed change there is no reparse, and the empty result tells SavePreset it failed.
    if (! noteUserFileChange (result))
        return {};

    // The reparse selects quietly from LastPresetRecorded; the selection below then applies the
    // saved preset with an undo step.
    ReparseCurrentFiles();
    const auto index = findUUID (written);
    if (index.isValid())
        SetCurrentSelection (index.get(), Broadcast, true);
    // Cleared whether or not the saved preset was found again.
    isDirty = false;
    dirtyChanged (false);
    // Set after noteUserFileChange has cleared lastProblem, so this reason stays.
    if (! index.isValid())
        lastProblem = "the saved preset is not listed when the file is read back";
    return index.isValid() ? written : juce::String();
}

juce::String KRTPresetController::SaveCurrent (juce::String name, juce::String note, juce::String url,
                                               std::array<float, QZParameterCount> rawValues)
{
    auto random = uuidRandom();
    // Each call draws a fresh uuid.
    return saveIntoUserFile (name, note, url, KRTPresetFile::makeUuid (random), rawValues);
}

bool KRTPresetController::ReplacePreset (juce::String uuid, juce::String name, juce::String note, juce::String url,
                                         std::array<float, QZParameterCount> rawValues)
{
    // The argument order differs from SavePreset's: the uuid comes first here.
    return SavePreset (name, note, url, uuid, rawValues);
}

bool KRTPresetController::UpdatePresetSettings (juce::String uuid, juce::String url,
                                                std::array<float, QZParameterCount> rawValues)
{
    const auto index = findUUID (uuid);
    // Only user presets can be updated; an unknown uuid gives the same reason.
    if (! index.isValid() || presets[index.get()].source == Factory)
    {
        lastProblem = "it is not a user preset";
        return false;
    }
    // A copy, since SavePreset's reparse rebuilds presets.
    const auto preset = presets[index.get()];
    // The listed name and note are written back, so saveIntoUserFile's name check matches the
    // listed preset.
    return SavePreset (preset.name, preset.note, url, uuid, rawValues);
}

juce::String KRTPresetController::editUserFile (const std::function<void (nlohmann::json&)>& edit)
{
    const auto result = KRTPresetFile::changeFile (userFileWriter (resolvePath ({ User, userPresetPath })),
                                                   [&] (nlohmann::json& root) {
                                                       // A missing or empty file holds no preset to edit.
                                                       if (root.is_null())
                                                           throw std::runtime_error ("the user preset file holds no presets");
                                                       edit (root);
                                                       return true;
                                                   });
    // lastProblem was just set by noteUserFileChange, giving for example "The user preset file was
    // not changed: it is not valid JSON."
    if (! noteUserFileChange (result))
        return "The user preset file was not changed: " + lastProblem + ".";
    ReparseCurrentFiles();
    // An empty text means success.
    return {};
}

bool KRTPresetController::noteUserFileChange (const tlm::os::SafeFileWriter::Result& result)
{
    // Cleared first so that a success leaves userFileProblem() empty.
    lastProblem = {};
    if (result.succeeded())
        return true;
    // The JSON library's own wording means nothing to the user.
    lastProblem = result.message.find ("json.exception") != std::string::npos
                      ? juce::String ("it is not valid JSON")
                      : juce::String::fromUTF8 (result.message.c_str());
    // A failure with an empty message still gets a reason, so callers never show an empty cause.
    if (lastProblem.isEmpty())
        lastProblem = "the user preset file cannot be changed";
    return false;
}

juce::String KRTPresetController::MoveUserPreset (const juce::String& uuid, const juce::String& anchor, bool after)
{
    // The lambda captures by reference; editUserFile runs it before returning, so the references
    // stay valid.
    return editUserFile ([&] (nlohmann::json& root) { KRTPresetFile::movePreset (root, uuid, anchor, after); });
}

juce::String KRTPresetController::SetUserPresetText (const juce::String& uuid, const juce::String& name,
                                                     const juce::String& note)
{
    return editUserFile ([&] (nlohmann::json& root) { KRTPresetFile::setPresetText (root, uuid, name, note); });
}

juce::String KRTPresetController::RemoveUserPreset (const juce::String& uuid)
{
    return editUserFile ([&] (nlohmann::json& root) { KRTPresetFile::removePreset (root, uuid); });
}
