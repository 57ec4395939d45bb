#pragma once
// Whole-game tests in this process on a sample world made fresh for each test (the world alone,
// without the art or the humanoid's clips): the game's folder is a temporary one with an empty
// savegame folder and a lock folder of its own, and story flags start cleared.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "core/GameState.h"
#include "core/ProcessTable.h"
#include "shell/GameSettings.h"
#include "talk/GlobalFlags.h"
#include "tests/support/GameRunner.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tools/SampleTexts.h"
#include "tools/SampleWorld.h"

class SampleWorldGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
        const std::string command =
            "\"" + std::string(MAKE_SAMPLE_WORLD) + "\" \"" + SAMPLE_WORLD_SOURCE + "\" \"" + game.path() + "\" 2>/dev/null";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        setenv("Q7_TEST_INSTANCE_DIR", runtime.path().c_str(), 1);
        std::filesystem::create_directories(game.file("savegame"));
        const std::string folder = game.path() + "/";
        std::snprintf(gameSettings.programFolder, sizeof gameSettings.programFolder, "%s", folder.c_str());
        previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(game.path());
        initProcessTable();
        GlobalFlags::clear();
    }

    void TearDown() override
    {
        std::filesystem::current_path(previousFolder);
        quitRequested = false;
        killAllProcesses();
        initProcessTable();
        GlobalFlags::clear();
    }

    SampleWorld world;
    testsupport::TempDir runtime;
    testsupport::TempDir game;
    std::filesystem::path previousFolder;
};

// The same with the sample texts written too, for loading a save that a staged run made.
class SampleWorldTextsGame : public SampleWorldGame {
protected:
    void SetUp() override
    {
        SampleWorldGame::SetUp();
        SampleTexts texts;
        std::string error;
        ASSERT_TRUE(texts.parseFile(SAMPLE_TEXTS_SOURCE, error)) << error;
        std::filesystem::create_directories(game.file("static"));
        ASSERT_TRUE(texts.write(game.path(), error)) << error;
    }
};
