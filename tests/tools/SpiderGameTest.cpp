// The spiders' den on the lake shore (map 1): a character file that starts the player character
// beside the giant spider. The spider runs in and bites; the bite clip's blow marker fires and the
// player character loses hit points to it.

#include "platform/win/Profile.h"
#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

namespace {

constexpr int GiantSpider = 14;

TEST(SpiderGame, TheGiantSpiderBitesThePlayerCharacter)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    // The fight's character file, moved onto the lake shore a hundred units west of the spider
    // (it stands at 1400, 1450 on ground at 1000).
    std::string start = testsupport::readWholeFile(game.file("sample-fight.ini"));
    start = win::setProfileValue(start, "Init", "Map", "1");
    start = win::setProfileValue(start, "Init", "X", "1300");
    start = win::setProfileValue(start, "Init", "Y", "1420");
    start = win::setProfileValue(start, "Init", "Z", "1010");
    testsupport::writeWholeFile(game.file("sample-den.ini"), start);
    const std::string options = win::setProfileValue("", "Game", "Start", "sample-den.ini");
    const std::string bitten = "damage: NPC 0 by " + std::to_string(GiantSpider);
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, options.c_str(), "0 wait " + bitten + "\n0 quit\n", log), 0) << log;
    EXPECT_NE(log.find("Map 1 loaded"), std::string::npos) << log;
    EXPECT_NE(log.find("creature: GiantSpiderCombatant NPC 14 state 0 -> 3\n"), std::string::npos) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex(bitten + " \\d+\\n"))) << log;
}

} // namespace
