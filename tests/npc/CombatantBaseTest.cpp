// The plain combatant's own reactions over a creature with a controller: a stun empties the
// controller's queue; a hit and a death end the body's walks; a death hides the shadow, leaves the
// body not solid and takes what it carried out (worn things destroyed, the rest dropped, then the
// treasure); it acts only within the view's middle clipping distance of the avatar; an avatar in
// an open container is not noticed; its end ends the fades of nodes on its body and nothing else;
// folded offsets and the treasure key.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "creatures/SpiderMovementController.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/Combatant.h"
#include "npc/NPCRecord.h"
#include "tests/npc/CreatureWorld.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/ItemProcess.h"
#include "world/ItemProcessLookup.h"
#include "world/MapItemStore.h"

namespace {

using creatureworld::Creature;

constexpr int PathfinderProcType = 1;

// A walk of the body: a process of the pathfinder's kind bound to it.
struct Walk : ItemProcess {
    explicit Walk(Item* body)
    {
        procType = 1;
        addItem(body);
    }
    void run() override {}
};

// A fade of a node on an item's model (a stuck arrow), of the node fade's procType.
struct NodeFade : ItemProcess {
    explicit NodeFade(Item* item)
    {
        procType = 165;
        addItem(item);
    }
    void run() override {}
};

std::vector<int> dropped;
std::vector<int> treasures;

class CombatantBaseTest : public CreatureWorld<Combatant, SpiderMovementController> {
protected:
    void SetUp() override
    {
        CreatureWorld::SetUp();
        // Any creature type but the player character's own, 0: the combatant takes its record's.
        npcTable[Creature].creatureType = 1;
        creature = combat.adoptCombatant(new Combatant(Creature));
        ASSERT_EQ(creature->creatureType, 1);
        previous = Combatant::itemFades;
        dropped.clear();
        treasures.clear();
        Combatant::itemFades.placeDropped = [](Item* item, const Vector3& from) {
            EXPECT_FLOAT_EQ(from.z, 30000.0f) << "belongings fall from high above the body";
            dropped.push_back(item->type());
        };
        Combatant::itemFades.dropTreasure = [](Item* body, const Vector3&) { treasures.push_back(body->type()); };
    }
    void TearDown() override
    {
        Combatant::itemFades = previous;
        Combatant::containerGumpOpen = nullptr;
        CombatSystem::cameraOverride = nullptr;
        processTable().killAll();
        CreatureWorld::TearDown();
    }
    Item* body() const { return npcs->liveItem(Creature); }
    void startWalk() { new Walk(body()); }

    CombatantItemFades previous;
};

TEST_F(CombatantBaseTest, AStunEmptiesTheControllersQueueAndASecondStunChangesNothing)
{
    ASSERT_TRUE(con->moveForward(-1, 0));
    ASSERT_GT(con->queuedCount(), 0);
    creature->stun(500);
    EXPECT_EQ(con->queuedCount(), 0);
    EXPECT_EQ(creature->stunTime, 500);
    creature->stun(900);
    EXPECT_EQ(creature->stunTime, 500);
    creature->tickStun(600);
    EXPECT_EQ(creature->stunTime, 0);
}

TEST_F(CombatantBaseTest, AHitEndsTheBodysWalk)
{
    startWalk();
    ASSERT_NE(findItemProcess(body(), PathfinderProcType), nullptr);
    creature->onDamaged(avatar, 0, 0, 0, 0, 0);
    EXPECT_EQ(findItemProcess(body(), PathfinderProcType), nullptr);
}

TEST_F(CombatantBaseTest, DeathEndsTheWalkHidesTheShadowAndEmptiesTheBody)
{
    MapItemStore& store = *map->itemStore();
    Item* worn = NpcWorld::make(store, 1042, 2000, 3000);
    Item* carried = NpcWorld::make(store, 537, 2000, 3000);
    ASSERT_TRUE(worn && carried);
    body()->addContent(carried);
    npcTable[Creature].equipItem(2, worn);
    ItemHandle wornHandle(npcTable[Creature].getEquipped(2));
    ASSERT_NE(wornHandle.get(), nullptr);
    body()->setFlagWord(body()->flags() | Item::flagSolid);
    startWalk();

    creature->die();
    EXPECT_TRUE(npcTable[Creature].flags & NPCFlag::Dead);
    EXPECT_EQ(findItemProcess(body(), PathfinderProcType), nullptr);
    EXPECT_TRUE(con->abilities() & QOMovementCon::NoShadow);
    EXPECT_FALSE(body()->flags() & Item::flagSolid);
    EXPECT_EQ(body()->getFirstContent(), nullptr);
    EXPECT_EQ(wornHandle.get(), nullptr) << "what it wore is destroyed";
    EXPECT_EQ(dropped, std::vector<int>{537});
    EXPECT_EQ(treasures, std::vector<int>{Creature});
}

TEST_F(CombatantBaseTest, ItActsOnlyWithinTheMiddleClippingDistanceOfTheAvatarUnlessACameraHoldsTheView)
{
    // The creature stands at (2000, 3000); without a view the distance is 3500.
    struct Case {
        std::int32_t avatarX;
        bool cameraHeld;
        bool acts;
    };
    for (const Case c : {Case{5400, false, true}, Case{5600, false, false}, Case{5600, true, true}}) {
        ASSERT_NE(npcs->moveNpc(0, NpcWorld::Loaded, WorldPoint(c.avatarX, 3000, 0)), nullptr);
        static bool held;
        held = c.cameraHeld;
        CombatSystem::cameraOverride = [] { return held; };
        EXPECT_EQ(creature->canAct(), c.acts) << c.avatarX;
        EXPECT_EQ(creature->inActiveRange, c.acts ? 1 : 0) << c.avatarX;
    }
}

TEST_F(CombatantBaseTest, AnAvatarInAnOpenContainerIsNotNoticed)
{
    npcTable[Creature].flags |= NPCFlag::Hostile;
    npcTable[Creature].sightRange = 1000;
    npcTable[Creature].viewAngle = 0;
    Combatant::containerGumpOpen = [] { return true; };
    EXPECT_FALSE(creature->acquireTarget());
    Combatant::containerGumpOpen = [] { return false; };
    EXPECT_TRUE(creature->acquireTarget());
}

TEST_F(CombatantBaseTest, TheTreasureKeyIsTheTypeWordsTopBitsOverItsSearchType)
{
    MapItemStore& store = *map->itemStore();
    struct Case {
        int type;
        std::int32_t key;
    };
    for (const Case c : {Case{537, 537}, Case{4097, (1 << 16) | 4097}}) {
        const Item* item = NpcWorld::make(store, c.type, 2500, 3500);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(Combatant::treasureKindOf(item), c.key) << c.type;
    }
    EXPECT_EQ(Combatant::treasureKindOf(nullptr), 0);
    const Vector3 d = creature->offsetBetween(Vector3(10, 20, 30), Vector3(1, 2, 3));
    EXPECT_EQ(d, Vector3(9, 18, 27)) << "an unwrapped map gives the plain difference";
}

} // namespace

TEST_F(CombatantBaseTest, ItsEndEndsTheNodeFadesOnItsBodyAndLeavesOtherProcesses)
{
    Item* other = NpcWorld::make(*map->itemStore(), 537, 2100, 3000);
    ASSERT_NE(other, nullptr);
    NodeFade* ownFade = new NodeFade(body());
    NodeFade* secondFade = new NodeFade(body());
    NodeFade* otherFade = new NodeFade(other);
    Walk* walk = new Walk(body());

    combat.destroyCombatant(Creature);
    ASSERT_EQ(combat.getCombatant(Creature), nullptr);
    EXPECT_TRUE(ownFade->hasFlag(Process::FlagTerminated));
    EXPECT_TRUE(secondFade->hasFlag(Process::FlagTerminated));
    EXPECT_FALSE(otherFade->hasFlag(Process::FlagTerminated)) << "another item's fade goes on";
    EXPECT_FALSE(walk->hasFlag(Process::FlagTerminated)) << "only node fades end with the combatant";
}
