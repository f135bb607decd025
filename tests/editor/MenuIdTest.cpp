// Menu item ids: every id the menus use decodes to its action and value, and
// ids that no menu gives do nothing.
#include "KRTMenuId.h"

#include <gtest/gtest.h>

#include <climits>

TEST (MenuId, TheContextMenuIds)
{
    // Each id the context menu uses is paired with its action; every one must encode with value 0
    // and decode back to that action with value 0.
    const std::vector<std::pair<int, int>> items {
        { 36, KRTMenuId::ShowInManual }, { 28, KRTMenuId::ResetValue }, { 276, KRTMenuId::Lock },
        { 1, KRTMenuId::CopyURL }, { 3, KRTMenuId::PasteURL }, { 6, KRTMenuId::FactoryReset },
        { 10, KRTMenuId::ReloadPreset }, { 21, KRTMenuId::UpdatePreset }, { 15, KRTMenuId::CreatePreset },
        { 351, KRTMenuId::Manual }, { 210, KRTMenuId::UIScale140 },
    };
    for (const auto& [id, action] : items)
    {
        EXPECT_EQ (KRTMenuId::encode (action, 0), id) << action;
        const auto decoded = KRTMenuId::decode (id);
        EXPECT_EQ (decoded.action, action) << id;
        EXPECT_EQ (decoded.value, 0) << id;
    }
}

TEST (MenuId, EveryActionAndValueSurvivesTheRoundTrip)
{
    for (int action = 1; action <= KRTMenuId::LastAction; ++action)
        for (int value : { 0, 1, 2, 9, 100, 1000, 30000, 65534 - action })
        {
            const int id = KRTMenuId::encode (action, value);
            const auto decoded = KRTMenuId::decode (id);
            ASSERT_EQ (decoded.action, action) << "id " << id;
            ASSERT_EQ (decoded.value, value) << "id " << id;
        }
}

TEST (MenuId, IdsThatNoMenuGivesDoNothing)
{
    // Zero, negative ids, INT_MIN, INT_MAX, the encoding of 28 as an action, action 0 and action
    // 40 all decode to None, so perform does nothing with them.
    for (int id : { 0, -1, -276, INT_MIN, INT_MAX, KRTMenuId::encode (28, 0), KRTMenuId::encode (0, 5), KRTMenuId::encode (40, 3) })
        EXPECT_EQ (KRTMenuId::decode (id).action, KRTMenuId::None) << id;
}
