// The preset file format on its own: what a document lists, how a preset is
// put into the user file, and the exact text the writer produces.
#include "PresetTestSupport.h"

#include "KRTPresetFile.h"
#include "TLM0029ParameterConversions.h"

#include <regex>
#include <set>

using namespace PresetTest;
using json = nlohmann::json;

namespace
{
// The layouts are passed to read as a pair of counts and matched against the pairs in a preset's
// "channels" list. A preset listing only [[1, 1]] is shown for kMono but left out for kStereo.
constexpr std::pair<unsigned, unsigned> kStereo { 2, 2 };
constexpr std::pair<unsigned, unsigned> kMono { 1, 1 };

// Holds one read's outcome. When read throws, the listing still keeps every preset and header
// added before the fault, which the tests below check alongside threw.
struct Read
{
    KRTPresetFile::Listing listing;
    bool threw = false;

    std::vector<std::string> names() const
    {
        std::vector<std::string> all;
        for (const auto& p : listing.presets)
            all.push_back (p.name.toStdString());
        return all;
    }
};

// Catches any std::exception so that a fault ending the file still returns the partial listing.
// Files read without a source argument are treated as Factory.
Read readFixture (const std::string& name, std::pair<unsigned, unsigned> layout, PresetSource source = Factory)
{
    Read result;
    try
    {
        KRTPresetFile::read (KRTPresetFile::parse (fixture (name)), source, layout, result.listing);
    }
    catch (const std::exception&)
    {
        result.threw = true;
    }
    return result;
}

// Every listed preset lies inside the header it names.
void expectConsistent (const KRTPresetFile::Listing& listing)
{
    // Each section covers the half-open range [first, end) of flat indices, so a preset index
    // equal to end belongs to the next header.
    for (std::uint32_t i = 0; i < listing.presets.size(); ++i)
    {
        const auto section = listing.presets[i].section;
        ASSERT_LT (section, listing.sections.size());
        EXPECT_GE (i, listing.sections[section].first);
        EXPECT_LT (i, listing.sections[section].end);
    }
}

// All other parameters stay zero. -23.1f is not exact in binary, so WriterFormat expects it
// printed as -23.100000381469727, while 150 and -0.5 are exact and print short.
std::array<float, QZParameterCount> someRawValues()
{
    std::array<float, QZParameterCount> values {};
    values[1] = -23.1f;
    values[37] = 150.0f;
    values[9] = -0.5f;
    return values;
}
} // namespace

TEST (PresetFile, FlatIndicesAndSectionHeaders)
{
    const auto read = readFixture ("factory_two_sections.json", kStereo);
    ASSERT_FALSE (read.threw);
    const auto& listing = read.listing;
    EXPECT_EQ (read.names(), (std::vector<std::string> { "A1", "A2", "A3", "B1", "B2", "B3" }));
    // Each header's end is first plus count: Alpha runs 0 + 3 = 3 and Beta runs 3 + 3 = 6.
    ASSERT_EQ (listing.sections.size(), 2u);
    EXPECT_EQ (listing.sections[0].name, "Alpha");
    EXPECT_EQ (listing.sections[0].first, 0u);
    EXPECT_EQ (listing.sections[0].count, 3u);
    EXPECT_EQ (listing.sections[0].end, 3u);
    EXPECT_EQ (listing.sections[1].name, "Beta");
    EXPECT_EQ (listing.sections[1].first, 3u);
    EXPECT_EQ (listing.sections[1].count, 3u);
    EXPECT_EQ (listing.sections[1].end, 6u);
    EXPECT_FALSE (listing.sections[0].open);
    EXPECT_EQ (listing.favorites, (std::vector<juce::String> { "f-4" }));
    EXPECT_EQ (listing.presets[2].note, "third");
    EXPECT_EQ (listing.presets[1].note, "") << "a null note counts as absent";
    EXPECT_EQ (listing.presets[4].section, 1u);
    expectConsistent (listing);

    // A second file continues the flat indices and header positions.
    KRTPresetFile::Listing both = listing;
    // Reading into a copy of the factory listing appends to it. The user file's header therefore
    // starts at 6, after the six factory presets, and ends at 8 for its two presets. Flat index 7
    // belongs to header 2 and carries the User source.
    KRTPresetFile::read (KRTPresetFile::parse (fixture ("user_favorite_user.json")), User, kStereo, both);
    ASSERT_EQ (both.sections.size(), 3u);
    EXPECT_EQ (both.sections[2].first, 6u);
    EXPECT_EQ (both.sections[2].end, 8u);
    EXPECT_EQ (both.presets[7].section, 2u);
    EXPECT_EQ (both.presets[7].source, User);
}

TEST (PresetFile, ChannelLayoutFilter)
{
    // Stereo: the first section lists nothing and gets no header; an object
    // of two members in "channels" ends the file, dropping the section it is in.
    const auto stereo = readFixture ("channels.json", kStereo);
    EXPECT_TRUE (stereo.threw);
    EXPECT_EQ (stereo.names(),
               (std::vector<std::string> { "mono or stereo", "empty list", "null list", "no pairs", "object list" }));
    ASSERT_EQ (stereo.listing.sections.size(), 1u);
    EXPECT_EQ (stereo.listing.sections[0].name, "Mixed");
    EXPECT_EQ (stereo.listing.presets[0].section, 0u);
    expectConsistent (stereo.listing);

    // With a mono layout the preset "mono" is also listed, and its section gets a second header.
    const auto mono = readFixture ("channels.json", kMono);
    EXPECT_EQ (mono.names(), (std::vector<std::string> { "mono", "mono or stereo", "empty list", "null list",
                                                         "no pairs", "object list" }));
    EXPECT_EQ (mono.listing.sections.size(), 2u);
    expectConsistent (mono.listing);

    // A layout of differing counts matches only a preset that lists that exact pair.
    const auto monoToStereo = readFixture ("channels.json", { 1, 2 });
    EXPECT_EQ (monoToStereo.names().front(), "mono to stereo");

    // Counts are read as unsigned integers; numbers outside that range match nothing.
    KRTPresetFile::Listing listing;
    // [[2.0, 2.9]] still matches stereo because 2.9 is read as the unsigned integer 2. A pair with
    // -1.5 or 1e300 matches no layout, so that preset is left out without an error.
    KRTPresetFile::read (json::parse (R"({"QV3W": {"sections": [{"section": "S", "presets": [
        {"name": "fractions", "channels": [[2.0, 2.9]]},
        {"name": "out of range", "channels": [[-1.5, 1e300]]}]}]}})"), User, kStereo, listing);
    ASSERT_EQ (listing.presets.size(), 1u);
    EXPECT_EQ (listing.presets[0].name, "fractions");
    // A boolean count is a type fault rather than an out-of-range number, and read throws.
    EXPECT_THROW (KRTPresetFile::read (json::parse (R"({"QV3W": {"sections": [{"section": "S", "presets": [
                      {"name": "not a number", "channels": [[true, 2]]}]}]}})"), User, kStereo, listing),
                  std::runtime_error);
}

TEST (PresetFile, WrongTypesLeaveOutOnlyThatValue)
{
    const auto read = readFixture ("wrong_types.json", kStereo);
    EXPECT_TRUE (read.threw) << "a null uuid ends the file";
    EXPECT_EQ (read.names(), (std::vector<std::string> { "mixed", "values not an object", "no values", "unknown members" }));
    ASSERT_EQ (read.listing.sections.size(), 1u);

    // Values are keyed by the strings "0" to "39", giving 40 slots per preset. Each accepted
    // number is stored as TLM0029ParameterFloatValueToPercentage of that parameter's number.
    const auto& values = read.listing.presets[0].values;
    ASSERT_EQ (values.size(), 40u);
    for (std::uint32_t i = 0; i < 40; ++i)
    {
        SCOPED_TRACE (i);
        if (i == 5)
            EXPECT_EQ (values[i].get(), TLM0029ParameterFloatValueToPercentage (5, 2.0f));
        else if (i == 1)
            EXPECT_EQ (values[i].get(), TLM0029ParameterFloatValueToPercentage (1, -23.5f));
        else if (i == 37)
            EXPECT_EQ (values[i].get(), TLM0029ParameterFloatValueToPercentage (37, 10000.0f))
                << "a number beyond a float is kept as the end of the range";
        else
            EXPECT_FALSE (values[i].isValid()) << "strings, booleans, null, arrays, objects "
                                                   "and keys other than 0 to 39 give no value";
    }
    // Presets 1 and 2 ("values not an object" and "no values") yield 40 unset slots, not an error.
    for (const int p : { 1, 2 })
        for (const auto& v : read.listing.presets[(std::size_t) p].values)
            EXPECT_FALSE (v.isValid());
    // The "unknown members" preset is read normally: extra members are ignored and value 0 still
    // comes through.
    EXPECT_EQ (read.listing.presets[3].values[0].get(), TLM0029ParameterFloatValueToPercentage (0, 0.0f));
}

TEST (PresetFile, StructuralFaultsEndTheFile)
{
    // listed counts the presets kept before the fault. A fault drops the whole section it sits in,
    // so "preset without name" lists 0 even though "a" came first. A section that only lacks
    // "presets" is skipped and reading goes on.
    struct Case
    {
        const char* name;
        const char* text;
        std::size_t listed;
    };
    const Case cases[] = {
        { "favorite not a string", R"({"QV3W": {"favorite": 5, "sections": [{"section": "S", "presets": [{"name": "a"}]}]}})", 0 },
        { "empty favorite object is no favorite", R"({"QV3W": {"favorite": {}, "sections": [{"section": "S", "presets": [{"name": "a"}]}]}})", 1 },
        { "section without name", R"({"QV3W": {"sections": [{"section": "S", "presets": [{"name": "a"}]}, {"presets": [{"name": "b"}]}]}})", 1 },
        { "section not an object", R"({"QV3W": {"sections": [{"section": "S", "presets": [{"name": "a"}]}, 7]}})", 1 },
        { "section without presets is skipped", R"({"QV3W": {"sections": [{"section": "S"}, {"section": "T", "presets": [{"name": "a"}]}]}})", 1 },
        { "preset without name", R"({"QV3W": {"sections": [{"section": "S", "presets": [{"name": "a"}, {"uuid": "x"}]}]}})", 0 },
        { "note of another type", R"({"QV3W": {"sections": [{"section": "S", "presets": [{"name": "a", "note": 1}]}]}})", 0 },
        { "sections as an object", R"({"QV3W": {"sections": {"2": {"section": "T", "presets": [{"name": "b"}]}, "1": {"section": "S", "presets": {"x": {"name": "a"}}}}}})", 2 },
        { "no QV3W", R"({"other": {}})", 0 },
        { "QV3W not an object", R"({"QV3W": [1]})", 0 },
        { "root not an object", R"([{"QV3W": {}}])", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KRTPresetFile::Listing listing;
        try
        {
            // The exception is swallowed here; only the partial listing and its consistency
            // matter.
            KRTPresetFile::read (KRTPresetFile::parse (c.text), User, kStereo, listing);
        }
        catch (const std::exception&)
        {
        }
        EXPECT_EQ (listing.presets.size(), c.listed);
        expectConsistent (listing);
    }
}

TEST (PresetFile, MigrationCopiesTheOldKeyByteExactly)
{
    auto root = KRTPresetFile::parse (fixture ("user_old_key.json"));
    // migrateOldKey returns true only when it copied the old key. The result must serialise to the
    // migrated fixture byte for byte.
    ASSERT_TRUE (KRTPresetFile::migrateOldKey (root));
    EXPECT_EQ (KRTPresetFile::serialise (root), fixture ("user_old_key.migrated.json"));
    EXPECT_FALSE (KRTPresetFile::migrateOldKey (root)) << "copied once";

    // When both keys are present, nothing is copied, false is returned, and the existing "QV3W"
    // object keeps its content.
    auto both = json::parse (R"({"0029": {"a": 1}, "QV3W": {"b": 2}})");
    EXPECT_FALSE (KRTPresetFile::migrateOldKey (both));
    EXPECT_EQ (both.at ("QV3W"), json ({ { "b", 2 } }));
}

TEST (PresetFile, WriterFormat)
{
    json root;
    juce::Random random;
    // The name holds a quote, a tab and a two-byte UTF-8 letter. The quote and tab are escaped,
    // while the letter's bytes are written as they are.
    KRTPresetFile::putPreset (root, KRTPresetFile::makePreset (juce::String::fromUTF8 ("Mix \"A\"\t\xc3\xa9"), "", "u", "id-1", someRawValues()),
                              random);
    const auto expected = newUserFileText ("\"Mix \\\"A\\\"\\t\xc3\xa9\"", "\"\"", "\"u\"", "\"id-1\"",
                                           { { 1, "-23.100000381469727" }, { 37, "150.0" }, { 9, "-0.5" } });
    EXPECT_EQ (KRTPresetFile::serialise (root), expected);

    // Keys come out sorted with four-space indentation. A whole number keeps its ".0", and empty
    // containers stay on one line.
    EXPECT_EQ (KRTPresetFile::serialise (json::parse (R"({"b": {}, "a": [], "0029": -23.0})")),
               "{\n    \"0029\": -23.0,\n    \"a\": [],\n    \"b\": {}\n}");
}

TEST (PresetFile, PutPresetReplacesByUuidAndNameThenByNameInTheFirstSection)
{
    auto root = json::parse (R"({"QV3W": {"favorite": "x", "sections": [
        {"section": "First", "presets": [{"name": "Same", "uuid": "u-1"}, {"name": "Same", "uuid": "u-2"}]},
        {"section": "Second", "presets": [{"name": "Elsewhere", "uuid": "u-3"}]}]}})");
    const std::array<float, QZParameterCount> zeros {};
    juce::Random random (15);
    // putPreset returns the uuid it wrote, which may differ from the one requested.
    auto put = [&] (const char* name, const char* note, const char* uuid) {
        return KRTPresetFile::putPreset (root, KRTPresetFile::makePreset (name, note, "", uuid, zeros), random);
    };
    // Returns a copy of the entry, so comparing it later shows whether putPreset touched the
    // stored one.
    auto entry = [&] (int section, int index) { return root["QV3W"]["sections"][section]["presets"][index]; };
    auto first = [&] { return root["QV3W"]["sections"][0]["presets"]; };

    // Same uuid and name in the second section: updated in place there.
    EXPECT_EQ (put ("Elsewhere", "n", "u-3"), "u-3");
    EXPECT_EQ (entry (1, 0)["note"], "n");
    // Same uuid as the second "Same": that one is updated, not the first of that name.
    EXPECT_EQ (put ("Same", "changed", "u-2"), "u-2");
    EXPECT_EQ (entry (0, 0)["note"], nullptr);
    EXPECT_EQ (entry (0, 1)["note"], "changed");

    // The uuid of a preset under another name (renamed since): that preset
    // stays, and the new one is added under a new uuid.
    const auto renamed = entry (1, 0);
    // "u-3" already belongs to "Elsewhere", whose name differs. So the entry is appended as the
    // third in the first section under a fresh uuid in kUuidForm.
    const auto added = put ("Renamed", "", "u-3");
    EXPECT_TRUE (std::regex_match (added, std::regex (kUuidForm))) << added;
    EXPECT_EQ (entry (1, 0), renamed);
    ASSERT_EQ (first().size(), 3u);
    EXPECT_EQ (entry (0, 2)["name"], "Renamed");
    EXPECT_EQ (entry (0, 2)["uuid"], added);

    // A new uuid with a name of the first section replaces the first entry of that name.
    EXPECT_EQ (put ("Same", "new", "u-9"), "u-9");
    EXPECT_EQ (entry (0, 0)["uuid"], "u-9");
    EXPECT_EQ (entry (0, 1)["uuid"], "u-2");
    // Replacing by name never writes a uuid that another entry keeps.
    const auto replaced = put ("Same", "by name", "u-3");
    EXPECT_NE (replaced, "u-3");
    EXPECT_EQ (entry (0, 0)["note"], "by name");
    EXPECT_EQ (entry (0, 0)["uuid"], replaced);
    EXPECT_EQ (entry (1, 0), renamed);

    // The name of a preset in another section does not count: appended to the first.
    EXPECT_EQ (put ("Elsewhere", "", "u-10"), "u-10");
    EXPECT_EQ (first().size(), 4u);
    EXPECT_EQ (root["QV3W"]["favorite"], "x");
}

TEST (PresetFile, PutPresetMakesAReadableFileOrRefuses)
{
    const std::array<float, QZParameterCount> zeros {};
    juce::Random random;
    // Each of these roots is null or missing a part, and putPreset builds what is missing so that
    // read finds exactly the one preset.
    for (const char* text : { "null", "{}", R"({"QV3W": null})", R"({"QV3W": {"sections": []}})",
                              R"({"QV3W": {"sections": null, "favorite": "f"}})",
                              R"({"QV3W": {"sections": [{"section": "S", "presets": null}]}})" })
    {
        SCOPED_TRACE (text);
        auto root = json::parse (text);
        EXPECT_EQ (KRTPresetFile::putPreset (root, KRTPresetFile::makePreset ("P", "", "", "p-1", zeros), random), "p-1");
        KRTPresetFile::Listing listing;
        KRTPresetFile::read (root, User, kStereo, listing);
        ASSERT_EQ (listing.presets.size(), 1u);
        EXPECT_EQ (listing.presets[0].uuid, "p-1");
    }
    // Here a part exists with the wrong type (an array, a number, an object in place of a list, or
    // a section that is not an object), and putPreset throws instead of overwriting it.
    for (const char* text : { "[]", R"({"QV3W": 5})", R"({"QV3W": {"sections": {}}})",
                              R"({"QV3W": {"sections": [7]}})",
                              R"({"QV3W": {"sections": [{"section": "S", "presets": {}}]}})" })
    {
        SCOPED_TRACE (text);
        auto root = json::parse (text);
        EXPECT_THROW (KRTPresetFile::putPreset (root, KRTPresetFile::makePreset ("P", "", "", "p-1", zeros), random),
                      std::runtime_error);
    }
}

// A new uuid that happens to be taken too (random numbers seeded alike) is
// replaced again: no two entries ever share one.
TEST (PresetFile, PutPresetNeverWritesAUuidTwice)
{
    // A generator with the same seed predicts the first uuid that random(42) will draw, and entry
    // "B" is given exactly that uuid.
    juce::Random probe (42);
    const auto next = KRTPresetFile::makeUuid (probe).toStdString();
    auto root = json::parse (R"({"QV3W": {"sections": [{"section": "S", "presets": [{"name": "A", "uuid": "u"}]}]}})");
    root["QV3W"]["sections"][0]["presets"].push_back ({ { "name", "B" }, { "uuid", next } });
    juce::Random random (42);
    const std::array<float, QZParameterCount> zeros {};
    // "u" is held by "A" under another name, so a fresh uuid is drawn. Its first draw collides
    // with B, so it must be drawn again, leaving three distinct uuids.
    const auto written = KRTPresetFile::putPreset (root, KRTPresetFile::makePreset ("C", "", "", "u", zeros), random);
    std::set<std::string> uuids;
    for (const auto& preset : root["QV3W"]["sections"][0]["presets"])
        uuids.insert (preset["uuid"].get<std::string>());
    EXPECT_EQ (uuids.size(), 3u);
    EXPECT_EQ (uuids.count (written), 1u);
}

TEST (PresetFile, NewUuidsAreVersionFour)
{
    juce::Random random (12345);
    const std::regex form (kUuidForm);
    std::set<std::string> seen;
    // Each of the 200 uuids must match kUuidForm, and the set must reach 200, so no two repeat.
    for (int i = 0; i < 200; ++i)
    {
        const auto uuid = KRTPresetFile::makeUuid (random).toStdString();
        EXPECT_TRUE (std::regex_match (uuid, form)) << uuid;
        seen.insert (uuid);
    }
    EXPECT_EQ (seen.size(), 200u);

    // The bytes are the generator's draws in order.
    juce::Random a (7), b (7);
    const auto uuid = KRTPresetFile::makeUuid (a).toStdString();
    const int first = b.nextInt (256);
    EXPECT_EQ (std::stoi (uuid.substr (0, 2), nullptr, 16), first);
}
