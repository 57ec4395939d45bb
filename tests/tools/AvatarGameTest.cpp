// The avatar in the game: started from the sample character file beside the hollow prowler (its
// story flags set as the game starts), it draws its weapon, locks the prowler and attacks with the
// left button in the view; the bare-handed blow, struck from the fist's node, lands on the prowler.
// In the deep pond it drowns, and dropped over the pond's island it takes fall damage on landing.
// Drowned, it dies its own death: its body neither fades nor is strewn, and the journal opens.

#include "platform/win/Profile.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/BookGame.h"
#include "tests/tools/SampleGame.h"
#include "tools/SampleTexts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

namespace {

constexpr int Prowler = 32;

} // namespace

TEST(AvatarFightGame, TheCharacterFileStartsAFightAndTheLeftButtonAttacks)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    ASSERT_TRUE(std::filesystem::is_regular_file(game.file("sample-fight.ini")));
    // The key map: "f" draws the weapon (enter_combat), "t" locks (target_lock).
    SampleTexts texts;
    ASSERT_TRUE(texts.parseFile(SAMPLE_TEXTS_SOURCE, error)) << error;
    ASSERT_TRUE(texts.write(game.path(), error)) << error;
    const std::string options =
        win::setProfileValue(testsupport::readWholeFile(game.file("options.ini")), "Game", "Start", "sample-fight.ini");
    // Draw ("f"), lock the prowler ("t"), then attack with the left button in the middle of the view.
    std::string script = "0 wait combat: NPC " + std::to_string(Prowler) + " targets NPC 0\n"
                         "0 WM_KEYDOWN 0x46 0x00210001\n"
                         "0 WM_KEYUP 0x46 0xC0210001\n"
                         "0 wait combat: avatar weapon drawn\n"
                         "0 WM_KEYDOWN 0x54 0x00140001\n"
                         "0 WM_KEYUP 0x54 0xC0140001\n"
                         "0 wait combat: lock NPC " + std::to_string(Prowler) + "\n";
    script += "0 WM_LBUTTONDOWN 1 0x00F00140\n"
              "0 wait avatar: attack\n"
              "0 WM_LBUTTONUP 0 0x00F00140\n"
              "0 seen damage: NPC " + std::to_string(Prowler) + " by 0\n";
    script += "0 quit\n";
    std::string log;
    const int exitCode = testsupport::runStagedQ7(game, options.c_str(), script, log);
    ASSERT_EQ(exitCode, 0) << log;
    EXPECT_NE(log.find("flag: 0 0 -> 1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("flag: 24 0 -> 1\n"), std::string::npos) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("avatar: attack \\d\\n"))) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("damage: NPC " + std::to_string(Prowler) + " by 0 \\d+\\n"))) << log;
}

// Struck down by the player character's blows, the prowler dies as a fighter does: its body
// stops being solid and fades. The clicks come 1.5 s of script time apart, each blow's clip
// played out before the next; once the prowler is dead the player character turns to the miller.
TEST(AvatarFightGame, TheProwlerStruckDownFallsAndFades)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    const std::string options = win::setProfileValue("", "Game", "Start", "sample-fight.ini");
    const std::string prowler = std::to_string(Prowler);
    std::string script = "0 wait combat: NPC " + prowler + " targets NPC 0\n"
                         "0 WM_KEYDOWN 0x46 0x00210001\n0 WM_KEYUP 0x46 0xC0210001\n0 wait combat: avatar weapon drawn\n"
                         "0 WM_KEYDOWN 0x54 0x00140001\n0 WM_KEYUP 0x54 0xC0140001\n0 wait combat: lock NPC " +
                         prowler + "\n";
    int at = 8000;
    for (; at < 20000; at += 1500)
        script += std::to_string(at) + " WM_LBUTTONDOWN 1 0x00F00140\n" + std::to_string(at + 100) +
                  " WM_LBUTTONUP 0 0x00F00140\n";
    script += std::to_string(at) + " seen combat: NPC " + prowler + " corpse fades | combat: NPC 0 targets NPC 287\n" +
              std::to_string(at) + " quit\n";
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, options.c_str(), script, log), 0) << log;
    ASSERT_NE(log.find("damage: NPC " + prowler + " by 0 "), std::string::npos) << log;
    EXPECT_NE(log.find("combat: NPC " + prowler + " corpse fades\n"), std::string::npos) << log;
}

TEST(AvatarFightGame, InTheDeepPondTheAvatarDrowns)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    ASSERT_TRUE(std::filesystem::is_regular_file(game.file("sample-pond.ini")));
    const std::string options = win::setProfileValue("", "Game", "Start", "sample-pond.ini");
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, options.c_str(), "0 wait damage: NPC 0 by -1\n0 quit\n", log), 0) << log;
    EXPECT_NE(log.find("Map 9 loaded"), std::string::npos) << log;
    // Without input: breath runs out under 2000 units of water and the deep water drowns by 20.
    EXPECT_NE(log.find("damage: NPC 0 by -1 20\n"), std::string::npos) << log;
}

TEST(AvatarFightGame, DrownedTheAvatarDiesItsOwnDeathAndTheJournalOpens)
{
    // With the journal in its pack, the drowned player character's death ends in the journal.
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(testsupport::runBookGameFrom(game, "sample-pond.ini",
                                             "0 give 946\n0 wait avatar: died\n0 seen book: open 0\n0 quit\n", log));
    EXPECT_TRUE(std::regex_search(log, std::regex("avatar: died, animation (599|600)\\n"))) << log;
    EXPECT_EQ(log.find("combat: NPC 0 corpse fades"), std::string::npos) << log;
    EXPECT_GT(log.find("book: open 0"), log.find("avatar: died")) << log;
}

TEST(AvatarFightGame, AFallOntoThePondsIslandHurts)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    // The pond's character file, moved to 1000 units above the island's ground beside the ledge
    // (the island's hill rises to 2600 over the pond's floor, the water stands at 2000).
    std::string start = testsupport::readWholeFile(game.file("sample-pond.ini"));
    start = win::setProfileValue(start, "Init", "X", "3700");
    start = win::setProfileValue(start, "Init", "Y", "4300");
    start = win::setProfileValue(start, "Init", "Z", "3600");
    testsupport::writeWholeFile(game.file("sample-drop.ini"), start);
    const std::string options = win::setProfileValue("", "Game", "Start", "sample-drop.ini");
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, options.c_str(), "0 wait damage: NPC 0 by -1\n0 quit\n", log), 0) << log;
    EXPECT_NE(log.find("Map 9 loaded"), std::string::npos) << log;
    // Landing on dry ground: the fall's damage, no drowning's 20.
    std::smatch landing;
    ASSERT_TRUE(std::regex_search(log, landing, std::regex("damage: NPC 0 by -1 (\\d+)\\n"))) << log;
    EXPECT_NE(landing[1], "20") << log;
}
