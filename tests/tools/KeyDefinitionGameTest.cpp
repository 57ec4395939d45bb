// Keys of the key map in the staged game: a key map file binds a key to "open_key_definitions",
// and that key, pressed in the game, opens the key-definition window; Print Screen takes a
// screenshot.

#include "tests/tools/SampleGame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(KeyDefinitionGame, TheKeyBoundInTheKeyMapOpensTheKeyDefinitionWindow)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    // "{" is Shift with the [ key.
    testsupport::writeWholeFile(game.file("default.kmp"), "[Interaction Commands]\r\n{ = open_key_definitions\r\n");
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr,
                                       "0 screenshot\n0 wait Screenshot q7-0\n"
                                       "0 WM_KEYDOWN 0x10 0x002A0001\n" + testsupport::keyPress(0xDB, 0x1A) +
                                           "0 WM_KEYUP 0x10 0xC02A0001\n"
                                           "0 wait keys: definition window open\n0 quit\n",
                                       log),
              0)
        << log;
    EXPECT_EQ(log.find("is not a recognized key"), std::string::npos) << log;
}

// Print Screen comes from the window layer without the extended bit, as the key map's
// "PrintScrn" names it, and takes a screenshot on its release.
TEST(KeyDefinitionGame, ThePrintScreenKeyTakesAScreenshot)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr,
                                       "0 screenshot\n0 wait Screenshot q7-0\n" + testsupport::keyPress(0x2C, 0x37) +
                                           "0 wait Screenshot q7-1\n0 quit\n",
                                       log),
              0)
        << log;
}

} // namespace
