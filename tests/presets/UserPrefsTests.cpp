// The user's interface preferences: defaults written into an empty store,
// invalid stored values repaired and written back, valid ones left alone, and
// the advanced-pane choice falling back to the maker-wide domain.
#include "PresetTestSupport.h"

#include "KRTUserPrefs.h"

#include <nlohmann/json.hpp>

using namespace PresetTest;
using json = nlohmann::json;

namespace
{
// The maker-wide domain and the product's own domain; preferenceFile maps each one to its own JSON
// file in the temporary home.
const char* const kMaker = "com.tallowmere";
const char* const kProduct = "com.tallowmere.0029";

json prefsOnDisk (const TempHome& home, const std::string& domain)
{
    // Empty text becomes an empty object rather than a parse error, so a domain that holds nothing
    // compares equal to {}.
    const auto text = readFile (home.preferenceFile (domain));
    return text.empty() ? json::object() : json::parse (text);
}

void storeDomain (const TempHome& home, const std::string& domain, const json& values)
{
    // Indented by four spaces; the byte comparisons later read back exactly this text.
    writeFile (home.preferenceFile (domain), values.dump (4));
}

// Every maker-wide key with the value an empty store receives; the product domain holds only
// AlwaysOpenAdvPane and UIScale.
const json kMakerDefaults = { { "DarkMode", 2 },  { "DoubleClickKeyEntry", 0 }, { "GPUAcceleration", 1 },
                              { "Language", "English" }, { "Metering", 1 },     { "Scrolling", 1 },
                              { "Tooltips", 1 }, { "HoverMarkers", 1 },         { "Granularity", 0 } };
} // namespace

TEST (UserPrefs, EmptyStoreWritesEveryDefault)
{
    TempHome home;
    KRTUserPrefs prefs;

    // Product-scoped and maker-wide prefs go to separate files, and each default lands only in the
    // domain of its own scope.
    EXPECT_EQ (prefsOnDisk (home, kProduct), json ({ { "AlwaysOpenAdvPane", 0 }, { "UIScale", 100 } }));
    EXPECT_EQ (prefsOnDisk (home, kMaker), kMakerDefaults);
    // One write per domain: a second would have kept the first as backup.
    EXPECT_FALSE (fs::exists (home.preferenceFile (kProduct) + ".bak"));
    EXPECT_FALSE (fs::exists (home.preferenceFile (kMaker) + ".bak"));

    EXPECT_EQ (prefs.darkMode.value, KRTUserPrefs::DarkMode::Auto);
    EXPECT_EQ (prefs.language.value, KRTLanguage::English);
    EXPECT_EQ (prefs.uiScale.value, 100);
    EXPECT_EQ (prefs.gpuAcceleration.value, KRTUserPrefs::GPUAcceleration::Enabled);
    // Eleven prefs: the nine maker-wide keys plus the two product keys, each reachable by id
    // through the prefs map.
    EXPECT_EQ (prefs.prefs.size(), 11u);
    EXPECT_EQ (prefs.prefs.at (KRTUserPrefs::Prefs::UIScale), &prefs.uiScale);
    EXPECT_EQ (prefs.uiScale.scope, KRTUserPrefs::PrefScope::Product);
    EXPECT_EQ (prefs.darkMode.scope, KRTUserPrefs::PrefScope::MakerWide);
}

TEST (UserPrefs, InvalidStoredValuesAreRepairedAndWrittenBack)
{
    // Each case starts from a domain that holds only the one bad key; repaired is what the load
    // writes back for it.
    struct Case
    {
        const char* domain;
        const char* key;
        json stored;
        json repaired;
    };
    // Wrong types ("1" and an array), numbers outside the choices (3, -1, 2), a fraction (1.5),
    // the wrong case ("english") and sizes outside the UI scale range all fall back to the
    // default.
    const Case cases[] = {
        { kMaker, "DarkMode", 3, 2 },
        { kMaker, "DarkMode", -1, 2 },
        { kMaker, "DarkMode", "1", 2 },
        { kMaker, "Metering", 2, 1 },
        { kMaker, "Granularity", 1.5, 0 },
        { kMaker, "Language", "english", "English" },
        { kMaker, "Language", 3, "English" },
        { kMaker, "GPUAcceleration", json::array(), 1 },
        { kProduct, "UIScale", 37, 100 },
        { kProduct, "UIScale", 0, 100 },
        { kProduct, "UIScale", 100000, 100 },
        { kProduct, "AlwaysOpenAdvPane", 2, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.key) + " stored as " + c.stored.dump());
        // A fresh home per case, so a repair written in one case cannot reach the next.
        TempHome home;
        storeDomain (home, c.domain, { { c.key, c.stored } });
        KRTUserPrefs prefs;
        // Only the checked key is compared; other defaults the load adds to the same file are not
        // checked here.
        EXPECT_EQ (prefsOnDisk (home, c.domain).at (c.key), c.repaired);
    }
}

TEST (UserPrefs, ValidStoredValuesAreUsedAndNotRewritten)
{
    TempHome home;
    json maker = kMakerDefaults;
    maker["DarkMode"] = 0;
    maker["Language"] = "Hebrew"; // accepted although the language menu does not offer it
    maker["Granularity"] = 1;
    // An unknown key; the byte comparisons below show it is kept, because a store with only valid
    // values is not rewritten at all.
    maker["SomethingElse"] = "kept";
    storeDomain (home, kMaker, maker);
    storeDomain (home, kProduct, { { "AlwaysOpenAdvPane", 1 }, { "UIScale", 140 } });
    // Raw bytes rather than parsed JSON, so any rewrite, even with identical values, fails the
    // check.
    const auto makerBytes = readFile (home.preferenceFile (kMaker));
    const auto productBytes = readFile (home.preferenceFile (kProduct));

    KRTUserPrefs prefs;
    EXPECT_EQ (prefs.darkMode.value, KRTUserPrefs::DarkMode::Off);
    EXPECT_EQ (prefs.language.value, KRTLanguage::Hebrew);
    EXPECT_EQ (prefs.granularity.value, KRTUserPrefs::Granularity::Coarse);
    EXPECT_EQ (prefs.alwaysOpenAdvPane.value, KRTUserPrefs::AlwaysOpenAdvPane::On);
    EXPECT_EQ (prefs.uiScale.value, 140);
    EXPECT_EQ (readFile (home.preferenceFile (kMaker)), makerBytes);
    EXPECT_EQ (readFile (home.preferenceFile (kProduct)), productBytes);
}

TEST (UserPrefs, AdvancedPaneFallsBackToTheMakerWideDomain)
{
    struct Case
    {
        json makerValue; // null: no maker-wide key
        KRTUserPrefs::AlwaysOpenAdvPane expected;
        bool writtenToProduct;
    };
    // Maker value 1 is valid and used, with nothing written to the product; 5 is invalid and, like
    // a missing key, gives Off with 0 written to the product domain.
    for (const auto& c : { Case { 1, KRTUserPrefs::AlwaysOpenAdvPane::On, false },
                           Case { 5, KRTUserPrefs::AlwaysOpenAdvPane::Off, true },
                           Case { nullptr, KRTUserPrefs::AlwaysOpenAdvPane::Off, true } })
    {
        SCOPED_TRACE (c.makerValue.dump());
        TempHome home;
        if (! c.makerValue.is_null())
            storeDomain (home, kMaker, { { "AlwaysOpenAdvPane", c.makerValue } });

        KRTUserPrefs prefs;
        EXPECT_EQ (prefs.alwaysOpenAdvPane.value, c.expected);
        const auto product = prefsOnDisk (home, kProduct);
        EXPECT_EQ (product.contains ("AlwaysOpenAdvPane"), c.writtenToProduct);
        if (c.writtenToProduct)
        {
            EXPECT_EQ (product.at ("AlwaysOpenAdvPane"), 0);
        }
        // The maker-wide value itself is never repaired by the product.
        EXPECT_EQ (prefsOnDisk (home, kMaker).value ("AlwaysOpenAdvPane", json()), c.makerValue);
    }
}

TEST (UserPrefs, ChangesAreWrittenAtOnce)
{
    TempHome home;
    KRTUserPrefs prefs;
    // Setters write their domain at once, with no separate save step; UIScale goes to the product
    // file, the other three to the maker file.
    prefs.setUIScale (140);
    prefs.setGPUAcceleration (KRTUserPrefs::GPUAcceleration::Reduced);
    prefs.darkMode.set (KRTUserPrefs::DarkMode::On);
    prefs.language.set (KRTLanguage::Japanese);
    EXPECT_EQ (prefsOnDisk (home, kProduct).at ("UIScale"), 140);
    // Reduced is stored as 0, while the default Enabled is stored as 1.
    EXPECT_EQ (prefsOnDisk (home, kMaker).at ("GPUAcceleration"), 0);
    EXPECT_EQ (prefsOnDisk (home, kMaker).at ("DarkMode"), 1);
    EXPECT_EQ (prefsOnDisk (home, kMaker).at ("Language"), "Japanese");

    // A size the next load would reject is limited instead.
    prefs.setUIScale (9000);
    EXPECT_EQ (prefs.uiScale.value, KRTUserPrefs::maximumUIScale);
    // 10 lies below the range and is raised to minimumUIScale, on disk as well as in memory.
    prefs.setUIScale (10);
    EXPECT_EQ (prefsOnDisk (home, kProduct).at ("UIScale"), KRTUserPrefs::minimumUIScale);

    // A second instance reads the stored values, so the limited size passes the load's own
    // validation instead of being repaired.
    KRTUserPrefs reloaded;
    EXPECT_EQ (reloaded.uiScale.value, KRTUserPrefs::minimumUIScale);
    EXPECT_EQ (reloaded.language.value, KRTLanguage::Japanese);
}

// Two changes leave a good copy in the backup; then the maker-wide file is cut
// short on disk. The next window reads the backup's values, and the next
// change merges into them; the backup is never replaced by the cut text,
// which is kept aside.
TEST (UserPrefs, ACorruptFileReadsItsBackup)
{
    TempHome home;
    const auto file = home.preferenceFile (kMaker);
    // Another process made the changes: this one has not read the domain yet.
    ASSERT_TRUE (finishesInChild ([] {
        KRTUserPrefs prefs;
        prefs.darkMode.set (KRTUserPrefs::DarkMode::Off);
        prefs.metering.set (KRTUserPrefs::Metering::Off);
        return std::string();
    }));
    // Each write keeps the previous file as .bak, so after two changes the backup holds DarkMode
    // Off but still the default Metering.
    const auto backup = readFile (file + ".bak");
    json expected = kMakerDefaults;
    expected["DarkMode"] = 0;
    ASSERT_EQ (json::parse (backup), expected);
    // The first ten bytes of the newest file, so it no longer parses as JSON.
    const auto cut = readFile (file).substr (0, 10);
    writeFile (file, cut);

    KRTUserPrefs prefs;
    // The cut file cannot be read, so the load takes the backup's values.
    EXPECT_EQ (prefs.darkMode.value, KRTUserPrefs::DarkMode::Off);
    EXPECT_EQ (prefs.metering.value, KRTUserPrefs::Metering::On); // the change made after the backup is lost
    prefs.tooltips.set (KRTUserPrefs::Tooltips::Off);

    // The write merges Tooltips into the backup's values; the lost Metering change is not brought
    // back.
    expected["Tooltips"] = 0;
    EXPECT_EQ (prefsOnDisk (home, kMaker), expected);
    // The backup keeps its bytes: the unreadable text never replaces the last good copy.
    EXPECT_EQ (readFile (file + ".bak"), backup);
    const auto folder = fs::path (file).parent_path().string();
    // Counts files set aside under the .corrupt- prefix whose content is exactly the cut text;
    // there must be one and only one.
    int aside = 0;
    for (const auto& name : filesIn (folder))
        if (name.rfind ("com.tallowmere.json.corrupt-", 0) == 0)
            aside += readFile (folder + "/" + name) == cut ? 1 : 0;
    EXPECT_EQ (aside, 1);
}

// Temporary files of preference writes that were killed are removed when the
// window next loads the preferences.
TEST (UserPrefs, LeftoversOfKilledWritesAreRemovedAtLoad)
{
    TempHome home;
    {
        KRTUserPrefs first; // writes both domains: their lock files exist
    }
    const auto folder = fs::path (home.preferenceFile (kMaker)).parent_path().string();
    // The listing after a normal load and write, including any lock files; the later load must
    // leave exactly this.
    const auto before = filesIn (folder);
    // Temporary names for writes of the maker file, its backup and the product file, each holding
    // the start of a JSON text as a killed write would leave it.
    for (const auto* name : { ".com.tallowmere.json.tmp-A1b2C3", ".com.tallowmere.json.bak.tmp-D4e5F6",
                              ".com.tallowmere.0029.json.tmp-G7h8I9" })
        writeFile (folder + "/" + name, "{\"Dark");

    KRTUserPrefs prefs;
    // All three leftovers are removed, while files that existed before are kept.
    EXPECT_EQ (filesIn (folder), before);
}

// The window loads the preferences on the host's thread: pipes at the
// preference files read as empty domains at once and stay pipes.
TEST (UserPrefs, PipesAtThePreferenceFilesReadAsEmpty)
{
    // The lambda returns an empty string on success and a message otherwise; finishesInChild runs
    // it in another process.
    EXPECT_TRUE (finishesInChild ([]() -> std::string {
        TempHome home;
        for (const auto* domain : { kMaker, kProduct })
            makePipe (home.preferenceFile (domain));
        KRTUserPrefs prefs;
        // Setting a value writes the maker domain; the checks below show that this write leaves
        // the pipe in place.
        prefs.darkMode.set (KRTUserPrefs::DarkMode::On);
        if (prefs.uiScale.value != 100 || prefs.darkMode.value != KRTUserPrefs::DarkMode::On)
            return "the preferences are not the defaults";
        for (const auto* domain : { kMaker, kProduct })
            if (! isPipe (home.preferenceFile (domain)))
                return std::string ("the pipe of ") + domain + " was replaced";
        return {};
    }));
}

TEST (UserPrefs, NamesAndValueTexts)
{
    TempHome home;
    KRTUserPrefs prefs;
    using P = KRTUserPrefs::Prefs;
    struct Case
    {
        P id;
        const char* name;
        int value;
        const char* text;
    };
    // Names can differ from keys (DoubleClickKeyEntry shows as Keyboard Focus); numbers outside
    // the listed choices still get a text, as DarkMode 7 reads On and Tooltips 3 Enabled, while
    // Language 13 gives an empty text.
    for (const auto& c : { Case { P::Granularity, "Control Granularity", 2, "Standard" },
                           Case { P::Granularity, "Control Granularity", 1, "Coarse" },
                           Case { P::DarkMode, "Dark Mode", 2, "Auto" },
                           Case { P::DarkMode, "Dark Mode", 7, "On" },
                           Case { P::GPUAcceleration, "GPU Acceleration", 0, "Reduced" },
                           Case { P::DoubleClickKeyEntry, "Keyboard Focus", 1, "Double-Click" },
                           Case { P::AlwaysOpenAdvPane, "Always Open Advanced Pane", 0, "Disabled" },
                           Case { P::Tooltips, "Enable Tooltips", 3, "Enabled" },
                           Case { P::UIScale, "Window Size", 120, "120%" },
                           Case { P::Language, "Language", 8, "ChineseSimplified" },
                           Case { P::Language, "Language", 13, "" } })
    {
        const auto* pref = prefs.prefs.at (c.id);
        EXPECT_EQ (pref->getName(), c.name);
        EXPECT_EQ (pref->getStringForValue (c.value), c.text);
    }
    // The current values: 100 and English are the defaults written into the empty store.
    EXPECT_EQ (prefs.prefs.at (P::UIScale)->getStringValue(), "100%");
    EXPECT_EQ (prefs.prefs.at (P::Language)->getStringValue(), "English");
    // getKey gives the JSON key stored on disk, not the display name.
    EXPECT_EQ (prefs.prefs.at (P::Metering)->getKey(), "Metering");
}
