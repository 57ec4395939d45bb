// One frame update of a game started on the sample world's start map: the per-frame cost of the
// managers' steps and the frame steps themselves.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/BenchSampleWorld.h"

#include "core/ProcessTable.h"
#include "core/window/Framework.h"
#include "shell/FrameUpdate.h"
#include "shell/GameApp.h"
#include "shell/GameState.h"
#include "shell/SaveGameManager.h"
#include "world/GameMapTable.h"

namespace {

void frameUpdate(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const std::string folder = (std::filesystem::temp_directory_path() / "q7-frame-bench").string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/RUNTIME");
    std::string error;
    if (!buildSampleWorld(folder, error)) {
        state.SkipWithError(("the sample world could not be built: " + error).c_str());
        return;
    }
    dataFolder = folder;
    runtimeFolder = "RUNTIME";
    initProcessTable();
    initFramework(nullptr, 1, 0x4000, 4096, 0, -1);
    auto* maps = new GameMapTable(GameMapContext{folder, &gameMode});
    auto* app = new GameApp;
    const SaveGameHeader start;
    const Vector3 position(start.avatarPosition[0], start.avatarPosition[1], start.avatarPosition[2]);
    app->startPosition = position;
    if (!app->init(start.startMap, &position, start.yaw)) {
        state.SkipWithError("the game object did not start");
    } else {
        app->startWorld();
        for (auto _ : state)
            updateGame();
    }
    app->destroy();
    delete app;
    delete maps;
    shutdownFramework();
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(frameUpdate);
BENCHMARK_MAIN();
