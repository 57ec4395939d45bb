#pragma once
// Whole-game tests on the sample game folder that the build stages once for this test program
// (STAGED_GAME: the sample world, the humanoid's clips and the art): each test plays on a copy of
// its own, in this process (SampleGame) or as a q7 child process.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/ProcessTable.h"
#include "shell/GameSettings.h"
#include "shell/GameState.h"
#include "tests/support/TempDir.h"

namespace testsupport {

// Copies the staged sample game into folder, with an empty savegame folder; false with the reason.
inline bool copyStagedGame(const std::string& folder, std::string& error)
{
    std::error_code failure;
    std::filesystem::copy(STAGED_GAME, folder,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          failure);
    if (!failure)
        std::filesystem::create_directories(std::filesystem::path(folder) / "savegame", failure);
    if (failure)
        error = "cannot copy the staged game " STAGED_GAME ": " + failure.message();
    return !failure;
}

} // namespace testsupport

// The game runs in this process (testsupport::runGameFrames) with the copy as its folder and
// working folder, and a lock folder of its own.
class SampleGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("Q7_TEST_INSTANCE_DIR", runtime_.path().c_str(), 1);
        std::string error;
        ASSERT_TRUE(testsupport::copyStagedGame(game_.path(), error)) << error;
        const std::string folder = game_.path() + "/";
        std::snprintf(gameSettings.programFolder, sizeof gameSettings.programFolder, "%s", folder.c_str());
        previousFolder_ = std::filesystem::current_path();
        std::filesystem::current_path(game_.path());
        quitRequested = false;
        initProcessTable();
    }

    void TearDown() override
    {
        unsetenv("Q7_SCRIPT");
        std::filesystem::current_path(previousFolder_);
        quitRequested = false;
        killAllProcesses();
        initProcessTable();
    }

    // The game started next reads this script (Q7_SCRIPT) until the test ends.
    void useScript(const std::string& text)
    {
        testsupport::writeWholeFile(game_.file("script.txt"), text);
        setenv("Q7_SCRIPT", game_.file("script.txt").c_str(), 1);
    }

    testsupport::TempDir runtime_;
    testsupport::TempDir game_;
    std::filesystem::path previousFolder_;
};
