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
        previousWeatherWorld = WeatherWorld::install(&weatherWorld);
        weatherSystem.init();
        clockAtStart = testClock;
    }
    void TearDown() override
    {
        testClock = clockAtStart;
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
    std::uint32_t clockAtStart = 0;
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
    // A ghost hostile from birth, with a stranger nearer than the avatar.
    constexpr int Stranger = 21;
    ASSERT_TRUE(placeNpc(Stranger, 2000, 2995, 0));
    npcs->onMapLoaded(*map);
    npcs->liveItem(Stranger)->setTag(7);
    npcTable[Stranger].hitPoints = npcTable[Stranger].maxHitPoints = 500;
    combat.adoptCombatant(new Combatant(Stranger));
    npcTable[Creature].flags |= NPCFlag::Hostile | NPCFlag::BornHostile;
    npcTable[Creature].sightRange = 1000;
    // Its attack frames turn it to new headings until every second one dives at the target; a
    // dive that began with a check in its own frame is broken off at once, so the frames go on to
    // one that began between checks.
    for (int frame = 0; frame < 2000 && !(creature->flightFlags & FlyingCombatant::Homing); ++frame) {
        testClock += 16;
        creature->attack();
    }
    ASSERT_TRUE(creature->flightFlags & FlyingCombatant::Homing);
    ASSERT_EQ(creature->target, Stranger);
    const std::uint32_t check = creature->nextDarknessCheck;
    ASSERT_GT(check, testClock);
    ASSERT_GT(creature->headingDeadline, check);
    testClock = check - 1;
    creature->attack();
    EXPECT_TRUE(creature->flightFlags & FlyingCombatant::Homing) << "not yet checked";
    testClock = check;
    creature->attack();
    EXPECT_FALSE(creature->flightFlags & FlyingCombatant::Homing);
    EXPECT_EQ(creature->nextDarknessCheck, testClock + 1000);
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
