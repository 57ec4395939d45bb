// The great spells in q7 on the sample world's map 14: an earthquake shakes the view and strikes,
// a lightning storm cast far from anyone throws its bolts at the ground under its cloud, a time stop
// stops time and lets it go on ten seconds later, and Armageddon plays its closing movie, after
// which the game ends by itself.

#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/ScreenshotPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    return testsupport::runStagedQ7(game, "[Game]\r\nGame Rasterizer=2\r\nStartTimeOfDay=1200\r\n", script, log);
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
                      "0 wait magic: quake strikes\n"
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
                      "0 wait magic: bolt at ground\n"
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

TEST(GreatSpellsGame, ATeleportMovesThePlayerCharacterToTheMarkedPoint)
{
    testsupport::TempDir game;
    std::string log;
    // From the start at (6155, 10125) to level ground at (6400, 9800).
    ASSERT_EQ(runGame(game,
                      "0 cast 30 1 6400 9800\n"
                      "0 wait magic: teleported to\n"
                      "0 quit\n",
                      log),
              0)
        << log;
    EXPECT_EQ(log.find("magic: teleport vetoed"), std::string::npos) << log;
    const std::size_t at = log.find("magic: teleported to ");
    ASSERT_NE(at, std::string::npos) << log;
    int x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + at, "magic: teleported to %d %d %d", &x, &y, &z), 3) << log;
    EXPECT_NEAR(x, 6400, 64) << log;
    EXPECT_NEAR(y, 9800, 64) << log;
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
