// Characters bound to their bodies as the bodies enter and leave the fast area: the NPC data
// manager keeps the live item and the combat system the combatant.

#include <gtest/gtest.h>

#include "npc/CombatSystem.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "tests/world/FastAreaTestFixture.h"

namespace {

using fastareatest::FastAreaTest;

class NpcBindingTest : public FastAreaTest {
protected:
    void SetUp() override
    {
        FastAreaTest::SetUp();
        resetNpcTable();
    }
    void TearDown() override
    {
        resetNpcTable();
        FastAreaTest::TearDown();
    }

    NPCDataManager npcs;
    CombatSystem combat;
};

TEST_F(NpcBindingTest, ABodyInTheFastAreaHasItsCombatantAndKeepsItsHitPointsWhenItLeaves)
{
    NPCRecord& record = *getNpcRecord(3);
    record.setStrength(2);
    ASSERT_EQ(record.maxHitPoints, 60);
    lookAt(8704, 8704);
    EXPECT_EQ(combat.createCombatant(3), nullptr);  // no body yet

    Item* body = place(FirstMap, 3, 8650, 8650);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(npcs.liveItem(3), body);
    EXPECT_NE(combat.getCombatant(3), nullptr);
    // A runtime copy's number, and a generic NPC's item, get no binding yet.
    place(FirstMap, 400, 8660, 8660);
    EXPECT_EQ(combat.getCombatant(400), nullptr);
    npcs.record(5)[72] = 0x00;
    npcs.record(5)[73] = 0x08;
    place(FirstMap, 5, 8670, 8670);
    EXPECT_EQ(combat.getCombatant(5), nullptr);
    EXPECT_EQ(npcs.liveItem(5), nullptr);

    // Wounded, the body leaves: its hit points stay with the item and come back when it returns.
    record.hitPoints = 25;
    store(FirstMap).unlinkItem(body);
    body = store(FirstMap).placeItem(14000, 14000, 0, nullptr);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(combat.getCombatant(3), nullptr);
    EXPECT_EQ(body->getProperty(16), 25);
    record.hitPoints = record.maxHitPoints;
    store(FirstMap).unlinkItem(body);
    body = store(FirstMap).placeItem(8650, 8650, 0, nullptr);
    EXPECT_NE(combat.getCombatant(3), nullptr);
    EXPECT_EQ(record.hitPoints, 25);
}

} // namespace
