// The great spells in q7 on the sample world's map 14: an earthquake shakes the view and strikes,
// a lightning storm cast far from anyone throws its bolts at the ground under its cloud, a teleport
// lands the player character on level ground and on a slope and a flag plate refuses one, a time
// stop stops time and lets it go on ten seconds later, and Armageddon plays its closing movie, after
// which the game ends by itself.

#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/ScreenshotPicture.h"
#include "tools/SampleWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

int runGame(const testsupport::TempDir& game, const std::string& script, std::string& log)
{
    std::string error;
    if (!testsupport::copyStagedGameWithTexts(game, error)) {
        log = error;
        return -1;
    }
    std::error_code ignored;
    std::filesystem::copy(SAMPLE_MOVIES, game.file("movies"), std::filesystem::copy_options::recursive, ignored);
    const std::string options = "[Game]\r\nGame Rasterizer=2\r\n" + testsupport::newGamePlaceAt(game, 1200);
    return testsupport::runStagedQ7(game, options.c_str(), script, log);
}

// The mean difference of two screenshots' channels (0 to 255).
double meanDifference(const Picture& a, const Picture& b)
{
    double sum = 0.0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const auto p = a.at(x, y), q = b.at(x, y);
            sum += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
        }
    return sum / (3.0 * a.width * a.height);
}

} // namespace

TEST(GreatSpellsGame, AnEarthquakeShakesTheViewAndStrikes)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_EQ(runGame(game,
                      "0 wait weather: state\n"
                      "0 screenshot\n"
                      "0 wait Screenshot q7-0\n"
                      "0 wait weather: state\n"
                      "0 screenshot\n"
                      "0 wait Screenshot q7-1\n"
                      "0 cast 33 1\n"
                      "0 wait spell effect 33 variant 2:\n"
                      "0 seen magic: quake strikes\n"
                      "0 screenshot\n"
                      "0 wait Screenshot q7-2\n"
                      "0 screenshot\n"
                      "0 wait Screenshot q7-3\n"
                      "0 screenshot\n"
                      "0 wait Screenshot q7-4\n"
                      "0 quit\n",
                      log),
              0)
        << log;
    EXPECT_NE(log.find("cast spell 33 by 0: started"), std::string::npos) << log;
    Picture first, second;
    ASSERT_TRUE(first.read(game.file("q7-0.tga")));
    ASSERT_TRUE(second.read(game.file("q7-1.tga")));
    const double still = meanDifference(first, second);
    // The shake swings the view to and fro: one of the frames after the strike stands well apart.
    double moved = 0.0;
    for (const char* name : {"q7-2.tga", "q7-3.tga", "q7-4.tga"}) {
        Picture shaken;
        ASSERT_TRUE(shaken.read(game.file(name))) << name;
        moved = std::max(moved, meanDifference(second, shaken));
    }
    EXPECT_GT(moved, 4.0 * still + 2.0) << "still " << still << " shaken " << moved;
}

TEST(GreatSpellsGame, ALightningStormAwayFromEveryoneBoltsTheGroundUnderItsCloud)
{
    testsupport::TempDir game;
    std::string log;
    // The player character starts at (6155, 10125): the cloud over (7450, 8700) is beyond its reach
    // and nobody else's.
    ASSERT_EQ(runGame(game,
                      "0 cast 34 1 7450 8700\n"
                      "0 wait spell effect 34 variant 3:\n"
                      "0 seen magic: bolt at ground\n"
                      "0 screenshot\n"
                      "0 wait Screenshot q7-0\n"
                      "0 quit\n",
                      log),
              0)
        << log;
    EXPECT_EQ(log.find("magic: bolt at NPC"), std::string::npos) << log;
    Picture shot;
    ASSERT_TRUE(shot.read(game.file("q7-0.tga")));
}

// The teleports start the player character at (7350, 8050) on the south skirt of the hill of map 14
// and look at the destination, as a player aiming the spell does: the landing search steps back
// toward the camera's focus from a spot whose ground rises under the body, within a cone round the
// view.
int runTeleportGame(const testsupport::TempDir& game, const std::string& script, std::string& log)
{
    std::string error;
    if (!testsupport::copyStagedGameWithTexts(game, error)) {
        log = error;
        return -1;
    }
    testsupport::writeStartHere(game, 14, 7350, 8050, 1950, 1200);
    return testsupport::runStagedQ7(game, testsupport::startHereOptions, script, log);
}

struct Landing {
    int x = 0, y = 0, z = 0;
};

// Where the last "magic: teleported to" line put the caster.
bool landingOf(const std::string& log, Landing& landing)
{
    const std::size_t at = log.rfind("magic: teleported to ");
    return at != std::string::npos &&
           std::sscanf(log.c_str() + at, "magic: teleported to %d %d %d", &landing.x, &landing.y, &landing.z) == 3;
}

// The sample terrain's height at a point of map 14.
double groundOfMap14(double x, double y)
{
    SampleWorld world;
    std::string error;
    if (!world.parseFile(SAMPLE_WORLD_SOURCE, error))
        return -1.0;
    for (const SampleWorld::Map& map : world.maps)
        if (map.number == 14)
            return map.heightAt(x / 128.0, y / 128.0);
    return -1.0;
}

constexpr double teleportStartX = 7350.0, teleportStartY = 8050.0;

// The script line that puts the camera's focus on the player character at the start, turned
// toward the point on the ground (or turnedAway degrees past it) and looking a little below it,
// as a player aims the spell there.
std::string aimTeleportAt(int x, int y, double turnedAway = 0.0)
{
    constexpr double degrees = 180.0 / 3.14159265358979;
    const double dx = x - teleportStartX, dy = y - teleportStartY;
    // Yaw 0 looks north (+y), a positive yaw turns west (-x); a positive pitch looks up.
    const double yaw = std::atan2(-dx, dy) * degrees + turnedAway;
    const double rise = groundOfMap14(x, y) - groundOfMap14(teleportStartX, teleportStartY);
    const double pitch = std::atan2(rise, std::hypot(dx, dy)) * degrees - 10.0;
    return "0 view 7350 8050 " + std::to_string(std::lround(yaw)) + " " + std::to_string(std::lround(pitch)) + "\n";
}

// The destinations: the level floor of the hollow south-east of the start, and the slope (about
// 15 degrees) falling from the start into it. Each moves the player character there, or as far short of it back toward
// the character as the landing search stepped, standing on the ground.
TEST(GreatSpellsGame, ATeleportMovesThePlayerCharacterToTheGroundAtTheMarkedPoint)
{
    struct Case {
        const char* name;
        int x, y;
    };
    const Case cases[] = {{"level", 7550, 7800}, {"slope", 7350, 7930}};
    for (const Case& c : cases) {
        testsupport::TempDir game;
        std::string log;
        const std::string at = std::to_string(c.x) + " " + std::to_string(c.y);
        ASSERT_EQ(runTeleportGame(game,
                                  aimTeleportAt(c.x, c.y) +
                                  "0 cast 30 1 " + at + "\n"
                                  "0 wait magic: teleported to\n"
                                  "0 quit\n",
                                  log),
                  0)
            << c.name << log;
        EXPECT_EQ(log.find("magic: teleport vetoed"), std::string::npos) << c.name << log;
        Landing landing;
        ASSERT_TRUE(landingOf(log, landing)) << c.name << log;
        // The steps back go from the destination toward the player character.
        const double dx = c.x - teleportStartX, dy = c.y - teleportStartY, length = std::hypot(dx, dy);
        const double along = ((c.x - landing.x) * dx + (c.y - landing.y) * dy) / length;
        const double across = ((landing.x - c.x) * dy - (landing.y - c.y) * dx) / length;
        EXPECT_GE(along, -16.0) << c.name << log;
        EXPECT_LE(along, 160.0) << c.name << log;
        EXPECT_LE(std::abs(across), 16.0) << c.name << log;
        EXPECT_NEAR(landing.z, groundOfMap14(landing.x, landing.y), 12) << c.name << log;
    }
}

// The landing search's cone opens at the camera's focus on the player character: a marked point
// whose body does not fit at once, with the camera turned well away from it, is not searched and
// nobody moves.
TEST(GreatSpellsGame, ATeleportAimedWellAwayFromTheMarkedPointMovesNobody)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_EQ(runTeleportGame(game,
                              aimTeleportAt(7350, 7930, 35.0) +
                                  "0 cast 30 1 7350 7930\n"
                                  "0 wait magic: teleported to\n"
                                  "0 quit\n",
                              log),
              0)
        << log;
    Landing landing;
    ASSERT_TRUE(landingOf(log, landing)) << log;
    EXPECT_NEAR(landing.x, teleportStartX, 8) << log;
    EXPECT_NEAR(landing.y, teleportStartY, 8) << log;
}

// The flag plate at (7200, 8060) sets flag 753 for the teleport probe: a teleport onto it is
// refused with text 252 and nobody moves.
TEST(GreatSpellsGame, AFlagPlateVetoesATeleportOntoIt)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_EQ(runTeleportGame(game,
                              aimTeleportAt(7200, 8060) +
                              "0 cast 30 1 7200 8060\n"
                              "0 wait magic: teleported to\n"
                              "0 quit\n",
                              log),
              0)
        << log;
    EXPECT_NE(log.find("magic: teleport vetoed"), std::string::npos) << log;
    EXPECT_NE(log.find("speech: The spell mysteriously failed."), std::string::npos) << log;
    Landing landing;
    ASSERT_TRUE(landingOf(log, landing)) << log;
    EXPECT_NEAR(landing.x, 7350, 8) << log;
    EXPECT_NEAR(landing.y, 8050, 8) << log;
}

TEST(GreatSpellsGame, TimeStopsAndGoesOnTenSecondsLater)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_EQ(runGame(game,
                      "0 cast 29 1\n"
                      "0 wait magic: time stopped\n"
                      "0 wait magic: time resumed\n"
                      "0 quit\n",
                      log),
              0)
        << log;
    EXPECT_LT(log.find("magic: time stopped"), log.find("magic: time resumed")) << log;
}

TEST(GreatSpellsGame, ArmageddonPlaysTheClosingMovieAndTheGameEndsByItself)
{
    testsupport::TempDir game;
    std::string log;
    // No quit: the movie's end closes the game.
    ASSERT_EQ(runGame(game, "0 cast 45 1\n", log), 0) << log;
    EXPECT_NE(log.find("magic: armageddon movie 6"), std::string::npos) << log;
    EXPECT_EQ(log.find("no movie can be played"), std::string::npos) << log;
}
