// Chairs, beds and the gate stones to the deep pond in q7: the player character walks to the chair
// on the hollow's north slope, sits down and gets up at the next click; on the island of the deep
// pond (map 9) it lies down in the bed, sleeps (time running 200 times as fast) until the sleep
// restores it, and gets up at a click; the gate stone on the north slope takes it to the island and
// the island's stone back; a save taken while it sits or lies loads with it still there.

#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Start {
    int map;
    int x, y, z;
    const char* extra; // further [Init] lines
};

// Runs q7 on a copy of the staged game from a character file that starts the player character at
// the place, at 22:00 of day 1; answers the exit code and the log.
int runFrom(const Start& start, const std::string& script, const testsupport::TempDir& game, std::string& log)
{
    std::string error;
    if (!testsupport::copyStagedGameWithTexts(game, error)) {
        log = error;
        return -1;
    }
    testsupport::writeStartHere(game, start.map, start.x, start.y, start.z, 2200, start.extra);
    return testsupport::runStagedQ7(game, testsupport::startHereOptions, script, log);
}

// A click in the middle of the view.
const std::string click = "0 WM_LBUTTONDOWN 1 0x00F00140\n"
                          "0 WM_LBUTTONUP 0 0x00F00140\n";

TEST(SeatsGame, TheCharacterSitsOnTheChairAndGetsUpAtAClick)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_EQ(runFrom({14, 6000, 8400, 1900, ""},
                      "0 use 551\n"
                      "0 wait avatar: sits on 551\n" + click +
                          "0 wait avatar: up from 551\n"
                          "0 quit\n",
                      game, log),
              0)
        << log;
    EXPECT_LT(log.find("avatar: sits on 551"), log.find("avatar: up from 551")) << log;
}

TEST(SeatsGame, ASleepInTheIslandBedRestoresTheCharacter)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_EQ(runFrom({9, 4096, 3900, 2600, "CurrentHP=10\r\nMaxHP=60\r\n"},
                      "0 use 546\n"
                      "0 wait avatar: lies on 546\n"
                      "0 seen avatar: rested\n" + click +
                          "0 wait avatar: up from 546\n"
                          "0 quit\n",
                      game, log),
              0)
        << log;
    const std::size_t lying = log.find("avatar: lies on 546"), rested = log.find("avatar: rested"),
                      up = log.find("avatar: up from 546");
    EXPECT_LT(lying, rested) << log;
    EXPECT_LT(rested, up) << log;
    EXPECT_EQ(log.find("avatar: rested", rested + 1), std::string::npos) << "restored twice in one sleep\n" << log;
}

// Games saved and loaded every half second (Q7_SAVE_EVERY), so that saves fall while the
// character walks to the chair or bed, sits or lies on it and gets up: after a load that came while
// it sat or lay, a click still stands it up, and the chair or bed is free to be used again.
TEST(SeatsGame, ASaveWhileSittingOrLyingLoadsWithTheCharacterStillThere)
{
    struct Case {
        Start start;
        int type;
        const char* settled; // the line of sitting or lying down
    };
    const Case cases[] = {
        {{14, 6000, 8400, 1900, ""}, 551, "avatar: sits on 551"},
        {{9, 4096, 3900, 2600, ""}, 546, "avatar: lies on 546"},
    };
    const testsupport::ScopedEnvironment saves("Q7_SAVE_EVERY", "500");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string use = "0 use " + std::to_string(c.type) + "\n";
        const std::string up = std::string("avatar: up from ") + std::to_string(c.type);
        testsupport::TempDir game;
        std::string log;
        ASSERT_EQ(runFrom(c.start,
                          use + "0 wait " + c.settled + "\n0 wait save: round trip\n" + click + "0 wait " + up + "\n" +
                              use + "0 wait " + c.settled + "\n0 quit\n",
                          game, log),
                  0)
            << log;
        const std::size_t settled = log.find(c.settled);
        const std::size_t trip = log.find("save: round trip", settled);
        ASSERT_NE(trip, std::string::npos) << log;
        EXPECT_EQ(log.find(up, settled), log.find(up, trip)) << "got up before the save was loaded\n" << log;
        EXPECT_NE(log.find(c.settled, log.find(up, trip)), std::string::npos) << log;
    }
}

// The camera over the island bed stays where it was across a save and load made while the
// character lies there: the walk to the bed takes the character's record into another cell of the
// map, and its body must still be the character's, which the camera looks past.
TEST(SeatsGame, TheCameraOverTheBedIsTheSameAfterASaveAndLoadWhileLying)
{
    // The one round trip comes seconds after the character has lain down and settled in the bed,
    // which the first picture shows.
    const testsupport::ScopedEnvironment saves("Q7_SAVE_EVERY", "12000");
    testsupport::TempDir game;
    std::string log;
    ASSERT_EQ(runFrom({9, 4096, 3900, 2600, ""},
                      "0 use 546\n"
                      "0 wait avatar: lies on 546\n"
                      "2000 screenshot\n"
                      "2000 wait Screenshot q7-0\n"
                      "2000 seen save: round trip 1 at\n"
                      "2000 screenshot\n"
                      "2000 wait Screenshot q7-1\n"
                      "2000 quit\n",
                      game, log),
              0)
        << log;
    const std::size_t lying = log.find("avatar: lies on 546"), before = log.find("Screenshot q7-0"),
                      trip = log.find("save: round trip 1 at"), after = log.find("Screenshot q7-1");
    ASSERT_LT(lying, before) << log;
    ASSERT_LT(before, trip) << "the round trip came before the first picture\n" << log;
    ASSERT_LT(trip, after) << log;
    ASSERT_EQ(log.find("avatar: up from 546"), std::string::npos) << log;
    const auto camera = [&](std::size_t at) {
        const std::size_t from = log.find(" eye ", at), to = log.find(" field of view", at);
        return log.substr(from, to - from);
    };
    EXPECT_EQ(camera(after), camera(before)) << log;
}

TEST(SeatsGame, TheGateStonesLeadToTheIslandAndBack)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_EQ(runFrom({14, 6300, 8500, 1950, ""},
                      "0 use 2098\n"
                      "0 wait Fast area bound to map 9\n"
                      // A shot of the island, once its cells are in: the change is over.
                      "0 screenshot\n"
                      "0 wait Screenshot q7-0\n"
                      "0 use 2098\n"
                      "0 wait Fast area bound to map 14\n"
                      "0 quit\n",
                      game, log),
              0)
        << log;
    EXPECT_NE(log.find("Map 9 loaded"), std::string::npos) << log;
}

} // namespace
