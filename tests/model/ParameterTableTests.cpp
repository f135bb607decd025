/*
 * Checks the parameter table QZ_Parameters against fixed expectations: focus order, step counts
 * and the sizes of the per-value lists, which rows belong to each kind, identity texts,
 * layout-forced values, dimming, the link relations between leader, follower and switch rows,
 * geometry and colours, and how a row copies. rowsWhere turns a predicate into the set of row
 * indices it accepts. This lets a kind of row be compared as a whole set, so adding a row of that
 * kind or removing one fails the test.
 */
#include "QZParameter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace
{
// Collects row.index rather than the position in the table; the two match, as the focus-order test
// checks for every row.
std::set<std::uint32_t> rowsWhere (bool (*predicate) (const QZParameter&))
{
    std::set<std::uint32_t> rows;
    for (const auto& row : QZ_Parameters)
        if (predicate (row))
            rows.insert (row.index);
    return rows;
}

TEST (ParameterTable, FocusOrderIsAPermutationAndTheInverseOfTabIndex)
{
    // The tab index of each row, in row order.
    const std::uint32_t tabIndex[QZParameterCount] = { 15, 0,  1,  2,  3,  7,  5,  6,  4,  10, 8,  9,  11, 12,
                                                       13, 14, 16, 17, 18, 19, 20, 23, 22, 21, 24, 25, 27, 28,
                                                       29, 26, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39 };
    // The set drops duplicates. A size of QZParameterCount together with a largest element of
    // QZParameterCount - 1 therefore shows that the map holds each index from 0 upwards exactly
    // once.
    std::set<std::uint32_t> seen (QZ_TabIndexToPid.begin(), QZ_TabIndexToPid.end());
    EXPECT_EQ (seen.size(), QZParameterCount);
    EXPECT_EQ (*seen.rbegin(), QZParameterCount - 1);

    for (std::uint32_t i = 0; i < QZParameterCount; ++i)
    {
        const auto& row = QZ_Parameters[i];
        EXPECT_EQ (row.index, i);
        EXPECT_EQ (row.tabIndex, tabIndex[i]) << row.name;
        // Looking up a row's tab index in QZ_TabIndexToPid must give back that row, so the two are
        // inverses of each other.
        EXPECT_EQ (QZ_TabIndexToPid[row.tabIndex], i) << row.name;
    }
}

TEST (ParameterTable, StepCountsMatchTextsTooltipsAndValueAreas)
{
    // Two-valued rows have a count of 2. The large counts match the grid sizes counted in the
    // conversion tests: 481 for the four targets, 1201 for trim gain, 7201 for the channel trims,
    // 4801 for the offset and 9991 (990 + 900 + 1) for the glide times.
    const float expected[QZParameterCount] = { 2, 481, 481, 481, 481, 4, 5, 5, 2, 1201, 3, 2, 2, 2,
                                               2, 5,   2,   2,   2,   2, 2, 2, 2, 2,    7201, 7201, 2, 2,
                                               2, 4,   2,   2,   2,   2, 2, 4801, 2, 9991, 9991, 3 };
    for (const auto& row : QZ_Parameters)
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (row.stepCount, expected[row.index]);
        const auto count = (std::size_t) row.stepCount;
        // A row without value texts must have no tooltips or value areas either. A row with texts
        // needs one text, one tooltip, one area and one text per language for each step.
        if (row.valueStrings.empty())
        {
            EXPECT_TRUE (row.valueTooltips.empty());
            EXPECT_TRUE (row.valueAreas.empty());
            continue;
        }
        EXPECT_EQ (row.valueStrings.size(), count);
        EXPECT_EQ (row.valueTooltips.size(), count);
        EXPECT_EQ (row.valueAreas.size(), count);
        for (const auto& [language, texts] : row.localizedValueStrings)
            EXPECT_EQ (texts.size(), count) << language;
        // Choice rows carry one exclusion flag per step, all false; any other row carries none.
        if (row.unitKind == QZParameter::UnitChoice)
        {
            EXPECT_EQ (row.excludedIndices, std::vector<bool> (count, false));
        }
        else
        {
            EXPECT_TRUE (row.excludedIndices.empty());
        }
    }
}

TEST (ParameterTable, KindsOfRows)
{
    EXPECT_EQ (rowsWhere ([] (const QZParameter& r) { return r.trigger == 1; }),
               (std::set<std::uint32_t> { 11, 12, 13, 14, 27, 28 }));
    EXPECT_EQ (rowsWhere ([] (const QZParameter& r) { return r.automationKind == QZParameter::AutomationDisplaySetting; }),
               (std::set<std::uint32_t> { 6, 7, 8, 29, 39 }));
    EXPECT_EQ (rowsWhere ([] (const QZParameter& r) { return r.automationKind == QZParameter::AutomationContinuous; }),
               (std::set<std::uint32_t> { 1, 2, 3, 4, 9, 24, 25, 35, 37, 38 }));
    EXPECT_EQ (rowsWhere ([] (const QZParameter& r) { return ! r.localizedValueStrings.empty(); }),
               (std::set<std::uint32_t> { 5, 15 }));
    // Row 5 carries value texts for nine languages.
    EXPECT_EQ (QZ_Parameters[5].localizedValueStrings.size(), 9u);
}

TEST (ParameterTable, IdentityTexts)
{
    struct Identity
    {
        std::uint32_t index;
        const char* name;
        const char* key;
        const char* shortId;
        const char* unit;
    };
    const Identity cases[] = {
        { 0, "Master On/Off", "MasterOnOff", "power", nullptr },
        { 1, "Target LUFS", "TargetLUFS", "tl", "LUFS" },
        { 16, "Left/Right Link", "LeftRightLink", "lrl", nullptr },
        { 33, "Loudness Metering UI Only", "LoudnessMeteringUIOnly", "lmuo", nullptr },
        { 37, "Trim Up Glide Time", "TrimUpGlideTime", "ugt", "ms" },
        { 26, "Balance Measurement Window", "BalanceMeasurementWindow", "bmw", nullptr },
    };
    for (const auto& c : cases)
    {
        const auto& row = QZ_Parameters[c.index];
        EXPECT_STREQ (row.name, c.name);
        EXPECT_STREQ (row.key, c.key);
        ASSERT_EQ (row.shortIds.size(), 1u);
        EXPECT_STREQ (row.shortIds[0], c.shortId);
        // A null expected unit means the row's unit pointer must itself be null, not an empty
        // string.
        if (c.unit == nullptr)
        {
            EXPECT_EQ (row.unit, nullptr);
        }
        else
        {
            EXPECT_STREQ (row.unit, c.unit);
        }
    }
    for (const auto& row : QZ_Parameters)
    {
        // Keys contain no space or slash, unlike names such as "Master On/Off".
        EXPECT_EQ (std::string (row.key).find_first_of (" /"), std::string::npos);
        EXPECT_LE (std::string (row.name).size(), 32u) << "the VST2 name buffer";
    }
}

TEST (ParameterTable, TooltipsSpellOutTheShortValueTexts)
{
    // Tooltips read "name: text", and the text can be spelled out longer than the short value
    // string: "RTL" becomes "Right to Left" and "ST" becomes "Short Term".
    EXPECT_EQ (QZ_Parameters[0].valueTooltips[0], "Master On/Off: Off");
    EXPECT_STREQ (QZ_Parameters[8].valueStrings[1], "RTL");
    EXPECT_EQ (QZ_Parameters[8].valueTooltips[1], "Time Direction: Right to Left");
    EXPECT_STREQ (QZ_Parameters[26].valueStrings[0], "ST");
    EXPECT_EQ (QZ_Parameters[26].valueTooltips[0], "Balance Measurement Window: Short Term");
    EXPECT_EQ (QZ_Parameters[15].valueTooltips[0], "Meter Mode: Max Peak");
    EXPECT_EQ (QZ_Parameters[15].valueTooltips[2], "Meter Mode: Max Momentary LUFS");
    EXPECT_EQ (QZ_Parameters[15].valueTooltips[3], "Meter Mode: Max Short Term LUFS");
    EXPECT_EQ (QZ_Parameters[15].valueTooltips[4], "Meter Mode: Loudness Range");
}

TEST (ParameterTable, LayoutForcesTheStereoOnlyRows)
{
    // For these rows only, the layouts keyed 1 to 1 and 1 to 2 force a value. The layout keyed 2
    // to 2 forces nothing for any row, and 1 to 2 forces the value 0.
    const std::set<std::uint32_t> stereoOnly { 16, 20, 21, 22, 23, 25, 27, 28 };
    for (const auto& row : QZ_Parameters)
    {
        // Looks up the input key, then the output key in that entry's set; a missing input key
        // counts as not forced.
        const auto forced = [&row] (std::uint32_t in, std::uint32_t out) {
            const auto inputs = row.forcedValuesByLayout.find (in);
            return inputs != row.forcedValuesByLayout.end() && inputs->second.count (out) != 0;
        };
        const bool expected = stereoOnly.count (row.index) != 0;
        EXPECT_EQ (forced (1, 1), expected) << row.name;
        EXPECT_EQ (forced (1, 2), expected) << row.name;
        EXPECT_FALSE (forced (2, 2)) << row.name;
        if (expected)
        {
            EXPECT_EQ (row.forcedValuesByLayout.at (1).at (2), 0.0f);
        }
    }
}

TEST (ParameterTable, PowerOffDimsEveryOtherControl)
{
    // Power value 0 dims every row but its own, and value 1 dims nothing. Switch 16 at value 1
    // dims rows 21, 22, 23 and 25, which are the followers checked in the next test.
    const auto& power = QZ_Parameters[0];
    ASSERT_EQ (power.dimmedByValue.count (0.0f), 1u);
    EXPECT_EQ (power.dimmedByValue.at (0.0f).size(), QZParameterCount - 1);
    EXPECT_EQ (power.dimmedByValue.count (1.0f), 0u);
    EXPECT_EQ (power.dimTargets.size(), QZParameterCount - 1);
    EXPECT_EQ (QZ_Parameters[16].dimmedByValue.at (1.0f), (std::vector<std::uint32_t> { 21, 22, 23, 25 }));
}

TEST (ParameterTable, LinkFieldsOfLeadersAndFollowers)
{
    // Each leader names switch 16 and exactly one follower, and has no leader itself. The follower
    // names its leader and reaches the switch only through leaderSwitch. The switch row has no
    // linkSwitch of its own, and row 0, which is outside every link, has leaderSwitch 0.
    const std::pair<std::uint32_t, std::uint32_t> pairs[] = { { 17, 21 }, { 18, 22 }, { 19, 23 }, { 24, 25 } };
    for (const auto& [leader, follower] : pairs)
    {
        EXPECT_EQ (QZ_Parameters[leader].linkSwitch.get(), 16u);
        EXPECT_EQ (QZ_Parameters[leader].linkFollowers, std::vector<std::uint32_t> { follower });
        EXPECT_FALSE (QZ_Parameters[leader].linkLeader.isValid());
        EXPECT_EQ (QZ_Parameters[follower].linkLeader.get(), leader);
        EXPECT_EQ (QZ_Parameters[follower].leaderSwitch, 16u);
        EXPECT_FALSE (QZ_Parameters[follower].linkSwitch.isValid());
    }
    EXPECT_FALSE (QZ_Parameters[16].linkSwitch.isValid());
    EXPECT_EQ (QZ_Parameters[0].leaderSwitch, 0u);
    EXPECT_EQ (QZ_Parameters[18].exclusiveParameters, std::vector<std::uint32_t> { 22 });
    // Trigger row 27 drives DSP targets 24 and 25, a leader and its follower.
    EXPECT_EQ (QZ_Parameters[27].dspMetaTargets, (std::vector<std::uint32_t> { 24, 25 }));
}

TEST (ParameterTable, GeometryAndColours)
{
    // A switch's value areas are its hit area in window coordinates.
    EXPECT_EQ (QZ_Parameters[17].valueAreas[1], juce::Rectangle<float> (603, 39, 32, 28));
    EXPECT_EQ (QZ_Parameters[39].valueAreas[2], juce::Rectangle<float> (780, 324, 80, 20));
    EXPECT_EQ (QZ_Parameters[9].hitArea, juce::Rectangle<float> (0, 18, 90, 228));

    // Channels are compared exactly against the 8-bit value divided by 255, so a colour stored any
    // other way fails even if it looks the same.
    const auto same = [] (TLMRGBColor c, int r, int g, int b) {
        return c.red == (float) r / 255.0f && c.green == (float) g / 255.0f && c.blue == (float) b / 255.0f;
    };
    EXPECT_TRUE (same (QZ_Parameters[0].colorDark, 255, 255, 255));
    EXPECT_TRUE (same (QZ_Parameters[9].color, 105, 77, 128));
    EXPECT_TRUE (same (QZ_Parameters[9].colorDark, 131, 96, 159));
    EXPECT_TRUE (same (QZ_Parameters[5].colorDark, 193, 175, 207));
    EXPECT_TRUE (same (QZ_Parameters[34].colorDark, 131, 96, 159));
    EXPECT_FALSE (QZ_Parameters[0].secondaryColor.has_value());
}

TEST (ParameterTable, ACopyOwnsItsListsAndSharesItsTexts)
{
    // Name is compared as a pointer and must equal the original's, so the text is shared. Clearing
    // the copy's vector and map must leave row 5 with its 4 value texts and 9 language lists, so
    // the lists are the copy's own.
    QZParameter copy = QZ_Parameters[5];
    EXPECT_EQ (copy.name, QZ_Parameters[5].name);
    EXPECT_EQ (copy.valueStrings, QZ_Parameters[5].valueStrings);
    copy.valueStrings.clear();
    copy.localizedValueStrings.clear();
    EXPECT_EQ (QZ_Parameters[5].valueStrings.size(), 4u);
    EXPECT_EQ (QZ_Parameters[5].localizedValueStrings.size(), 9u);
}
} // namespace
