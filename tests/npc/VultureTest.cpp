// The vulture over a fixture world: feeding choices, another vulture's death, and taking off to
// roam or soar.

#include <cmath>
#include <cstdio>
#include <memory>

#include <gtest/gtest.h>

#include "core/Random.h"
#include "creatures/flying/SmallFlyerControllers.h"
#include "creatures/flying/Vulture.h"
#include "creatures/flying/VultureMovementController.h"
#include "npc/CombatSystem.h"
#include "tests/npc/CreatureWorld.h"
#include "tests/npc/SettledFlyer.h"

namespace vulturetest {

using namespace creatureworld;

// Builds a vulture in a fixture world and calls its state choices and state changes directly,
// without stepping the clock, so each expectation rests on the random seed, the items on the map
// and the state set just before. The fixture replaces the base's creature with one made after the
// NPC record is filled in, and the tests work on that second vulture.
class VultureTest : public CreatureWorld<VultureCombatant, VultureMovementController> {
protected:
    void SetUp() override
    {
        CreatureWorld::SetUp();
        // A vulture roams as far as it sees: one made with a sight range of 1000.
        npcTable[Creature].sightRange = 1000;
        // The record has to be written before this construction: the roam radius checked below
        // comes from the sight range of 1000 set there.
        creature = static_cast<VultureCombatant*>(combat.adoptCombatant(new VultureCombatant(Creature)));
        creature->initHome();
        ASSERT_FLOAT_EQ(creature->roamRadius, 1000.0f);
    }
};

TEST_F(VultureTest, WithoutBloodNearAFeedingChoiceBecomesAnAttackRun)
{
    int attacks = 0;
    seedRandom15(5);
    creature->setFlightState(FlyingCombatant::Roam);
    ASSERT_EQ(creature->flightState, FlyingCombatant::Roam);
    // The seed fixes the draws, so one run of 30 choices must contain an attack run, while a perch
    // in any of them fails the test.
    for (int attempt = 0; attempt < 30; ++attempt) {
        const int next = creature->chooseNextState();
        EXPECT_TRUE(next == VultureCombatant::Soar || next == FlyingCombatant::AttackRun) << next;
        attacks += next == FlyingCombatant::AttackRun ? 1 : 0;
    }
    EXPECT_GT(attacks, 0);

    Item* blood = make(*map->itemStore(), VultureCombatant::BloodType, 2100, 3000);
    ASSERT_TRUE(blood);
    int feeds = 0;
    for (int attempt = 0; attempt < 30; ++attempt) {
        if (creature->chooseNextState() == FlyingCombatant::Perch) {
            ++feeds;
            // Choosing to feed already reserves the blood; the flag is set before any change to
            // the perch state.
            EXPECT_TRUE(blood->flags() & FlyingCombatant::PerchReserved);
        }
    }
    EXPECT_GT(feeds, 0);
}

TEST_F(VultureTest, AnotherVulturesDeathSendsItToAttackTwoSecondsLater)
{
    Combatant other(22);
    // The braces turn the enumerator into an int so that both pairs have one type, which the list
    // needs.
    for (const auto& [type, expected] : {std::pair{3, int{FlyingCombatant::AttackRun}}, std::pair{7, VultureCombatant::Soar}}) {
        other.creatureType = type;
        creature->onCombatantDied(&other);
        // The deadline moves to two seconds ahead for both creature types; only the choice that
        // follows differs.
        EXPECT_EQ(creature->stateDeadline, testClock + 2000);
        EXPECT_EQ(creature->chooseNextState(), expected) << type;
        // The choice uses up the noted death, so the second pass starts with none pending.
        EXPECT_EQ(creature->pendingDeath, -1);
    }
}

TEST_F(VultureTest, AFeedingVultureSentToRoamOrSoarTakesOffFirst)
{
    ASSERT_TRUE(make(*map->itemStore(), VultureCombatant::BloodType, 2100, 3000));
    for (int state : {int{FlyingCombatant::Roam}, VultureCombatant::Soar}) {
        // Feeding: down at the blood it holds, walking, with its feeding clips.
        creature->setFlightState(FlyingCombatant::Perch);
        // Setting the state alone is not relied on for the landing; the helper brings the vulture
        // down, and the assertions after it prove the ground values that the take-off must undo.
        settleFlyerOnPerch(*creature);
        ASSERT_TRUE(creature->flightFlags & VultureCombatant::OnGround);
        ASSERT_EQ(con->getTravelType(), QOMovementCon::WALK);
        ASSERT_EQ(creature->hurtAnimation, 761);
        creature->setFlightState(state);
        EXPECT_EQ(creature->flightState, state);
        EXPECT_EQ(con->getTravelType(), QOMovementCon::FLY);
        EXPECT_EQ(creature->attackAnimation, 821);
        EXPECT_EQ(creature->hurtAnimation, 759);
        EXPECT_FALSE(creature->flightFlags & VultureCombatant::OnGround);
        EXPECT_FLOAT_EQ(creature->stateTimeScale, state == FlyingCombatant::Roam ? 0.5f : 2.0f);
    }
}

} // namespace vulturetest
