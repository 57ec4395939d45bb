#pragma once
// A game object over a fresh map table of three maps in a temporary data folder, with the game's
// own effect and weather worlds installed as the game's set-up leaves them before any game object
// exists. Maps 1 and 2 are 32 tiles a side, map 0 too unless asked larger (128). The test calls
// init; the rig destroys the game object and puts back the settings tests change.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/GameState.h"
#include "core/ProcessTable.h"
#include "core/window/Framework.h"
#include "effects/Poof.h"
#include "effects/WeatherSystem.h"
#include "shell/GameApp.h"
#include "shell/GamePoofWorld.h"
#include "shell/GameSettings.h"
#include "shell/GameWeatherWorld.h"
#include "shell/TypeDimensionCache.h"
#include "tests/support/TempDir.h"
#include "tools/StartupData.h"
#include "world/GameMapTable.h"

namespace testsupport {

class GameObjectRig {
public:
    enum FirstMap { SmallFirstMap, LargeFirstMap };

    explicit GameObjectRig(FirstMap firstMap = SmallFirstMap)
    {
        std::filesystem::create_directories(folder.file("static"));
        std::filesystem::create_directories(folder.file("RUNTIME"));
        dataFolder = folder.path();
        runtimeFolder = "RUNTIME";
        TypeDimensionCache::reset();
        initProcessTable();
        initFramework(nullptr, 1, 0x4000, 4096, 0, -1);
        for (int map = 0; map < 3; ++map) {
            // The new-game start map's terrain is the large one.
            const int shape = map == 0 && firstMap == LargeFirstMap ? StartupData::startMap : map;
            EXPECT_TRUE(StartupData::writeTerrain(folder.file("static/terrain." + std::to_string(map)), shape));
        }
        maps = new GameMapTable(GameMapContext{folder.path(), &gameMode, false});
        previousPoof_ = PoofWorld::install(&GamePoofWorld::instance());
        previousWeather_ = WeatherWorld::install(&GameWeatherWorld::instance());
        app = new GameApp;
    }

    ~GameObjectRig()
    {
        app->destroy();
        delete app;
        delete maps;
        shutdownFramework();
        killAllProcesses();
        initProcessTable();
        PoofWorld::install(previousPoof_);
        WeatherWorld::install(previousWeather_);
        gameSettings.gameScreenWidth.value = 640;
        gameSettings.gameScreenHeight.value = 480;
        gameSettings.farClippingPlaneDistance.value = 5000;
        gameSettings.middleClippingPlaneDistance.value = 3500;
    }

    GameObjectRig(const GameObjectRig&) = delete;
    GameObjectRig& operator=(const GameObjectRig&) = delete;

    // A new game object in place of the one there (a game object reads some settings when made).
    void remake()
    {
        app->destroy();
        delete app;
        app = new GameApp;
    }

    TempDir folder;
    GameMapTable* maps = nullptr;
    GameApp* app = nullptr;

private:
    PoofWorld* previousPoof_ = nullptr;
    WeatherWorld* previousWeather_ = nullptr;
};

} // namespace testsupport
