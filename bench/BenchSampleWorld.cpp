/*
 * Turns the sample sources into a game folder and, for some benchmarks, starts a game on it.
 * prepareSampleRuntime writes world and art and points the game settings at the folder, leaving
 * the start to its caller. startSampleGame writes the world alone, sets the global folders and
 * brings up process table, framework, maps and game object itself; stopSampleGame takes the game
 * down. Both clear the folder first, so two running games must not share a folder name.
 */
#include "bench/BenchSampleWorld.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/GameState.h"
#include "core/ProcessTable.h"
#include "core/window/Framework.h"
#include "shell/GameApp.h"
#include "shell/GameSettings.h"
#include "shell/SaveGameManager.h"
#include "world/GameMapTable.h"

#include "tests/support/TestPaths.h"
#include "tools/SampleArt.h"
#include "tools/SampleArtWriter.h"
#include "tools/SampleWorld.h"
#include "tools/SampleWorldWriter.h"

bool buildSampleWorld(const std::string& folder, std::string& error)
{
    SampleWorld world;
    if (!world.parseFile(SAMPLE_WORLD_SOURCE, error))
        return false;
    std::string failedPath;
    if (!SampleWorldWriter::write(world, folder, failedPath)) {
        error = failedPath + " cannot be written";
        return false;
    }
    return true;
}

bool buildSampleArt(const std::string& folder, std::string& error)
{
    SampleWorld world;
    SampleArt art;
    // The chain stops at the first failure, so error keeps that step's reason.
    return world.parseFile(SAMPLE_WORLD_SOURCE, error) && art.parseFile(SAMPLE_ART_SOURCE, error) &&
           SampleArtWriter::write(art, world, folder, error);
}

std::string prepareSampleRuntime(const char* folderName, std::string& error)
{
    // The final 0 leaves a value already in the environment alone, so whoever runs the benchmark
    // can choose another driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("Q7_HEADLESS", "1", 0);
    const std::string folder = (std::filesystem::temp_directory_path() / folderName).string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/RUNTIME");
    std::filesystem::create_directories(folder + "/savegame");
    if (!buildSampleWorld(folder, error) || !buildSampleArt(folder, error))
        return {};
    std::snprintf(gameSettings.programFolder, sizeof gameSettings.programFolder, "%s", folder.c_str());
    return folder;
}

bool startSampleGame(const char* folderName, SampleGame& game, std::string& error)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    game.folder = (std::filesystem::temp_directory_path() / folderName).string();
    std::filesystem::remove_all(game.folder);
    std::filesystem::create_directories(game.folder + "/RUNTIME");
    if (!buildSampleWorld(game.folder, error)) {
        error = "the sample world could not be built: " + error;
        return false;
    }
    dataFolder = game.folder;
    runtimeFolder = "RUNTIME";
    initProcessTable();
    initFramework(nullptr, 1, 0x4000, 4096, 0, -1);
    game.maps = new GameMapTable(GameMapContext{game.folder, &gameMode});
    game.app = new GameApp;
    // A default-made header supplies the start map, position and yaw.
    const SaveGameHeader start;
    const Vector3 position(start.avatarPosition[0], start.avatarPosition[1], start.avatarPosition[2]);
    game.app->startPosition = position;
    if (!game.app->init(start.startMap, &position, start.yaw)) {
        error = "the game object did not start";
        stopSampleGame(game);
        return false;
    }
    game.app->startWorld();
    return true;
}

void stopSampleGame(SampleGame& game)
{
    // The app pointer stands for the whole start: maps and framework are released only along with
    // it. Both pointers are cleared afterwards, so a second call only removes the folder.
    if (game.app) {
        game.app->destroy();
        delete game.app;
        delete game.maps;
        shutdownFramework();
    }
    game.app = nullptr;
    game.maps = nullptr;
    std::filesystem::remove_all(game.folder);
}
