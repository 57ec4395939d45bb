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
#include "tests/support/NullWeatherWorld.h"

namespace nightghosttest {

using namespace creatureworld;

// The game around the weather: a map with sky or (indoors) one without, in play.
struct GhostWeatherWorld : NullWeatherWorld {
    int terrainFlags() override { return indoors ? 1 : 0; }
    int gameMode() override { return 1; }
    bool indoors = false;
};

class NightGhostTest : public CreatureWorld<NightGhostCombatant, GhostMoveCon> {
protected:
    void SetUp() override
    {
        CreatureWorld::SetUp();
        creature->flightFlags &= ~FlyingCombatant::HomePending;
        previousWeatherWorld = WeatherWorld::install(&weatherWorld);
        weatherSystem.init();
    }
    void TearDown() override
    {
        weatherSystem.init();
        WeatherWorld::install(previousWeatherWorld);
        CreatureWorld::TearDown();
    }
    // The weather's frame at the time of day (game seconds), on a map with sky or indoors.
    void weatherAt(std::int32_t time, bool indoors = false)
    {
        weatherWorld.indoors = indoors;
        weatherSystem.update(static_cast<std::uint32_t>(time) * 150u);
        ASSERT_EQ(weatherSystem.timeOfDay, time);
        ASSERT_EQ(weatherSystem.underground != 0, indoors);
    }

    GhostWeatherWorld weatherWorld;
    WeatherWorld* previousWeatherWorld = nullptr;
};

TEST_F(NightGhostTest, NightIsTheClocksOrIndoors)
{
    for (const auto& [time, indoors, night] : {std::tuple{70000, 0, true}, std::tuple{10000, 0, true},
                                               std::tuple{40000, 0, false}, std::tuple{40000, 1, true}}) {
        weatherAt(time, indoors != 0);
        EXPECT_EQ(NightGhostCombatant::isNightTime(), night) << time << " " << indoors;
    }
}

TEST_F(NightGhostTest, ADiveAtATargetOutOfDarknessBreaksOffAtTheOncePerSecondCheck)
{
    weatherAt(40000);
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
    // A blow at 400 of 500 leaves it flying; one at 100 brings it down.
    for (const auto& [left, down] : {std::pair{400, false}, std::pair{100, true}}) {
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
