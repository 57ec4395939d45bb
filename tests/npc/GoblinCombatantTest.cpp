// The goblin's state machine as tables: the next state from each state by distance, sight and
// counters, the entry of each state, the charge and circle moves that end, the wait on an
// injected tick, and its record and controller sets.

#include "creatures/humanoid/GoblinCombatant.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "creatures/Movesys.h"
#include "creatures/humanoid/GoblinMovementController.h"
#include "npc/CombatSystem.h"
#include "npc/CombatantFactory.h"
#include "npc/NPCRecord.h"
#include "tests/npc/NpcWorld.h"
#include "tests/npc/RandomRolls.h"

namespace goblincombat {

constexpr int Goblin = 50;
constexpr int Foe = 51;

// The clock the goblin reads through GoblinCombatant::tickCount; it moves when a test or
// finishState() adds to it. Unsigned, so it wraps past 0xffffffff to small values.
std::uint32_t tick = 0;

// A goblin whose decision keeps its target, with the target's distance and its sight set by the
// test.
struct TestGoblin : GoblinCombatant {
    using GoblinCombatant::GoblinCombatant;
    // Answers from target alone, so setting target to -1 is all a test needs to make the decision
    // fail.
    bool decideAction(bool, bool) override { return target != -1; }
    bool canSee(int) const override { return sees; }
    // Inclusive: a foe exactly at a limit counts as within it. The distance is the test's number
    // and has nothing to do with where the two bodies were placed.
    bool isTargetWithin(float d) override { return target != -1 && distance <= d; }
    float distance = 1000.0f;
    bool sees = true;
};

class GoblinCombatantTest : public NpcWorld {
protected:
    void SetUp() override
    {
        NpcWorld::SetUp();
        ASSERT_TRUE(placeNpc(Goblin, 2000, 3000, 0));
        ASSERT_TRUE(placeNpc(Foe, 2000, 3300, 0));
        npcs->onMapLoaded(*map);
        for (int npc : {Goblin, Foe}) {
            npcTable[npc].hitPoints = npcTable[npc].maxHitPoints = 500;
            npcTable[npc].creatureType = 14;
        }
        npcs->liveItem(Foe)->setTag(7);
        goblin = static_cast<TestGoblin*>(combat.adoptCombatant(new TestGoblin(Goblin)));
        combat.adoptCombatant(new Combatant(Foe));
        goblin->resetCombatState();
        // Set after the reset and not again by fresh(), so every route relies on the target
        // outliving resetCombatState().
        goblin->target = Foe;
        tick = 1000;
        // The hook is static and takes a lambda without captures, which is why tick lives at
        // namespace scope and is set back to 1000 for each test.
        GoblinCombatant::tickCount = [] { return tick; };
    }
    void TearDown() override
    {
        // The hook is shared by all goblins, so it must not stay pointed at this test's clock.
        GoblinCombatant::tickCount = nullptr;
        // The wanders' walks.
        processTable().killAll();
        // The fixture's members are destroyed only after TearDown() returns, so the combatants are
        // dropped by hand while the world they stand in still exists. The goblin pointer is not to
        // be used after this.
        combat.reset();
        NpcWorld::TearDown();
    }

public:
    // Ends what the goblin is doing: its clip, its move (cut short) and its wait on the tick.
    void finishState()
    {
        if (!goblin->animationDone)
            goblin->onAnimEnd(goblin->currentAnimation);
        // The last argument 0 says the move was cut short; finishMove() passes 1, which is what
        // turns a charge into circling.
        if (!goblin->moveDone)
            goblin->onMoveDone(0, QOMovementCon::LEFT, 0);
        if (!goblin->waitDone) {
            // One tick more than the wait, because a wait of exactly waitTime is not yet over. The
            // step that follows notices this; the choice of the next state is left to the caller.
            tick += static_cast<std::uint32_t>(goblin->waitTime) + 1;
            goblin->combatStep(16);
        }
    }
    // Finishes the state and lets the goblin choose its next one with its foe at distance, seen or
    // not; rolls pin the draws the choice makes, in order.
    void choose(float distance, bool sees, std::initializer_list<std::array<int, 3>> rolls = {})
    {
        // Must come first: it may run a step of its own, and that step should neither see the new
        // distance and sight nor use up the pinned rolls.
        finishState();
        goblin->distance = distance;
        goblin->sees = sees;
        // Each triple is the lowest value, the highest value and the result wanted, so {2, 5, 3}
        // makes a draw from 2 to 5 give 3.
        if (rolls.size() != 0)
            nextRollsAre(rolls);
        goblin->combatStep(16);
    }
    // The move the goblin makes runs to its end.
    void finishMove(int movement)
    {
        goblin->onMoveDone(0, movement, 1);
        goblin->combatStep(16);
    }

    // The ways into its states, each from a goblin newly in combat: idle, wandering, crouching
    // three more times, charging, circling (backing off twice and strafing twice: the charge ran its
    // course), attacking after circling, attacking for the fifth time in a row and leaping back after
    // it, and noticing its foe after the leap.
    void fresh() { goblin->resetCombatState(); }
    void wandering()
    {
        fresh();
        // An unseen foe leaves the choice to chance: 1 out of 0 to 14 misses the crouch that 0
        // would give, then 0 out of 0 to 1 picks wandering where 1 would pick idling.
        choose(2000, false, {{0, 14, 1}, {0, 1, 0}});
    }
    void crouching()
    {
        fresh();
        // The 0 picks the crouch, and the second draw becomes the crouch count, here 3.
        choose(2000, false, {{0, 14, 0}, {2, 5, 3}});
    }
    void charging()
    {
        fresh();
        choose(500, true);
    }
    void circling()
    {
        charging();
        // The finished forward move gives two back-offs and two strafes. It changes state but
        // leaves previousState alone, so the table expects Idle, not Charge, before this circling.
        finishMove(QOMovementCon::FORWARD);
    }
    void attacking()
    {
        circling();
        // 60 is in reach: the table attacks at 60 and 70 and charges at 100.
        choose(60, true);
    }
    void attackingOnAndOn()
    {
        attacking();
        // The draw of 1 keeps it attacking where it might circle instead. One attack and four
        // repeats leave jabs at 3, from which the next choice in reach is the leap back.
        for (int n = 0; n < 4; ++n)
            choose(60, true, {{0, 2, 1}});
    }
    void leapingBack()
    {
        attackingOnAndOn();
        choose(60, true);
    }
    void noticing()
    {
        leapingBack();
        choose(300, true, {{0, 1, 0}});
    }

    CombatSystem combat;
    TestGoblin* goblin = nullptr;
};

TEST_F(GoblinCombatantTest, TheNextStateFollowsItsTableByDistanceSightAndCounters)
{
    using G = GoblinCombatant;
    using T = GoblinCombatantTest;
    struct Case {
        const char* name;
        // Null for the two rows reached by the lambdas below, since a lambda cannot be a member
        // pointer; the loop then tells them apart by strafes, 2 for backed off and anything else
        // for done.
        void (T::*route)();
        std::int32_t state, previous;
        float distance;
        bool sees;
        // What the route must have left before the decision. A crouches of 0 means the count is
        // not checked.
        std::int32_t backOffs, strafes, jabs, crouches;
        std::int32_t next;
        std::int32_t backOffsAfter, strafesAfter, jabsAfter;
    };
    // The circling with fewer moves left: backed off twice, then strafed twice more.
    auto circlingBackedOff = [this] {
        // At 200 the foe is out of reach but within 256, so each choice spends one back-off, 2 to
        // 1 to 0, before any strafe is touched.
        circling();
        choose(200, true);
        choose(200, true);
    };
    auto circlingDone = [this, circlingBackedOff] {
        circlingBackedOff();
        choose(200, true);
        choose(200, true);
    };
    // The distances sit on both sides of the limits: 639 and 641 around the range of 640, 256 and
    // 257 around the circling distance. At 257 the goblin charges with its counters still at 2 and
    // 2; at 256 it charges only because both have run down to 0.
    const Case cases[] = {
        {"idle, foe in range and seen", &T::fresh, G::Idle, G::Idle, 500, true, 0, 0, 0, 0, G::Charge, 0, 0, 0},
        {"wander, foe seen in range", &T::wandering, G::Wander, G::Idle, 639, true, 0, 0, 0, 0, G::Charge, 0, 0, 0},
        {"crouching on", &T::crouching, G::Crouch, G::Idle, 2000, false, 0, 0, 0, 3, G::Crouch, 0, 0, 0},
        {"notice, foe in reach", &T::noticing, G::Notice, G::LeapBack, 70, true, 0, 0, 0, 0, G::Attack, 0, 0, 0},
        {"notice, foe in range", &T::noticing, G::Notice, G::LeapBack, 300, true, 0, 0, 0, 0, G::Charge, 0, 0, 0},
        {"notice, foe unseen", &T::noticing, G::Notice, G::LeapBack, 300, false, 0, 0, 0, 0, G::Wander, 0, 0, 0},
        {"charge ends in reach", &T::charging, G::Charge, G::Idle, 60, true, 0, 0, 0, 0, G::Attack, 0, 0, 0},
        {"circle, in reach", &T::circling, G::Circle, G::Idle, 60, true, 2, 2, 0, 0, G::Attack, 0, 0, 0},
        {"circle, backing off", &T::circling, G::Circle, G::Idle, 200, true, 2, 2, 0, 0, G::Circle, 1, 2, 0},
        {"circle, strafing", nullptr, G::Circle, G::Circle, 200, true, 0, 2, 0, 0, G::Circle, 0, 1, 0},
        {"circle, done", nullptr, G::Circle, G::Circle, 256, true, 0, 0, 0, 0, G::Charge, 0, 0, 0},
        {"circle, far", &T::circling, G::Circle, G::Idle, 257, true, 2, 2, 0, 0, G::Charge, 2, 2, 0},
        {"attack, foe gone off", &T::attackingOnAndOn, G::Attack, G::Attack, 100, true, 0, 0, 3, 0, G::Charge, 0, 0, 0},
        {"fifth attack in a row", &T::attackingOnAndOn, G::Attack, G::Attack, 60, true, 0, 0, 3, 0, G::LeapBack, 0, 0, 0},
        {"leap, out of range", &T::leapingBack, G::LeapBack, G::Attack, 641, true, 0, 0, 0, 0, G::Wander, 0, 0, 0},
        {"leap, in reach", &T::leapingBack, G::LeapBack, G::Attack, 50, true, 0, 0, 0, 0, G::Attack, 0, 0, 0},
    };
    // Every route begins with fresh(), so no row depends on the one before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.route)
            (this->*c.route)();
        else if (c.strafes == 2)
            circlingBackedOff();
        else
            circlingDone();
        // A wrong start would make the decision below meaningless, so these checks end the test
        // instead of going on.
        ASSERT_EQ(goblin->state, c.state);
        ASSERT_EQ(goblin->previousState, c.previous);
        ASSERT_EQ(goblin->backOffs, c.backOffs);
        ASSERT_EQ(goblin->strafes, c.strafes);
        ASSERT_EQ(goblin->jabs, c.jabs);
        if (c.crouches != 0) {
            ASSERT_EQ(goblin->crouches, c.crouches);
        }
        finishState();
        goblin->distance = c.distance;
        goblin->sees = c.sees;
        // Called directly, not through combatStep(), so the result is seen before the entry of the
        // chosen state can change the counters.
        EXPECT_EQ(goblin->decideNextState(), c.next);
        EXPECT_EQ(goblin->nextState, c.next);
        EXPECT_EQ(goblin->backOffs, c.backOffsAfter);
        EXPECT_EQ(goblin->strafes, c.strafesAfter);
        EXPECT_EQ(goblin->jabs, c.jabsAfter);
    }
    // A goblin back to idling stands up; a dead one stays dead.
    crouching();
    // Each crouch spends one of the count, 3 to 2 to 1; the choice made at 1 is the one that
    // leaves the crouch, with 1 out of 0 to 2 giving wandering.
    while (goblin->crouches > 1)
        choose(2000, false);
    choose(2000, false, {{0, 2, 1}});
    ASSERT_EQ(goblin->state, G::Wander);
    // The idle clip sits in a walk set shared by all goblins. Leaving the crouch to wander does
    // not restore it; entering idle does, as the next choice shows.
    EXPECT_EQ(GoblinMovementController::walkSet[QOMovementCon::IDLE], GoblinMovementController::CrouchingIdle);
    choose(2000, false, {{0, 14, 1}, {0, 1, 1}});
    ASSERT_EQ(goblin->state, G::Idle);
    EXPECT_EQ(GoblinMovementController::walkSet[QOMovementCon::IDLE], GoblinMovementController::StandingIdle);
    goblin->die();
    EXPECT_EQ(goblin->decideNextState(), G::Dead);
}

TEST_F(GoblinCombatantTest, RandomChoicesStayWithinTheirStates)
{
    using G = GoblinCombatant;
    for (std::uint32_t seed = 1; seed < 60; ++seed) {
        fresh();
        // Must be set again on each pass, because attacking() leaves the foe seen and a seen foe
        // in range would be charged without a draw.
        goblin->sees = false;
        seedRandom15(seed);
        const std::int32_t idle = goblin->decideNextState();
        EXPECT_TRUE(idle == G::Idle || idle == G::Wander || idle == G::Crouch) << seed;
        if (idle == G::Crouch) {
            EXPECT_GE(goblin->crouches, 2);
            EXPECT_LE(goblin->crouches, 5);
        }
        attacking();
        // An attack that follows circling is the first of its row, the case in which the goblin
        // may either jab again or go back to circling.
        ASSERT_EQ(goblin->previousState, G::Circle);
        finishState();
        goblin->distance = 50;
        goblin->sees = true;
        // Seeded after the route, whose own choices may draw and so move the generator on.
        seedRandom15(seed);
        const std::int32_t jab = goblin->decideNextState();
        EXPECT_TRUE(jab == G::Attack || jab == G::Circle) << seed;
        if (jab == G::Circle) {
            EXPECT_GE(goblin->strafes, 3);
            EXPECT_LE(goblin->strafes, 7);
            EXPECT_GE(goblin->backOffs, 1);
            EXPECT_LE(goblin->backOffs, 2);
        }
    }
    // A crouch that runs out: wander, or (one in three) leap back.
    crouching();
    while (goblin->crouches > 1) {
        choose(2000, false);
        ASSERT_EQ(goblin->state, G::Crouch);
    }
    finishState();
    // 0 is the one result of three that leaps back; 1 would wander.
    nextRollIs(0, 2, 0);
    EXPECT_EQ(goblin->decideNextState(), G::LeapBack);
}

TEST_F(GoblinCombatantTest, FinishedMovesTurnIntoCirclingAndTheWaitRunsOnTheTick)
{
    using G = GoblinCombatant;
    struct Case {
        int movement;
        std::int32_t state, backOffs, strafes;
    };
    for (const Case& c : {Case{QOMovementCon::FORWARD, G::Circle, 2, 2}, Case{QOMovementCon::BACKWARD, G::Circle, 0, 2},
                          Case{QOMovementCon::LEFT, G::Wander, 0, 0}}) {
        charging();
        ASSERT_EQ(goblin->state, G::Charge);
        ASSERT_EQ(goblin->moveDone, 0);
        // This only marks the move as done; the state changes in the step after it, which also
        // clears moveFinished so that the same move is not acted on twice.
        goblin->onMoveDone(0, c.movement, 1);
        EXPECT_EQ(goblin->moveDone, 1);
        goblin->combatStep(16);
        EXPECT_EQ(goblin->state, c.state) << c.movement;
        EXPECT_EQ(goblin->backOffs, c.backOffs) << c.movement;
        EXPECT_EQ(goblin->strafes, c.strafes) << c.movement;
        EXPECT_EQ(goblin->moveFinished, 0);
    }

    // Entering idle waits 500 to 800 ms of ticks (a fidget may also play until its end comes).
    fresh();
    choose(2000, false, {{0, 14, 1}, {0, 1, 1}});
    ASSERT_EQ(goblin->state, G::Idle);
    ASSERT_EQ(goblin->previousState, G::Idle);
    EXPECT_EQ(goblin->waitDone, 0);
    EXPECT_GE(goblin->waitTime, 500);
    EXPECT_LE(goblin->waitTime, 800);
    // Ends a fidget if one was started, so that the wait alone is left to hold the goblin.
    goblin->onAnimEnd(goblin->currentAnimation);
    // With a wait of 500 begun at tick 1000, the step at 1500 still waits and the one at 1501 is
    // done.
    tick += static_cast<std::uint32_t>(goblin->waitTime);
    goblin->combatStep(16);
    EXPECT_EQ(goblin->waitDone, 0) << "exactly the wait is not past it";
    tick += 1;
    goblin->combatStep(16);
    EXPECT_EQ(goblin->waitDone, 1);
}

TEST_F(GoblinCombatantTest, AGoblinLoadedWhileCrouchingStopsAndAWaitRunsOutAcrossTheTickWrap)
{
    using G = GoblinCombatant;
    crouching();
    ASSERT_EQ(goblin->state, G::Crouch);
    ASSERT_EQ(goblin->crouches, 3);
    std::FILE* file = std::tmpfile();
    ASSERT_TRUE(goblin->save(file));
    std::rewind(file);
    TestGoblin copy(Goblin);
    // Gives the copy the counters of a goblin newly in combat, which the load does not fill in for
    // crouches.
    copy.resetCombatState();
    ASSERT_TRUE(copy.load(file));
    std::fclose(file);
    ASSERT_EQ(copy.state, G::Crouch);
    copy.target = Foe;
    EXPECT_NE(copy.decideNextState(), G::Crouch) << "the crouch count is not saved: none is left";

    // 256 ms before the wrap, while an idle wait lasts at least 500. A wait of 500 begun here ends
    // at tick 245, where the unsigned difference from the start is still 501.
    tick = 0xffffff00u;
    fresh();
    choose(2000, false, {{0, 14, 1}, {0, 1, 1}});
    ASSERT_EQ(goblin->state, G::Idle);
    goblin->onAnimEnd(goblin->currentAnimation);
    ASSERT_EQ(goblin->waitDone, 0);
    tick += static_cast<std::uint32_t>(goblin->waitTime) + 1; // past the wrap
    goblin->combatStep(16);
    EXPECT_EQ(goblin->waitDone, 1);
}

TEST_F(GoblinCombatantTest, WithoutATargetOnlyIdlingWanderingOrCrouchingGoblinsStop)
{
    using G = GoblinCombatant;
    using T = GoblinCombatantTest;
    // Each state is left with draws that would change it: an idle or wandering goblin would crouch,
    // one crouching for the last time would wander, a charging or circling one charges on its own.
    auto lastCrouch = [this] {
        crouching();
        while (goblin->crouches > 1)
            choose(2000, false);
    };
    struct Case {
        std::int32_t state;
        void (T::*route)();
    };
    for (const Case& c : {Case{G::Idle, &T::fresh}, Case{G::Wander, &T::wandering}, Case{G::Crouch, nullptr},
                          Case{G::Charge, &T::charging}, Case{G::Circle, &T::circling}}) {
        if (c.route)
            (this->*c.route)();
        else
            lastCrouch();
        ASSERT_EQ(goblin->state, c.state);
        finishState();
        goblin->target = -1;
        // Pinned after finishState(), so that they are there for the step being tested.
        nextRollsAre({{0, 14, 0}, {2, 5, 2}});
        if (c.state == G::Crouch)
            nextRollIs(0, 2, 1);
        goblin->combatStep(16);
        // Relies on the order of the state values: Idle and Wander come before Crouch, Charge and
        // Circle after it.
        if (c.state <= G::Crouch) {
            EXPECT_EQ(goblin->state, c.state) << "stops in state " << c.state;
        } else {
            EXPECT_NE(goblin->state, c.state) << "chooses on from state " << c.state;
            EXPECT_EQ(goblin->previousState, c.state) << "chooses on from state " << c.state;
        }
        // The next route needs a target to get anywhere, and fresh() does not give one back.
        goblin->target = Foe;
    }
}

TEST_F(GoblinCombatantTest, OnlyTheJabStrikesAndItsRecordRoundTrips)
{
    std::vector<int> kinds;
    // The second hook fails the test if any of the three contacts below reaches it as a weapon
    // strike.
    HumanoidCombatant::setStrikes([](Combatant&, int kind) { return kind == GoblinCombatant::JabStrikeKind; },
                                  [](Combatant&, Item*, int) { ADD_FAILURE() << "a weapon strike"; return false; });
    goblin->onAnimContact(GoblinCombatant::JabAnimation, 999);
    goblin->onAnimContact(213, 1);
    goblin->onAnimContact(GoblinCombatant::JabAnimation, 1);
    // The hooks are static and would otherwise stay in place for later tests.
    HumanoidCombatant::setStrikes(nullptr, nullptr);

    // Circling (a charge ran its course) after it chose to charge a foe that stepped off as it
    // attacked; its sight is 333.
    npcTable[Goblin].sightRange = 333;
    attacking();
    ASSERT_FLOAT_EQ(goblin->range, 333.0f);
    choose(100, true);
    ASSERT_EQ(goblin->state, GoblinCombatant::Charge);
    finishMove(QOMovementCon::FORWARD);
    ASSERT_EQ(goblin->state, GoblinCombatant::Circle);
    std::FILE* file = std::tmpfile();
    ASSERT_TRUE(goblin->save(file));
    std::rewind(file);
    GoblinCombatant copy(Goblin);
    ASSERT_TRUE(copy.load(file));
    EXPECT_EQ(copy.state, GoblinCombatant::Circle);
    EXPECT_EQ(copy.previousState, GoblinCombatant::Attack);
    // The finished charge changed state alone, so the record still holds the choice made before
    // it: from Attack, on to Charge.
    EXPECT_EQ(copy.nextState, GoblinCombatant::Charge);
    EXPECT_FLOAT_EQ(copy.range, 333.0f);
    // The record's version stands 20 bytes before its end, so fields added after it move this
    // offset. The seek is also what allows a write to follow the reads on the same stream.
    std::fseek(file, -20, SEEK_END);
    const std::int32_t later = 2;
    std::fwrite(&later, 4, 1, file);
    std::rewind(file);
    EXPECT_FALSE(copy.load(file));
    std::fclose(file);

    // Without a sight range the goblin falls back on 640. The 900 below shows that this is a
    // default and not an upper limit.
    npcTable[Goblin].sightRange = 0;
    goblin->resetCombatState();
    EXPECT_FLOAT_EQ(goblin->range, 640.0f);
    npcTable[Goblin].sightRange = 900;
    goblin->resetCombatState();
    EXPECT_FLOAT_EQ(goblin->range, 900.0f);
}

TEST_F(GoblinCombatantTest, EachChangeOfStateIsLoggedWithTheClassAndNpc)
{
    std::vector<std::string> lines;
    const LogSink previous = setLogSink([&lines](const char* text) { lines.emplace_back(text); });
    goblin->distance = 300.0f;
    // Updates the foe as well, so the line is searched for among all those logged. With the foe
    // seen at 300, the goblin goes from Idle, 0, to Charge, 4.
    combat.update(16);
    // The sink holds a reference to lines, so it is replaced before that goes out of scope.
    setLogSink(previous);
    const std::string expected = "creature: GoblinCombatant NPC 50 state 0 -> 4";
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end());
    processTable().killAll();
}

TEST(GoblinMovementControllerTest, ItsSharedSetsIdlesAndFactoryRows)
{
    initProcessTable();
    // Keeps the controller, which lives on the stack, out of the process table, so the table holds
    // no pointer to it once the test ends.
    processTable().setRegistrationEnabled(false);
    GoblinMovementController controller;
    processTable().setRegistrationEnabled(true);
    controller.setGoblinIdle(GoblinMovementController::CrouchingIdle);
    using Q = QOMovementCon;
    // Both gaits take the idle clip just set, and so does the walk's FIXUP; -1 stands for no clip.
    EXPECT_EQ(controller.travelAnimation(Q::WALK, Q::IDLE), 491);
    EXPECT_EQ(controller.travelAnimation(Q::RUN, Q::IDLE), 491);
    EXPECT_EQ(controller.travelAnimation(Q::WALK, Q::FIXUP), 491);
    EXPECT_EQ(controller.travelAnimation(Q::RUN, Q::FIXUP), -1) << "the run set has no FIXUP clip";
    EXPECT_EQ(controller.travelAnimation(Q::RUN, Q::FORWARD), 173);
    EXPECT_EQ(controller.travelAnimation(Q::WALK, Q::JUMPING), 208);
    // Puts the shared set back to standing for whatever test runs next.
    controller.setGoblinIdle(GoblinMovementController::StandingIdle);
    EXPECT_TRUE(controller.abilities() & Q::AvoidWater);
    EXPECT_FLOAT_EQ(controller.stepHeight(), 42.0f);

    // 14 is the creature type the fixture gives its goblin; the pointer owns what the factory
    // built.
    std::unique_ptr<Combatant> built(buildCombatant(14, 9));
    EXPECT_NE(dynamic_cast<GoblinCombatant*>(built.get()), nullptr);
    EXPECT_STREQ(movesysClassName(3), "GoblinMovementController");
    EXPECT_TRUE(isMovementControllerProcType(GoblinMovementController::ProcType));
}

} // namespace
