// Saving and loading the processes file of a game on the sample world grown to 50,000 items on its
// start map and 2,000 saved processes, and item searches over the loaded fast area.

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/BenchSampleWorld.h"

#include "core/GameState.h"
#include "core/ProcessTable.h"
#include "npc/NPCDataManager.h"
#include "core/window/Framework.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "shell/ProcessFactory.h"
#include "shell/SaveGameManager.h"
#include "world/GameMap.h"
#include "world/GameMapTable.h"
#include "world/ItemProcess.h"
#include "world/ItemSearch.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

namespace {

// Times writing and reading the processes file, and a rectangle search for items, each in a
// freshly built game. GrownGame builds the sample world in a temporary folder, starts the game on
// it, then adds the items and processes, and its destructor takes it all down again. Building
// happens before the timed loop, so it does not count. A failed start leaves a text in error
// instead of throwing, so each benchmark tests that before touching the game.
constexpr int ItemCount = 50'000;
constexpr int ProcessCount = 2'000;
// Must match between the process's procType and the registered maker, which is what lets a load
// build BenchProcess objects again.
constexpr int BenchProcessType = 3;

class BenchProcess : public ItemProcess {
public:
    BenchProcess()
    {
        procType = BenchProcessType;
        setName("BenchProcess");
    }
    void run() override {}
};

// The game on the sample world's start map, grown; torn down by the destructor.
class GrownGame {
public:
    // Runs in dependency order: world files, folders, process table, framework, data and maps,
    // then the game object. An early return still leaves a complete object, so the destructor runs
    // and must cope with members that are null.
    GrownGame()
    {
        // The final 0 keeps a driver already set in the environment; otherwise no display is
        // needed.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        folder_ = (std::filesystem::temp_directory_path() / "q7-save-bench").string();
        // The folder name is fixed, so whatever an interrupted run left behind is cleared first.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ + "/RUNTIME");
        std::filesystem::create_directories(folder_ + "/savegame");
        if (!buildSampleWorld(folder_, error))
            return;
        dataFolder = folder_;
        runtimeFolder = "RUNTIME";
        initProcessTable();
        initFramework(nullptr, 1, 0x4000, 4096, 0, -1);
        npcData_ = new NPCDataManager;
        fastArea_ = new FastArea;
        maps_ = new GameMapTable(GameMapContext{folder_, &gameMode, false, &SaveGameManager::loading});
        maps_->init();
        app_ = new GameApp;
        // A default header supplies the start map, position and yaw, as for a new game.
        const SaveGameHeader start;
        const Vector3 position(start.avatarPosition[0], start.avatarPosition[1], start.avatarPosition[2]);
        app_->startPosition = position;
        if (!app_->init(start.startMap, &position, start.yaw)) {
            error = "the game object did not start";
            return;
        }
        app_->startWorld();
        ProcessFactory::registerMaker(BenchProcessType, []() -> Process* { return new BenchProcess; });
        MapItemStore* store = app_->currentMap->itemStore();
        const TerrainFile& terrain = app_->currentMap->terrain();
        // A fixed seed gives the same sequence of random numbers on every run, so timings can be
        // compared.
        std::mt19937 random(1);
        // Both bounds are inclusive, hence the - 1: a terrain width of 10 gives x from 0 to 1279.
        std::uniform_int_distribution<int> x(0, static_cast<int>(terrain.width) * 128 - 1);
        std::uniform_int_distribution<int> y(0, static_cast<int>(terrain.height) * 128 - 1);
        for (int i = 0; i < ItemCount; ++i) {
            const int px = x(random);
            const int py = y(random);
            // Types run from 1300 to 1349, 1000 items of each. Every third item, starting with the
            // first, has no flags (16667 items); the other 33333 are compact.
            store->createItem(static_cast<std::uint16_t>(1300 + i % 50), 0, px, py, 0, i % 3 ? Item::flagCompact : 0);
            store->placeItem(px, py, 0, nullptr);
        }
        for (int i = 0; i < ProcessCount; ++i)
            new BenchProcess;
        // Set last, so path stays empty unless the whole set-up succeeded.
        path = folder_ + "/savegame/processes.dat";
    }

    ~GrownGame()
    {
        // The game object goes before the maps, as it works on a current map from the table.
        // Deleting a null pointer does nothing, but destroy needs the test.
        if (app_) {
            app_->destroy();
            delete app_;
        }
        delete maps_;
        delete fastArea_;
        delete npcData_;
        shutdownFramework();
        std::filesystem::remove_all(folder_);
    }

    std::string error;
    std::string path;

private:
    std::string folder_;
    NPCDataManager* npcData_ = nullptr;
    FastArea* fastArea_ = nullptr;
    GameMapTable* maps_ = nullptr;
    GameApp* app_ = nullptr;
};

void saveProcessesFile(benchmark::State& state)
{
    // The game is built anew on each call, and the library may call a benchmark several times
    // while it settles on an iteration count.
    GrownGame game;
    if (!game.error.empty()) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    for (auto _ : state)
        if (!SaveGameManager::writeProcesses(game.path.c_str()))
            state.SkipWithError("the save failed");
}

void loadProcessesFile(benchmark::State& state)
{
    GrownGame game;
    // Writes the file once, untimed, so that every timed pass reads the same contents.
    if (!game.error.empty() || !SaveGameManager::writeProcesses(game.path.c_str())) {
        state.SkipWithError("the game could not be saved");
        return;
    }
    for (auto _ : state)
        if (!SaveGameManager::readProcesses(game.path.c_str()))
            state.SkipWithError("the load failed");
    // Counted after the last load, so loads that piled up processes instead of replacing them
    // would show here.
    state.counters["processes"] = countProcesses(-1);
}

void searchFastArea(benchmark::State& state)
{
    GrownGame game;
    if (!game.error.empty() || !fastArea || !gameApp->worldView) {
        state.SkipWithError("the game did not start");
        return;
    }
    const Vector3& target = gameApp->worldView->target();
    // The view's target is cut to whole units and read once, so every pass searches round the same
    // point.
    const WorldPoint centre(static_cast<std::int32_t>(target.x), static_cast<std::int32_t>(target.y), 0);
    std::int64_t found = 0;
    for (auto _ : state) {
        // A new search for each pass, run until next gives null, so the time covers the full walk
        // over the matches.
        ItemSearch search;
        for (Item* item = search.startInRect(centre, 1024, 0); item; item = search.next())
            ++found;
    }
    state.counters["searches/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // found adds up over all passes, so dividing gives the items per search; the lower bound of 1
    // avoids dividing by zero.
    state.counters["items/search"] = static_cast<double>(found) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}

} // namespace

BENCHMARK(saveProcessesFile)->Unit(benchmark::kMillisecond);
BENCHMARK(loadProcessesFile)->Unit(benchmark::kMillisecond);
// With no unit given, this one reports in nanoseconds, the library's default.
BENCHMARK(searchFastArea);
BENCHMARK_MAIN();
