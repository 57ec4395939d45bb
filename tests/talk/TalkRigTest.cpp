// The talk rig's own worlds: inventories that the script services see in a rig with items, and the
// area table's inside and outside for NPCs and the avatar in either rig.

#include "npc/NPCRecord.h"
#include "talk/ScriptServices.h"
#include "tests/support/TalkRig.h"

#include <gtest/gtest.h>

namespace {

constexpr int Keeper = 30;
constexpr int Far = 31;
constexpr int Bread = 2300;
constexpr int Ring = 2100;
constexpr int Gold = ScriptServices::GoldType;

TEST(TalkRigItems, InventoriesHoldTaggedItemsAndStacksUntilEmptied)
{
    TalkRig rig{{{Keeper, "Keeper"}}, TalkRig::WithItems};
    // The last two arguments are quantity and tag: the ring is a single item tagged 7, while the
    // bread below is a stack of 12 without a tag.
    ASSERT_NE(rig.give(Keeper, Ring, 0, 7), nullptr);
    ASSERT_NE(rig.give(Keeper, Bread, 12), nullptr);
    ASSERT_NE(rig.give(0, Gold, 35), nullptr);
    rig.reset();
    NPCRecord* keeper = &npcTable[Keeper];
    EXPECT_TRUE(ScriptServices::hasItem(keeper, Ring, 7)) << "items stay through reset";
    EXPECT_FALSE(ScriptServices::hasItem(keeper, Ring, 8));
    EXPECT_EQ(ScriptServices::countItem(keeper, Bread), 12);
    EXPECT_EQ(ScriptServices::countItem(&npcTable[0], Gold), 35);
    // The service adds to the stack that the rig handed out, 35 + 5 = 40, which shows that both
    // work on the same inventory.
    ScriptServices::giveItemQuantity(&npcTable[0], Gold, 5);
    EXPECT_EQ(rig.quantity(0, Gold), 40);
    rig.emptyInventory(Keeper);
    EXPECT_FALSE(ScriptServices::hasItem(keeper, Ring, 7));
    EXPECT_EQ(rig.quantity(Keeper, Bread), 0);
    EXPECT_EQ(rig.quantity(0, Gold), 40) << "another's inventory is left";

    TalkRig bare{{{Keeper, "Keeper"}}};
    EXPECT_EQ(bare.give(Keeper, Ring), nullptr) << "no inventories without items";
}

TEST(TalkRigAreas, NpcsAndTheAvatarAreInsideOnlyAtTheCoveredSpot)
{
    // The area test has to give the same answers whether or not the rig has items, so all cases
    // run in both kinds.
    for (const TalkRig::Inventories inventories : {TalkRig::NoItems, TalkRig::WithItems}) {
        SCOPED_TRACE(inventories);
        struct Case {
            std::uint16_t avatarX;
            bool avatarInside;
        };
        // The avatar's y stays at 1050 and only x changes: 1000 is within the covered spot, 3000
        // is not.
        for (const Case c : {Case{1000, true}, Case{3000, false}}) {
            TalkRig rig{{{Keeper, "Keeper"}, {Far, "Far", -1, 3000, 3000}, {0, "Avatar", -1, c.avatarX, 1050}},
                        inventories};
            // Made anew for each rig and after it, so the covered areas belong to the characters
            // just placed.
            RigAreas areas;
            areas.cover({5});
            EXPECT_TRUE(ScriptServices::isNpcInArea(&npcTable[Keeper], 5));
            // Keeper stands at the covered spot, so this can only be false because area 6 is not
            // covered.
            EXPECT_FALSE(ScriptServices::isNpcInArea(&npcTable[Keeper], 6)) << "no such area";
            EXPECT_FALSE(ScriptServices::isNpcInArea(&npcTable[Far], 5));
            EXPECT_EQ(ScriptServices::isNpcInArea(&npcTable[0], 5), c.avatarInside);
        }
    }
}

} // namespace
