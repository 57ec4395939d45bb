// The bind ritual in the game: in a new game on map 14, with the first circle opened, the player
// character walks to the ritual circle's fire bowl and uses it, which sends fire to the circle, whose five candles light and whose ritual asks for the
// incantation of the scroll lying there (spell 7).

#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int FireBowl = 6470;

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

} // namespace
