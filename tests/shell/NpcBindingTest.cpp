// Characters bound to their bodies as the bodies enter and leave the fast area: the NPC data
// manager keeps the live item and the combat system the combatant.

#include <gtest/gtest.h>

#include <vector>

#include "motion/animation/FrameCallbackTable.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/ContinuousBloodSpurt.h"
#include "world/ItemHandle.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "shell/GameUsecodeWorld.h"
#include "tests/world/FastAreaTestFixture.h"
#include "usecode/NewItemMover.h"
#include "usecode/UsecodeWorld.h"
#include "usecode/VehicleUsecodeHandlers.h"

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
    // A record in use: its body lies in the NPC item store (an offset there), as the world's own do.
    NPCRecord& record = *getNpcRecord(3);
    record.bodyItemOffset = 4;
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

// The vehicle's missile asks the combat system for a combatant at it or up to four 32-unit steps
// along its heading: the first met other than its shooter's takes the blow and the missile goes.
TEST_F(NpcBindingTest, TheVehicleMissileHitsTheFirstCombatantAheadOtherThanItsShooter)
{
    installVehicleUsecode();
    setUsecodeWorld(&GameUsecodeWorld::instance());
    lookAt(8704, 8704);
    for (int npc : {3, 4}) {
        getNpcRecord(npc)->setStrength(1);
        getNpcRecord(npc)->hitPoints = getNpcRecord(npc)->maxHitPoints;
        getNpcRecord(npc)->mapNumber = FirstMap;
        getNpcRecord(npc)->bodyItemOffset = 4;
    }
    ASSERT_NE(place(FirstMap, 3, 8650, 8650), nullptr);
    ASSERT_NE(place(FirstMap, 4, 8650, 8650 + 90), nullptr);  // 90 units ahead: +y at yaw 0
    ASSERT_NE(combat.getCombatant(3), nullptr);
    ASSERT_NE(combat.getCombatant(4), nullptr);

    ItemHandle missile(place(FirstMap, PlainA, 8650, 8650));
    ASSERT_NE(missile.get(), nullptr);
    NewItemMover* mover = startItemMover(missile.get(), WorldPoint(11650, 8650, 0), 1.5f, NewItemMover::noCollision);
    ASSERT_NE(mover, nullptr);
    launchVehicleMissile(*mover, 3, 0);
    FrameCallbackTable::get(3).moverStep(mover, 3, 0);
    EXPECT_EQ(missile.get(), nullptr) << "the missile is gone with its blow";
    EXPECT_TRUE(mover->hasFlag(Process::FlagTerminated));

    // Fired by NPC 4 from its own place, with NPC 3 behind: its shooter is passed, nothing is hit.
    ItemHandle second(place(FirstMap, PlainA, 8650, 8650 + 90));
    ASSERT_NE(second.get(), nullptr);
    NewItemMover* secondMover = startItemMover(second.get(), WorldPoint(8650, 11650, 0), 1.5f, NewItemMover::noCollision);
    ASSERT_NE(secondMover, nullptr);
    launchVehicleMissile(*secondMover, 4, 0);
    FrameCallbackTable::get(3).moverStep(secondMover, 4, 0);
    EXPECT_NE(second.get(), nullptr);
    EXPECT_FALSE(secondMover->hasFlag(Process::FlagTerminated));

    setUsecodeWorld(nullptr);
    FrameCallbackTable::set(3, {});
    FrameCallbackTable::set(4, {});
}

// Each generic NPC's item entering the fast area takes the highest free copy record from 511 down
// to 353; with all 159 taken the next item gets none, and a copy leaving frees its record.
TEST_F(NpcBindingTest, TemplateItemsTakeCopyRecordsFromTheTopUntilNoneIsFree)
{
    constexpr int Generic = 6;
    NPCRecord& source = *getNpcRecord(Generic);
    source.flags = NPCFlag::Template;
    source.setStrength(1);
    source.bodyItemOffset = 4;
    lookAt(8704, 8704);
    std::vector<Item*> items;
    for (int i = 0; i < 160; ++i) {
        items.push_back(place(FirstMap, Generic, 8400 + (i % 16) * 30, 8400 + (i / 16) * 30));
        ASSERT_NE(items.back(), nullptr) << i;
    }
    std::vector<int> types;
    for (Item* item : items)
        types.push_back(item->type());
    for (int i = 0; i < 159; ++i) {
        EXPECT_EQ(types[static_cast<std::size_t>(i)], 511 - i) << i;
        EXPECT_EQ(getNpcRecord(511 - i)->bodyItemOffset, 1u);
        EXPECT_EQ(getNpcRecord(511 - i)->maxHitPoints, 30);
        EXPECT_EQ(npcs.liveItem(511 - i), items[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(types[159], Generic) << "the 160th item has no record";
    EXPECT_EQ(getNpcRecord(352)->bodyItemOffset, 0u) << "352 is never a copy";

    // The first copy leaves: its item is the generic NPC's again and its record is free.
    store(FirstMap).unlinkItem(items[0]);
    Item* gone = store(FirstMap).placeItem(14000, 14000, 0, nullptr);
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(gone->type(), Generic);
    EXPECT_EQ(getNpcRecord(511)->bodyItemOffset, 0u);
    EXPECT_EQ(npcs.liveItem(511), nullptr);
}

// A hand weapon sets the weapon class; a torch with fuel is equipped lit.
TEST_F(NpcBindingTest, EquippingSetsTheWeaponClassAndLightsTorchesWithFuel)
{
    NPCRecord& record = *getNpcRecord(3);
    record.setStrength(1);
    lookAt(8704, 8704);
    Item* body = place(FirstMap, 3, 8650, 8650);
    ASSERT_NE(body, nullptr);

    ItemHandle sword(place(FirstMap, 1042, 8660, 8650));
    record.equipItem(1, sword.get());
    EXPECT_EQ(record.getEquipped(1), sword.get());
    EXPECT_EQ(record.weaponClass, 1);
    EXPECT_EQ(sword.getProperty(116), 1);
    record.equipItem(7, sword.get());
    record.equipItem(-1, sword.get());
    EXPECT_EQ(record.findEquipSlot(sword.get()), 1) << "slots outside 0..6 are refused";
    EXPECT_EQ(record.unequipSlot(1), sword.get());
    EXPECT_EQ(record.weaponClass, 0);
    EXPECT_EQ(sword.getProperty(116), 0);

    ItemHandle unlit(place(FirstMap, 574, 8670, 8650));
    unlit.setProperty(7, 0);
    record.equipItem(0, unlit.get());
    EXPECT_EQ(record.getEquipped(0), unlit.get()) << "a torch without fuel is equipped as it is";
    record.unequipSlot(0);
    ItemHandle fuelled(place(FirstMap, 574, 8680, 8650));
    fuelled.setProperty(7, 3);
    record.equipItem(0, fuelled.get());
    const Item* lit = record.getEquipped(0);
    ASSERT_NE(lit, nullptr);
    EXPECT_EQ(lit->type(), 575);
    EXPECT_EQ(lit->flags() & 0x4002u, 0x4002u);
    EXPECT_EQ(fuelled.get(), nullptr) << "the unlit torch is gone";
}

struct SprayProbe : Combatant {
    using Combatant::Combatant;
    void sprayBlood(const Vector3&, float strength) override { sprays.push_back(strength); }
    std::vector<float> sprays;
};

std::uint32_t spurtClock = 0;

// A spurt of count 3 runs four steps, spraying at the first and then only after 251 ms, each spray
// weaker; a spurt of count 0 ends at once.
TEST_F(NpcBindingTest, ABloodSpurtSpraysWeakerEveryQuarterSecondForItsCount)
{
    getNpcRecord(3)->setStrength(1);
    lookAt(8704, 8704);
    ASSERT_NE(place(FirstMap, 3, 8650, 8650), nullptr);
    auto* probe = static_cast<SprayProbe*>(combat.adoptCombatant(new SprayProbe(3)));
    ASSERT_NE(probe, nullptr);
    ContinuousBloodSpurt::tickCount = [] { return spurtClock; };
    spurtClock = 1000;
    auto* spurt = new ContinuousBloodSpurt(probe, 9.0f, 3);
    EXPECT_EQ(spurt->npcNumber(), 3);
    for (std::uint32_t at : {1000u, 1033u, 1300u}) {
        spurtClock = at;
        ASSERT_FALSE(spurt->hasFlag(Process::FlagTerminated)) << at;
        spurt->run();
    }
    EXPECT_EQ(probe->sprays, (std::vector<float>{9.0f, 6.0f}));
    spurt->run();
    EXPECT_TRUE(spurt->hasFlag(Process::FlagTerminated)) << "the fourth step ends it";

    auto* none = new ContinuousBloodSpurt(probe, 9.0f, 0);
    EXPECT_TRUE(none->hasFlag(Process::FlagTerminated));
    ContinuousBloodSpurt::tickCount = nullptr;
}

} // namespace
