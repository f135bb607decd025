/*
 * Checks the constant tables from QZProductTables.h against fixed expectations: the window areas,
 * the sketch map and the flags read from it, the summary sketch's JSON layout, the task buttons
 * grouped by section, the language lists with their runtime translations, and several tables
 * expected to be empty or set. Every test only reads global constants and keeps no state, so the
 * tests can run in any order. Changing a table entry means changing the matching count, id list or
 * coordinate here as well.
 */
#include "QZProductTables.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>

namespace
{
TEST (ProductTables, WindowLayoutTilesTheWindow)
{
    // The union is only the bounding box of all areas, so it matching the window shows no area
    // sticks out. A summed area equal to 870 × 372, together with no pair intersecting, then shows
    // the areas leave no gap inside it.
    const juce::Rectangle<float> areas[] = { QZ_Main, QZ_PresetBar, QZ_Sidebar, QZ_Adv, QZ_MainBanner, QZ_AdvBanner };
    float total = 0.0f;
    juce::Rectangle<float> all;
    for (const auto& a : areas)
    {
        total += a.getWidth() * a.getHeight();
        all = all.getUnion (a);
    }
    EXPECT_EQ (all, juce::Rectangle<float> (0, 0, 870, 372));
    EXPECT_EQ (total, 870.0f * 372.0f);
    for (const auto& a : areas)
    {
        for (const auto& b : areas)
        {
            // Comparing addresses skips only each area against itself. Two distinct entries
            // holding the same non-empty rectangle would still be tested, and would fail.
            if (&a != &b)
            {
                EXPECT_FALSE (a.intersects (b));
            }
        }
    }
    EXPECT_EQ (QZ_PresetModal, QZ_Main);
}

TEST (ProductTables, Sketches)
{
    ASSERT_EQ (QZ_Sketches.size(), 14u);
    // Each key must equal the id stored in its own sketch, and key 14 must be absent.
    for (const auto& [id, sketch] : QZ_Sketches)
        EXPECT_EQ (sketch.id, id);
    EXPECT_THROW (QZ_Sketches.at (14), std::out_of_range);

    // The expected lists below are in ascending id order, so they match only if the table is
    // walked by ascending key.
    std::vector<int> sidebar, metering, paneOnly, withParameter;
    for (const auto& [id, sketch] : QZ_Sketches)
    {
        if (QZIsSidebarSketch (sketch))
            sidebar.push_back (id);
        if (sketch.needsMetering)
            metering.push_back (id);
        if (sketch.advancedPaneOnly)
            paneOnly.push_back (id);
        if (sketch.parameter.present)
            withParameter.push_back (id);
    }
    EXPECT_EQ (sidebar, std::vector<int> { 8 });
    EXPECT_EQ (metering, (std::vector<int> { 1, 2, 3, 4, 5, 10, 11 }));
    EXPECT_EQ (paneOnly, (std::vector<int> { 9, 10, 11, 12, 13 }));
    EXPECT_EQ (withParameter, (std::vector<int> { 4, 5 }));
    EXPECT_EQ (QZ_Sketches.at (4).parameter.index, 10u);
    EXPECT_EQ (QZ_Sketches.at (5).parameter.index, 9u);
    EXPECT_EQ (QZ_Sketches.at (1).controlParameters, (std::vector<std::uint32_t> { 6, 7 }));
    EXPECT_EQ (QZ_Sketches.at (11).controlParameters, std::vector<std::uint32_t> { 29 });
    EXPECT_STREQ (QZ_Sketches.at (9).name, "BalanceCircuit");
    EXPECT_EQ (QZ_Sketches.at (13).page, 1);
    EXPECT_EQ (QZ_Sketches.at (1).colorMaps.at ("lines").size(), 2u);

    // A sketch whose edges coincide with the sidebar's still counts as inside.
    QZSketch edge = QZ_Sketches.at (8);
    edge.bounds = QZ_Sidebar;
    EXPECT_TRUE (QZIsSidebarSketch (edge));
}

TEST (ProductTables, SummaryLayout)
{
    const auto& summary = QZ_Sketches.at (13);
    // The layout is 7 groups of 4, 4, 4, 4, 4, 3 and 3 cells. Each cell is x, y, width and height,
    // and must fit inside a 270 by 318 area.
    const auto layout = nlohmann::json::parse (summary.layoutJSON);
    ASSERT_EQ (layout.size(), 7u);
    const std::size_t cells[] = { 4, 4, 4, 4, 4, 3, 3 };
    for (std::size_t g = 0; g < 7; ++g)
    {
        ASSERT_EQ (layout[g].size(), cells[g]);
        for (const auto& cell : layout[g])
        {
            ASSERT_EQ (cell.size(), 4u);
            const juce::Rectangle<float> r (cell[0].get<float>(), cell[1].get<float>(), cell[2].get<float>(),
                                            cell[3].get<float>());
            EXPECT_TRUE (juce::Rectangle<float> (0, 0, 270, 318).contains (r));
        }
    }
    EXPECT_EQ (layout[0][0][3].get<float>(), 29.0f);
    EXPECT_EQ (summary.layoutJSON.rfind ("[[[50.0, 64.0, 62.0, 29], ", 0), 0u);
}

TEST (ProductTables, TaskButtons)
{
    ASSERT_EQ (QZ_TaskButtons.size(), 18u);
    // The four expected counts, 3 + 8 + 5 + 2, add up to the 18 buttons checked above. So every
    // button's section must be one of these four.
    int perSection[4] = {};
    for (const auto& [id, button] : QZ_TaskButtons)
    {
        EXPECT_EQ (button.id, id);
        ++perSection[button.section];
    }
    EXPECT_EQ (perSection[QZSectionSidebar], 3);
    EXPECT_EQ (perSection[QZSectionPresetBar], 8);
    EXPECT_EQ (perSection[QZSectionMainBanner], 5);
    EXPECT_EQ (perSection[QZSectionAdvBanner], 2);
    EXPECT_LT (QZ_TaskButtons.at (QZTaskSettingsURL).bounds.getX(), QZ_TaskButtons.at (QZTaskLanguage).bounds.getX());
    EXPECT_LT (QZ_TaskButtons.at (QZTaskShrink).bounds.getX(), QZ_TaskButtons.at (QZTaskEnlarge).bounds.getX());
    // No button exists for id 1.
    EXPECT_EQ (QZ_TaskButtons.count (static_cast<QZTaskButtonId> (1)), 0u);
}

TEST (ProductTables, Languages)
{
    EXPECT_EQ (QZ_LanguageSupport.size(), 9u);
    EXPECT_EQ (QZ_LanguageSupport.front(), KRTLanguage::English);
    EXPECT_EQ (OrderedAvailableLanguages.size(), 13u);
    EXPECT_EQ (OrderedAvailableLanguages.back(), KRTLanguage::None);
    // These four languages have no content of their own, so they fall back to English. A supported
    // language such as Korean maps to itself.
    for (const auto language : { KRTLanguage::Arabic, KRTLanguage::Hebrew, KRTLanguage::Asemic, KRTLanguage::None })
        EXPECT_EQ (QZContentLanguage (language), KRTLanguage::English);
    EXPECT_EQ (QZContentLanguage (KRTLanguage::Korean), KRTLanguage::Korean);

    // The display's own texts exist for exactly the offered languages.
    for (const auto& [english, translations] : QZ_RuntimeI18NStrings)
    {
        // Each English key needs exactly one translation per supported language, looked up by that
        // language's code. The key is streamed so a failure names it.
        EXPECT_EQ (translations.size(), QZ_LanguageSupport.size()) << english;
        for (const auto language : QZ_LanguageSupport)
            EXPECT_NO_THROW (translations.at (KRTLanguage::code (language))) << english;
    }
    EXPECT_EQ (QZ_RuntimeI18NStrings.at ("Copied!").at ("ja"), "コピー完了！");
    EXPECT_EQ (QZ_RuntimeI18NStrings.at ("Copied!").at ("fr"), "Copié!");
    EXPECT_STREQ (KRTLanguage::code (static_cast<KRTLanguage::Language> (13)), "");
}

TEST (ProductTables, TitlesFlagsAndEmptyTables)
{
    ASSERT_EQ (QZ_PluginSortedNames.size(), 8u);
    // The comparator orders names by descending length. So the check holds when no name is shorter
    // than the one after it, which leaves the one-letter "Q" last.
    EXPECT_TRUE (std::is_sorted (QZ_PluginSortedNames.begin(), QZ_PluginSortedNames.end(),
                                 [] (const char* a, const char* b) { return std::strlen (a) > std::strlen (b); }));
    EXPECT_STREQ (QZ_PluginSortedNames.back(), "Q");
    EXPECT_TRUE (QZ_HostMeters.empty());
    EXPECT_TRUE (QZ_HUD.cells.empty());
    EXPECT_TRUE (QZ_HUD.bounds.isEmpty());
    EXPECT_TRUE (QZ_ColorMaps.empty());
    EXPECT_TRUE (QZ_AdvPaginator.present);
    EXPECT_EQ (QZ_AdvPaginator.index, 39u);
    EXPECT_FALSE (QZ_HostSync_TempoParam.present);
    EXPECT_TRUE (TLM_GPU_OK);
    EXPECT_STREQ (TypeFaceNames[0], "KRTTextRegular");
    EXPECT_STREQ (TypeFaceNames[9], "KRTTextNarrowest");
    // Colour channels are stored as fractions of 255, so the red channel is 26 / 255, about 0.102.
    EXPECT_EQ (QZ_WashColor_Dark.red, 26.0f / 255.0f);
}
} // namespace
