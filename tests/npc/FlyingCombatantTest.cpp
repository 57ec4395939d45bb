// The flying base driven step by step over a fixture world: roam and perch alternation, perch
// reservation, the pull home, floor and ceiling keeping, collision reversals, startling, damage,
// death beside the avatar, and the controller's record. The flyers built on it have tests of their
// own (SmallFlyersTest, VultureTest, DragonTest, SlasherTest, NightGhostTest).

#include "creatures/flying/FlyingCombatant.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "core/ProcessTable.h"
#include "core/Random.h"
#include "creatures/flying/FlyingMovementController.h"
#include "creatures/flying/SmallFlyerControllers.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "tests/npc/CreatureWorld.h"
#include "tests/npc/SettledFlyer.h"

namespace {

using namespace creatureworld;
constexpr int Flyer = Creature;
constexpr int PerchType = 5133;
constexpr float Pi = 3.14159265358979f;

// A flyer of a perching kind: like those kinds, it is made with its perch type and alert distance.
struct PerchingFlyer : FlyingCombatant {
    PerchingFlyer(int npc, float alert) : FlyingCombatant(npc)
    {
        perchType = PerchType;
        alertDistance = alert;
    }
};

class FlyingCombatantTest : public CreatureWorld<FlyingCombatant, FlyingMovementController> {
protected:
    void SetUp() override
    {
        CreatureWorld::SetUp();
        flyer = creature;
    }
    Item* perchAt(std::int32_t x, std::int32_t y) { return make(*map->itemStore(), PerchType, x, y); }
    void settle() { settleFlyerOnPerch(*flyer); }
    // The flyer becomes one of a perching kind.
    void makePerching(float alert = 0.0f)
    {
        creature = flyer = static_cast<FlyingCombatant*>(combat.adoptCombatant(new PerchingFlyer(Flyer, alert)));
        flyer->initHome();
    }

    FlyingCombatant* flyer = nullptr;
};

TEST_F(FlyingCombatantTest, RoamAndPerchAlternateAndAnyOtherStateGoesToEither)
{
    makePerching();
    ASSERT_TRUE(perchAt(2100, 3000));
    for (int seed = 1; seed <= 20; ++seed) {
        seedRandom15(static_cast<std::uint32_t>(seed));
        flyer->setFlightState(FlyingCombatant::Roam);
        ASSERT_EQ(flyer->flightState, FlyingCombatant::Roam);
        EXPECT_EQ(flyer->chooseNextState(), FlyingCombatant::Perch);
        flyer->setFlightState(FlyingCombatant::Perch);
        ASSERT_EQ(flyer->flightState, FlyingCombatant::Perch);
        EXPECT_EQ(flyer->chooseNextState(), FlyingCombatant::Roam);
        flyer->setFlightState(FlyingCombatant::AttackRun);
        ASSERT_EQ(flyer->flightState, FlyingCombatant::AttackRun);
        const int next = flyer->chooseNextState();
        EXPECT_TRUE(next == FlyingCombatant::Roam || next == FlyingCombatant::Perch);
    }
}

TEST_F(FlyingCombatantTest, PerchingReservesAFreePerchAndTakingOffReleasesIt)
{
    // Without a perch type the flyer keeps roaming.
    flyer->setFlightState(FlyingCombatant::Perch);
    EXPECT_EQ(flyer->flightState, FlyingCombatant::Roam);

    makePerching();
    Item* taken = perchAt(2100, 3000);
    Item* free = perchAt(2200, 3100);
    Item* far = perchAt(9000, 9000);
    ASSERT_TRUE(taken && free && far);
    taken->setFlagWord(taken->flags() | FlyingCombatant::PerchReserved);
    flyer->setFlightState(FlyingCombatant::Perch);
    ASSERT_EQ(flyer->flightState, FlyingCombatant::Perch);
    EXPECT_EQ(flyer->perch().get(), free);
    EXPECT_TRUE(free->flags() & FlyingCombatant::PerchReserved);
    EXPECT_FALSE(far->flags() & FlyingCombatant::PerchReserved);

    flyer->setFlightState(FlyingCombatant::Roam);
    EXPECT_FALSE(free->flags() & FlyingCombatant::PerchReserved);
    EXPECT_TRUE(taken->flags() & FlyingCombatant::PerchReserved);
    EXPECT_EQ(flyer->perch().get(), nullptr);

    // Every perch reserved: the flyer stays where it is.
    free->setFlagWord(free->flags() | FlyingCombatant::PerchReserved);
    flyer->setFlightState(FlyingCombatant::Perch);
    EXPECT_EQ(flyer->flightState, FlyingCombatant::Roam);
}

TEST_F(FlyingCombatantTest, ThePullHomeIsCertainBeyondTheRoamRadiusAndAWanderNearHome)
{
    const Vector3 home = flyer->home;
    for (int seed = 1; seed <= 20; ++seed) {
        seedRandom15(static_cast<std::uint32_t>(seed));
        con->place(Vector3(home.x + 2.0f * flyer->roamRadius, home.y, 300.0f));
        con->setYaw(0.0f);
        flyer->pickHeading(false);
        EXPECT_NEAR(con->getTargetYaw(), Pi / 2.0f, 1e-3f) << "seed " << seed;
    }
    int wanders = 0;
    for (int seed = 1; seed <= 20; ++seed) {
        seedRandom15(static_cast<std::uint32_t>(seed));
        con->place(Vector3(home.x, home.y + 1.0f, home.z));
        con->setYaw(1.0f);
        flyer->pickHeading(false);
        // A wander stays within half the turn range; on the rare low roll it turns home (south).
        const float turned = std::fabs(std::remainder(con->getTargetYaw() - 1.0f, 2.0f * Pi));
        const bool homeward = std::fabs(con->getTargetYaw() - Pi) < 1e-3f;
        EXPECT_TRUE(homeward || turned <= static_cast<float>(flyer->turnRange / 2) * Pi / 180.0f + 1e-3f);
        wanders += homeward ? 0 : 1;
        const float pitch = signedDegrees(con->getTargetPitch());
        EXPECT_LE(std::fabs(pitch), static_cast<float>(flyer->pitchRange) + 1e-3f);
    }
    EXPECT_GT(wanders, 10);
}

TEST_F(FlyingCombatantTest, FloorAndCeilingKeepingPitchesAwayOnlyAboveGroundWithHeight)
{
    struct Case {
        float ground, water, z;
        int low, high; // expected target pitch range in degrees; low > high: left as it was
    };
    const Case cases[] = {
        {100.0f, 0.0f, 120.0f, 10, 30},     // under the clearance: climbs
        {100.0f, 0.0f, 1200.0f, -30, -10},  // over the ceiling: dives
        {100.0f, 0.0f, 500.0f, 1, 0},       // between: unchanged
        {0.0f, 0.0f, 20.0f, 1, 0},          // no floor height: unchanged
        {-1.0f, 200.0f, 220.0f, 10, 30},    // water surface counts as the floor
    };
    for (const Case& c : cases) {
        con->setGround(c.ground, c.water);
        con->place(Vector3(2000.0f, 3000.0f, c.z));
        // The heading in hand: a flight picks one when due, which then holds while the clock stands.
        if (!(flyer->headingDeadline > testClock))
            flyer->flyAround();
        ASSERT_GT(flyer->headingDeadline, testClock);
        con->setPitch(0.0f);
        con->setTargetPitch(0.0f);
        flyer->flyAround();
        const float pitch = signedDegrees(con->getTargetPitch());
        if (c.low > c.high) {
            EXPECT_FLOAT_EQ(pitch, 0.0f) << "z " << c.z;
        } else {
            EXPECT_GE(pitch, static_cast<float>(c.low) - 1e-3f) << "z " << c.z;
            EXPECT_LE(pitch, static_cast<float>(c.high) + 1e-3f) << "z " << c.z;
        }
    }
}

TEST_F(FlyingCombatantTest, ACollisionReversesWithSnapTurnsUntilTheTurnEnds)
{
    startStateTime();
    con->setPitch(20.0f * Pi / 180.0f);
    con->setYaw(0.0f);
    flyer->onMoveCollision(0, 0);
    step();
    EXPECT_TRUE(flyer->flightFlags & FlyingCombatant::Recovering);
    EXPECT_FALSE(flyer->flightFlags & FlyingCombatant::Collided);
    EXPECT_FLOAT_EQ(con->yawRate(), FlyingMovementController::SnapTurnRate);
    // A climbing flyer reverses into a dive, turned by at least the turn range.
    EXPECT_LT(signedDegrees(con->getPitch()), 0.0f);
    const float turned = std::fabs(std::remainder(con->getYaw(), 2.0f * Pi));
    EXPECT_GE(turned, static_cast<float>(flyer->turnRange) * Pi / 180.0f - 1e-3f);

    con->setYaw(con->getTargetYaw()); // the turn reaches its target
    step();
    EXPECT_FALSE(flyer->flightFlags & FlyingCombatant::Recovering);
    EXPECT_FLOAT_EQ(con->yawRate(), Pi);
}

TEST_F(FlyingCombatantTest, APerchedFlyerIsStartledOnlyWithinItsAlertDistance)
{
    ASSERT_TRUE(perchAt(2000, 3000));
    for (const auto& [alert, state] : {std::pair{0.0f, FlyingCombatant::Perch}, std::pair{400.0f, FlyingCombatant::Roam}}) {
        makePerching(alert);
        startStateTime();
        flyer->setFlightState(FlyingCombatant::Perch);
        ASSERT_EQ(flyer->flightState, FlyingCombatant::Perch);
        settle();
        con->place(avatarAt() + Vector3(0.0f, -10.0f, 300.0f));
        step();
        EXPECT_EQ(flyer->flightState, state) << "alert " << alert;
    }
}

TEST_F(FlyingCombatantTest, AHitTakesAPerchedFlyerOffAndLeavesAFlyingOneInItsState)
{
    makePerching();
    ASSERT_TRUE(perchAt(2000, 3000));
    flyer->setFlightState(FlyingCombatant::Perch);
    settle();
    flyer->onDamaged(avatar, 0, 5, 0, 0, 0);
    EXPECT_EQ(flyer->flightState, FlyingCombatant::Roam);
    EXPECT_FALSE(flyer->flightFlags & FlyingCombatant::Perched);

    flyer->onDamaged(avatar, 0, 5, 0, 0, 0);
    EXPECT_EQ(flyer->flightState, FlyingCombatant::Roam);
}

TEST_F(FlyingCombatantTest, AFlyerKilledBesideTheAvatarIsMovedOutAndFallsBeforeItDies)
{
    con->dropBelow = true;
    const Vector3 avatarPosition = avatarAt();
    con->place(avatarPosition + Vector3(0.0f, -10.0f, 300.0f));
    flyer->die();
    const float reaches = flyer->reach() + avatar->reach();
    ASSERT_EQ(con->teleports, 1);
    EXPECT_NEAR(con->getPositionRef().x, avatarPosition.x, 1e-2f);
    EXPECT_NEAR(con->getPositionRef().y, avatarPosition.y - 1.1f * reaches, 1e-2f);
    EXPECT_EQ(flyer->flightState, FlyingCombatant::Dead);
    EXPECT_EQ(flyer->flightFlags, FlyingCombatant::Falling);

    // Falling with the state time run out: it neither takes to the air nor dies yet.
    const std::uint32_t start = testClock;
    testClock = std::max(testClock, flyer->stateDeadline);
    flyer->combatStep(16);
    testClock = start;
    EXPECT_EQ(flyer->flightState, FlyingCombatant::Dead);
    EXPECT_FALSE(npcTable[Flyer].flags & NPCFlag::Dead);

    con->setTravelType(QOMovementCon::WALK, false); // down on the ground
    flyer->combatStep(16);
    EXPECT_TRUE(npcTable[Flyer].flags & NPCFlag::Dead);
    EXPECT_TRUE(con->abilities() & QOMovementCon::NoAnim);
}

TEST_F(FlyingCombatantTest, AFlyerKilledOnTheGroundLiesDownAtOnce)
{
    con->place(Vector3(5000.0f, 5000.0f, 0.0f));
    flyer->die();
    EXPECT_EQ(con->teleports, 0);
    EXPECT_TRUE(npcTable[Flyer].flags & NPCFlag::Dead);
}

TEST(FlyingMovementController, TheRecordRoundTripsAndAShortOrBadBaseRecordFails)
{
    const bool registering = processTable().isRegistrationEnabled();
    processTable().setRegistrationEnabled(false);
    FlyingMovementController plain, loaded, failed;
    // A kind with its own ceiling, clearance, falls and ground poses: the bat's.
    BatMovementController saved;
    processTable().setRegistrationEnabled(registering);
    EXPECT_EQ(plain.getTravelType(), QOMovementCon::FLY);
    EXPECT_TRUE(plain.abilities() & QOMovementCon::Banking);
    EXPECT_FALSE(plain.abilities() & (QOMovementCon::Swim | QOMovementCon::Climb));

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(saved.save(file), 1);
    const long size = std::ftell(file);
    std::rewind(file);
    ASSERT_EQ(loaded.load(file), 1);
    EXPECT_FLOAT_EQ(loaded.ceiling, 800.0f);
    EXPECT_FLOAT_EQ(loaded.clearance, 80.0f);
    EXPECT_EQ(loaded.fallCount, 2);
    EXPECT_EQ(loaded.fallAnimations[1], 588);
    EXPECT_EQ(loaded.groundPoseCount, 2);
    EXPECT_EQ(loaded.groundPoses[1], 586);

    // Cut inside the flight fields, then inside the base record.
    for (long cut : {size - 4, size - 70}) {
        std::FILE* part = std::tmpfile();
        ASSERT_NE(part, nullptr);
        std::vector<unsigned char> bytes(static_cast<std::size_t>(cut));
        std::rewind(file);
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fwrite(bytes.data(), 1, bytes.size(), part);
        std::rewind(part);
        EXPECT_EQ(failed.load(part), 0) << "cut at " << cut;
        std::fclose(part);
    }
    std::fclose(file);
}

} // namespace
