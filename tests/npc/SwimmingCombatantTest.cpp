// The swimming base driven step by step over a fixture world: swim and breach alternation, the
// depth band, breaching and diving, the pull home, collision reversals, death in place and the
// controller's record.

#include "creatures/swimming/SwimmingCombatant.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/SaveStream.h"
#include "creatures/Movesys.h"
#include "creatures/swimming/Fish.h"
#include "creatures/swimming/FishControllers.h"
#include "creatures/swimming/SeaSerpent.h"
#include "creatures/swimming/SerpentControllers.h"
#include "creatures/swimming/SwimmingMovementController.h"
#include "npc/CombatantFactory.h"
#include "tests/npc/CreatureWorld.h"

namespace swimmingcombat {

using namespace creatureworld;
constexpr float Pi = 3.14159265358979f;

// A swimmer of a kind that has no roam radius, set as the kinds set theirs when made.
struct UnboundSwimmer : SwimmingCombatant {
    explicit UnboundSwimmer(int npc) : SwimmingCombatant(npc) { roamRadius = 0.0f; }
};

class SwimmingCombatantTest : public CreatureWorld<SwimmingCombatant, SwimmingMovementController> {
protected:
    void SetUp() override
    {
        CreatureWorld::SetUp();
        fish = creature;
        clockAtStart = testClock;
    }
    void TearDown() override
    {
        testClock = clockAtStart;
        CreatureWorld::TearDown();
    }
    // The state's time runs out on the clock and the next step chooses the next state.
    void runOut()
    {
        testClock = std::max(testClock, fish->stateDeadline);
        fish->combatStep(16);
    }
    // At the height with the pitch (degrees, negative down), the lake floor at 100 and its surface
    // at 500 unless given.
    // The swimmer has a heading in hand: a swim picks one when due, which then holds while the
    // clock stands.
    void at(float z, float pitchDegrees, float ground = 100.0f, float water = 500.0f)
    {
        if (!(fish->headingDeadline > testClock))
            fish->swimAround();
        ASSERT_GT(fish->headingDeadline, testClock);
        con->setGround(ground, water);
        con->place(Vector3(2000.0f, 3000.0f, z));
        con->setPitch(pitchDegrees * Pi / 180.0f);
        con->setTargetPitch(pitchDegrees * Pi / 180.0f);
    }
    float targetPitch() const { return signedDegrees(con->getTargetPitch()); }

    SwimmingCombatant* fish = nullptr;
    std::uint32_t clockAtStart = 0;
};

TEST_F(SwimmingCombatantTest, SwimAndBreachAlternate)
{
    for (int seed = 1; seed <= 10; ++seed) {
        seedRandom15(static_cast<std::uint32_t>(seed));
        for (int n = 0; n < 3 && fish->swimState != SwimmingCombatant::Swim; ++n)
            runOut();
        ASSERT_EQ(fish->swimState, SwimmingCombatant::Swim);
        EXPECT_EQ(fish->chooseNextState(), SwimmingCombatant::Breach);
        runOut();
        ASSERT_EQ(fish->swimState, SwimmingCombatant::Breach);
        EXPECT_EQ(fish->chooseNextState(), SwimmingCombatant::Swim);
    }
}

TEST_F(SwimmingCombatantTest, DepthKeepingTurnsBackIntoTheBandOnlyOverGroundAboveZero)
{
    struct Case {
        float z, pitch, ground;
        int low, high; // expected target pitch; low > high: unchanged
    };
    const Case cases[] = {
        {120.0f, -20.0f, 100.0f, 10, 30},  // at the bottom clearance, heading down
        {340.0f, -20.0f, 100.0f, 10, 30},  // below the greatest depth
        {120.0f, 20.0f, 100.0f, 1, 0},     // at the bottom but already climbing
        {490.0f, 0.0f, 100.0f, -30, -10},  // under the surface clearance, level
        {400.0f, -20.0f, 100.0f, 1, 0},    // inside the band
        {490.0f, 0.0f, 0.0f, 1, 0},        // no ground height: the pitch is kept
    };
    for (const Case& c : cases) {
        at(c.z, c.pitch, c.ground);
        fish->swimAround();
        if (c.low > c.high) {
            EXPECT_NEAR(targetPitch(), c.pitch, 1e-3f) << "z " << c.z << " ground " << c.ground;
        } else {
            EXPECT_GE(targetPitch(), static_cast<float>(c.low) - 1e-3f) << "z " << c.z;
            EXPECT_LE(targetPitch(), static_cast<float>(c.high) + 1e-3f) << "z " << c.z;
        }
    }
}

TEST_F(SwimmingCombatantTest, ABreachEndsAtTheSurfaceAndADiveAtTheBottom)
{
    struct Case {
        int state;
        float z, pitch, ground;
        int after;
    };
    const Case cases[] = {
        {SwimmingCombatant::Breach, 490.0f, 10.0f, 100.0f, SwimmingCombatant::Swim},
        {SwimmingCombatant::Breach, 300.0f, 10.0f, 100.0f, SwimmingCombatant::Breach},
        {SwimmingCombatant::Breach, 490.0f, 10.0f, 0.0f, SwimmingCombatant::Breach},
        {SwimmingCombatant::Dive, 120.0f, -10.0f, 100.0f, SwimmingCombatant::Swim},
        {SwimmingCombatant::Dive, 400.0f, -10.0f, 100.0f, SwimmingCombatant::Dive},
        {SwimmingCombatant::Dive, 120.0f, -10.0f, 0.0f, SwimmingCombatant::Dive},
    };
    for (const Case& c : cases) {
        if (c.state == SwimmingCombatant::Breach) {
            // From a swim, the next choice is the breach; its first step runs at once.
            for (int n = 0; n < 3 && fish->swimState != SwimmingCombatant::Swim; ++n)
                runOut();
            ASSERT_EQ(fish->swimState, SwimmingCombatant::Swim);
            at(c.z, c.pitch, c.ground);
            runOut();
        } else {
            // A swimmer never chooses a dive itself: its record, saved in one (the state is the
            // fifth word from the end) with time left in it, stands for one.
            runOut();
            at(c.z, c.pitch, c.ground);
            std::FILE* file = std::tmpfile();
            ASSERT_NE(file, nullptr);
            {
                SaveStreamScope scope(file);
                ASSERT_TRUE(fish->save(file));
                std::fseek(file, -20, SEEK_END);
                const std::int32_t dive = SwimmingCombatant::Dive;
                std::fwrite(&dive, 4, 1, file);
                std::rewind(file);
                ASSERT_TRUE(fish->load(file));
            }
            std::fclose(file);
            ASSERT_EQ(fish->swimState, SwimmingCombatant::Dive);
            fish->combatStep(16);
        }
        EXPECT_EQ(fish->swimState, c.after) << "state " << c.state << " z " << c.z << " ground " << c.ground;
        // Without a shown body no leap plays, so nothing waits for one to end.
        EXPECT_FALSE(fish->swimFlags & SwimmingCombatant::SpecialAnimation);
    }
    // A breach heading down turns up; a dive heading up turns down.
    at(300.0f, -20.0f);
    fish->breach();
    EXPECT_GE(targetPitch(), 10.0f - 1e-3f);
    at(300.0f, 20.0f);
    fish->dive();
    EXPECT_LE(targetPitch(), -10.0f + 1e-3f);
}

TEST_F(SwimmingCombatantTest, BeyondItsRoamRadiusOrWithNoneASwimmerAlwaysTurnsHome)
{
    for (float radius : {1000.0f, 0.0f}) {
        if (radius == 0.0f) {
            // A kind made without a roam radius.
            fish = creature = static_cast<SwimmingCombatant*>(combat.adoptCombatant(new UnboundSwimmer(Creature)));
            fish->initHome();
        }
        ASSERT_EQ(fish->roamRadius, radius);
        for (int seed = 1; seed <= 10; ++seed) {
            seedRandom15(static_cast<std::uint32_t>(seed));
            con->place(fish->home + Vector3(2500.0f, 0.0f, 0.0f));
            con->setYaw(0.0f);
            fish->pickHeading(false);
            EXPECT_NEAR(con->getTargetYaw(), Pi / 2.0f, 1e-3f) << "radius " << radius << " seed " << seed;
        }
    }
}

TEST_F(SwimmingCombatantTest, ACollisionReversesWithASnappedYawOnly)
{
    startStateTime();
    at(300.0f, 0.0f);
    const float pitchRate = con->pitchRate();
    fish->onMoveCollision(0, 0);
    step();
    EXPECT_TRUE(fish->swimFlags & SwimmingCombatant::Recovering);
    EXPECT_FLOAT_EQ(con->yawRate(), SwimmingMovementController::SnapYawRate);
    EXPECT_FLOAT_EQ(con->pitchRate(), pitchRate);
    con->setYaw(con->getTargetYaw()); // the turn reaches its target
    step();
    EXPECT_FALSE(fish->swimFlags & SwimmingCombatant::Recovering);
    EXPECT_FLOAT_EQ(con->yawRate(), Pi);
}

TEST_F(SwimmingCombatantTest, ASwimmerDiesInPlace)
{
    con->setGroundPoses({996});
    fish->die();
    EXPECT_EQ(fish->swimState, SwimmingCombatant::Dead);
    EXPECT_TRUE(npcTable[Creature].flags & NPCFlag::Dead);
    EXPECT_TRUE(con->abilities() & QOMovementCon::NoAnim);
    EXPECT_EQ(con->teleports, 0);
}

TEST(SwimmingMovementController, TheRecordRoundTripsAndAShortReadFails)
{
    const bool registering = processTable().isRegistrationEnabled();
    processTable().setRegistrationEnabled(false);
    SwimmingMovementController loaded, failed, plain;
    // A kind with its own greatest depth and ground pose: the sea serpent's.
    SeaSerpentMovementController saved;
    processTable().setRegistrationEnabled(registering);
    EXPECT_EQ(plain.getTravelType(), QOMovementCon::SWIM);
    EXPECT_TRUE(plain.abilities() & (QOMovementCon::Swim | QOMovementCon::AvoidLand));
    EXPECT_FALSE(plain.abilities() & (QOMovementCon::TreadWater | QOMovementCon::Climb | QOMovementCon::AvoidWater));

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(plain.QOMovementCon::save(file), 1);
    const long base = std::ftell(file);
    std::rewind(file);
    ASSERT_EQ(saved.save(file), 1);
    const long size = std::ftell(file);
    EXPECT_EQ(size - base, 68);
    std::rewind(file);
    ASSERT_EQ(loaded.load(file), 1);
    EXPECT_FLOAT_EQ(loaded.greatestDepth, 500.0f);
    EXPECT_EQ(loaded.groundPoseCount, 1);
    EXPECT_EQ(loaded.groundPoses[0], 996);

    std::vector<unsigned char> bytes(static_cast<std::size_t>(size - 4));
    std::rewind(file);
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::FILE* part = std::tmpfile();
    ASSERT_NE(part, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), part);
    std::rewind(part);
    EXPECT_EQ(failed.load(part), 0);
    std::fclose(part);
    std::fclose(file);
}

TEST(FishFactory, CreatureAndMovementTypesBuildTheFish)
{
    EXPECT_NE(dynamic_cast<FishSchoolCombatant*>(std::unique_ptr<Combatant>(buildCombatant(51, 9)).get()), nullptr);
    EXPECT_NE(dynamic_cast<SmallFishCombatant*>(std::unique_ptr<Combatant>(buildCombatant(31, 9)).get()), nullptr);
    EXPECT_NE(dynamic_cast<PredatoryFishCombatant*>(std::unique_ptr<Combatant>(buildCombatant(32, 9)).get()), nullptr);
    EXPECT_STREQ(movesysClassName(18), "SmallFishMovementController");
    EXPECT_STREQ(movesysClassName(21), "PredatoryFishMovementController");
    EXPECT_STREQ(movesysClassName(23), "FishSchoolMovementController");
}

class SmallFishTest : public CreatureWorld<SmallFishCombatant, SmallFishMovementController> {};

TEST_F(SmallFishTest, ATargetWithinViewSendsItDashingOnTheFastSetUntilNoneIsNear)
{
    creature->target = 0;
    for (const auto& [offset, fast] : {std::pair{100.0f, true}, std::pair{2000.0f, false}, std::pair{600.0f, true}}) {
        con->place(avatar->position() + Vector3(offset, 0.0f, 0.0f));
        const int next = creature->chooseNextState();
        EXPECT_EQ(next == SwimmingCombatant::GroundWander, fast) << offset;
        EXPECT_EQ(con->travelAnimation(QOMovementCon::SWIM, QOMovementCon::FORWARD), fast ? 358 : 359) << offset;
    }
    // Re-chosen every 2 to 4 s, as each choice's time runs out.
    const std::uint32_t start = testClock;
    for (int seed = 1; seed <= 10; ++seed) {
        seedRandom15(static_cast<std::uint32_t>(seed));
        testClock = std::max(testClock, creature->stateDeadline);
        creature->combatStep(16);
        EXPECT_GE(creature->stateDeadline, testClock + 2000);
        EXPECT_LE(creature->stateDeadline, testClock + 4000);
    }
    testClock = start;
}

class PredatoryFishTest : public CreatureWorld<PredatoryFishCombatant, PredatoryFishMovementController> {};

TEST_F(PredatoryFishTest, ItsPitchKeepsTheBaseRateAndOnlyItsYawIsRestored)
{
    EXPECT_FLOAT_EQ(con->pitchRate(), Pi);
    con->setSnapTurning();
    con->restoreTurnRates();
    EXPECT_FLOAT_EQ(con->yawRate(), Pi);
    EXPECT_FLOAT_EQ(con->pitchRate(), Pi);
}

TEST_F(PredatoryFishTest, WithNoTargetNearItAlternatesHuntingAndSwimming)
{
    EXPECT_EQ(creature->swimState, SwimmingCombatant::AttackRun);
    EXPECT_EQ(creature->chooseNextState(), SwimmingCombatant::Swim);
    // Its hunt's time runs out.
    const std::uint32_t start = testClock;
    testClock = std::max(testClock, creature->stateDeadline);
    creature->combatStep(16);
    testClock = start;
    ASSERT_EQ(creature->swimState, SwimmingCombatant::Swim);
    EXPECT_EQ(creature->chooseNextState(), SwimmingCombatant::AttackRun);
}

class SeaSerpentTest : public CreatureWorld<SeaSerpentCombatant, SeaSerpentMovementController> {
protected:
    void SetUp() override
    {
        CreatureWorld::SetUp();
        // A serpent whose record gives it a sight range of 1000.
        npcTable[Creature].sightRange = 1000;
        creature = static_cast<SeaSerpentCombatant*>(combat.adoptCombatant(new SeaSerpentCombatant(Creature)));
        ASSERT_FLOAT_EQ(creature->sightRange, 1000.0f);
        creature->initHome();
    }
};

TEST_F(SeaSerpentTest, TheAvatarComingNearStartsTheRiseAndTheBreathComesNearTheSurface)
{
    const Vector3 avatarPosition = avatarAt();
    for (const auto& [distance, near] : {std::pair{850.0f, true}, std::pair{950.0f, false}}) {
        con->place(avatarPosition + Vector3(distance, 0.0f, 0.0f));
        // With no quarrel with anyone it swims.
        creature->combatStep(16);
        ASSERT_EQ(creature->swimState, SwimmingCombatant::Swim);
        creature->refreshAvatar();
        EXPECT_EQ(creature->chooseNextState(), near ? SeaSerpentCombatant::Rise : int{SwimmingCombatant::Swim}) << distance;
        EXPECT_EQ(creature->avatarInRange, 1) << distance;
    }
    // Near, it rises: the step's own choice.
    con->place(avatarPosition + Vector3(850.0f, 0.0f, 0.0f));
    creature->refreshAvatar();
    creature->setSwimState(creature->chooseNextState());
    ASSERT_EQ(creature->swimState, SeaSerpentCombatant::Rise);
    for (const auto& [z, state] : {std::pair{400.0f, SeaSerpentCombatant::Rise},
                                   std::pair{445.0f, int{SwimmingCombatant::AttackRun}}}) {
        con->setGround(100.0f, 500.0f);
        con->place(Vector3(2000.0f, 3000.0f, z));
        creature->breach();
        EXPECT_EQ(creature->swimState, state) << z;
    }
}

TEST_F(SeaSerpentTest, AfterABreathTheSerpentDivesThenSwims)
{
    creature->combatStep(16);
    ASSERT_EQ(creature->swimState, SwimmingCombatant::Swim);
    creature->onAnimEnd(SeaSerpentCombatant::BreathAnimation);
    EXPECT_EQ(creature->swimState, SeaSerpentCombatant::BreathDone);
    // Each choice is the step's own, made as the last one's time has run out.
    const std::uint32_t start = testClock;
    for (int expected : {int{SwimmingCombatant::Dive}, int{SwimmingCombatant::Swim}}) {
        testClock = std::max(testClock, creature->stateDeadline);
        creature->setSwimState(creature->chooseNextState());
        EXPECT_EQ(creature->swimState, expected);
        EXPECT_GT(creature->stateDeadline, testClock);
    }
    testClock = start;
}

TEST_F(SeaSerpentTest, ASecondBreathWaitsSixSeconds)
{
    creature->onAnimContact(SeaSerpentCombatant::BreathAnimation, 1);
    EXPECT_EQ(creature->breathCooldown, testClock + SeaSerpentCombatant::BreathCooldownMs);
    // A serpent made far off: its anchor comes from its record (the anchor's x and y are the
    // record's eleventh and twelfth words).
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        SaveStreamScope scope(file);
        ASSERT_TRUE(creature->save(file));
        std::fseek(file, 40, SEEK_SET);
        const std::int32_t far[] = {9000, 9000, 0};
        std::fwrite(far, sizeof far, 1, file);
        std::rewind(file);
        ASSERT_TRUE(creature->load(file));
    }
    std::fclose(file);
    ASSERT_EQ(creature->anchor.x, 9000);
    ASSERT_EQ(creature->anchor.y, 9000);
    int swoops = 0;
    seedRandom15(11);
    const Vector3 avatarPosition = avatarAt();
    for (int attempt = 0; attempt < 12; ++attempt) {
        // Near the avatar it rises and, at the surface, takes its attack run.
        con->setGround(100.0f, 500.0f);
        con->place(Vector3(avatarPosition.x + 100.0f, avatarPosition.y, 445.0f));
        creature->refreshAvatar();
        creature->combatStep(16);
        ASSERT_EQ(creature->swimState, SwimmingCombatant::Swim);
        creature->setSwimState(creature->chooseNextState());
        ASSERT_EQ(creature->swimState, SeaSerpentCombatant::Rise);
        creature->breach();
        ASSERT_EQ(creature->swimState, SwimmingCombatant::AttackRun);
        const int before = con->moves;
        creature->attack();
        EXPECT_EQ(creature->swimState, SwimmingCombatant::Swim);
        EXPECT_FALSE(creature->swimFlags & SwimmingCombatant::SpecialAnimation);
        swoops += con->moves - before;
    }
    // One in four attacks in the cooldown swoops toward the far anchor instead.
    EXPECT_GT(swoops, 0);
    EXPECT_LT(swoops, 12);
}

} // namespace
