// A DirectX back end that cannot start stays with the world view, asleep, and draws once the game
// window gets the keyboard focus back and wakes it. The Direct3D 7 back end finds the sample art's
// test texture for its check of multi-pass chroma keying.

#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(RasterizerStartGame, ADirect3D6BackEndThatCannotStartDrawsOnceWoken)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    // Its start makes the DirectDraw object twice (with the stored device, then the primary one).
    setenv("Q7_GFX_FAIL", "DirectDrawCreate:2", 1);
    std::string log;
    const int exitCode = testsupport::runStagedQ7(game, "[Game]\r\nGame Rasterizer=4\r\n",
                                                  "0 WM_SETFOCUS 0 0\n"
                                                  "0 screenshot\n"
                                                  "0 quit\n",
                                                  log);
    unsetenv("Q7_GFX_FAIL");
    ASSERT_EQ(exitCode, 0) << log;
    EXPECT_NE(log.find("The Direct3D 6 back end could not start"), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::is_regular_file(game.file("q7-0.tga"))) << log;
}

// The check binds bitmap 1286, frame 0, as a keyed texture: the sample art holds it, so no start
// reports it missing.
TEST(RasterizerStartGame, ADirect3D7StartMakesTheChromaKeyCheckTexture)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, "[Game]\r\nGame Rasterizer=2\r\n", "0 screenshot\n0 quit\n", log), 0)
        << log;
    ASSERT_NE(log.find("Screenshot q7-0.tga"), std::string::npos) << log;
    EXPECT_EQ(log.find("Texture 1286 "), std::string::npos) << log;
}

} // namespace
