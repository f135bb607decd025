// The settings menus: item ids, ticks, enablement and order of the
// preferences and language menus, the sorting, what a chosen item writes,
// and pictures of the menus beside the diagnostics row.
#include "KRTAudioProcessorEditor.h"
#include "KRTDiagnostic.h"
#include "KRTEditorMenus.h"
#include "KRTLookAndFeelWrapper.h"
#include "KRTSettingsMenus.h"
#include "QZProductTables.h"

#include "ConfigFolder.h"
#include "../ui/UiPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace KSM = KRTSettingsMenus;
using U = KRTUserPrefs;

namespace
{
// One row of a menu as the tests compare it.
struct Entry
{
    // Text as shown, which for a submenu row is its title.
    juce::String text;
    int id = 0;
    bool ticked = false;
    bool enabled = true;
    bool separator = false;
    bool submenu = false;

    // Every field is compared, so a difference in text, id, tick, enablement, separator or submenu
    // fails the test.
    bool operator== (const Entry& o) const
    {
        return text == o.text && id == o.id && ticked == o.ticked && enabled == o.enabled && separator == o.separator
               && submenu == o.submenu;
    }
};

// Used by gtest to print failing entries. Flags appear only when they differ from a plain enabled
// item.
std::ostream& operator<< (std::ostream& out, const Entry& e)
{
    return out << "{\"" << e.text << "\", " << e.id << (e.ticked ? ", ticked" : "") << (e.enabled ? "" : ", disabled")
               << (e.separator ? ", separator" : "") << (e.submenu ? ", submenu" : "") << "}";
}

// Reads the top level only: a submenu shows as one entry with submenu set, and its own rows are
// read through submenu().
std::vector<Entry> entries (const juce::PopupMenu& menu)
{
    std::vector<Entry> out;
    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
    {
        const auto& item = it.getItem();
        out.push_back ({ item.text, item.itemID, item.isTicked, item.isEnabled, item.isSeparator, item.subMenu != nullptr });
    }
    return out;
}

// Returns the submenu of the first top-level item with this text, or nullptr when no item has the
// text or that item has no submenu.
const juce::PopupMenu* submenu (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
        if (it.getItem().text == text)
            return it.getItem().subMenu.get();
    return nullptr;
}

// How a submenu row compares: id 0, unticked, enabled, not a separator.
Entry sub (const char* text)
{
    return { text, 0, false, true, false, true };
}

// Each test starts from the same preferences, so the ticks it expects follow from SetUp. For
// example, "Always Open Advanced Pane" is ticked and metering is not.
class SettingsMenus : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    // Members are built in declaration order, so this folder exists before prefs is constructed
    // and is removed after prefs is destroyed.
    ConfigFolder config;
    U prefs;

    void SetUp() override
    {
        prefs.alwaysOpenAdvPane.set (U::AlwaysOpenAdvPane::On);
        prefs.metering.set (U::Metering::Off);
        prefs.scrolling.set (U::Scrolling::On);
        prefs.tooltips.set (U::Tooltips::On);
        prefs.hoverMarkers.set (U::HoverMarkers::Off);
        prefs.granularity.set (U::Granularity::Coarse);
        prefs.doubleClickKeyEntry.set (U::DoubleClickKeyEntry::DoubleClick);
        prefs.darkMode.set (U::DarkMode::Auto);
        // GPU acceleration goes through its own setter rather than .set, unlike the other
        // preferences.
        prefs.setGPUAcceleration (U::GPUAcceleration::Reduced);
    }

};
} // namespace

// Scale 150, Enabled in effect, and a dark appearance available. The top level is in
// case-insensitive alphabetical order. 150 is not a listed size, so the size submenu ends with a
// separator and a disabled, ticked Custom row with id -1. The preference Reduced differs from the
// Enabled in effect, so only its row carries the reopen note.
TEST_F (SettingsMenus, PreferencesMenuWithADarkAppearance)
{
    juce::PopupMenu menu;
    KSM::fillPreferencesMenu (menu, prefs, 150, U::GPUAcceleration::Enabled, true);
    const std::vector<Entry> top {
        { "Always Open Advanced Pane", 55, true },
        sub ("Control Granularity"),
        sub ("Dark Mode"),
        { "Enable Hover Markers", 136, false },
        { "Enable Metering", 78, false },
        { "Enable Scroll Input", 91, true },
        { "Enable Tooltips", 105, true },
        sub ("GPU Acceleration"),
        sub ("Keyboard Focus"),
        sub ("Window Size"),
    };
    EXPECT_EQ (entries (menu), top);

    const std::pair<const char*, std::vector<Entry>> subs[] = {
        { "Control Granularity", { { "Standard", 120, false }, { "Coarse", 137, true } } },
        { "Keyboard Focus", { { "Single-Click", 66, false }, { "Double-Click", 79, true } } },
        { "Dark Mode", { { "Off", 300, false }, { "On", 326, false }, { "Auto", 353, true } } },
        // Changed from the setting this window opened with.
        { "GPU Acceleration", { { "Enabled", 407, false }, { "Reduced (Reopen to Update)", 378, true } } },
        { "Window Size",
          { { "Small (80%)", 153, false },
            { "Standard (100%)", 171, false },
            { "Large (120%)", 190, false },
            { "Extra Large (140%)", 210, false },
            { "XXL (200%)", 231, false },
            { "", 0, false, true, true },
            { "Custom (150%)", -1, true, false } } },
    };
    for (const auto& [name, expected] : subs)
    {
        SCOPED_TRACE (name);
        const auto* inner = submenu (menu, name);
        ASSERT_NE (inner, nullptr);
        EXPECT_EQ (entries (*inner), expected);
    }
}

// A listed size ticks its own row and adds no custom item: 80 ticks row 0 and 200 ticks row 4. The
// reopen note goes only on the preference's row, and only when it differs from what is in effect.
// In the second case the preference is Enabled while Reduced is in effect, so the text is "Enabled
// (Reopen to Update)".
TEST_F (SettingsMenus, SizesGpuAndDarkModeTicks)
{
    struct Case
    {
        int percent;
        U::DarkMode dark;
        U::GPUAcceleration gpu, inEffect;
        int tickedSize; // index into the size menu
        int tickedDark;
        const char* enabledText;
        const char* reducedText;
    };
    const Case cases[] = {
        { 80, U::DarkMode::Off, U::GPUAcceleration::Enabled, U::GPUAcceleration::Enabled, 0, 0, "Enabled", "Reduced" },
        { 200, U::DarkMode::On, U::GPUAcceleration::Enabled, U::GPUAcceleration::Reduced, 4, 1,
          "Enabled (Reopen to Update)", "Reduced" },
        { 120, U::DarkMode::Auto, U::GPUAcceleration::Reduced, U::GPUAcceleration::Reduced, 2, 2, "Enabled", "Reduced" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.percent);
        prefs.darkMode.set (c.dark);
        prefs.setGPUAcceleration (c.gpu);
        juce::PopupMenu menu;
        KSM::fillPreferencesMenu (menu, prefs, c.percent, c.inEffect, true);

        const auto sizes = entries (*submenu (menu, "Window Size"));
        ASSERT_EQ (sizes.size(), 5u); // a listed size adds no custom item
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (sizes[(size_t) i].ticked, i == c.tickedSize);

        const auto dark = entries (*submenu (menu, "Dark Mode"));
        ASSERT_EQ (dark.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (dark[(size_t) i].ticked, i == c.tickedDark);

        const auto gpu = entries (*submenu (menu, "GPU Acceleration"));
        EXPECT_EQ (gpu[0].text, c.enabledText);
        EXPECT_EQ (gpu[1].text, c.reducedText);
        EXPECT_EQ (gpu[0].ticked, c.gpu == U::GPUAcceleration::Enabled);
        EXPECT_EQ (gpu[1].ticked, c.gpu == U::GPUAcceleration::Reduced);
    }
}

// When the last argument is false, dark mode is a single item at position 2, sorted between
// Control Granularity and the Enable items, and the menu still has 10 rows. Its id is the one the
// Dark Mode submenu gives to the opposite choice: ticked for On with id 300, the submenu's Off id;
// unticked for Off and for Auto with id 326, the submenu's On id.
TEST_F (SettingsMenus, WithoutADarkAppearanceOneItemSwitchesDarkMode)
{
    const std::pair<U::DarkMode, Entry> cases[] = {
        { U::DarkMode::On, { "Enable Dark Mode", 300, true } },
        { U::DarkMode::Off, { "Enable Dark Mode", 326, false } },
        { U::DarkMode::Auto, { "Enable Dark Mode", 326, false } },
    };
    for (const auto& [mode, expected] : cases)
    {
        prefs.darkMode.set (mode);
        juce::PopupMenu menu;
        KSM::fillPreferencesMenu (menu, prefs, 100, U::GPUAcceleration::Reduced, false);
        const auto top = entries (menu);
        ASSERT_EQ (top.size(), 10u);
        EXPECT_EQ (top[2], expected);
        EXPECT_EQ (submenu (menu, "Dark Mode"), nullptr);
    }
}

// Numbers compare by value, so "item 2" comes before "Item 10", and case is ignored, so "Alpha"
// comes before "beta". A submenu moves as one row, and its contents keep their order, so zulu
// stays first.
TEST (SettingsMenuSort, NaturalOrderIgnoringCaseSubmenusKeepTheirs)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::PopupMenu inner;
    inner.addItem (3, "zulu");
    inner.addItem (4, "alpha");
    juce::PopupMenu menu;
    menu.addItem (1, "Item 10");
    menu.addSubMenu ("beta", inner);
    menu.addItem (2, "item 2");
    menu.addItem (5, "Alpha");
    menu.addItem (6, "GPU Acceleration");
    menu.addItem (7, "Keyboard Focus");
    menu.addItem (8, "Enable Metering");
    menu.addItem (9, "Enable Hover Markers");
    KRTHelpers::sortPopupMenu (menu);

    std::vector<juce::String> order;
    for (const auto& e : entries (menu))
        order.push_back (e.text);
    const std::vector<juce::String> expected { "Alpha", "beta", "Enable Hover Markers", "Enable Metering",
                                               "GPU Acceleration", "item 2", "Item 10", "Keyboard Focus" };
    EXPECT_EQ (order, expected);
    const auto kept = entries (*submenu (menu, "beta"));
    ASSERT_EQ (kept.size(), 2u);
    EXPECT_EQ (kept[0].text, "zulu");
}

// Nine languages are offered in a fixed order with fixed ids, each named in its own script. A
// language not offered (Arabic, None, or the out-of-range value 40) ticks English at index 0.
// languageItemText still names Hebrew, which this menu leaves out, and gives empty text for the
// value 13.
TEST (SettingsMenuLanguages, OfferedLanguagesInTheirOwnScript)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const std::vector<std::pair<juce::String, int>> offered {
        { "English", 253 },
        { juce::String::fromUTF8 ("Español"), 412 },
        { juce::String::fromUTF8 ("Português"), 328 },
        { juce::String::fromUTF8 ("Français"), 355 },
        { "Italiano", 383 },
        { juce::String::fromUTF8 ("한국어"), 277 },
        { juce::String::fromUTF8 ("日本語"), 302 },
        { juce::String::fromUTF8 ("简体中文"), 473 },
        { juce::String::fromUTF8 ("繁體中文"), 505 },
    };
    const std::pair<KRTLanguage::Language, int> cases[] = {
        { KRTLanguage::English, 0 },          { KRTLanguage::Korean, 5 },
        { KRTLanguage::ChineseTraditional, 8 }, { KRTLanguage::Spanish, 1 },
        // Not offered by this product: English is ticked.
        { KRTLanguage::Arabic, 0 },           { KRTLanguage::None, 0 },
        { (KRTLanguage::Language) 40, 0 },
    };
    for (const auto& [current, tickedIndex] : cases)
    {
        SCOPED_TRACE ((int) current);
        juce::PopupMenu menu;
        KSM::fillLanguageMenu (menu, current);
        const auto items = entries (menu);
        ASSERT_EQ (items.size(), offered.size());
        for (size_t i = 0; i < items.size(); ++i)
        {
            EXPECT_EQ (items[i].text, offered[i].first);
            EXPECT_EQ (items[i].id, offered[i].second);
            EXPECT_TRUE (items[i].enabled);
            EXPECT_EQ (items[i].ticked, (int) i == tickedIndex);
        }
    }
    EXPECT_EQ (KSM::languageItemText (KRTLanguage::Hebrew), juce::String::fromUTF8 ("עִבְרִית"));
    EXPECT_EQ (KSM::languageItemText ((KRTLanguage::Language) 13), "");
}

TEST_F (SettingsMenus, WindowMenusFollowItsSizeAndGpuSetting)
{
    prefs.setGPUAcceleration (U::GPUAcceleration::Enabled);
    prefs.setUIScale (150);
    KRTAudioProcessor processor;
    KRTAudioProcessorEditor editor (processor);
    // The value in effect comes from the open window. The preference is then set to the other
    // value, so the test holds whichever one the window runs with.
    const auto inEffect = editor.getGPUAccelerationInEffect();
    editor.getPrefs().setGPUAcceleration (inEffect == U::GPUAcceleration::Enabled ? U::GPUAcceleration::Reduced
                                                                                   : U::GPUAcceleration::Enabled);
    const auto menu = KRTEditorMenus::buildPrefSubMenu (editor);
    const auto sizes = entries (*submenu (menu, "Window Size"));
    // A UI scale of 150 gives five listed sizes, a separator and the Custom row.
    ASSERT_EQ (sizes.size(), 7u);
    EXPECT_EQ (sizes[6], (Entry { "Custom (150%)", -1, true, false }));
    const auto gpu = entries (*submenu (menu, "GPU Acceleration"));
    const auto& changed = gpu[inEffect == U::GPUAcceleration::Enabled ? 1 : 0];
    EXPECT_TRUE (changed.ticked);
    EXPECT_TRUE (changed.text.endsWith (" (Reopen to Update)"));

    const auto languages = entries (KRTEditorMenus::buildLangSubMenu (KRTLanguage::French));
    ASSERT_EQ (languages.size(), 9u);
    // French is the fourth offered language, so index 3 is ticked.
    EXPECT_TRUE (languages[3].ticked);
}

// Writes light and dark pictures at scales 1 and 2. Each picture stacks the rows of the
// preferences and language menus, then the diagnostics row, on the menu background, and each must
// differ from a blank fill.
TEST_F (SettingsMenus, MenuPictures)
{
    // The menus as the look-and-feel draws their rows, stacked like an open
    // menu, with the diagnostics row below.
    juce::SharedResourcePointer<KRTLookAndFeelWrapper> shared;
    KRTLookAndFeel& lf = shared->lookAndFeel;
    UiPictures pictures ("settings-menus");
    auto cpu = std::make_shared<KRTAudioProcessor::CPUUsage>();
    KRTDiagnostic::Sources sources;
    sources.wrapperType = juce::AudioProcessor::wrapperType_VST;
    sources.scale = 1.0f;

    juce::PopupMenu prefsMenu, languages;
    KSM::fillPreferencesMenu (prefsMenu, prefs, 150, U::GPUAcceleration::Enabled, true);
    KSM::fillLanguageMenu (languages, KRTLanguage::Korean);

    for (const auto mode : { U::DarkMode::Off, U::DarkMode::On })
    {
        lf.setDarkMode (mode);
        const juce::Colour background = lf.findColour (juce::PopupMenu::backgroundColourId);
        // The diagnostics menu is built again for each mode, after setDarkMode, with a no-op
        // callback.
        auto diagnostics = KRTDiagnostic::getPopupMenu (KRTDiagnostic::gatherInfo (sources, true), cpu, lf, [] {});
        juce::Component* row = nullptr;
        // row ends as the last item's custom component. The assert requires that last item to have
        // one.
        for (juce::PopupMenu::MenuItemIterator it (diagnostics); it.next();)
            row = it.getItem().customComponent.get();
        ASSERT_NE (row, nullptr);
        row->setLookAndFeel (&lf);
        // The row is sized from its first child, so it paints at that child's full size.
        row->setSize (row->getChildComponent (0)->getWidth(), row->getChildComponent (0)->getHeight());

        for (const float scale : { 1.0f, 2.0f })
        {
            std::vector<std::pair<juce::PopupMenu::Item, juce::Rectangle<int>>> rows;
            // A top margin of 4. The width starts at the diagnostics row's width and grows to the
            // widest menu row, each row sized as the look-and-feel would size it for a standard
            // height of 22.
            int y = 4, width = row->getWidth();
            for (const auto* menu : { &prefsMenu, &languages })
            {
                for (juce::PopupMenu::MenuItemIterator it (*menu, false); it.next();)
                {
                    int w = 0, h = 0;
                    lf.getIdealPopupMenuItemSize (it.getItem().text, it.getItem().isSeparator, 22, w, h);
                    rows.push_back ({ it.getItem(), { 0, y, w, h } });
                    width = std::max (width, w);
                    y += h;
                }
                // An 8-pixel gap after each menu.
                y += 8;
            }
            const int rowTop = y;
            // A bottom margin of 4 below the diagnostics row.
            const int height = rowTop + row->getHeight() + 4;

            // The pixel size is scaled here and the drawing is scaled by the transform, so every
            // position below stays in unscaled units.
            juce::Image image (juce::Image::ARGB, (int) (width * scale), (int) (height * scale), true);
            {
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                g.fillAll (background);
                int index = 0;
                for (auto& [item, area] : rows)
                {
                    // Each row is drawn across the widest row's width, like an open menu, and
                    // clipped to its own area.
                    const auto full = area.withWidth (width);
                    juce::Graphics::ScopedSaveState saved (g);
                    g.setOrigin (full.getPosition());
                    g.reduceClipRegion (full.withPosition (0, 0));
                    // The fourth row overall (index 3, Enable Hover Markers in the sorted
                    // preferences menu) is drawn highlighted, so the pictures show a hovered row
                    // too.
                    lf.drawPopupMenuItemWithOptions (g, full.withPosition (0, 0), index++ == 3, item, {});
                }
                g.setOrigin ({ 0, rowTop });
                // Painted below the menus, at rowTop, without the menu rows' clip.
                row->paintEntireComponent (g, false);
            }
            const juce::String name = juce::String (mode == U::DarkMode::On ? "dark" : "light") + "-x" + juce::String ((int) scale);
            pictures.write (name, image);
            // A picture that is only the background colour would mean nothing was drawn.
            EXPECT_TRUE (UiPictures::differsFrom (image, background));
        }
        row->setLookAndFeel (nullptr);
    }
    // Leaves the shared look-and-feel in Off for anything else holding it, since the loop ended in
    // On.
    lf.setDarkMode (U::DarkMode::Off);
}
