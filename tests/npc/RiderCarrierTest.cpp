// The rider carrier: its rider made on its mesh point (raised 2 units a try, none after 16 failed
// tries), its combat cylinder, its attack band, pursuit, its remains and the factory row.

#include "creatures/humanoid/RiderCarrierCombatant.h"

#include <memory>

#include <gtest/gtest.h>

#include "core/Quaternion.h"
#include "creatures/HumanoidHooks.h"
#include "npc/CombatSystem.h"
#include "npc/CombatantFactory.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "tests/npc/NpcWorld.h"
#include "world/ItemCreation.h"

namespace ridercarrier {

// Sets up three NPCs on one line and drives a rider carrier through the combat system by direct
// calls instead of frames. A replaced attach hook supplies the rider's mesh point and a replaced
// shape test decides at which height the rider fits, so every expected height follows from
// riderFloor. Hooks and shape test are shared by the whole program, so each test installs them in
// SetUp and gives them back in TearDown. The factory test at the end needs none of this and runs
// without the world.
constexpr int Carrier = 70;
constexpr int Near = 71;
constexpr int Band = 72;

// The rider fits only from this height up.
float riderFloor = 0.0f;

class RiderCarrierTest : public NpcWorld {
protected:
    void SetUp() override
    {
        NpcWorld::SetUp();
        // Near stands 500 units from the carrier and Band 1400, one on each side of the arrive
        // distance of 1024 that the reset sets.
        ASSERT_TRUE(placeNpc(Carrier, 2000, 3000, 0));
        ASSERT_TRUE(placeNpc(Near, 2000, 3500, 0));
        ASSERT_TRUE(placeNpc(Band, 2000, 4400, 0));
        npcs->onMapLoaded(*map);
        for (int npc : {Carrier, Near, Band})
            npcTable[npc].hitPoints = npcTable[npc].maxHitPoints = 500;
        carrier = static_cast<RiderCarrierCombatant*>(combat.adoptCombatant(new RiderCarrierCombatant(Carrier)));
        combat.adoptCombatant(new Combatant(Near));
        combat.adoptCombatant(new Combatant(Band));
        // The hooks are one shared object returned by reference, so a full copy is kept before the
        // attach point is replaced.
        saved = HumanoidHooks::get();
        HumanoidHooks::get().attachPoint = [](Item*, int kind, Vector3& position, float& turn) {
            EXPECT_EQ(kind, RiderCarrierCombatant::RiderPoint);
            position = Vector3(2000.0f, 3000.0f, 100.0f);
            turn = 0.0f;
            return true;
        };
        // Only the rider can be refused; any other type fits everywhere. The lambda captures
        // nothing and reads riderFloor at each call, so a test can change the floor between
        // resets.
        setShapeFitTest([](int type, int, const Vector3& at, const Quaternion&) {
            return type != RiderCarrierCombatant::RiderType || at.z >= riderFloor;
        });
    }
    void TearDown() override
    {
        setShapeFitTest(nullptr);
        HumanoidHooks::get() = saved;
        // The combatants go before the world that holds their NPCs is torn down.
        combat.reset();
        NpcWorld::TearDown();
    }

    CombatSystem combat;
    RiderCarrierCombatant* carrier = nullptr;
    HumanoidHooks saved;
};

TEST_F(RiderCarrierTest, TheRiderStandsOnItsPointRaisedTwoUnitsATryAndNoneAfterSixteenFailures)
{
    struct Case {
        float floor;
        bool rides;
        int height;
    };
    // The tries run 100, 102 and so on up to 130, which is the sixteenth. A floor of 130 is
    // therefore just reached, while 131 would need a seventeenth try at 132 and leaves the carrier
    // without a rider.
    for (const Case& c : {Case{100.0f, true, 100}, Case{130.0f, true, 130}, Case{131.0f, false, 0}}) {
        riderFloor = c.floor;
        // Takes away the rider of the previous case, so the handle checked below shows only what
        // this reset made.
        carrier->rider.destroy();
        carrier->resetCombatState();
        EXPECT_EQ(carrier->rider.get() != nullptr, c.rides) << c.floor;
        if (Item* rider = carrier->rider.get()) {
            EXPECT_EQ(rider->type(), RiderCarrierCombatant::RiderType);
            EXPECT_EQ(rider->getWorldPosition().z, c.height);
            EXPECT_TRUE(rider->flags() & Item::flagSolid);
        }
    }
    EXPECT_EQ(carrier->engaged, 1);
    EXPECT_FLOAT_EQ(carrier->arriveDistance, 1024.0f);
}

TEST_F(RiderCarrierTest, ItAttacksOnlyInItsBandPursuesFromAfarAndLeavesBusyRemains)
{
    carrier->target = Near;
    EXPECT_FALSE(carrier->readyToAttack()) << "nearer targets are not attacked";
    EXPECT_FALSE(carrier->shouldPursue(combat.getCombatant(Near)));
    carrier->target = Band;
    EXPECT_TRUE(carrier->readyToAttack());
    EXPECT_TRUE(carrier->shouldPursue(combat.getCombatant(Band)));
    EXPECT_TRUE(carrier->shouldPursue(nullptr));

    Item* body = npcs->liveItem(Carrier);
    // Made solid first, so that the cleared flag after death is the work of die().
    body->setFlags(body->flags() | Item::flagSolid);
    carrier->die();
    // Fetched again, so the checks read the item that is live for the NPC after the death.
    body = npcs->liveItem(Carrier);
    EXPECT_FALSE(body->flags() & Item::flagSolid);
    EXPECT_TRUE(body->flags() & RiderCarrierCombatant::BusyFlag);
    EXPECT_TRUE(body->flags() & RiderCarrierCombatant::RemainsFlag);
    EXPECT_TRUE(npcTable[Carrier].flags & NPCFlag::Dead);
}

TEST_F(RiderCarrierTest, ItsCombatCylinderIsTwiceItsCollisionCylinderTallAndItsReachOneAndAHalfRadii)
{
    struct Case {
        float height, radius;
    };
    for (const Case& c : {Case{128.0f, 20.0f}, Case{300.0f, 90.0f}, Case{0.0f, 0.0f}}) {
        Element model;
        model.cylinderHeight = c.height;
        model.cylinderRadius = c.radius;
        // 7 matches no expected result, so base sizes left unwritten would show. For the first
        // case they must become 256 and 20, with a reach of 30.
        model.baseCylinderHeight = model.baseCylinderRadius = 7.0f;
        carrier->takeCombatCylinder(model);
        carrier->takeCombatCylinder(model); // every frame: the same sizes, no growth
        EXPECT_FLOAT_EQ(model.baseCylinderHeight, 2.0f * c.height) << c.height;
        EXPECT_FLOAT_EQ(model.baseCylinderRadius, c.radius) << c.radius;
        EXPECT_FLOAT_EQ(model.cylinderHeight, c.height) << "the collision cylinder is kept";
        EXPECT_FLOAT_EQ(model.cylinderRadius, c.radius);
        EXPECT_FLOAT_EQ(carrier->reach_, 1.5f * c.radius) << c.radius;
    }
}

TEST(RiderCarrierFactory, CreatureType53IsTheRiderCarrier)
{
    std::unique_ptr<Combatant> built(buildCombatant(53, 9));
    EXPECT_NE(dynamic_cast<RiderCarrierCombatant*>(built.get()), nullptr);
    EXPECT_STREQ(combatantClassName(53), "RiderCarrierCombatant");
}

} // namespace
