#include "KRTPresetFile.h"

#include "TLM0029ParameterConversions.h"

#include "os/TextFile.h"
#include "os/UntrustedJson.h"

#include <cfloat>
#include <cmath>
#include <stdexcept>

namespace KRTPresetFile
{
namespace
{
using json = nlohmann::json;

// A required or optional text member: get<std::string> throws a type error
// for any other type, which ends the reading of the file.
juce::String text (const json& value)
{
    return juce::String::fromUTF8 (value.get<std::string>().c_str());
}

// Lists are walked element by element; an object in place of an array is
// walked over its member values in key order, null holds nothing, and any
// other value stands for itself.
template <typename Visit>
void forEachElement (const json& list, Visit&& visit)
{
    if (list.is_null())
        return;
    if (list.is_array() || list.is_object())
    {
        for (const auto& element : list)
            visit (element);
        return;
    }
    visit (list);
}

bool isEmptyValue (const json& value)
{
    return value.is_null() || ((value.is_object() || value.is_array()) && value.empty());
}

// A channel count as an unsigned integer; a number beyond that range counts
// as a layout no processor has.
unsigned channelCount (const json& number)
{
    if (! number.is_number_float())
        return number.get<unsigned>();
    const auto value = number.get<double>();
    return value >= 0.0 && value < 4294967296.0 ? (unsigned) value : 0xffffffffu;
}

// Whether a preset is listed in the main-bus layout `layout`: a preset without
// a "channels" list of pairs always is, one with pairs only when a pair matches.
bool listedInLayout (const json& preset, std::pair<unsigned, unsigned> layout)
{
    const auto channels = preset.find ("channels");
    if (channels == preset.end())
        return true;
    bool anyPair = false;
    bool match = false;
    forEachElement (*channels, [&] (const json& element) {
        if (element.is_object() && element.size() == 2)
            throw std::runtime_error ("a channel pair is an object");
        if (! element.is_array() || element.size() != 2)
            return;
        if (! element[0].is_number() || ! element[1].is_number())
            throw std::runtime_error ("a channel count is not a number");
        anyPair = true;
        match = match || (channelCount (element[0]) == layout.first && channelCount (element[1]) == layout.second);
    });
    return ! anyPair || match;
}

std::vector<TLMChecked<float>> readValues (const json& preset)
{
    std::vector<TLMChecked<float>> values (QZParameterCount);
    const auto stored = preset.find ("values");
    if (stored == preset.end() || ! stored->is_object())
        return values;
    for (std::uint32_t i = 0; i < QZParameterCount; ++i)
    {
        const auto member = stored->find (std::to_string (i));
        if (member == stored->end() || ! member->is_number())
            continue;
        // Every number is kept. One beyond the float range stands for that
        // end; one where the parameter's curve has no finite value (a glide
        // time below its "Off" end) is held as the nearer end of the range,
        // which applying it would set anyway.
        const auto number = member->get<double>();
        const float raw = number > FLT_MAX ? INFINITY : (number < -FLT_MAX ? -INFINITY : (float) number);
        float normalised = TLM0029ParameterFloatValueToPercentage (i, raw);
        if (! std::isfinite (normalised))
            normalised = TLM0029ParameterFloatValueToPercentage (i, TLM0029LimitValue (i, raw));
        values[i].set (normalised);
    }
    return values;
}

KRTPreset readPreset (const json& object, std::uint32_t section, PresetSource source)
{
    if (! object.is_object())
        throw std::runtime_error ("a preset is not an object");
    KRTPreset preset;
    preset.name = text (object.at ("name"));
    const auto note = object.find ("note");
    if (note != object.end() && ! note->is_null())
        preset.note = text (*note);
    const auto uuid = object.find ("uuid");
    if (uuid != object.end())
        preset.uuid = text (*uuid);
    preset.section = section;
    preset.source = source;
    return preset;
}

json& asObject (json& value, const char* what)
{
    if (value.is_null())
        value = json::object();
    if (! value.is_object())
        throw std::runtime_error (std::string (what) + " is not an object");
    return value;
}

json userSectionTemplate()
{
    return { { "section", "User" }, { "about", "User presets. Hooray!\n" }, { "presets", json::array() } };
}

std::string toStd (const juce::String& s)
{
    return s.toStdString();
}
} // namespace

json parse (const std::string& text)
{
    return tlm::os::parseUntrustedJson (text, maxFileBytes, maxNestingDepth);
}

std::string serialise (const json& document)
{
    return document.dump (4, ' ', false, json::error_handler_t::strict);
}

bool migrateOldKey (json& root)
{
    if (! root.is_object() || ! root.contains (oldPluginKey) || root.contains (pluginKey))
        return false;
    root[pluginKey] = root[oldPluginKey];
    return true;
}

void read (const json& root, PresetSource source, std::pair<unsigned, unsigned> layout, Listing& listing)
{
    if (! root.is_object())
        return;
    const auto plugin = root.find (pluginKey);
    if (plugin == root.end() || ! plugin->is_object())
        return;

    const auto favorite = plugin->find ("favorite");
    if (favorite != plugin->end() && ! isEmptyValue (*favorite))
        listing.favorites.push_back (text (*favorite));

    const auto sections = plugin->find ("sections");
    if (sections == plugin->end())
        return;

    auto running = (std::uint32_t) listing.presets.size();
    auto complete = listing.presets.size();
    try
    {
        forEachElement (*sections, [&] (const json& section) {
            if (! section.is_object())
                throw std::runtime_error ("a section is not an object");
            const auto name = text (section.at ("section"));
            const auto presets = section.find ("presets");
            if (presets == section.end())
                return;
            const auto first = running;
            const auto position = (std::uint32_t) listing.sections.size();
            forEachElement (*presets, [&] (const json& object) {
                auto preset = readPreset (object, position, source);
                if (! listedInLayout (object, layout))
                    return;
                preset.values = readValues (object);
                listing.presets.push_back (std::move (preset));
                ++running;
            });
            if (running > first)
                listing.sections.push_back ({ name, false, first, running - first, running, source });
            complete = listing.presets.size();
        });
    }
    catch (...)
    {
        // The unfinished section has no header: leave its presets out.
        listing.presets.resize (complete);
        throw;
    }
}

json makePreset (const juce::String& name, const juce::String& note, const juce::String& url,
                 const juce::String& uuid, const std::array<float, QZParameterCount>& rawValues)
{
    json values = json::object();
    for (std::uint32_t i = 0; i < QZParameterCount; ++i)
        values[std::to_string (i)] = (double) rawValues[i];
    return { { "name", toStd (name) }, { "note", toStd (note) }, { "url", toStd (url) },
             { "uuid", toStd (uuid) }, { "values", std::move (values) } };
}

namespace
{
bool hasMember (const json& entry, const char* key, const json& value)
{
    return entry.is_object() && entry.contains (key) && entry[key] == value;
}

// Every preset entry of the document, section by section.
template <typename Visit>
void forEachEntry (json& sections, Visit&& visit)
{
    for (auto& section : sections)
        if (section.is_object() && section.contains ("presets") && section["presets"].is_array())
            for (auto& entry : section["presets"])
                visit (entry);
}
} // namespace

std::string putPreset (json& root, json preset, juce::Random& random, std::optional<std::pair<unsigned, unsigned>> layout)
{
    auto& plugin = asObject (asObject (root, "the root")[pluginKey], pluginKey);
    auto& sections = plugin["sections"];
    if (sections.is_null())
        sections = json::array();
    if (! sections.is_array())
        throw std::runtime_error ("\"sections\" is not an array");
    // A file without a section would get a nameless one, which no reading accepts.
    if (sections.empty())
        sections.push_back (userSectionTemplate());

    // The entry with the preset's uuid is replaced wherever it is, so an update
    // never lands on another preset of that name; but only while it still has
    // the name: a preset the user renamed since is another preset now.
    const auto uuid = preset["uuid"].get<std::string>();
    json* target = nullptr;
    if (! uuid.empty())
        forEachEntry (sections, [&] (json& entry) {
            if (target == nullptr && hasMember (entry, "uuid", uuid) && hasMember (entry, "name", preset["name"]))
                target = &entry;
        });

    auto& presets = asObject (sections.front(), "the first section")["presets"];
    if (presets.is_null())
        presets = json::array();
    if (! presets.is_array())
        throw std::runtime_error ("\"presets\" of the first section is not an array");
    for (auto& entry : presets)
        if (target == nullptr && hasMember (entry, "name", preset["name"]) && (! layout || listedInLayout (entry, *layout)))
            target = &entry;

    // No uuid is written twice: one another entry keeps is replaced, and so
    // is any new one that happens to be taken too.
    const auto taken = [&] (const json& id) {
        bool found = false;
        forEachEntry (sections, [&] (json& entry) { found = found || (&entry != target && hasMember (entry, "uuid", id)); });
        return found;
    };
    if (! uuid.empty())
        while (taken (preset["uuid"]))
            preset["uuid"] = toStd (makeUuid (random));
    auto written = preset["uuid"].get<std::string>();

    if (target != nullptr)
        *target = std::move (preset);
    else
        presets.push_back (std::move (preset));
    return written;
}

namespace
{
// The "sections" array of a user document; throws when the document does not
// have the file's shape. Looks members up without creating them.
json& existingSections (json& root)
{
    if (! root.is_object())
        throw std::runtime_error ("the user preset file holds no presets");
    const auto plugin = root.find (pluginKey);
    if (plugin == root.end() || ! plugin->is_object())
        throw std::runtime_error ("the user preset file holds no presets");
    const auto sections = plugin->find ("sections");
    if (sections == plugin->end() || ! sections->is_array())
        throw std::runtime_error ("the user preset file holds no sections");
    return *sections;
}

// Position of the first entry with `uuid` in a section's "presets" array.
struct EntryPlace
{
    json* presets = nullptr;
    std::size_t index = 0;
};

EntryPlace findEntry (json& sections, const std::string& uuid)
{
    for (auto& section : sections)
    {
        if (! section.is_object())
            continue;
        const auto presets = section.find ("presets");
        if (presets == section.end() || ! presets->is_array())
            continue;
        for (std::size_t i = 0; i < presets->size(); ++i)
            if (hasMember ((*presets)[i], "uuid", uuid))
                return { &*presets, i };
    }
    return {};
}

const char* const missingPreset = "the preset is no longer in the user preset file";
} // namespace

void movePreset (json& root, const juce::String& uuid, const juce::String& anchor, bool after)
{
    auto& sections = existingSections (root);
    const auto moved = findEntry (sections, toStd (uuid));
    if (moved.presets == nullptr)
        throw std::runtime_error (missingPreset);
    if (uuid == anchor)
        return;
    auto entry = (*moved.presets)[moved.index];
    moved.presets->erase (moved.presets->begin() + (std::ptrdiff_t) moved.index);
    const auto target = findEntry (sections, toStd (anchor));
    if (target.presets == nullptr)
        throw std::runtime_error (missingPreset);
    if (target.presets != moved.presets)
        throw std::runtime_error ("presets move only within their own section");
    const auto at = target.index + (after ? 1u : 0u);
    moved.presets->insert (moved.presets->begin() + (std::ptrdiff_t) at, std::move (entry));
}

void setPresetText (json& root, const juce::String& uuid, const juce::String& name, const juce::String& note)
{
    const auto place = findEntry (existingSections (root), toStd (uuid));
    if (place.presets == nullptr)
        throw std::runtime_error (missingPreset);
    auto& entry = (*place.presets)[place.index];
    entry["name"] = toStd (name);
    entry["note"] = toStd (note);
}

void removePreset (json& root, const juce::String& uuid)
{
    auto& sections = existingSections (root);
    const auto id = toStd (uuid);
    bool removed = false;
    for (auto place = findEntry (sections, id); place.presets != nullptr; place = findEntry (sections, id))
    {
        place.presets->erase (place.presets->begin() + (std::ptrdiff_t) place.index);
        removed = true;
    }
    if (! removed)
        throw std::runtime_error (missingPreset);
}

void setFavorite (json& root, const juce::String& uuid)
{
    asObject (asObject (root, "the root")[pluginKey], pluginKey)["favorite"] = toStd (uuid);
}

juce::String makeUuid (juce::Random& random)
{
    std::array<int, 16> bytes {};
    for (auto& b : bytes)
        b = random.nextInt (256);
    bytes[6] = 0x40 + (bytes[6] & 0x0f);
    bytes[8] = 0x80 + (bytes[8] & 0x3f);

    static const char* const digits = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0f];
    }
    return text;
}

namespace
{
// Notes why a part of a document was left out or re-formed; the first reason
// is the one reported.
void noteFault (std::string& fault, const std::string& why)
{
    if (fault.empty())
        fault = why;
}

// A list as reading walks it: an array as it is, an object as its member
// values in key order (a fault: the writer only makes arrays). False for
// anything else.
bool asList (json& list, const std::string& what, std::string& fault)
{
    if (list.is_array())
        return true;
    if (! list.is_object())
        return false;
    auto elements = json::array();
    for (auto& element : list)
        elements.push_back (std::move (element));
    list = std::move (elements);
    noteFault (fault, what + " is not a list");
    return true;
}

// Why reading refuses a preset entry; empty when it reads.
std::string presetFault (const json& entry)
{
    try
    {
        readPreset (entry, 0, User);
        listedInLayout (entry, { 2, 2 });
        return {};
    }
    catch (const json::exception&)
    {
        return "a preset has no name or a member of the wrong type";
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
}

// Keeps the elements of `list` for which `why` gives no fault.
template <typename Why>
void keepReadable (json& list, std::string& fault, Why&& why)
{
    auto kept = json::array();
    for (auto& element : list)
    {
        const auto reason = why (element);
        if (reason.empty())
            kept.push_back (std::move (element));
        else
            noteFault (fault, reason);
    }
    list = std::move (kept);
}

// Leaves in `section` the presets that read; true when it still holds one.
bool keepReadablePresets (json& section, std::string& fault)
{
    const auto presets = section.find ("presets");
    if (presets == section.end() || presets->is_null())
        return false;
    if (! asList (*presets, "\"presets\"", fault))
    {
        noteFault (fault, "\"presets\" is not a list");
        section.erase (presets);
        return false;
    }
    keepReadable (*presets, fault, presetFault);
    return ! presets->empty();
}
} // namespace

Usable usablePart (json root)
{
    Usable usable;
    auto& fault = usable.fault;
    if (! root.is_null() && ! root.is_object())
    {
        fault = "the root is not an object";
        return usable;
    }
    usable.root = std::move (root);
    if (usable.root.is_null())
        return usable;

    auto plugin = usable.root.find (pluginKey);
    if (plugin == usable.root.end())
        plugin = usable.root.find (oldPluginKey);
    if (plugin == usable.root.end() || plugin->is_null())
        return usable;
    if (! plugin->is_object())
    {
        fault = "\"" + plugin.key() + "\" is not an object";
        usable.root.erase (plugin);
        return usable;
    }

    const auto favorite = plugin->find ("favorite");
    if (favorite != plugin->end() && ! isEmptyValue (*favorite) && ! favorite->is_string())
    {
        noteFault (fault, "the default preset is not named by a text");
        plugin->erase (favorite);
    }

    const auto sections = plugin->find ("sections");
    if (sections == plugin->end() || sections->is_null())
        return usable;
    if (! asList (*sections, "\"sections\"", fault))
    {
        noteFault (fault, "\"sections\" is not a list");
        plugin->erase (sections);
        return usable;
    }
    keepReadable (*sections, fault, [&] (json& section) -> std::string {
        if (! section.is_object())
            return "a section is not an object";
        const auto name = section.find ("section");
        if (name == section.end() || ! name->is_string())
            return "a section has no name";
        usable.holdsPresets = keepReadablePresets (section, fault) || usable.holdsPresets;
        return {};
    });
    return usable;
}

namespace
{
// Whether the usable document has a list of sections, even an empty one: a
// file the writer made, or the user emptied in the preset browser.
bool holdsSections (const json& root)
{
    if (! root.is_object())
        return false;
    auto plugin = root.find (pluginKey);
    if (plugin == root.end())
        plugin = root.find (oldPluginKey);
    return plugin != root.end() && plugin->is_object() && plugin->contains ("sections")
           && (*plugin)["sections"].is_array();
}

// One file of the two as chooseUserFile weighs it.
struct Weighed
{
    bool exists = false;   // there, with bytes that can be kept aside
    bool parsed = false;
    bool empty = false;    // parsed, in order, and holding no list of sections
    Usable usable;

    // Whether the file can be used for what it holds.
    bool worthKeeping() const { return parsed && ! empty && (usable.fault.empty() || usable.holdsPresets); }

    // Why it is kept aside rather than used.
    std::string whyUnusable() const
    {
        if (empty)
            return "holds no presets";
        return usable.fault.empty() ? std::string ("cannot be read") : "cannot be read (" + usable.fault + ")";
    }
};

Weighed weigh (const tlm::os::TextFile& file)
{
    Weighed weighed;
    using tlm::os::TextFile;
    weighed.exists = file.status == TextFile::Read || file.status == TextFile::TooLarge;
    if (file.status == TextFile::TooLarge)
        weighed.usable.fault = "larger than the " + std::to_string (maxFileBytes) + " bytes that can be read";
    if (file.status != TextFile::Read)
        return weighed;
    try
    {
        weighed.usable = usablePart (file.text.empty() ? json() : parse (file.text));
        weighed.parsed = true;
        weighed.empty = weighed.usable.fault.empty() && ! holdsSections (weighed.usable.root);
    }
    catch (const std::exception& e)
    {
        weighed.usable.fault = std::string (e.what()).find ("json.exception") != std::string::npos
                                   ? "it is not valid JSON"
                                   : std::string (e.what());
    }
    return weighed;
}
} // namespace

UserFile chooseUserFile (const tlm::os::TextFile& fileText, const tlm::os::TextFile& backupText)
{
    UserFile chosen;
    auto file = weigh (fileText);
    if (file.worthKeeping())
    {
        chosen.root = std::move (file.usable.root);
        if (! file.usable.fault.empty())
            chosen.fileFault = "has parts that cannot be read (" + file.usable.fault + ")";
        return chosen;
    }
    // A file that cannot be opened (no permission) reads as nothing, and no
    // change gets past it.
    if (fileText.status == tlm::os::TextFile::Unreadable)
        return chosen;

    auto backup = weigh (backupText);
    if (backup.worthKeeping())
    {
        // Only this product's part gives way: what other products keep in a
        // file that still reads stays as the file has it.
        if (! file.usable.root.is_object())
            chosen.root = std::move (backup.usable.root);
        else
        {
            chosen.root = std::move (file.usable.root);
            for (const char* key : { pluginKey, oldPluginKey })
            {
                chosen.root.erase (key);
                if (backup.usable.root.contains (key))
                    chosen.root[key] = std::move (backup.usable.root[key]);
            }
        }
        chosen.fromBackup = true;
        if (! backup.usable.fault.empty())
            chosen.backupFault = "has parts that cannot be read (" + backup.usable.fault + ")";
        if (file.exists)
            chosen.fileFault = file.whyUnusable();
        return chosen;
    }
    if (backup.exists && ! backup.empty)
        chosen.backupFault = backup.usable.fault.empty() ? std::string ("cannot be used either")
                                                         : "cannot be used either (" + backup.usable.fault + ")";
    // Nothing with presets to start from: a file in order that holds nothing
    // is a fresh start as it is; any other starts from nothing.
    if (file.parsed && file.usable.fault.empty())
        chosen.root = std::move (file.usable.root);
    else if (file.exists)
        chosen.fileFault = file.whyUnusable();
    return chosen;
}

tlm::os::SafeFileWriter::Result changeFile (const tlm::os::SafeFileWriter& writer,
                                            const std::function<bool (json&)>& edit)
{
    using Writer = tlm::os::SafeFileWriter;
    return writer.revise ([&] (const Writer::Current& current) {
        tlm::os::TextFile file;
        file.status = current.status == Writer::Current::Read       ? tlm::os::TextFile::Read
                      : current.status == Writer::Current::TooLarge ? tlm::os::TextFile::TooLarge
                                                                    : tlm::os::TextFile::Missing;
        file.text = current.text;
        auto chosen = chooseUserFile (file, tlm::os::readTextFile (writer.backupPath(), maxFileBytes));
        // Presets still under the old key (the file's or the backup's) are
        // carried over first, as every reading lists them: the edit finds
        // them, and writing the carried-over document is a change of its own.
        const bool carried = migrateOldKey (chosen.root);
        Writer::Edit result;
        if (edit (chosen.root) || carried)
        {
            result.kind = chosen.fileFault.empty() ? Writer::Edit::Replace : Writer::Edit::ReplaceAndSetAside;
            result.text = serialise (chosen.root);
            result.message = chosen.fileFault;
            result.backupMessage = chosen.backupFault;
        }
        return result;
    });
}
} // namespace KRTPresetFile
