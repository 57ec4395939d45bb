// The rituals in the game. The bind ritual: in a new game on map 14, with the first circle opened,
// the player character uses the ritual circle's fire bowl, which sends fire to the circle, whose
// five candles light and whose ritual asks for the incantation of the scroll lying there (spell 7).

#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int FireBowl = 6470;
constexpr int PassageBowl = 6471;
constexpr int PassageMarker = 8511;

std::size_t count(const std::string& log, const std::string& line)
{
    std::size_t n = 0;
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
        ++n;
    return n;
}

TEST(RitualsGame, TheFireBowlLightsTheCandlesAndTheCircleAsksForTheIncantation)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;

    const std::string prompt = "ritual: bind spell 7 prompt \"";
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr,
                                       "0 flag 2 1\n0 use " + std::to_string(FireBowl) + "\n0 wait " + prompt +
                                           "\n0 quit\n",
                                       log),
              0)
        << log;
    const std::size_t asked = log.find(prompt);
    ASSERT_NE(asked, std::string::npos) << log;
    EXPECT_GE(count(log.substr(0, asked), "light: 2912 lit"), 5u) << log;
}

// By the passage fire, its bowl sets it alight: the ritual's effect plays at the focus and the
// player character arrives on map 54.
TEST(RitualsGame, ThePassageFireCarriesThePlayerCharacterToMap54)
{
    testsupport::TempDir game, lockFolder;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    setenv("Q7_TEST_INSTANCE_DIR", lockFolder.path().c_str(), 1);
    std::string output;
    ASSERT_EQ(testsupport::makeStartSlot(game.path(), 3, 14, PassageMarker, output), 0) << output;

    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr,
                                       "0 use " + std::to_string(PassageBowl) +
                                           "\n0 wait ritual: passage to map 54\n3000 quit\n",
                                       log),
              0)
        << log;
    const std::size_t lit = log.find("light: 5478 lit");
    ASSERT_NE(lit, std::string::npos) << log;
    EXPECT_NE(log.find("spell effect 143 variant 5", lit), std::string::npos) << log;
    EXPECT_NE(log.find("Map 54 loaded", lit), std::string::npos) << log;
}

} // namespace
