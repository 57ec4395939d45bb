// One frame update of a started game with nothing in its world: the per-frame cost of the
// managers' steps and the frame steps themselves.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "core/ProcessTable.h"
#include "core/window/Framework.h"
#include "shell/FrameUpdate.h"
#include "shell/GameApp.h"
#include "shell/GameState.h"
#include "world/GameMapTable.h"

namespace {

void emptyFrameUpdate(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const std::string folder = (std::filesystem::temp_directory_path() / "q7-frame-bench").string();
    std::filesystem::create_directories(folder + "/static");
    dataFolder = folder;
    initProcessTable();
    initFramework(nullptr, 1, 0x4000, 4096, 0, -1);
    auto* maps = new GameMapTable;
    auto* app = new GameApp;
    if (!app->init(0, nullptr, 0.0f)) {
        state.SkipWithError("the game object did not start");
        return;
    }
    app->startWorld();
    for (auto _ : state)
        updateGame();
    app->destroy();
    delete app;
    delete maps;
    shutdownFramework();
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(emptyFrameUpdate);
BENCHMARK_MAIN();
