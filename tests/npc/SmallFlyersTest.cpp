// The small flyers over a fixture world: their factory, the songbird's night on its perch and its
// song at dawn, the dragonfly's darting near its anchor, and the small controllers' turn rates.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include <gtest/gtest.h>

#include "core/ProcessTable.h"
#include "core/Random.h"
#include "core/SaveStream.h"
#include "creatures/flying/SmallFlyerControllers.h"
#include "creatures/flying/Dragon.h"
#include "creatures/flying/SmallFlyers.h"
#include "npc/CombatantFactory.h"
#include "npc/CombatSystem.h"
#include "effects/WeatherSystem.h"
#include "tests/npc/CreatureWorld.h"
#include "tests/npc/SettledFlyer.h"

namespace smallflyerstest {

using namespace creatureworld;
constexpr float Pi = 3.14159265358979f;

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
    creature->setFlightState(FlyingCombatant::Perch);
    ASSERT_EQ(creature->flightState, FlyingCombatant::Perch);
    EXPECT_FLOAT_EQ(creature->stateTimeScale, 4.0f);
    settleFlyerOnPerch(*creature);
    weatherSystem.init();
    const std::uint32_t start = testClock;
    for (const auto& [time, night] : {std::pair{70000, true}, std::pair{3000, true}, std::pair{19800, false},
                                      std::pair{40000, false}}) {
        // The weather's frame at that time of day (150 clock units a game second).
        weatherSystem.update(static_cast<std::uint32_t>(time) * 150u);
        ASSERT_EQ(weatherSystem.timeOfDay, time);
        EXPECT_EQ(SongbirdCombatant::isNight(), night) << time;
        // Its perch and its song wait run out.
        testClock = std::max(creature->stateDeadline, creature->headingDeadline) + 1;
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
        settleFlyerOnPerch(*creature);
    }
    weatherSystem.init();
    testClock = start;
}

class DragonflyTest : public CreatureWorld<DragonflyCombatant, DragonflyMovementController> {};

TEST_F(DragonflyTest, ADragonflyDartsOnlyNearItsAnchor)
{
    for (const auto& [anchorX, darts] : {std::pair{2000, true}, std::pair{9000, false}}) {
        // Its anchor is where it was made (here); one made far off comes from a record (the
        // anchor's x is the record's eleventh word).
        if (anchorX != creature->anchor.x) {
            std::FILE* file = std::tmpfile();
            ASSERT_NE(file, nullptr);
            {
                SaveStreamScope scope(file);
                ASSERT_TRUE(creature->save(file));
                std::fseek(file, 40, SEEK_SET);
                const std::int32_t x = anchorX;
                std::fwrite(&x, 4, 1, file);
                std::rewind(file);
                ASSERT_TRUE(creature->load(file));
            }
            std::fclose(file);
        }
        ASSERT_EQ(creature->anchor.x, anchorX);
        con->moves = 0;
        creature->resetCombatState();
        seedRandom15(3);
        // Each call comes after the longest hover (2.5 s) has run.
        const std::uint32_t start = testClock;
        for (int call = 0; call < 20 && con->moves == 0; ++call) {
            testClock += 2501;
            creature->updateIdle();
            con->setYaw(con->getTargetYaw()); // the turn reaches its target
        }
        testClock = start;
        EXPECT_EQ(con->moves != 0, darts) << "anchor x " << anchorX;
    }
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

} // namespace smallflyerstest
