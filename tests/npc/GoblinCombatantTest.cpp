// The goblin's state machine as tables: the next state from each state by distance, sight and
// counters, the entry of each state, the charge and circle moves that end, the wait on an
// injected tick, and its record and controller sets.

#include "creatures/humanoid/GoblinCombatant.h"

#include <algorithm>
#include <cstdio>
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

std::uint32_t tick = 0;

// A goblin whose decision keeps its target, with the target's distance and its sight set by the
// test.
struct TestGoblin : GoblinCombatant {
    using GoblinCombatant::GoblinCombatant;
    bool decideAction(bool, bool) override { return target != -1; }
    bool canSee(int) const override { return sees; }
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
        goblin->target = Foe;
        tick = 1000;
        GoblinCombatant::tickCount = [] { return tick; };
    }
    void TearDown() override
    {
        GoblinCombatant::tickCount = nullptr;
        // The wanders' walks.
        processTable().killAll();
        combat.reset();
        NpcWorld::TearDown();
    }

    CombatSystem combat;
    TestGoblin* goblin = nullptr;
};

TEST_F(GoblinCombatantTest, TheNextStateFollowsItsTableByDistanceSightAndCounters)
{
    using G = GoblinCombatant;
    struct Case {
        const char* name;
        std::int32_t state, previous;
        float distance;
        bool sees;
        std::int32_t backOffs, strafes, jabs, crouches;
        std::int32_t next;
        std::int32_t backOffsAfter, strafesAfter, jabsAfter;
    };
    const Case cases[] = {
        {"idle, foe in range and seen", G::Idle, G::Idle, 500, true, 0, 0, 0, 0, G::Charge, 0, 0, 0},
        {"wander, foe seen in range", G::Wander, G::Idle, 639, true, 0, 0, 0, 0, G::Charge, 0, 0, 0},
        {"crouching on", G::Crouch, G::Idle, 2000, false, 0, 0, 0, 3, G::Crouch, 0, 0, 0},
        {"notice, foe in reach", G::Notice, G::Idle, 70, true, 0, 0, 0, 0, G::Attack, 0, 0, 0},
        {"notice, foe in range", G::Notice, G::Idle, 300, true, 0, 0, 0, 0, G::Charge, 0, 0, 0},
        {"notice, foe unseen", G::Notice, G::Idle, 300, false, 0, 0, 0, 0, G::Wander, 0, 0, 0},
        {"charge ends in reach", G::Charge, G::Idle, 60, true, 0, 0, 0, 0, G::Attack, 0, 0, 0},
        {"circle, in reach", G::Circle, G::Charge, 60, true, 2, 2, 0, 0, G::Attack, 0, 0, 0},
        {"circle, backing off", G::Circle, G::Charge, 200, true, 2, 2, 0, 0, G::Circle, 1, 2, 0},
        {"circle, strafing", G::Circle, G::Charge, 200, true, 0, 2, 0, 0, G::Circle, 0, 1, 0},
        {"circle, done", G::Circle, G::Charge, 256, true, 0, 0, 0, 0, G::Charge, 0, 0, 0},
        {"circle, far", G::Circle, G::Charge, 257, true, 2, 2, 0, 0, G::Charge, 2, 2, 0},
        {"attack after idling", G::Attack, G::Idle, 60, true, 0, 0, 2, 0, G::Wander, 0, 0, 0},
        {"attack, foe gone off", G::Attack, G::Circle, 100, true, 0, 0, 2, 0, G::Charge, 0, 0, 0},
        {"fifth attack in a row", G::Attack, G::Attack, 60, true, 0, 0, 3, 0, G::LeapBack, 0, 0, 0},
        {"leap, out of range", G::LeapBack, G::Attack, 641, true, 0, 0, 0, 0, G::Wander, 0, 0, 0},
        {"leap, in reach", G::LeapBack, G::Attack, 50, true, 0, 0, 0, 0, G::Attack, 0, 0, 0},
        {"return to idle", G::ReturnToIdle, G::Idle, 50, true, 0, 0, 0, 0, G::Idle, 0, 0, 0},
        {"dead", G::Dead, G::Attack, 50, true, 0, 0, 0, 0, G::Dead, 0, 0, 0},
    };
    for (const Case& c : cases) {
        goblin->state = c.state;
        goblin->previousState = c.previous;
        goblin->distance = c.distance;
        goblin->sees = c.sees;
        goblin->backOffs = c.backOffs;
        goblin->strafes = c.strafes;
        goblin->jabs = c.jabs;
        goblin->crouches = c.crouches;
        EXPECT_EQ(goblin->decideNextState(), c.next) << c.name;
        EXPECT_EQ(goblin->nextState, c.next) << c.name;
        EXPECT_EQ(goblin->backOffs, c.backOffsAfter) << c.name;
        EXPECT_EQ(goblin->strafes, c.strafesAfter) << c.name;
        EXPECT_EQ(goblin->jabs, c.jabsAfter) << c.name;
    }
    EXPECT_EQ(GoblinMovementController::walkSet[QOMovementCon::IDLE], GoblinMovementController::StandingIdle);
}

TEST_F(GoblinCombatantTest, RandomChoicesStayWithinTheirStates)
{
    using G = GoblinCombatant;
    for (std::uint32_t seed = 1; seed < 60; ++seed) {
        seedRandom15(seed);
        goblin->state = G::Idle;
        goblin->sees = false;
        const std::int32_t idle = goblin->decideNextState();
        EXPECT_TRUE(idle == G::Idle || idle == G::Wander || idle == G::Crouch) << seed;
        if (idle == G::Crouch) {
            EXPECT_GE(goblin->crouches, 2);
            EXPECT_LE(goblin->crouches, 5);
        }
        goblin->state = G::Attack;
        goblin->previousState = G::Circle;
        goblin->sees = true;
        goblin->distance = 50;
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
    nextRollIs(0, 2, 0);
    goblin->state = G::Crouch;
    goblin->crouches = 1;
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
        goblin->state = G::Charge;
        goblin->backOffs = goblin->strafes = 0;
        goblin->moveDone = 0;
        goblin->onMoveDone(0, c.movement, 1);
        EXPECT_EQ(goblin->moveDone, 1);
        goblin->combatStep(16);
        EXPECT_EQ(goblin->state, c.state) << c.movement;
        EXPECT_EQ(goblin->backOffs, c.backOffs) << c.movement;
        EXPECT_EQ(goblin->strafes, c.strafes) << c.movement;
        EXPECT_EQ(goblin->moveFinished, 0);
    }

    // Entering idle waits 500 to 800 ms of ticks (a fidget may also play until its end comes).
    goblin->state = G::ReturnToIdle;
    goblin->animationDone = goblin->moveDone = goblin->waitDone = 1;
    goblin->combatStep(16);
    ASSERT_EQ(goblin->state, G::Idle);
    EXPECT_EQ(goblin->waitDone, 0);
    EXPECT_GE(goblin->waitTime, 500);
    EXPECT_LE(goblin->waitTime, 800);
    goblin->onAnimEnd(goblin->currentAnimation);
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
    goblin->state = G::Crouch;
    goblin->crouches = 3;
    std::FILE* file = std::tmpfile();
    ASSERT_TRUE(goblin->save(file));
    std::rewind(file);
    TestGoblin copy(Goblin);
    copy.resetCombatState();
    ASSERT_TRUE(copy.load(file));
    std::fclose(file);
    ASSERT_EQ(copy.state, G::Crouch);
    copy.target = Foe;
    EXPECT_NE(copy.decideNextState(), G::Crouch) << "the crouch count is not saved: none is left";

    tick = 0xffffff00u;
    goblin->state = G::ReturnToIdle;
    goblin->animationDone = goblin->moveDone = goblin->waitDone = 1;
    goblin->combatStep(16);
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
    for (std::int32_t state : {G::Idle, G::Wander, G::Crouch, G::Charge, G::Circle}) {
        goblin->state = state;
        goblin->target = -1;
        goblin->animationDone = goblin->moveDone = goblin->waitDone = 1;
        goblin->moveFinished = 0;
        goblin->previousState = -1;
        goblin->combatStep(16);
        if (state <= G::Crouch) {
            EXPECT_EQ(goblin->previousState, -1) << "stops in state " << state;
        } else {
            EXPECT_EQ(goblin->previousState, state) << "chooses on from state " << state;
        }
    }
}

TEST_F(GoblinCombatantTest, OnlyTheJabStrikesAndItsRecordRoundTrips)
{
    std::vector<int> kinds;
    HumanoidCombatant::setStrikes([](Combatant&, int kind) { return kind == GoblinCombatant::JabStrikeKind; },
                                  [](Combatant&, Item*, int) { ADD_FAILURE() << "a weapon strike"; return false; });
    goblin->onAnimContact(GoblinCombatant::JabAnimation, 999);
    goblin->onAnimContact(213, 1);
    goblin->onAnimContact(GoblinCombatant::JabAnimation, 1);
    HumanoidCombatant::setStrikes(nullptr, nullptr);

    goblin->state = GoblinCombatant::Circle;
    goblin->previousState = GoblinCombatant::Charge;
    goblin->nextState = GoblinCombatant::Attack;
    goblin->range = 333.0f;
    std::FILE* file = std::tmpfile();
    ASSERT_TRUE(goblin->save(file));
    std::rewind(file);
    GoblinCombatant copy(Goblin);
    ASSERT_TRUE(copy.load(file));
    EXPECT_EQ(copy.state, GoblinCombatant::Circle);
    EXPECT_EQ(copy.previousState, GoblinCombatant::Charge);
    EXPECT_EQ(copy.nextState, GoblinCombatant::Attack);
    EXPECT_FLOAT_EQ(copy.range, 333.0f);
    std::fseek(file, -20, SEEK_END);
    const std::int32_t later = 2;
    std::fwrite(&later, 4, 1, file);
    std::rewind(file);
    EXPECT_FALSE(copy.load(file));
    std::fclose(file);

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
    npcTable[Goblin].creatureType = 14;
    goblin->creatureType = 14;
    goblin->distance = 300.0f;
    goblin->engaged = 1;
    combat.update(16);
    setLogSink(previous);
    const std::string expected = "creature: GoblinCombatant NPC 50 state 0 -> 4";
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end());
    processTable().killAll();
}

TEST(GoblinMovementControllerTest, ItsSharedSetsIdlesAndFactoryRows)
{
    initProcessTable();
    processTable().setRegistrationEnabled(false);
    GoblinMovementController controller;
    processTable().setRegistrationEnabled(true);
    controller.setGoblinIdle(GoblinMovementController::CrouchingIdle);
    using Q = QOMovementCon;
    EXPECT_EQ(controller.travelAnimation(Q::WALK, Q::IDLE), 491);
    EXPECT_EQ(controller.travelAnimation(Q::RUN, Q::IDLE), 491);
    EXPECT_EQ(controller.travelAnimation(Q::WALK, Q::FIXUP), 491);
    EXPECT_EQ(controller.travelAnimation(Q::RUN, Q::FIXUP), -1) << "the run set has no FIXUP clip";
    EXPECT_EQ(controller.travelAnimation(Q::RUN, Q::FORWARD), 173);
    EXPECT_EQ(controller.travelAnimation(Q::WALK, Q::JUMPING), 208);
    controller.setGoblinIdle(GoblinMovementController::StandingIdle);
    EXPECT_TRUE(controller.abilities() & Q::AvoidWater);
    EXPECT_FLOAT_EQ(controller.stepHeight(), 42.0f);

    std::unique_ptr<Combatant> built(buildCombatant(14, 9));
    EXPECT_NE(dynamic_cast<GoblinCombatant*>(built.get()), nullptr);
    EXPECT_STREQ(movesysClassName(3), "GoblinMovementController");
    EXPECT_TRUE(isMovementControllerProcType(GoblinMovementController::ProcType));
}

} // namespace
