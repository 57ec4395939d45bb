// The flying base driven step by step over a fixture world: roam and perch alternation, perch
// reservation, the pull home, floor and ceiling keeping, collision reversals, startling, damage,
// death beside the avatar, and the controller's record.

#include "creatures/flying/FlyingCombatant.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "core/ProcessTable.h"
#include "core/Random.h"
#include "creatures/flying/FlyingMovementController.h"
#include "creatures/flying/GhostMoveCon.h"
#include "creatures/flying/Ghosts.h"
#include "creatures/flying/SmallFlyerControllers.h"
#include "creatures/flying/Dragon.h"
#include "creatures/flying/DragonMovementController.h"
#include "creatures/flying/Slasher.h"
#include "creatures/flying/SlasherMovementController.h"
#include "creatures/flying/SmallFlyers.h"
#include "creatures/flying/Vulture.h"
#include "creatures/flying/VultureMovementController.h"
#include "effects/WeatherSystem.h"
#include "magic/SpellInfo.h"
#include "npc/DamageResistances.h"
#include "effects/WorldEffects.h"
#include "npc/CombatantFactory.h"
#include "npc/CombatSystem.h"
#include "npc/CreatureSpellCaster.h"
#include "npc/NPCRecord.h"
#include "tests/npc/CreatureWorld.h"

namespace {

using namespace creatureworld;
constexpr int Flyer = Creature;
constexpr int PerchType = 5133;
constexpr float Pi = 3.14159265358979f;

class FlyingCombatantTest : public CreatureWorld<FlyingCombatant, FlyingMovementController> {
protected:
    void SetUp() override
    {
        CreatureWorld::SetUp();
        flyer = creature;
        flyer->flightFlags &= ~FlyingCombatant::HomePending;
    }
    Item* perchAt(std::int32_t x, std::int32_t y) { return make(*map->itemStore(), PerchType, x, y); }

    FlyingCombatant* flyer = nullptr;
};

TEST_F(FlyingCombatantTest, RoamAndPerchAlternateAndAnyOtherStateGoesToEither)
{
    for (int seed = 1; seed <= 20; ++seed) {
        seedRandom15(static_cast<std::uint32_t>(seed));
        flyer->flightState = FlyingCombatant::Roam;
        EXPECT_EQ(flyer->chooseNextState(), FlyingCombatant::Perch);
        flyer->flightState = FlyingCombatant::Perch;
        EXPECT_EQ(flyer->chooseNextState(), FlyingCombatant::Roam);
        flyer->flightState = FlyingCombatant::AttackRun;
        const int next = flyer->chooseNextState();
        EXPECT_TRUE(next == FlyingCombatant::Roam || next == FlyingCombatant::Perch);
    }
}

TEST_F(FlyingCombatantTest, PerchingReservesAFreePerchAndTakingOffReleasesIt)
{
    // Without a perch type the flyer keeps roaming.
    flyer->setFlightState(FlyingCombatant::Perch);
    EXPECT_EQ(flyer->flightState, FlyingCombatant::Roam);

    flyer->perchType = PerchType;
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
        con->setPitch(0.0f);
        con->setTargetPitch(0.0f);
        flyer->headingDeadline = testClock + 100000;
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

    con->stopTurning();
    step();
    EXPECT_FALSE(flyer->flightFlags & FlyingCombatant::Recovering);
    EXPECT_FLOAT_EQ(con->yawRate(), Pi);
}

TEST_F(FlyingCombatantTest, APerchedFlyerIsStartledOnlyWithinItsAlertDistance)
{
    flyer->perchType = PerchType;
    ASSERT_TRUE(perchAt(2000, 3000));
    for (const auto& [alert, state] : {std::pair{0.0f, FlyingCombatant::Perch}, std::pair{400.0f, FlyingCombatant::Roam}}) {
        flyer->setFlightState(FlyingCombatant::Roam);
        flyer->setFlightState(FlyingCombatant::Perch);
        ASSERT_EQ(flyer->flightState, FlyingCombatant::Perch);
        flyer->flightFlags |= FlyingCombatant::Perched;
        flyer->alertDistance = alert;
        con->place(avatarAt() + Vector3(0.0f, -10.0f, 300.0f));
        step();
        EXPECT_EQ(flyer->flightState, state) << "alert " << alert;
    }
}

TEST_F(FlyingCombatantTest, AHitTakesAPerchedFlyerOffAndLeavesAFlyingOneInItsState)
{
    flyer->perchType = PerchType;
    ASSERT_TRUE(perchAt(2000, 3000));
    flyer->setFlightState(FlyingCombatant::Perch);
    flyer->flightFlags |= FlyingCombatant::Perched;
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
    flyer->stateDeadline = 0;
    flyer->combatStep(16);
    EXPECT_EQ(flyer->flightState, FlyingCombatant::Dead);
    EXPECT_FALSE(npcTable[Flyer].flags & NPCFlag::Dead);

    con->land();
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
    FlyingMovementController saved, loaded, failed;
    processTable().setRegistrationEnabled(registering);
    EXPECT_EQ(saved.getTravelType(), QOMovementCon::FLY);
    EXPECT_TRUE(saved.abilities() & QOMovementCon::Banking);
    EXPECT_FALSE(saved.abilities() & (QOMovementCon::Swim | QOMovementCon::Climb));
    saved.ceiling = 800.0f;
    saved.clearance = 120.0f;
    saved.setFallAnimations({844});
    saved.setGroundPoses({753, 756});

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(saved.save(file), 1);
    const long size = std::ftell(file);
    std::rewind(file);
    ASSERT_EQ(loaded.load(file), 1);
    EXPECT_FLOAT_EQ(loaded.ceiling, 800.0f);
    EXPECT_FLOAT_EQ(loaded.clearance, 120.0f);
    EXPECT_EQ(loaded.fallCount, 1);
    EXPECT_EQ(loaded.fallAnimations[0], 844);
    EXPECT_EQ(loaded.groundPoseCount, 2);
    EXPECT_EQ(loaded.groundPoses[1], 756);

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

TEST(SmallFlyerFactory, CreatureAndMovementTypesBuildTheSmallFlyers)
{
    struct Row {
        int creatureType;
        const char* className;
    };
    for (const Row& row : {Row{28, "SongbirdCombatant"}, Row{29, "ButterflyCombatant"}, Row{58, "DragonflyCombatant"}}) {
        std::unique_ptr<Combatant> built(buildCombatant(row.creatureType, 9));
        EXPECT_STREQ(combatantClassName(row.creatureType), row.className);
        EXPECT_NE(built, nullptr);
    }
    EXPECT_NE(dynamic_cast<SongbirdCombatant*>(std::unique_ptr<Combatant>(buildCombatant(28, 9)).get()), nullptr);
    EXPECT_NE(dynamic_cast<ButterflyCombatant*>(std::unique_ptr<Combatant>(buildCombatant(29, 9)).get()), nullptr);
    EXPECT_NE(dynamic_cast<DragonflyCombatant*>(std::unique_ptr<Combatant>(buildCombatant(58, 9)).get()), nullptr);
}

class SongbirdTest : public CreatureWorld<SongbirdCombatant, SongbirdMovementController> {};

TEST_F(SongbirdTest, APerchedSongbirdStaysThroughTheNightAndSingsAgainAtDawn)
{
    ASSERT_TRUE(make(*map->itemStore(), 5133, 2000, 3000));
    creature->flightFlags &= ~FlyingCombatant::HomePending;
    creature->setFlightState(FlyingCombatant::Perch);
    ASSERT_EQ(creature->flightState, FlyingCombatant::Perch);
    EXPECT_FLOAT_EQ(creature->stateTimeScale, 4.0f);
    creature->flightFlags |= FlyingCombatant::Perched;
    for (const auto& [time, night] : {std::pair{70000, true}, std::pair{3000, true}, std::pair{19800, false},
                                      std::pair{40000, false}}) {
        weatherSystem.timeOfDay = time;
        EXPECT_EQ(SongbirdCombatant::isNight(), night) << time;
        creature->stateDeadline = 0;
        creature->headingDeadline = 0;
        const bool stays = creature->chooseNextState() != FlyingCombatant::Perch;
        creature->combatStep(16);
        if (night)
            EXPECT_EQ(creature->flightState, FlyingCombatant::Perch) << time;
        else
            EXPECT_TRUE(stays && creature->flightState == FlyingCombatant::Roam) << time;
        // Sung or preened by day: the next call waits for the song interval.
        EXPECT_EQ(creature->headingDeadline > testClock, !night) << time;
        creature->setFlightState(FlyingCombatant::Roam);
        creature->setFlightState(FlyingCombatant::Perch);
        creature->flightFlags |= FlyingCombatant::Perched;
    }
    weatherSystem.timeOfDay = 0;
}

class DragonflyTest : public CreatureWorld<DragonflyCombatant, DragonflyMovementController> {};

TEST_F(DragonflyTest, ADragonflyDartsOnlyNearItsAnchor)
{
    for (const auto& [anchorX, darts] : {std::pair{2000, true}, std::pair{9000, false}}) {
        creature->anchor = WorldPoint(anchorX, 3000, 300);
        con->moves = 0;
        creature->hovering = 0;
        creature->hoverStart = 0;
        creature->hoverLength = 0;
        seedRandom15(3);
        for (int call = 0; call < 20 && con->moves == 0; ++call) {
            creature->updateIdle();
            creature->hoverStart = 0;
            creature->hoverLength = 0;
            con->stopTurning();
        }
        EXPECT_EQ(con->moves != 0, darts) << "anchor x " << anchorX;
    }
}

class VultureTest : public CreatureWorld<VultureCombatant, VultureMovementController> {
protected:
    void SetUp() override
    {
        CreatureWorld::SetUp();
        creature->flightFlags &= ~FlyingCombatant::HomePending;
        creature->roamRadius = 1000.0f;
    }
};

TEST_F(VultureTest, WithoutBloodNearAFeedingChoiceBecomesAnAttackRun)
{
    int attacks = 0;
    seedRandom15(5);
    for (int attempt = 0; attempt < 30; ++attempt) {
        creature->flightState = FlyingCombatant::Roam;
        const int next = creature->chooseNextState();
        EXPECT_TRUE(next == VultureCombatant::Soar || next == FlyingCombatant::AttackRun) << next;
        attacks += next == FlyingCombatant::AttackRun ? 1 : 0;
    }
    EXPECT_GT(attacks, 0);

    Item* blood = make(*map->itemStore(), VultureCombatant::BloodType, 2100, 3000);
    ASSERT_TRUE(blood);
    int feeds = 0;
    for (int attempt = 0; attempt < 30; ++attempt) {
        creature->flightState = FlyingCombatant::Roam;
        if (creature->chooseNextState() == FlyingCombatant::Perch) {
            ++feeds;
            EXPECT_TRUE(blood->flags() & FlyingCombatant::PerchReserved);
        }
    }
    EXPECT_GT(feeds, 0);
}

TEST_F(VultureTest, AnotherVulturesDeathSendsItToAttackTwoSecondsLater)
{
    Combatant other(22);
    for (const auto& [type, expected] : {std::pair{3, int{FlyingCombatant::AttackRun}}, std::pair{7, VultureCombatant::Soar}}) {
        other.creatureType = type;
        creature->onCombatantDied(&other);
        EXPECT_EQ(creature->stateDeadline, testClock + 2000);
        EXPECT_EQ(creature->chooseNextState(), expected) << type;
        EXPECT_EQ(creature->pendingDeath, -1);
    }
}

TEST_F(VultureTest, AFeedingVultureSentToRoamOrSoarTakesOffFirst)
{
    for (int state : {int{FlyingCombatant::Roam}, VultureCombatant::Soar}) {
        creature->flightState = FlyingCombatant::Perch;
        creature->flightFlags |= VultureCombatant::OnGround;
        creature->attackAnimation = 965;
        creature->hurtAnimation = 761;
        con->setTravelType(QOMovementCon::WALK, true);
        creature->setFlightState(state);
        EXPECT_EQ(creature->flightState, state);
        EXPECT_EQ(con->getTravelType(), QOMovementCon::FLY);
        EXPECT_EQ(creature->attackAnimation, 821);
        EXPECT_EQ(creature->hurtAnimation, 759);
        EXPECT_FALSE(creature->flightFlags & VultureCombatant::OnGround);
        EXPECT_FLOAT_EQ(creature->stateTimeScale, state == FlyingCombatant::Roam ? 0.5f : 2.0f);
    }
}

class DragonTest : public CreatureWorld<DragonCombatant, DragonMovementController> {
protected:
    void SetUp() override
    {
        CreatureWorld::SetUp();
        creature->flightFlags &= ~FlyingCombatant::HomePending;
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

TEST(SmallFlyerControllers, TheyTurnAtTheBaseRatesUntilTheirDefaultsAreRestored)
{
    auto check = [](auto& flyerCon, float yaw, float pitch, const char* name) {
        EXPECT_FLOAT_EQ(flyerCon.yawRate(), Pi) << name;
        EXPECT_FLOAT_EQ(flyerCon.pitchRate(), Pi) << name;
        flyerCon.restoreTurnRates();
        EXPECT_NEAR(flyerCon.yawRate(), yaw * Pi / 180.0f, 1e-4f) << name;
        EXPECT_NEAR(flyerCon.pitchRate(), pitch * Pi / 180.0f, 1e-4f) << name;
    };
    const bool registering = processTable().isRegistrationEnabled();
    processTable().setRegistrationEnabled(false);
    TestCon<BatMovementController> bat;
    TestCon<ButterflyMovementController> butterfly;
    TestCon<SongbirdMovementController> songbird;
    processTable().setRegistrationEnabled(registering);
    check(bat, 90.0f, 90.0f, "bat");
    check(butterfly, 360.0f, 45.0f, "butterfly");
    check(songbird, 720.0f, 45.0f, "songbird");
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

SpellInfo boltRow;
std::uint32_t clockTime = 0;
std::int32_t clockDay = 0;
int castsOfSpell10 = 0;

class SlasherTest : public CreatureWorld<SlasherCombatant, SlasherMovementController> {
protected:
    void SetUp() override
    {
        boltRow.id = 10;
        boltRow.manaCost = 20;
        boltRow.minDamage = 10;
        boltRow.maxDamage = 20;
        RoamingCombatant::spellRow = [](int spell, CreatureSpellRow& row) {
            if (spell != 10)
                return false;
            row = {boltRow.id, boltRow.targetMode, boltRow.flags, boltRow.minDamage, boltRow.maxDamage,
                   boltRow.manaCost};
            return true;
        };
        RoamingCombatant::worldTime = [](std::uint32_t& time, std::int32_t& day) {
            time = clockTime;
            day = clockDay;
            return true;
        };
        RoamingCombatant::castSpell = [](Item*, int spell, Item*, std::uint32_t, int, int) {
            castsOfSpell10 += spell == 10 ? 1 : 0;
        };
        clockTime = 1000;
        clockDay = 3;
        castsOfSpell10 = 0;
        CreatureWorld::SetUp();
        creature->flightFlags &= ~FlyingCombatant::HomePending;
    }
    void TearDown() override
    {
        CreatureWorld::TearDown();
        RoamingCombatant::spellRow = nullptr;
        RoamingCombatant::worldTime = nullptr;
        RoamingCombatant::castSpell = nullptr;
    }
    void hit(int amount) { npcTable[Creature].hitPoints = static_cast<std::uint16_t>(npcTable[Creature].hitPoints - amount); }
};

TEST_F(SlasherTest, TheOrbAbsorbsBlowsUntilItsChargeIsSpentAndComesBackOnlyThatDay)
{
    ASSERT_TRUE(Item::isLive(creature->orb.get()));
    EXPECT_EQ(npcTable[Creature].maxHitPoints, 530);
    EXPECT_EQ(npcTable[Creature].hitPoints, 530);
    EXPECT_FLOAT_EQ(creature->resistances.get(0), 0.0f);
    hit(10);
    creature->tendOrb();
    EXPECT_EQ(creature->orbCharge, 20);
    EXPECT_EQ(npcTable[Creature].hitPoints, 520);
    hit(25);
    creature->tendOrb();
    // The five points beyond the charge come back; the orb goes with the type's own row.
    EXPECT_EQ(npcTable[Creature].hitPoints, 500);
    EXPECT_FALSE(Item::isLive(creature->orb.get()));
    EXPECT_EQ(creature->orbRespawnTime, 91000u);
    EXPECT_EQ(creature->orbRespawnDay, 3);
    DamageResistances own;
    getDamageResistances(creature->creatureType, own);
    EXPECT_FLOAT_EQ(creature->resistances.get(0), own.get(0));

    clockTime = 50000;
    creature->tendOrb();
    EXPECT_FALSE(Item::isLive(creature->orb.get()));
    clockTime = 95000;
    clockDay = 4;
    creature->tendOrb();
    EXPECT_FALSE(Item::isLive(creature->orb.get())) << "a later day brings no orb";
    clockDay = 3;
    creature->tendOrb();
    EXPECT_TRUE(Item::isLive(creature->orb.get()));
    EXPECT_EQ(creature->orbCharge, SlasherCombatant::OrbCharge);
    EXPECT_EQ(npcTable[Creature].hitPoints, 530);
}

TEST_F(SlasherTest, ABlowThrowsTheOrbByRawDrawsTakenModuloTheirSpan)
{
    ASSERT_TRUE(Item::isLive(creature->orb.get()));
    seedRandom15(77);
    Vector3 offset, drift;
    offset.x = static_cast<float>(random15() % 101 - 50);
    offset.y = static_cast<float>(random15() % 101 - 50);
    offset.z = static_cast<float>(random15() % 101 - 50);
    drift.x = static_cast<float>(random15() % 51 - 25);
    drift.y = static_cast<float>(random15() % 51 - 25);
    drift.z = static_cast<float>(random15() % 51 - 25);
    seedRandom15(77);
    hit(5);
    creature->tendOrb();
    // The step that threw the orb has already moved it on by one drift.
    const Vector3 moved = offset + drift;
    EXPECT_EQ(creature->orbOffset, moved);
    EXPECT_EQ(creature->orbDrift, (drift - moved) * 0.5f);
}

TEST_F(SlasherTest, AWorseSpellIsRankedOnlyByTheOneInSixDraw)
{
    // 10-20 damage for 20 mana ranks 3.75 at 100 mana; 1-1 for 20 ranks 0.25, far below it.
    creature->spellLists[0] = {CreatureSpellRow{10, 0, 0, 10, 20, 20}, CreatureSpellRow{11, 0, 0, 1, 1, 20}};
    for (std::uint32_t seed : {1u, 2u, 5u, 9u, 14u, 23u, 31u, 48u}) {
        seedRandom15(seed);
        const int expected = randomInRange(0, 5) == 0 ? 1 : 0;
        seedRandom15(seed);
        creature->lastChosen[0] = -1;
        EXPECT_EQ(creature->rankSpells(100), expected) << "seed " << seed;
    }
}

TEST_F(SlasherTest, WithoutKnownSpellsItCastsSpellTenOnlyWhileItsManaLasts)
{
    ASSERT_EQ(creature->spellLists[0].size(), 1u);
    EXPECT_EQ(creature->spellLists[0][0].number, 10);
    EXPECT_EQ(creature->spellLists[0][0].manaCost, 20);
    EXPECT_EQ(creature->cheapestMana, 20);
    creature->anchor = WorldPoint(9000, 9000, 0);
    creature->spellCooldown = testClock + 100000;
    seedRandom15(11);
    for (const auto& [mana, swoops] : {std::pair{10, false}, std::pair{30, true}}) {
        npcTable[Creature].mana = static_cast<std::uint16_t>(mana);
        int made = 0;
        for (int attempt = 0; attempt < 12; ++attempt) {
            creature->swoopPoint = Vector3();
            creature->attack();
            made += creature->swoopPoint == Vector3(9000.0f, 9000.0f, 0.0f) ? 1 : 0;
        }
        EXPECT_EQ(made > 0, swoops) << mana;
    }
    creature->target = 0;
    creature->onAnimContact(SlasherCombatant::CastAnimation, 0);
    EXPECT_EQ(castsOfSpell10, 1);
    EXPECT_GE(creature->spellCooldown, testClock + 3000);
    EXPECT_LE(creature->spellCooldown, testClock + 5000);
}

TEST_F(SlasherTest, TheRecordKeepsTimeLeftAndRefusesLaterVersionsAndShortReads)
{
    creature->spellCooldown = testClock + 4000;
    creature->circlingDeadline = testClock + 1500;
    creature->orbCharge = 12;
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(creature->save(file));
    const long size = std::ftell(file);
    testClock += 100000;
    std::rewind(file);
    ASSERT_TRUE(creature->load(file));
    EXPECT_EQ(creature->spellCooldown, testClock + 4000);
    EXPECT_EQ(creature->circlingDeadline, testClock + 1500);
    EXPECT_EQ(creature->orbCharge, 12);
    // Loading destroys the orb made with the combatant; the saved handle named that same orb here,
    // so it no longer names an item and is dropped.
    EXPECT_EQ(creature->orb.get(), nullptr);
    EXPECT_EQ(npcTable[Creature].maxHitPoints, 530);

    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    std::rewind(file);
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    const std::size_t versionAt = Combatant::recordSize;
    for (const auto& [cut, version] : {std::pair{size - 2, 4}, std::pair{size - 6, 3}, std::pair{size, 5}}) {
        std::vector<unsigned char> changed(bytes.begin(), bytes.begin() + cut);
        changed[versionAt] = static_cast<unsigned char>(version);
        std::FILE* part = std::tmpfile();
        ASSERT_NE(part, nullptr);
        std::fwrite(changed.data(), 1, changed.size(), part);
        std::rewind(part);
        EXPECT_FALSE(creature->load(part)) << version;
        std::fclose(part);
    }
    std::fclose(file);
}

class NightGhostTest : public CreatureWorld<NightGhostCombatant, GhostMoveCon> {
protected:
    void SetUp() override
    {
        CreatureWorld::SetUp();
        creature->flightFlags &= ~FlyingCombatant::HomePending;
    }
    void TearDown() override
    {
        weatherSystem.timeOfDay = 0;
        weatherSystem.underground = 0;
        CreatureWorld::TearDown();
    }
};

TEST_F(NightGhostTest, NightIsTheClocksOrIndoors)
{
    for (const auto& [time, indoors, night] : {std::tuple{70000, 0, true}, std::tuple{10000, 0, true},
                                               std::tuple{40000, 0, false}, std::tuple{40000, 1, true}}) {
        weatherSystem.timeOfDay = time;
        weatherSystem.underground = indoors;
        EXPECT_EQ(NightGhostCombatant::isNightTime(), night) << time << " " << indoors;
    }
}

TEST_F(NightGhostTest, ADiveAtATargetOutOfDarknessBreaksOffAtTheOncePerSecondCheck)
{
    weatherSystem.timeOfDay = 40000;
    creature->target = 0;
    creature->headingDeadline = testClock + 100000;
    creature->flightFlags |= FlyingCombatant::Homing;
    creature->nextDarknessCheck = testClock + 500;
    creature->attack();
    EXPECT_TRUE(creature->flightFlags & FlyingCombatant::Homing) << "not yet checked";
    testClock += 500;
    creature->attack();
    EXPECT_FALSE(creature->flightFlags & FlyingCombatant::Homing);
    EXPECT_EQ(creature->nextDarknessCheck, testClock + 1000);
    testClock -= 500;
}

TEST_F(NightGhostTest, TheGlowSwellsForHalfTheFadeAndFadesForTheOtherHalf)
{
    creature->startShowing();
    EXPECT_EQ(creature->fadeLength, 1500u);
    EXPECT_EQ(creature->fadeFlags, NightGhostCombatant::Showing | NightGhostCombatant::Swelling);
    const std::uint32_t start = testClock;
    testClock = start + 751;
    creature->fadeStep();
    EXPECT_EQ(creature->fadeFlags, NightGhostCombatant::Showing | NightGhostCombatant::Fading);
    testClock = start + 751 + 751;
    creature->fadeStep();
    EXPECT_EQ(creature->fadeFlags, 0);
    testClock = start;
}

TEST_F(NightGhostTest, OnlyABlowBelowAQuarterOfItsHealthKnocksItDown)
{
    for (const auto& [left, down] : {std::pair{400, false}, std::pair{100, true}}) {
        creature->flightFlags &= ~NightGhostCombatant::KnockedDown;
        con->setTravelType(QOMovementCon::FLY, true);
        npcTable[Creature].hitPoints = static_cast<std::uint16_t>(left);
        creature->onDamaged(avatar, 0, 5, 0, 0, 0);
        EXPECT_EQ((creature->flightFlags & NightGhostCombatant::KnockedDown) != 0, down) << left;
        EXPECT_EQ(con->getTravelType() == QOMovementCon::WALK, down) << left;
    }
}

TEST_F(NightGhostTest, AGhostDiesOnItsControllerWithoutFalling)
{
    creature->die();
    EXPECT_TRUE(npcTable[Creature].flags & NPCFlag::Dead);
    EXPECT_EQ(con->getTravelType(), QOMovementCon::FLY);
}

} // namespace
