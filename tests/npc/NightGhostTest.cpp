// The night ghost over a fixture world: night by the clock or indoors, its dive out of darkness, its
// glow, its knock-down and its death on its controller.

#include <cmath>
#include <cstdio>
#include <memory>
#include <tuple>

#include <gtest/gtest.h>

#include "creatures/flying/GhostMoveCon.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "creatures/flying/Ghosts.h"
#include "effects/WeatherSystem.h"
#include "tests/npc/CreatureWorld.h"

namespace nightghosttest {

using namespace creatureworld;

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

} // namespace nightghosttest
