// The lake shore's creatures in the running game: a game started on the shore marker sees the
// songbirds leave their perches, the fish school change state and the butterflies move on screen;
// on the ridge of map 2 the dragon perches and roars from its clips.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TestPaths.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/ScreenshotPicture.h"
#include "tools/SampleWorld.h"

namespace {

struct Spot {
    double x = 0.0;
    double y = 0.0;
};

// The centre of the butterflies' orange wing pixels on screen, if any show.
std::optional<Spot> wingCentre(const Picture& p)
{
    double sx = 0.0, sy = 0.0;
    int count = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const auto c = p.at(x, y);
            if (c[0] > 150 && c[2] < 90 && c[0] - c[1] > 50) {
                sx += x;
                sy += y;
                ++count;
            }
        }
    if (count < 5)
        return std::nullopt;
    return Spot{sx / count, sy / count};
}

// Each swimmer of the sample world starts in water between the bed and the surface, and the sea
// serpent's lake holds its 500-unit band clear of the bed.
TEST(AirWaterGame, TheSwimmersStartInWaterDeepEnoughForThem)
{
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    struct Kind {
        int creatureType;
        int leastDepth;
    };
    // The serpent: its 500-unit band above its clearance of the bed, with room to turn.
    const Kind kinds[] = {{45, 600}, {51, 100}};
    int swimmers = 0;
    for (const SampleNpcs::Npc& npc : world.npcs)
        for (const Kind& kind : kinds) {
            if (npc.creatureType != kind.creatureType)
                continue;
            ++swimmers;
            const auto map = std::find_if(world.maps.begin(), world.maps.end(),
                                          [&](const SampleWorld::Map& m) { return m.number == npc.map; });
            ASSERT_NE(map, world.maps.end()) << npc.name;
            const int bed = map->heightAt(npc.x / 128.0, npc.y / 128.0);
            EXPECT_GE(map->waterHeight - bed, kind.leastDepth) << npc.name;
            EXPECT_GT(npc.z, bed) << npc.name;
            EXPECT_LT(npc.z, map->waterHeight) << npc.name;
        }
    EXPECT_EQ(swimmers, 2);
}

TEST(AirWaterGame, OnTheLakeShoreBirdsPerchAndTakeOffAndTheFishSchoolSwims)
{
    testsupport::TempDir game, lockFolder;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    // Midday: a songbird keeps its perch through the night.
    setenv("Q7_TEST_INSTANCE_DIR", lockFolder.path().c_str(), 1);
    std::string output;
    ASSERT_EQ(testsupport::makeStartSlotAt(game, 1200, 3, 1, 2006, output), 0) << output;

    // A screenshot once the creatures have started, one when a songbird that took a perch at the
    // start leaves it again (the player character standing near startles it), then one at each of
    // the butterflies' next changes of state (setting off for the perch by the rock, or leaving it),
    // when one is near that perch, rather than at steps of the game's clock.
    std::string script = "0 wait creature: FishSchoolCombatant\n"
                         "0 screenshot\n"
                         "0 seen creature: SongbirdCombatant NPC 103 state 1 -> 0\n"
                         "0 screenshot\n";
    constexpr int butterflyShots = 3;
    for (int shot = 0; shot < butterflyShots; ++shot)
        script += "0 wait creature: ButterflyCombatant\n0 screenshot\n";
    script += "0 quit\n";
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, "[Game]\r\nGame Rasterizer=2\r\n", script, log), 0) << log;

    EXPECT_NE(log.find("creature: SongbirdCombatant NPC 103 state 0 -> 1"), std::string::npos)
        << "the songbird never took a perch\n"
        << log;
    EXPECT_NE(log.find("creature: SongbirdCombatant NPC 103 state 1 -> 0"), std::string::npos) << log;
    EXPECT_NE(log.find("creature: FishSchoolCombatant NPC 110 state"), std::string::npos) << log;
    // The creatures' clips come from the archive as written: none is missing its archive or malformed.
    EXPECT_EQ(log.find("Animation "), std::string::npos) << log;

    std::vector<Spot> wings;
    for (int shot = 0; shot < butterflyShots + 2; ++shot) {
        Picture picture;
        ASSERT_TRUE(picture.read(game.file("q7-" + std::to_string(shot) + ".tga"))) << "screenshot " << shot << "\n"
                                                                                    << log;
        if (const std::optional<Spot> at = wingCentre(picture))
            wings.push_back(*at);
    }
    ASSERT_GE(wings.size(), 2u) << "the butterflies by the rock are not in view";
    double farthest = 0.0;
    for (const Spot& at : wings)
        farthest = std::max(farthest, std::hypot(at.x - wings.front().x, at.y - wings.front().y));
    EXPECT_GT(farthest, 4.0) << "the butterflies did not move on screen";
}

// On map 2 the dragon lands on its perch (the landing clip's end perches it) and, with the player
// character in view on the battle ground below, watches and roars: the roar's fire comes from the
// roar clip's contact marker. saveEvery, when given, saves and loads the game that often
// (Q7_SAVE_EVERY).
void dragonPerchesWatchesAndRoars(const char* saveEvery)
{
    testsupport::TempDir game, lockFolder;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    setenv("Q7_TEST_INSTANCE_DIR", lockFolder.path().c_str(), 1);
    std::string output;
    ASSERT_EQ(testsupport::makeStartSlot(game.path(), 3, 2, 2005, output), 0) << output;

    const std::string watching = "creature: DragonCombatant NPC 149 state 1 -> 10";
    const std::string roar = "world effect 1001 variant";
    const testsupport::ScopedEnvironment saves("Q7_SAVE_EVERY", saveEvery);
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, "[Game]\r\nGame Rasterizer=2\r\n",
                                       "0 wait " + watching + "\n0 seen " + roar + "\n0 quit\n", log),
              0)
        << log;
    const std::size_t watched = log.find(watching);
    ASSERT_NE(watched, std::string::npos) << log;
    EXPECT_NE(log.find(roar, watched), std::string::npos) << log;
}

TEST(AirWaterGame, OnTheRidgeTheDragonPerchesWatchesAndRoars)
{
    dragonPerchesWatchesAndRoars(nullptr);
}

// Loads every tenth of a second: each leaves the dragon on its perch with its perched clip, so its
// first step after the load still turns to watching the player character.
TEST(AirWaterGame, OnTheRidgeTheDragonWatchesAndRoarsThroughLoadsEveryTenthOfASecond)
{
    dragonPerchesWatchesAndRoars("100");
}

} // namespace
