#pragma once

#include "KRTPreset.h"
#include "QZDSPParameter.h"

#include "os/SafeFileWriter.h"
#include "os/TextFile.h"

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <vector>

/**
 * The preset file format: UTF-8 JSON whose root member "QV3W" (formerly
 * "0029") holds "favorite" (uuid of the default preset) and "sections", each
 * section "section", "about" and "presets", each preset "name", "note",
 * "uuid", "url", an optional "channels" filter and "values" keyed "0" to "39"
 * with raw parameter values. Written with 4-space indentation, keys in byte
 * order, whole numbers keeping ".0".
 *
 * Pure functions on documents plus the one path by which the user file is
 * changed. Message thread; allocate; throw nlohmann::json::exception or
 * std::runtime_error where noted.
 */
namespace KRTPresetFile
{
/** Files larger than this are not read, and no text larger than this is
    written (the writer shares the limit, so a save never leaves a file that
    the next reading refuses). */
constexpr std::size_t maxFileBytes = 16u << 20;
/** Documents nested deeper than this are not read. */
constexpr std::size_t maxNestingDepth = 64;

/** The plug-in's member of the root object, and its old name. */
inline const char* const pluginKey = "QV3W";
inline const char* const oldPluginKey = "0029";

/** Strict parse (no comments) within the size and depth limits; throws. */
nlohmann::json parse (const std::string& text);

/** The document as the file's text: 4-space indentation, keys in byte order,
    no line break after the final brace; strings as raw UTF-8 (throws on
    strings that are not UTF-8). */
std::string serialise (const nlohmann::json& document);

/** When the root is an object with "0029" and without "QV3W", copies "0029"
    to "QV3W" (leaving "0029") and returns true; otherwise returns false. */
bool migrateOldKey (nlohmann::json& root);

/** Presets, headers and favourite uuids read from one or more files. */
struct Listing
{
    std::vector<KRTPreset> presets;
    std::vector<KRTSectionHeader> sections;
    std::vector<juce::String> favorites;
};

/**
 * Appends what one parsed file lists to `listing`: its "favorite", then each
 * section with at least one listed preset as a header, the presets in flat
 * order. A preset with a "channels" list of pairs is listed only when one pair
 * equals `layout` (main input, main output channel counts). Values become
 * normalised; a value that is not a JSON number leaves that parameter out,
 * and a number where the parameter's curve has no finite value is held as the
 * nearer end of the parameter's range.
 *
 * A file whose structure is wrong (a section or preset that is not an object,
 * a missing or mistyped required member) throws; the sections completed
 * before the error stay listed and the unfinished one is dropped, so every
 * listed preset belongs to a listed header.
 */
void read (const nlohmann::json& root, PresetSource source, std::pair<unsigned, unsigned> layout, Listing& listing);

/** A preset object: "name", "note", "url", "uuid" and "values" "0" to "39"
    holding the raw values as numbers. */
nlohmann::json makePreset (const juce::String& name, const juce::String& note, const juce::String& url,
                           const juce::String& uuid, const std::array<float, QZParameterCount>& rawValues);

/**
 * Puts `preset` (made by makePreset) into a user document and returns the
 * uuid it is stored under. It replaces the entry with the same non-empty
 * "uuid" and the same "name" in any section, otherwise the first entry of the
 * first section with the same "name", otherwise appends it to the first
 * section; an entry of the same uuid under another name (a preset renamed
 * since) is never replaced. With a `layout`, an entry of the same name is
 * replaced only when that layout lists it: a preset of another channel
 * layout, which the user does not see, is never overwritten. When another entry keeps the preset's uuid, the
 * preset gets a new one from `random`, so no uuid is written twice. A missing
 * or empty root, "QV3W" or "sections" gets the user-section template
 * ("section" "User", "about" "User presets. Hooray!\n", "presets" []) as
 * first section. Throws std::runtime_error when the root, "QV3W", the first
 * section (objects), "sections" or the first section's "presets" (arrays) has
 * another type; the document is then to be discarded.
 */
std::string putPreset (nlohmann::json& root, nlohmann::json preset, juce::Random& random,
                       std::optional<std::pair<unsigned, unsigned>> layout = std::nullopt);

/**
 * Moves the first preset entry whose "uuid" is `uuid` within its own
 * section's "presets": directly before the entry whose "uuid" is `anchor`,
 * or directly after it when `after`. Positions are found by uuid, so entries
 * that the current reading does not list (another channel layout) keep their
 * places around the anchor. Throws std::runtime_error, leaving the document
 * to be discarded, when the document does not have the file's shape, when
 * either uuid is missing, or when the two are in different sections.
 */
void movePreset (nlohmann::json& root, const juce::String& uuid, const juce::String& anchor, bool after);

/** Sets "name" and "note" of the first preset entry whose "uuid" is `uuid`,
    in any section. Throws std::runtime_error when the document does not have
    the file's shape or no entry has the uuid. */
void setPresetText (nlohmann::json& root, const juce::String& uuid, const juce::String& name, const juce::String& note);

/** Removes every preset entry whose "uuid" is `uuid`, in every section.
    Throws std::runtime_error when the document does not have the file's
    shape or no entry has the uuid. */
void removePreset (nlohmann::json& root, const juce::String& uuid);

/** Sets "QV3W"."favorite" to `uuid`, creating the objects when missing or
    null; throws std::runtime_error when one has another type. */
void setFavorite (nlohmann::json& root, const juce::String& uuid);

/** A new lower-case version-4 uuid (8-4-4-4-12 hexadecimal digits) from 16
    bytes of `random`. */
juce::String makeUuid (juce::Random& random);

/** What reading and changing can use of a preset document. */
struct Usable
{
    /** The document with every part that reading cannot use left out (a
        section or preset that is not an object or lacks its name, a member
        of the wrong type, a favourite that is not a text) and lists that
        reading walks in another form (an object of sections or presets) put
        in the writer's form, so that every change of it succeeds. */
    nlohmann::json root;
    /** Why a part was left out or put in another form; empty when the
        document was in order, which `root` then equals. */
    std::string fault;
    /** Whether `root` holds a preset, of any channel layout. */
    bool holdsPresets = false;
};

/** The usable part of a parsed document (see Usable). The plug-in's member,
    or the old one when only that is there, is examined; other members of the
    root are kept as they are. */
Usable usablePart (nlohmann::json root);

/** The user file as the list shows it and the next change starts from. */
struct UserFile
{
    /** What the list shows and a change starts from (null: nothing). */
    nlohmann::json root;
    /** `root` comes from the backup because the file cannot be used. */
    bool fromBackup = false;
    /** Why the next change keeps the file aside instead of making it the
        backup; empty when it is replaced as usual. */
    std::string fileFault;
    /** Why the next change keeps the backup aside too, before a later change
        would overwrite it: it has parts that cannot be read, or cannot be
        used at all and holds something. Empty when it does not. */
    std::string backupFault;
};

/**
 * One rule for every user file: a file in order is used as it is; one with
 * faults that still holds presets is used for what it holds, and kept aside
 * whole at the next change. A file that cannot be used (it does not parse,
 * nests too deeply, is larger than maxFileBytes, holds no preset beside its
 * faults, holds no list of sections at all, as an empty file, `null` or `{}`
 * do, or is missing or not a regular file) gives way to its backup when that
 * holds presets, used the same way (other products' members of a file that
 * still reads stay as the file has them); the file is then kept aside at the
 * next change and never becomes the backup. Without such a backup, a file in
 * order that merely holds nothing (an empty file, a default preset alone) is
 * used as it is, a fresh start, and any other starts from nothing and is
 * kept aside. `file` and `backup` are the two files as read (readTextFile
 * with maxFileBytes); a file that cannot be opened reads as nothing.
 */
UserFile chooseUserFile (const tlm::os::TextFile& file, const tlm::os::TextFile& backup);

/**
 * Changes the user preset file through `writer`: under its lock, reads the
 * file and its backup as they are on disk, carries a document still in the
 * old form over to the new key (migrateOldKey), lets `edit` change the
 * document chooseUserFile gives (a null document when there is none) and
 * writes it back when `edit` returns true or the old key was carried over,
 * keeping aside what chooseUserFile says (and saying so in the log). When
 * the edit throws, or returns false with nothing carried over, or the write
 * fails, the files are left untouched. Never throws except std::bad_alloc.
 */
tlm::os::SafeFileWriter::Result changeFile (const tlm::os::SafeFileWriter& writer,
                                            const std::function<bool (nlohmann::json&)>& edit);
} // namespace KRTPresetFile
