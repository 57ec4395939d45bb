// The dragon over a fixture world: its sight, its state table, its swoops and breaths, its death on
// the perch and in flight, and its controller's sideways flight.

#include <cmath>
#include <cstdio>
#include <memory>
#include <tuple>

#include <gtest/gtest.h>

#include "core/ProcessTable.h"
#include "core/Random.h"
#include "creatures/flying/Dragon.h"
#include "creatures/flying/DragonMovementController.h"
#include "effects/WorldEffects.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "tests/npc/CreatureWorld.h"

namespace dragontest {

using namespace creatureworld;
constexpr float Pi = 3.14159265358979f;

class DragonTest : public CreatureWorld<DragonCombatant, DragonMovementController> {};

TEST_F(DragonTest, WithoutASightRangeItSeesTwelveHundredAndIsAlertedAtNineSixty)
{
    EXPECT_FLOAT_EQ(creature->sightRange, 1200.0f);
    EXPECT_FLOAT_EQ(creature->alertDistance, 960.0f);
    EXPECT_EQ(creature->flightState, FlyingCombatant::Perch);
    const Vector3 avatarPosition = avatarAt();
    for (const auto& [distance, near, inRange] :
         {std::tuple{900.0f, true, true}, std::tuple{1000.0f, false, true}, std::tuple{1300.0f, false, false}}) {
        con->place(avatarPosition + Vector3(0.0f, distance, 0.0f));
        creature->refreshAvatar();
        EXPECT_EQ((creature->flightFlags & FlyingCombatant::AvatarNear) != 0, near) << distance;
        EXPECT_EQ(creature->avatarInRange != 0, inRange) << distance;
    }
}

TEST_F(DragonTest, TheStateTableFollowsTheAvatar)
{
    struct Case {
        int now;
        bool near, inRange, perched;
        int next;
    };
    const Case cases[] = {
        {FlyingCombatant::Perch, true, true, true, DragonCombatant::TakeOff},
        {FlyingCombatant::Perch, false, true, true, DragonCombatant::Watch},
        {FlyingCombatant::Perch, false, false, true, FlyingCombatant::Perch},
        {DragonCombatant::Watch, true, true, true, DragonCombatant::TakeOff},
        {DragonCombatant::Watch, false, false, true, FlyingCombatant::Perch},
        {DragonCombatant::TakeOff, false, false, false, DragonCombatant::Circle},
        {DragonCombatant::Circle, true, true, false, FlyingCombatant::AttackRun},
        {FlyingCombatant::AttackRun, false, true, false, DragonCombatant::Circle},
        {FlyingCombatant::Dead, true, true, false, FlyingCombatant::Dead},
    };
    for (const Case& c : cases) {
        creature->flightState = c.now;
        creature->flightFlags = c.near ? FlyingCombatant::AvatarNear : 0u;
        if (c.perched)
            creature->flightFlags |= FlyingCombatant::Perched;
        creature->avatarInRange = c.inRange ? 1 : 0;
        EXPECT_EQ(creature->chooseNextState(), c.next) << "state " << c.now << " near " << c.near;
    }
    // An always-hostile dragon attacks whenever the avatar is near.
    creature->alwaysHostile = 1;
    creature->flightState = FlyingCombatant::Perch;
    creature->flightFlags = FlyingCombatant::AvatarNear;
    EXPECT_EQ(creature->chooseNextState(), FlyingCombatant::AttackRun);
}

TEST_F(DragonTest, ASwoopDrawsItsTurnThenItsSideThenItsDistance)
{
    con->setYaw(0.0f);
    const Vector3 from = con->getPositionRef();
    creature->anchor = WorldPoint(creature->position());
    for (std::uint32_t seed : {3u, 17u, 40u}) {
        seedRandom15(seed);
        float turn = static_cast<float>(randomInRange(0, 180)) * Pi / 180.0f;
        if (randomInRange(0, 1) == 0)
            turn = -turn;
        const float distance = static_cast<float>(randomInRange(100, 200));
        seedRandom15(seed);
        creature->swoop();
        EXPECT_NEAR(creature->swoopPoint.x, from.x - std::sin(turn) * distance, 0.01f) << "seed " << seed;
        EXPECT_NEAR(creature->swoopPoint.y, from.y + std::cos(turn) * distance, 0.01f) << "seed " << seed;
    }
}

TEST_F(DragonTest, KilledOnItsPerchItCollapsesThereAndInFlightItExplodesInFivePlaces)
{
    for (const auto& [perched, effects] : {std::pair{true, 0}, std::pair{false, 10}}) {
        npcTable[Creature].flags &= ~NPCFlag::Dead;
        creature->flightFlags = perched ? FlyingCombatant::Perched : 0u;
        const int before = worldEffectRequests();
        creature->die();
        EXPECT_EQ(worldEffectRequests() - before, effects) << perched;
        EXPECT_TRUE(npcTable[Creature].flags & NPCFlag::Dead);
    }
}

TEST_F(DragonTest, ASecondBreathWaitsSixSecondsAndTheDragonSwoopsMeanwhile)
{
    creature->target = 0;
    creature->onAnimContact(DragonCombatant::BreathAnimation, 1);
    EXPECT_EQ(creature->breathCooldown, testClock + DragonCombatant::BreathCooldownMs);
    creature->anchor = WorldPoint(9000, 9000, 0);
    seedRandom15(11);
    int swoops = 0;
    for (int attempt = 0; attempt < 12; ++attempt) {
        creature->swoopPoint = Vector3();
        creature->attack();
        swoops += creature->swoopPoint == Vector3(9000.0f, 9000.0f, 0.0f) ? 1 : 0;
        EXPECT_FALSE(creature->flightFlags & FlyingCombatant::SpecialAnimation);
    }
    EXPECT_GT(swoops, 0);
    EXPECT_LT(swoops, 12);
}

TEST(DragonMovementController, SidewaysFlightIsClassifiedAgainstTheLookPoint)
{
    const bool registering = processTable().isRegistrationEnabled();
    processTable().setRegistrationEnabled(false);
    TestCon<DragonMovementController> con;
    processTable().setRegistrationEnabled(registering);
    con.place(Vector3(0.0f, 0.0f, 0.0f));
    con.lookAt(Vector3(0.0f, 100.0f, 0.0f));
    struct Case {
        Vector3 to;
        std::int16_t movement;
    };
    for (const Case& c : {Case{Vector3(10.0f, 100.0f, 0.0f), QOMovementCon::FORWARD},
                          Case{Vector3(0.0f, -100.0f, 0.0f), QOMovementCon::BACKWARD},
                          Case{Vector3(-100.0f, 0.0f, 0.0f), QOMovementCon::LEFT},
                          Case{Vector3(100.0f, 0.0f, 0.0f), QOMovementCon::RIGHT}})
        EXPECT_EQ(con.classifyDirection(c.to), c.movement) << c.to.x << " " << c.to.y;
}

} // namespace dragontest
