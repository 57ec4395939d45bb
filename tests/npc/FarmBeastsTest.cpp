// Grazing animals, swans, blorples and chickens driven step by step over a fixture world with an
// injected tick: going home by the distance chance, flight from the side of a blow, the turn
// back after a blocked walk home, the swan's strokes and turns, the blorple's hold flag, the
// chicken's idle choices, and the beasts' travel tables.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CrashBox.h"
#include "creatures/BlorpleMovementController.h"
#include "creatures/ChickenCombatant.h"
#include "creatures/ChickenMovementController.h"
#include "creatures/GiantRatMovementController.h"
#include "creatures/GoatMovementController.h"
#include "creatures/GrazingAnimalCombatant.h"
#include "creatures/SmallRatMovementController.h"
#include "creatures/SwanCombatant.h"
#include "creatures/SwanMovementController.h"
#include "tests/npc/BeastWorld.h"
#include "tests/npc/RandomRolls.h"

namespace farmbeasts {

using beastworld::Radius;
using beastworld::tick;

// Runs animal combatants and their movement controllers one step at a time and checks what they
// ask for. The fixtures supply a beast that records its walks and clips, a controller whose
// command queue can be counted, and a clock, tick, that moves when a test moves it. Random choices
// are either forced with nextRollIs or run over several seeds and checked against bounds. Since no
// real animation or movement runs here, the tests deliver the ends of clips, blocked moves and
// collisions themselves. The blorple has its own fixture, and the last test reads the controllers'
// travel tables directly.
class GrazingAnimalTest : public BeastWorld<GrazingAnimalCombatant, GoatMovementController> {
protected:
    void SetUp() override
    {
        BeastWorld::SetUp();
        // The first step uses up NeedsInit. Taking it here means that the steps in the tests run
        // the state logic and not the set-up.
        beast->combatStep(16);
        ASSERT_FALSE(beast->flags & GrazingAnimalCombatant::NeedsInit);
        beast->homePosition = Vector3(2000.0f, 3000.0f, 0.0f);
        // A million ticks ahead puts the next timed state check beyond the reach of these tests,
        // so a state changes because of what the test does.
        beast->nextStateCheckTime = tick + 1000000;
    }
};

// The bounds fit a chance of about distance / 500: at 250 units near 500 of 1000 draws say go
// home, and from 500 units on all of them do. At distance 0 the chance is small but not zero,
// which is why the lower bound there is 2.
TEST_F(GrazingAnimalTest, GoingHomeIsLikelierTheFartherTheAnimalHasStrayed)
{
    struct Case {
        float distance;
        int low, high; // of 1000 draws
    };
    for (const Case c : {Case{0.0f, 2, 30}, Case{250.0f, 430, 570}, Case{500.0f, 1000, 1000},
                         Case{900.0f, 1000, 1000}}) {
        con->place(Vector3(2000.0f + c.distance, 3000.0f, 0.0f));
        // The same seed for each distance makes the counts repeatable and leaves the distance as
        // the one difference between the cases.
        seedRandom15(3);
        int home = 0;
        for (int n = 0; n < 1000; ++n)
            home += beast->shouldGoHome() ? 1 : 0;
        EXPECT_GE(home, c.low) << c.distance;
        EXPECT_LE(home, c.high) << c.distance;
    }
}

// The side number selects the range of the turn. Side 1 keeps the animal within 30 degrees of its
// heading, side 2 turns it by -60 to -120, side 3 by 60 to 120, and side 0 by at least 150 either
// way. The length of the walk is drawn between 4 and 8 radii.
TEST_F(GrazingAnimalTest, ABlowSendsItRunningAwayFromTheSideItCameFrom)
{
    struct Case {
        int side;
        float low, high; // turn in degrees
    };
    for (const Case c : {Case{1, -30.0f, 30.0f}, Case{2, -120.0f, -60.0f}, Case{3, 60.0f, 120.0f}}) {
        for (std::uint32_t seed = 1; seed <= 10; ++seed) {
            seedRandom15(seed);
            // Walks pile up in the list, so it is emptied for the single entry below to be the
            // answer to this blow.
            beast->walks.clear();
            beast->onDamaged(nullptr, c.side, 1, 0, 0, 0);
            ASSERT_EQ(beast->state, GrazingAnimalCombatant::Flee);
            // Flee lasts for one step: it issues the walk and puts the state back to Graze.
            beast->combatStep(16);
            EXPECT_EQ(beast->state, GrazingAnimalCombatant::Graze) << "back to grazing at once";
            ASSERT_EQ(beast->walks.size(), 1u);
            const float turn = turnTo(beast->walks[0]);
            EXPECT_GE(turn, c.low - 0.01f) << c.side << " seed " << seed;
            EXPECT_LE(turn, c.high + 0.01f) << c.side << " seed " << seed;
            EXPECT_GE(lengthTo(beast->walks[0]), 4.0f * Radius - 0.01f);
            EXPECT_LE(lengthTo(beast->walks[0]), 8.0f * Radius + 0.01f);
        }
    }
    // From the front it turns about.
    beast->walks.clear();
    beast->onDamaged(nullptr, 0, 1, 0, 0, 0);
    beast->combatStep(16);
    ASSERT_EQ(beast->walks.size(), 1u);
    // A turn near 180 degrees can come out with either sign, so its size is compared.
    EXPECT_GE(std::fabs(turnTo(beast->walks[0])), 150.0f - 0.01f);
}

TEST_F(GrazingAnimalTest, WhileGrazingItTakesNoStepAndABlowTakenMeanwhileIsFledAfterwards)
{
    beast->nextGrazeTime = 0;
    // With grazing due, a 0 from the roll between 0 and 2 selects the grazing clip. The collision
    // test below forces a 1 and gets a walk.
    nextRollIs(0, 2, 0);
    beast->combatStep(16);
    ASSERT_EQ(beast->clipIds(), std::vector<int>{GrazingAnimalCombatant::GrazeAnimation});
    ASSERT_TRUE(beast->flags & GrazingAnimalCombatant::Grazing);
    // The blow changes the state at once, but the Grazing flag holds back the step that would act
    // on it. The flight is thus kept and not lost, and it starts once the end of the clip has
    // cleared the flag.
    beast->onDamaged(nullptr, 1, 1, 0, 0, 0);
    EXPECT_EQ(beast->state, GrazingAnimalCombatant::Flee);
    beast->combatStep(16);
    EXPECT_TRUE(beast->walks.empty());
    beast->onAnimEnd(GrazingAnimalCombatant::GrazeAnimation);
    beast->combatStep(16);
    EXPECT_EQ(beast->walks.size(), 1u);

    // A pause whose clip cannot play does not stop the animal for good.
    beast->shown = false;
    beast->nextGrazeTime = 0;
    nextRollIs(0, 2, 0);
    beast->combatStep(16);
    // The flag is cleared by the end of the clip. A clip that did not start has no end, so a flag
    // left set here would block every later step.
    EXPECT_FALSE(beast->flags & GrazingAnimalCombatant::Grazing);
}

TEST_F(GrazingAnimalTest, AWalkHomeThatRunsIntoSomethingTurnsTheNextWalkBack)
{
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        beast->setState(GrazingAnimalCombatant::GoHome);
        // The collision during GoHome is remembered past the return to Graze. It shapes the next
        // grazing walk, which then turns by 130 to 180 degrees and is 2 radii long.
        beast->onMoveCollision(0, 0);
        beast->combatStep(16);
        ASSERT_EQ(beast->state, GrazingAnimalCombatant::Graze);
        beast->walks.clear();
        beast->nextGrazeTime = 0;
        seedRandom15(seed);
        nextRollIs(0, 2, 1);
        beast->combatStep(16);
        ASSERT_EQ(beast->walks.size(), 1u) << seed;
        const float turn = std::fabs(turnTo(beast->walks[0]));
        EXPECT_GE(turn, 130.0f - 0.01f) << seed;
        EXPECT_LE(turn, 180.0f + 0.01f) << seed;
        EXPECT_NEAR(lengthTo(beast->walks[0]), 2.0f * Radius, 0.01f);
    }
}

TEST_F(GrazingAnimalTest, AnUnknownStateIsReportedAndDoesNothing)
{
    std::vector<std::string> lines;
    // The sink writes into a local vector through a reference, so the previous sink has to be back
    // before this test returns.
    const LogSink previous = setLogSink([&lines](const char* text) { lines.emplace_back(text); });
    beast->state = 9;
    beast->combatStep(16);
    setLogSink(previous);
    EXPECT_EQ(lines, std::vector<std::string>{"Bad Goat State!"});
    EXPECT_TRUE(beast->walks.empty());
}

class SwanTest : public BeastWorld<SwanCombatant, SwanMovementController> {};

// The first three blocked strokes each turn the swan by at most 45 degrees, and the fourth by 150
// to 180. After the fourth the count starts again from 0.
TEST_F(SwanTest, FourBlockedStrokesTurnItAboutAndFewerTurnItAside)
{
    for (std::uint32_t seed = 1; seed <= 10; ++seed) {
        seedRandom15(seed);
        for (int block = 1; block <= 4; ++block) {
            // The heading is set again before each block so that the turn is measured from the
            // same yaw.
            con->setYaw(1.0f);
            // A stroke is a step forward on the water; the controller reports it blocked.
            beast->onMoveDone(QOMovementCon::TREADWATER, QOMovementCon::FORWARD, 1);
            const float turn = std::fabs(targetTurn());
            if (block < 4) {
                EXPECT_LE(turn, 45.0f + 0.01f) << "block " << block << " seed " << seed;
            } else {
                EXPECT_GE(turn, 150.0f - 0.01f) << "seed " << seed;
                EXPECT_LE(turn, 180.0f + 0.01f) << "seed " << seed;
            }
        }
        // The next seed relies on this zero: with a count left over, its large turn would come
        // before the fourth block.
        EXPECT_EQ(beast->attackCount, 0);
        EXPECT_EQ(beast->ready, 1);
    }
}

TEST_F(SwanTest, ItStrokesOnlyWhenReadyAndNotTurningAndFleesTheAvatarAlways)
{
    beast->updateIdle();
    EXPECT_EQ(beast->ready, 0);
    // The idle choice may be a queued stroke or a clip, so the two are added together. One action
    // in total is right whichever was drawn.
    const int acted = con->queuedCount() + static_cast<int>(beast->clips.size());
    EXPECT_EQ(acted, 1);
    beast->updateIdle();
    EXPECT_EQ(con->queuedCount() + static_cast<int>(beast->clips.size()), acted) << "waits for the end";

    beast->ready = 1;
    con->setStateBits(QOMovementCon::Turning, true);
    beast->updateIdle();
    EXPECT_EQ(con->queuedCount() + static_cast<int>(beast->clips.size()), acted) << "no stroke while turning";

    // The Turning bit is still set here. Fleeing ignores both that bit and the ready flag, so two
    // idle steps queue two strokes.
    beast->distances[0] = 63.0f;
    const int queued = con->queuedCount();
    beast->updateIdle();
    beast->updateIdle();
    EXPECT_EQ(con->queuedCount(), queued + 2) << "a fleeing stroke on every idle step";

    // The idle clips carry the contact and end callbacks.
    beast->distances[0] = 1000.0f;
    con->setStateBits(QOMovementCon::Turning, false);
    // Emptying the queue first lets the zero count below show that the clip was chosen in place of
    // a stroke.
    con->resetCommands(true);
    beast->ready = 1;
    nextRollIs(0, 9, 0);
    beast->updateIdle();
    ASSERT_EQ(beast->clips.size(), 1u);
    EXPECT_EQ(con->queuedCount(), 0);
    EXPECT_EQ(beast->clips[0].callbacks[CallbackContact].index, 13);
    EXPECT_EQ(beast->clips[0].callbacks[CallbackAnimEnd].index, 15);
}

// A blorple whose steps always succeed, one stride ahead.
struct HeldBlorple : creatureworld::TestCon<BlorpleMovementController> {
    void bindItem(Item* item) { item_ = ItemHandle(item); }
    // A started step leaves two traces, the Moving bit and a changed position. The test can
    // therefore tell a refused start from one that went nowhere.
    bool startStep(int) override
    {
        state_ |= Moving;
        cylinderPos_.y += strideDist_;
        return true;
    }
    void setPosition(const Vector3& point, bool, bool) override { place(point); }
};

class BlorpleTest : public NpcWorld {
protected:
    void SetUp() override
    {
        NpcWorld::SetUp();
        ASSERT_TRUE(placeNpc(beastworld::Beast, 2000, 3000, 0));
        npcs->onMapLoaded(*map);
        // The controller belongs to the fixture's unique_ptr, so it is built with registration off
        // to stay out of the process table. The earlier setting is then put back.
        const bool registering = processTable().isRegistrationEnabled();
        processTable().setRegistrationEnabled(false);
        con = std::make_unique<HeldBlorple>();
        processTable().setRegistrationEnabled(registering);
        con->bindItem(getNpcItem(beastworld::Beast));
        con->setCylinder(10.0f, 10.0f);
        con->place(Vector3(2000.0f, 3000.0f, 0.0f));
        BlorpleMovementController::storyFlag = [](int flag) { return flag == 751 ? hold : 0; };
    }
    void TearDown() override
    {
        // The hook is static and would stay in place for later tests, so it is cleared. The
        // controller then goes before the world that holds its item.
        BlorpleMovementController::storyFlag = nullptr;
        con.reset();
        NpcWorld::TearDown();
    }
    // Static so that the hook, a lambda that captures nothing, can read it.
    static inline int hold = 0;
    std::unique_ptr<HeldBlorple> con;
};

TEST_F(BlorpleTest, ItNeverStartsAMoveWhileFlag751IsSet)
{
    hold = 1;
    for (int n = 0; n < 3; ++n) {
        // The command itself is accepted while the flag is set. What the flag holds back is the
        // start of the step.
        ASSERT_TRUE(con->moveForward(-1, 0));
        con->startNextCommand();
        EXPECT_FALSE(con->state() & QOMovementCon::Moving);
        EXPECT_EQ(con->getPositionRef(), Vector3(2000.0f, 3000.0f, 0.0f));
    }
    EXPECT_EQ(con->getTravelType(), QOMovementCon::FLY);
    EXPECT_FALSE(con->abilities() & QOMovementCon::Dive) << "set to FLY without the pitch it brings";
    hold = 0;
    ASSERT_TRUE(con->moveForward(-1, 0));
    con->startNextCommand();
    EXPECT_TRUE(con->state() & QOMovementCon::Moving) << "free again once the flag is clear";
}

class ChickenTest : public BeastWorld<ChickenCombatant, ChickenMovementController> {};

// The chicken flees at 60 units without waiting for ready, which stays 0 throughout, so three idle
// steps queue three moves.
TEST_F(ChickenTest, TheAvatarWithin64UnitsMakesItFleeOnEveryIdleStep)
{
    beast->distances[0] = 60.0f;
    for (int n = 1; n <= 3; ++n) {
        beast->updateIdle();
        EXPECT_EQ(con->queuedCount(), n);
        EXPECT_EQ(beast->ready, 0);
    }
}

TEST_F(ChickenTest, EachIdleChoicePecksTurnsOrFlapsAndThenWaits)
{
    int pecks = 0, turns = 0, flaps = 0;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        seedRandom15(seed);
        beast->resetCombatState();
        beast->clips.clear();
        con->setYaw(0.5f);
        // Yaw and target yaw start out equal, so any difference after the idle step is the turn it
        // chose.
        con->setTargetYaw(0.5f, -1, false);
        beast->updateIdle();
        ASSERT_EQ(beast->ready, 0);
        ASSERT_GE(beast->waitLength, 1000u);
        ASSERT_LE(beast->waitLength, 4000u);
        // A turn plays no clip, so an empty list identifies it. The other two choices are told
        // apart by their animation.
        if (beast->clips.empty()) {
            ++turns;
            EXPECT_LE(std::fabs(targetTurn()), 90.0f + 0.01f);
        } else if (beast->clips[0].animationId == ChickenCombatant::PeckAnimation) {
            ++pecks;
            EXPECT_EQ(beast->idleAnimation, ChickenCombatant::PeckAnimation);
        } else {
            ++flaps;
            EXPECT_EQ(beast->clips[0].animationId, ChickenCombatant::FlapAnimation);
            EXPECT_FLOAT_EQ(beast->clips[0].speed, 2.0f);
        }
        // Nothing carries the turn out here, so the Turning bit is cleared by hand. Otherwise it
        // could keep the chicken from becoming ready.
        con->setStateBits(QOMovementCon::Turning, false);
        const std::uint32_t wait = beast->waitLength;
        // The wait ends when more than its length has passed. With a wait of 1000, the chicken
        // still waits at 1000 and is ready at 1001.
        tick += wait;
        beast->updateIdle();
        EXPECT_EQ(beast->ready, 0) << "still waiting at the wait's length";
        tick += 1;
        beast->updateIdle();
        EXPECT_EQ(beast->ready, 1);
        EXPECT_EQ(beast->waitLength, 0u);
    }
    // The 40 seeds have to reach each of the three choices, or the checks in that branch would not
    // have run.
    EXPECT_GT(pecks, 0);
    EXPECT_GT(turns, 0);
    EXPECT_GT(flaps, 0);
    EXPECT_EQ(con->queuedCount(), 0) << "it never walks off by itself";
}

} // namespace

namespace farmbeasts {

TEST(BeastControllers, TravelTablesGiveTheMissingFixupEntriesNoAnimation)
{
    using Q = QOMovementCon;
    // These controllers live on the stack, so they must not enter the process table, which would
    // keep pointers to them after the test.
    processTable().setRegistrationEnabled(false);
    GiantRatMovementController giantRat;
    SmallRatMovementController smallRat;
    GoatMovementController goat;
    SwanMovementController swan;
    ChickenMovementController chicken;
    processTable().setRegistrationEnabled(true);
    struct Case {
        QOMovementCon* controller;
        int travel, movement;
        std::int32_t animation;
    };
    const Case cases[] = {
        {&giantRat, Q::RUN, Q::FIXUP, -1},      {&giantRat, Q::WALK, Q::FORWARD, 366},
        {&smallRat, Q::WALK, Q::FIXUP, 787},    {&smallRat, Q::RUN, Q::FIXUP, -1},
        {&smallRat, Q::RUN, Q::MOVETO, 770},    {&goat, Q::WALK, Q::FIXUP, -1},
        {&goat, Q::WALK, Q::IDLE, 342},         {&swan, Q::TREADWATER, Q::FIXUP, -1},
        {&swan, Q::TREADWATER, Q::DIVE, 1101},  {&chicken, Q::WALK, Q::FIXUP, -1},
        {&chicken, Q::WALK, Q::IDLE, 1093},
    };
    for (const Case& c : cases) {
        // The animation table is filled by this call, and -1 in it stands for no animation. The
        // small rat shows that entries belong to a travel type: its FIXUP is 787 when walking and
        // -1 when running.
        c.controller->setDefaultTravelAnimations();
        EXPECT_EQ(c.controller->travelAnimation(c.travel, c.movement), c.animation)
            << c.controller->getName() << " travel " << c.travel << " movement " << c.movement;
    }
}

} // namespace
