// The dragon over a fixture world: its sight, its state table, its swoops and breaths, its death on
// the perch and in flight, and its controller's sideways flight.

#include <cmath>
#include <cstdio>
#include <memory>
#include <tuple>

#include <gtest/gtest.h>

#include "core/ProcessTable.h"
#include "core/Random.h"
#include "core/SaveStream.h"
#include "creatures/flying/Dragon.h"
#include "creatures/flying/DragonMovementController.h"
#include "effects/WorldEffects.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "tests/npc/CreatureWorld.h"
#include "tests/npc/PatchedReload.h"
#include "tests/npc/SettledFlyer.h"

namespace dragontest {

using namespace creatureworld;
constexpr float Pi = 3.14159265358979f;

class DragonTest : public CreatureWorld<DragonCombatant, DragonMovementController> {
protected:
    // The dragon's record saved, its flight state (the sixth word from the end) patched and loaded
    // back: for a state only a damaged record gives.
    bool reloadInState(std::int32_t state)
    {
        std::FILE* file = std::tmpfile();
        if (!file)
            return false;
        bool loaded = false;
        {
            SaveStreamScope scope(file);
            if (creature->save(file)) {
                std::fseek(file, -24, SEEK_END);
                std::fwrite(&state, 4, 1, file);
                std::rewind(file);
                loaded = creature->load(file);
            }
        }
        std::fclose(file);
        return loaded;
    }
};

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
    // The dragon, in its first state, settles on a perch at its place.
    ASSERT_EQ(creature->flightState, FlyingCombatant::Perch);
    ASSERT_TRUE(make(*map->itemStore(), DragonCombatant::PerchType, 2000, 3000));
    ASSERT_TRUE(creature->findPerch());
    settleFlyerOnPerch(*creature);
    const Vector3 avatarPosition = avatarAt();
    // The dragon this far from the avatar: near within 960, in range within 1200.
    auto atDistance = [&](float distance) {
        con->place(avatarPosition + Vector3(0.0f, distance, 0.0f));
        creature->refreshAvatar();
    };
    struct Case {
        int now;
        float distance;
        int next;
    };
    // Perched first: leaving the perch takes the dragon off it.
    const Case cases[] = {
        {FlyingCombatant::Perch, 900.0f, DragonCombatant::TakeOff},
        {FlyingCombatant::Perch, 1000.0f, DragonCombatant::Watch},
        {FlyingCombatant::Perch, 1300.0f, FlyingCombatant::Perch},
        {DragonCombatant::Watch, 900.0f, DragonCombatant::TakeOff},
        {DragonCombatant::Watch, 1300.0f, FlyingCombatant::Perch},
        {DragonCombatant::TakeOff, 1300.0f, DragonCombatant::Circle},
        {DragonCombatant::Circle, 900.0f, FlyingCombatant::AttackRun},
        {FlyingCombatant::AttackRun, 1000.0f, DragonCombatant::Circle},
        {FlyingCombatant::Dead, 900.0f, FlyingCombatant::Dead},
    };
    for (const Case& c : cases) {
        if (c.now == FlyingCombatant::Dead)
            ASSERT_TRUE(reloadInState(FlyingCombatant::Dead)); // its death leaves the state as it was
        else
            creature->setFlightState(c.now);
        ASSERT_EQ(creature->flightState, c.now);
        ASSERT_EQ((creature->flightFlags & FlyingCombatant::Perched) != 0, c.now == FlyingCombatant::Perch);
        atDistance(c.distance);
        EXPECT_EQ(creature->chooseNextState(), c.next) << "state " << c.now << " at " << c.distance;
    }
    // A dragon whose body is marked always hostile attacks whenever the avatar is near.
    Item* body = getNpcItem(Creature);
    body->setFlags(body->flags() | StrafingFlyer::AlwaysHostileFlag);
    creature = static_cast<DragonCombatant*>(combat.adoptCombatant(new DragonCombatant(Creature)));
    ASSERT_EQ(creature->flightState, FlyingCombatant::Perch);
    atDistance(900.0f);
    EXPECT_EQ(creature->chooseNextState(), FlyingCombatant::AttackRun);
}

TEST_F(DragonTest, ASwoopDrawsItsTurnThenItsSideThenItsDistance)
{
    con->setYaw(0.0f);
    const Vector3 from = con->getPositionRef();
    ASSERT_EQ(creature->anchor, WorldPoint(creature->position())) << "its anchor is where it was made";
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
    ASSERT_TRUE(make(*map->itemStore(), DragonCombatant::PerchType, 2000, 3000));
    for (const auto& [perched, effects] : {std::pair{true, 0}, std::pair{false, 10}}) {
        npcTable[Creature].flags &= ~NPCFlag::Dead;
        creature = static_cast<DragonCombatant*>(combat.adoptCombatant(new DragonCombatant(Creature)));
        creature->initHome();
        if (perched) {
            ASSERT_TRUE(creature->findPerch());
            settleFlyerOnPerch(*creature);
        }
        ASSERT_EQ((creature->flightFlags & FlyingCombatant::Perched) != 0, perched);
        const int before = worldEffectRequests();
        creature->die();
        EXPECT_EQ(worldEffectRequests() - before, effects) << perched;
        EXPECT_TRUE(npcTable[Creature].flags & NPCFlag::Dead);
    }
}

TEST_F(DragonTest, ASecondBreathWaitsSixSecondsAndTheDragonSwoopsMeanwhile)
{
    // A dragon made far off: its anchor's x and y are the words at 68 and 72 of its record.
    for (const long offset : {68L, 72L})
        ASSERT_TRUE(reloadWithWordPatched(*creature, offset, 9000));
    ASSERT_EQ(creature->anchor, WorldPoint(9000, 9000, 0));
    creature->target = 0;
    creature->onAnimContact(DragonCombatant::BreathAnimation, 1);
    EXPECT_EQ(creature->breathCooldown, testClock + DragonCombatant::BreathCooldownMs);
    seedRandom15(11);
    // A swoop sets its controller flying toward the swoop point; the controller is stopped before
    // each attempt, so one that is moving afterwards swooped.
    int swoops = 0;
    for (int attempt = 0; attempt < 12; ++attempt) {
        con->stop(false);
        creature->attack();
        if (con->getMovement() != QOMovementCon::IDLE) {
            ++swoops;
            EXPECT_EQ(creature->swoopPoint, Vector3(9000.0f, 9000.0f, 0.0f)) << "far off, it swoops back to its anchor";
        }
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
