// The spiders' den on the lake shore (map 1): a character file that starts the player character
// beside the giant spider. The spider runs in and bites; the bite clip's blow marker fires and the
// player character loses hit points to it. From farther off it shoots its web, which holds the
// player character for a while, across saves and loads too.

#include "platform/win/Profile.h"
#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

namespace {

constexpr int GiantSpider = 14;

// The fight's character file, moved onto the lake shore west of the spider (it stands at 1400, 1450
// on ground at 1000) at (x, y), written into the game as sample-den.ini; answers the options that
// start from it.
std::string denStart(const testsupport::TempDir& game, const char* x, const char* y, const char* hitPoints = nullptr)
{
    std::string start = testsupport::readWholeFile(game.file("sample-fight.ini"));
    start = win::setProfileValue(start, "Init", "Map", "1");
    start = win::setProfileValue(start, "Init", "X", x);
    start = win::setProfileValue(start, "Init", "Y", y);
    start = win::setProfileValue(start, "Init", "Z", "1010");
    if (hitPoints) {
        start = win::setProfileValue(start, "Init", "CurrentHP", hitPoints);
        start = win::setProfileValue(start, "Init", "MaxHP", hitPoints);
    }
    testsupport::writeWholeFile(game.file("sample-den.ini"), start);
    return win::setProfileValue("", "Game", "Start", "sample-den.ini");
}

TEST(SpiderGame, TheGiantSpiderBitesThePlayerCharacter)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    // A hundred units west of the spider.
    const std::string options = denStart(game, "1300", "1420");
    const std::string bitten = "damage: NPC 0 by " + std::to_string(GiantSpider);
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, options.c_str(), "0 wait " + bitten + "\n0 quit\n", log), 0) << log;
    EXPECT_NE(log.find("Map 1 loaded"), std::string::npos) << log;
    EXPECT_NE(log.find("creature: GiantSpiderCombatant NPC 14 state 0 -> 3\n"), std::string::npos) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex(bitten + " \\d+\\n"))) << log;
}

// 350 units west of the spider, within its web's range but beyond its bite's, the player character
// is caught in the web and the player saves the game from the journal's save page (Ctrl+s, a typed
// label, Enter) and loads it from the load page (Ctrl+l, the save's load button). The open journal
// holds the world, so the save holds the web's grip: the loaded game lets the player character go
// once the hold is over, as it did before the load. (Its hit points outlast the bites meanwhile.)
TEST(SpiderGame, AWebsHoldSavedAndLoadedStillLetsThePlayerCharacterGo)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
    const std::string options = denStart(game, "1050", "1450", "900");
    const std::string held = "combat: NPC " + std::to_string(GiantSpider) + " holds NPC 0 in its web";
    const std::string letGo = "combat: NPC " + std::to_string(GiantSpider) + " lets NPC 0 go";
    // The only save's load button lies about (280, 268) on the screen, on the left page.
    const std::string clickLoad = "0 WM_MOUSEMOVE 0 0x010C0118\n0 WM_LBUTTONDOWN 1 0x010C0118\n0 WM_LBUTTONUP 0 0x010C0118\n";
    const std::string script = "0 wait " + held + "\n" + testsupport::ctrlKeyPress(0x53, 0x1F) +
                               "0 wait book: section 6 spread 0\n" + testsupport::typedLine("web") +
                               "0 wait book: closed\n" + testsupport::ctrlKeyPress(0x4C, 0x26) +
                               "0 wait book: section 6 spread 2\n" + clickLoad + "0 wait Map 1 loaded\n0 wait " + letGo +
                               "\n0 quit\n";
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, options.c_str(), script, log), 0) << log;
    ASSERT_EQ(log.find("Q7_SCRIPT"), std::string::npos) << log;
    const std::size_t loaded = log.find("Map 1 loaded", log.find(held));
    ASSERT_NE(loaded, std::string::npos) << log;
    // The hold the save kept ends: no new web has to catch the player character first.
    const std::size_t released = log.find(letGo, loaded);
    EXPECT_NE(released, std::string::npos) << log;
    EXPECT_LT(released, log.find(held, loaded)) << log;
    EXPECT_EQ(log.find("avatar: died"), std::string::npos) << log;
}

} // namespace
