// The brute: its blows knock the victim down before their damage (even a killing one), the roar
// that may follow, its own knock-down refused, its club, and its controller's forward-only walk on
// the shared walk set, the tremor by distance and its record.

#include "creatures/humanoid/BruteCombatant.h"

#include <cstdio>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/ProcessTable.h"
#include "core/Random.h"
#include "core/SaveStream.h"
#include "creatures/Movesys.h"
#include "creatures/humanoid/BruteMoveCon.h"
#include "npc/CombatSystem.h"
#include "npc/CombatantFactory.h"
#include "npc/NPCRecord.h"
#include "tests/npc/NpcWorld.h"
#include "tests/npc/PatchedReload.h"
#include "tests/npc/RandomRolls.h"

namespace {

constexpr int Brute = 40;
constexpr int Victim = 41;

// A brute whose decision keeps its target.
struct DecidedBrute : BruteCombatant {
    using BruteCombatant::BruteCombatant;
    bool decideAction(bool, bool) override { return target != -1; }
};

class BruteCombatantTest : public NpcWorld {
protected:
    void SetUp() override
    {
        NpcWorld::SetUp();
        ASSERT_TRUE(placeNpc(Brute, 2000, 3000, 0));
        ASSERT_TRUE(placeNpc(Victim, 2000, 3046, 0));
        npcs->onMapLoaded(*map);
        for (int npc : {Brute, Victim}) {
            npcTable[npc].hitPoints = npcTable[npc].maxHitPoints = 500;
            npcTable[npc].creatureType = 41;
        }
        npcs->liveItem(Victim)->setTag(7);
        brute = static_cast<BruteCombatant*>(combat.adoptCombatant(new DecidedBrute(Brute)));
        victim = static_cast<HumanoidCombatant*>(combat.adoptCombatant(new HumanoidCombatant(Victim)));
        brute->target = Victim;
    }
    void TearDown() override
    {
        combat.reset();
        NpcWorld::TearDown();
    }

    CombatSystem combat;
    BruteCombatant* brute = nullptr;
    HumanoidCombatant* victim = nullptr;
};

TEST_F(BruteCombatantTest, ALandedBlowKnocksTheVictimDownEvenWhenItKillsAndMayMakeTheBruteRoar)
{
    struct Case {
        int roll;
        int victimHitPoints;
        std::int32_t pending;
    };
    for (const Case& c : {Case{1, 500, BruteCombatant::Roaring}, Case{2, 500, 0}, Case{3, 0, 0}}) {
        // A fresh victim for each blow, and a brute back from its reset.
        victim = static_cast<HumanoidCombatant*>(combat.adoptCombatant(new HumanoidCombatant(Victim)));
        brute->resetCombatState();
        ASSERT_EQ(brute->actionStep, 0);
        npcTable[Victim].hitPoints = static_cast<std::uint16_t>(c.victimHitPoints);
        nextRollIs(1, 3, c.roll);
        brute->onHitDealt(Sphere{}, victim, 40, 0, 0, 0);
        EXPECT_EQ(victim->action, HumanoidAction::KnockedDown) << c.roll << " " << c.victimHitPoints;
        EXPECT_EQ(brute->actionStep, c.pending) << c.roll;
    }
}

TEST_F(BruteCombatantTest, ARoarIsCarriedOutWhenFreeAndHoldsOffTheNextAttackUntilItEnds)
{
    // A blow it lands makes it roar (a roll of 1 in 3).
    nextRollIs(1, 3, 1);
    brute->onHitDealt(Sphere{}, victim, 40, 0, 0, 0);
    ASSERT_EQ(brute->actionStep, BruteCombatant::Roaring);
    brute->combatStep(16);
    EXPECT_EQ(static_cast<std::int32_t>(brute->action), BruteCombatant::Roaring);
    EXPECT_EQ(brute->currentAnimation, BruteCombatant::RoarAnimation);
    EXPECT_FALSE(brute->isReadyToAttack());
    brute->onAnimEnd(BruteCombatant::RoarAnimation);
    EXPECT_EQ(brute->action, HumanoidAction::None);

    // A brute never picks an attack of its own; a record (patched here: the attack index is its
    // eighth word) may carry one, which the next attack drops.
    ASSERT_TRUE(reloadWithWordPatched(*brute, 28, 2));
    ASSERT_EQ(brute->attackIndex, 2);
    brute->attack();
    EXPECT_EQ(brute->attackIndex, 0);
    EXPECT_EQ(brute->action, HumanoidAction::Attack);
    EXPECT_EQ(brute->currentAnimation, BruteCombatant::AttackAnimation);
    EXPECT_GE(brute->attackDelay, 4000);
    EXPECT_LE(brute->attackDelay, 7000);
}

TEST_F(BruteCombatantTest, TheBruteCannotBeKnockedDownAndFightsWithItsClub)
{
    brute->onDamaged(victim, 0, 0, 0, BruteCombatant::KnockDownKind, 0);
    EXPECT_NE(brute->action, HumanoidAction::KnockedDown);
    brute->resetCombatState();
    ASSERT_EQ(brute->action, HumanoidAction::None);
    EXPECT_EQ(npcTable[Brute].weaponClass, 1);
    EXPECT_FLOAT_EQ(brute->deathSplatScale, 1.5f);
    EXPECT_FLOAT_EQ(brute->poolScale, 1.5f);
    brute->drawWeapon(0.8f);
    ASSERT_EQ(brute->action, HumanoidAction::DrawWeapon);
    brute->onAnimContact(brute->currentAnimation, 255);
    brute->onAnimEnd(brute->currentAnimation);
    EXPECT_TRUE(brute->isArmed());
    const Item* club = npcTable[Brute].getEquipped(1);
    ASSERT_NE(club, nullptr);
    EXPECT_EQ(club->type(), BruteCombatant::WeaponType);
}

// A revived NPC's new combatant starts from its class's reset (the brute's club and splat scales),
// as a freshly bound body's does.
TEST_F(BruteCombatantTest, ARevivedBruteStartsFromItsClassReset)
{
    CombatSystem* previous = combatSystem;
    combatSystem = &combat;
    NPCRecord& record = npcTable[Brute];
    record.hitPoints = 0;
    record.flags |= NPCFlag::Dead;
    brute = nullptr;   // replaced by the revival
    record.revive();
    combatSystem = previous;
    EXPECT_EQ(record.hitPoints, record.maxHitPoints);
    EXPECT_FALSE(record.flags & NPCFlag::Dead);
    const auto* revived = dynamic_cast<BruteCombatant*>(combat.getCombatant(Brute));
    ASSERT_NE(revived, nullptr);
    EXPECT_FLOAT_EQ(revived->deathSplatScale, 1.5f);
    EXPECT_FLOAT_EQ(revived->poolScale, 1.5f);
    EXPECT_EQ(record.weaponClass, 1);
}

TEST(BruteMoveConTest, ItWalksOnlyForwardOnTheSharedWalkSetAndItsRecordNeedsVersionOne)
{
    initProcessTable();
    processTable().setRegistrationEnabled(false);
    BruteMoveCon first;
    BruteMoveCon second;
    EXPECT_FALSE(first.moveBackward(-1, 0));
    EXPECT_FALSE(first.moveLeft(-1, 0));
    EXPECT_FALSE(first.moveRight(-1, 0));
    EXPECT_EQ(first.queuedCount(), 0);
    EXPECT_EQ(first.travelAnimation(QOMovementCon::WALK, QOMovementCon::FORWARD), BruteMoveCon::WalkAnimation);
    EXPECT_EQ(first.travelAnimation(QOMovementCon::WALK, QOMovementCon::IDLE), BruteMoveCon::DefaultIdle);
    // One table for all: the last brute to apply it leaves its idle there.
    second.setIdleOverride(500);
    EXPECT_EQ(BruteMoveCon::walkSet[QOMovementCon::IDLE], 500);
    EXPECT_EQ(second.travelAnimation(QOMovementCon::WALK, QOMovementCon::IDLE), 500);
    first.setDefaultTravelAnimations();
    EXPECT_EQ(BruteMoveCon::walkSet[QOMovementCon::IDLE], BruteMoveCon::DefaultIdle);

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(second.save(file), 1);
    std::rewind(file);
    BruteMoveCon copy;
    ASSERT_EQ(copy.load(file), 1);
    EXPECT_EQ(copy.idleOverride(), 500);
    for (std::int32_t version : {0, 2}) {
        std::rewind(file);
        std::fwrite(&version, 4, 1, file);
        std::rewind(file);
        BruteMoveCon refused;
        EXPECT_EQ(refused.load(file), 0) << version;
    }
    std::fclose(file);
    processTable().setRegistrationEnabled(true);
}

TEST(BruteMoveConTest, FootfallsShakeTheCameraLessWithDistanceAndNotAtAllBeyond3000)
{
    struct Case {
        float distance;
        int steps;
    };
    for (const Case& c : {Case{0.0f, 10}, Case{299.0f, 9}, Case{300.0f, 9}, Case{2999.0f, 0}, Case{3300.0f, -1}})
        EXPECT_EQ(BruteMoveCon::tremorSteps(c.distance), c.steps) << c.distance;
}

TEST(BruteFactory, CreatureType41AndMovementType1AreTheBruteClasses)
{
    std::unique_ptr<Combatant> built(buildCombatant(41, 9));
    EXPECT_NE(dynamic_cast<BruteCombatant*>(built.get()), nullptr);
    EXPECT_STREQ(movesysClassName(1), "BruteMoveCon");
    EXPECT_TRUE(isMovementControllerProcType(BruteMoveCon::ProcType));
}

} // namespace
