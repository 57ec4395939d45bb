// A script's actions due while a new game's opening movie plays: a screenshot waits for the world
// drawn after it, and keys posted to the movie are reported as not reaching the game.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/SampleGame.h"

TEST(ScriptDuringMovieGame, AScreenshotWaitsForTheWorldAndKeysToTheMovieAreReported)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
    std::error_code ignored;
    std::filesystem::copy(SAMPLE_MOVIES, game.file("movies"), std::filesystem::copy_options::recursive, ignored);
    std::string log;
    // An "a" key and a screenshot, both due as the new game's opening movie starts.
    ASSERT_EQ(testsupport::runStagedQ7(game, "[Game]\r\nGame Rasterizer=2\r\n",
                                       "0 WM_KEYDOWN 0x41 0x001E0001\n"
                                       "0 WM_KEYUP 0x41 0xC01E0001\n"
                                       "0 screenshot\n"
                                       "0 wait Screenshot q7-0\n"
                                       "0 quit\n",
                                       log),
              0)
        << log;
    EXPECT_NE(log.find("Q7_SCRIPT line 1: a movie plays"), std::string::npos) << log;
    EXPECT_EQ(log.find("Q7_SCRIPT line 2: a movie plays"), std::string::npos) << log;
    EXPECT_EQ(log.find("Screenshot: none taken"), std::string::npos) << log;
    EXPECT_NE(log.find("Screenshot q7-0.tga"), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::exists(game.file("q7-0.tga")));
}
