// Costs of the pathfinder: a frame of 50 walks round a field of walls, their searches run 1 or 3
// steps a frame, and grid search steps per second. Beside them, in the whole game started once on the
// sample world's start map: one strike sphere's collection over 150 combatants (goal under 20 us), and
// a frame of 100 arrows in flight (goal under 0.3 ms).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/BenchSampleWorld.h"
#include "core/ProcessTable.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/ArrowProjectile.h"
#include "npc/ArrowWorld.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "npc/NewPathfinder.h"
#include "npc/PathSearch.h"
#include "npc/PathWalker.h"
#include "shell/FrameUpdate.h"
#include "shell/GameApp.h"
#include "shell/GameMain.h"
#include "shell/SaveGameManager.h"
#include "tests/motion/movement/MovementFixture.h"
#include "tests/usecode/FakeUsecodeWorld.h"
#include "usecode/NpcWalks.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

namespace {

constexpr int walkers = 50;
constexpr int firstNpc = 10;

// Walls every 400 units north, each with a gap at alternating ends.
std::vector<movetest::Block> obstacleField()
{
    std::vector<movetest::Block> blocks;
    for (int i = 1; i <= 6; ++i) {
        const float y = 400.0f * static_cast<float>(i);
        if (i % 2)
            blocks.push_back({-20000, y, 15000, y + 20, 500});
        else
            blocks.push_back({-15000, y, 20000, y + 20, 500});
    }
    return blocks;
}

std::vector<movetest::Block> field = obstacleField();

float groundAt(const Vector3& p)
{
    float h = 0.0f;
    for (const movetest::Block& b : field)
        if (p.x >= b.x0 && p.x < b.x1 && p.y >= b.y0 && p.y < b.y1)
            h = std::max(h, b.height);
    return h;
}

class FieldWalker : public PathWalker {
public:
    bool present() override { return true; }
    float shapeRadius() const override { return 20.0f; }
    float reachRadius() const override { return 20.0f; }
    bool probe(const Vector3& point, float radius, float& height, float& slope) override
    {
        height = groundAt(point);
        for (int i = 0; i < 8; ++i) {
            const float a = static_cast<float>(i) * std::numbers::pi_v<float> / 4.0f;
            height = std::max(height, groundAt(point + Vector3(radius * std::cos(a), radius * std::sin(a), 0)));
        }
        slope = 0.0f;
        return true;
    }
    Vector3 previousPosition() const override { return Vector3(); }
    void setWatchedType(std::int32_t) override {}
    bool touchesWatched() const override { return false; }
    void clearTouch() override {}
    void setOwner(void* p) override { owner_ = p; }
    void* owner() const override { return owner_; }

private:
    void* owner_ = nullptr;
};

std::vector<std::unique_ptr<QOMovementCon>>* controllers = nullptr;
std::vector<Item*>* bodies = nullptr;

struct WalkField {
    WalkField()
    {
        initProcessTable();
        resetNpcTable();
        npcwalk::registerCallbacks();
        NewPathfinder::setWalkerSource([](int) -> std::unique_ptr<PathWalker> { return std::make_unique<FieldWalker>(); });
        controllers = &cons;
        bodies = &items;
        for (int i = 0; i < walkers; ++i) {
            const int npc = firstNpc + i;
            Item* item = world.add(300 + i, {i * 300 - 7500, 0, 0});
            npcs.setLiveItem(npc, item);
            npcTable[npc].hitPoints = 10;
            auto body = std::make_unique<movetest::TerrainBody>();
            body->start = Vector3(static_cast<float>(i * 300 - 7500), 0, 0);
            body->blocks = field;
            setProcessRegistrationEnabled(false);
            auto con = std::make_unique<QOMovementCon>();
            setProcessRegistrationEnabled(true);
            con->setDefaultTravelAnimations();
            con->setItem(body.get());
            con->run();
            items.push_back(item);
            terrain.push_back(std::move(body));
            cons.push_back(std::move(con));
        }
        QOMovementCon::setControllerLookup([](const ItemHandle& h) -> QOMovementCon* {
            for (std::size_t i = 0; i < bodies->size(); ++i)
                if ((*bodies)[i] == h.get())
                    return (*controllers)[i].get();
            return nullptr;
        });
    }
    ~WalkField()
    {
        killAllProcesses();
        QOMovementCon::setControllerLookup(nullptr);
        NewPathfinder::setWalkerSource(nullptr);
        resetNpcTable();
    }
    // Starts a walk for every idle walker: 2600 units north of where it stands.
    void startIdle(int batch)
    {
        for (int i = 0; i < walkers; ++i) {
            const int npc = firstNpc + i;
            if (npcTable[npc].moverCount)
                continue;
            PathRequest r;
            r.npc = npc;
            const Vector3 at = cons[static_cast<std::size_t>(i)]->getPositionRef();
            r.goalX = at.x;
            r.goalY = at.y > 1300.0f ? 100.0f : 2600.0f;
            r.flags = PathFlag::StartWithSearch;
            r.searchBatch = batch;
            new NewPathfinder(r);
        }
    }
    void frame()
    {
        runProcesses();
        for (auto& con : cons)
            con->run();
    }

    FakeUsecodeWorld world{std::vector<int>(600, 0)};
    NPCDataManager npcs;
    std::vector<std::unique_ptr<movetest::TerrainBody>> terrain;
    std::vector<std::unique_ptr<QOMovementCon>> cons;
    std::vector<Item*> items;
};

void BM_FiftyWalksAFrame(benchmark::State& state)
{
    WalkField walks;
    const int batch = static_cast<int>(state.range(0));
    for (auto _ : state) {
        walks.startIdle(batch);
        walks.frame();
    }
}
BENCHMARK(BM_FiftyWalksAFrame)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_SearchSteps(benchmark::State& state)
{
    FieldWalker walker;
    setProcessRegistrationEnabled(false);
    QOMovementCon con;
    setProcessRegistrationEnabled(true);
    std::int64_t steps = 0;
    std::unique_ptr<PathSearch> search;
    for (auto _ : state) {
        if (!search || search->done() || !search->runSearch(1)) {
            state.PauseTiming();
            search = PathSearch::create(Vector3(0, 0, 0), Vector3(0, 1000, 0), &walker, 20.0f, con);
            state.ResumeTiming();
            continue;
        }
        ++steps;
    }
    state.SetItemsProcessed(steps);
}
BENCHMARK(BM_SearchSteps);

// The whole game, started once on the sample world's start map for the benchmarks that need its
// combat system and fast area, and shut down after the last of them.
struct StartedGame {
    std::string folder;
    std::string error;
    bool running = false;
};
StartedGame startedGame;

GameMap* sampleGameMap()
{
    if (!startedGame.running && startedGame.error.empty()) {
        const std::string name = "q7-pathfinder-bench-" + std::to_string(getpid());
        startedGame.folder = prepareSampleRuntime(name.c_str(), startedGame.error);
        if (startedGame.folder.empty())
            return nullptr;
        initProcessTable();
        startedGame.running = initRuntime() && initGame() && gameApp && gameApp->currentMap;
        if (!startedGame.running) {
            startedGame.error = "the game did not start";
            shutdownRuntime();
            return nullptr;
        }
        // Let the fast area load every cell around the start.
        for (int i = 0; i < 200; ++i)
            updateGame();
    }
    return startedGame.running ? gameApp->currentMap : nullptr;
}

void stopStartedGame()
{
    if (startedGame.running)
        shutdownRuntime();
    if (!startedGame.folder.empty())
        std::filesystem::remove_all(startedGame.folder);
    startedGame = StartedGame();
}

// A free item of the type and appearance at the offset from the avatar's start, lifted by height
// above the ground; null when it cannot be placed.
Item* placeNear(GameMap& map, std::uint16_t type, std::uint16_t appearance, std::int32_t dx, std::int32_t dy,
                std::int32_t height)
{
    MapItemStore* store = map.itemStore();
    if (!store)
        return nullptr;
    const SaveGameHeader start;
    const auto x = static_cast<std::int32_t>(start.avatarPosition[0]) + dx;
    const auto y = static_cast<std::int32_t>(start.avatarPosition[1]) + dy;
    const std::int32_t z = map.getHeight(std::max(x, 0), std::max(y, 0)) + height;
    if (!store->createItem(type, appearance, x, y, z, Item::flagSolid))
        return nullptr;
    return store->placeItem(x, y, z, &Quaternion::identity);
}

constexpr std::uint16_t humanoidAppearance = 87;

// 150 bodies of NPCs 200 to 349 wearing the sample humanoid on a 15 x 10 grid 60 units apart, each
// with a combatant; a sphere of radius 30 in the middle of the grid is collected for a swing of the
// first, afresh each time.
void BM_CollectStruck(benchmark::State& state)
{
    GameMap* map = sampleGameMap();
    if (!map || !combatSystem || !npcData) {
        state.SkipWithError(startedGame.error.empty() ? "no combat system" : startedGame.error.c_str());
        return;
    }
    constexpr int firstBody = 200;
    constexpr int bodyCount = 150;
    int placed = 0;
    for (int i = 0; i < bodyCount; ++i) {
        const int npc = firstBody + i;
        Item* body = placeNear(*map, static_cast<std::uint16_t>(npc), humanoidAppearance, (i % 15 - 7) * 60,
                               (i / 15 - 5) * 60, 0);
        if (!body)
            continue;
        npcTable[npc].hitPoints = npcTable[npc].maxHitPoints = 100;
        npcData->setLiveItem(npc, body);
        combatSystem->addCombatant(npc);
        ++placed;
    }
    Combatant* attacker = combatSystem->getCombatant(firstBody);
    Item* middle = npcData->liveItem(firstBody + 7 + 5 * 15);
    if (!attacker || !middle) {
        state.SkipWithError("no bodies on the start map");
        return;
    }
    Sphere sphere;
    sphere.centre = middle->getElementPosition() + Vector3(0, 0, 40);
    sphere.radius = 30.0f;
    std::vector<Combatant*> struck;
    std::size_t found = 0;
    for (auto _ : state) {
        struck.clear();
        attacker->struckThisSwing.clear();
        combatSystem->collectStruck(*attacker, sphere, struck);
        found = struck.size();
        benchmark::DoNotOptimize(struck.data());
    }
    state.counters["combatants"] = static_cast<double>(combatSystem->activeCount());
    state.counters["bodies"] = placed;
    state.counters["struck"] = static_cast<double>(found);
    // The bodies go again, so that the benchmarks after this one meet the start map as it was.
    for (int i = 0; i < bodyCount; ++i) {
        const int npc = firstBody + i;
        combatSystem->destroyCombatant(npc);
        if (Item* body = npcData->liveItem(npc)) {
            npcData->setLiveItem(npc, nullptr);
            ItemHandle(body).destroy();
        }
    }
}
BENCHMARK(BM_CollectStruck)->Name("collectStruck over 150 combatants (goal < 20 us)")->Unit(benchmark::kMicrosecond);

// 100 arrows in flight every frame, flying north 80 units above the start map from a row 50 units
// apart (an arrow's box is 44 wide, so no arrow's box touches its neighbour's and refuses its
// moves), a step of 33 ms each frame through the arrow body's sweep. A flight lasts 12 frames: each
// frame (paused) the flights of every twelfth arrow start afresh, as shots follow one another in a
// fight, so that every frame has new arrows entering the collision lists.
void BM_ArrowsInFlight(benchmark::State& state)
{
    GameMap* map = sampleGameMap();
    if (!map) {
        state.SkipWithError(startedGame.error.c_str());
        return;
    }
    constexpr int arrowCount = 100;
    constexpr int framesPerFlight = 12;
    const ArrowWorld saved = ArrowWorld::get();
    ArrowWorld::get().frameMs = [] { return 33u; };
    std::vector<std::unique_ptr<ArrowProjectile>> flights(arrowCount);
    const auto launch = [&](int i) {
        if (flights[i])
            ItemHandle(flights[i]->arrowItem()).destroy();
        flights[i].reset();
        Item* arrow = placeNear(*map, 1298, 0, (i - arrowCount / 2) * 50, -600, 80);
        if (!arrow)
            return;
        const Vector3 from = arrow->getElementPosition();
        setProcessRegistrationEnabled(false);
        flights[i] = std::make_unique<ArrowProjectile>(-1, 4836, ItemHandle(arrow), from + Vector3(0, 5000, 0), 0,
                                                       ArrowProjectile::DefaultSpeed, 0);
        setProcessRegistrationEnabled(true);
    };
    for (int i = 0; i < arrowCount; ++i)
        launch(i);
    const auto launched = std::count_if(flights.begin(), flights.end(), [](const auto& f) { return f != nullptr; });
    int frame = 0;
    std::int64_t steps = 0;
    for (auto _ : state) {
        for (auto& flight : flights)
            if (flight && !flight->hasFlag(Process::FlagTerminated)) {
                flight->run();
                ++steps;
            }
        state.PauseTiming();
        ++frame;
        for (int i = frame % framesPerFlight; i < arrowCount; i += framesPerFlight)
            launch(i);
        state.ResumeTiming();
    }
    state.counters["arrows"] = static_cast<double>(launched);
    state.counters["steps/frame"] = frame ? static_cast<double>(steps) / frame : 0.0;
    for (auto& flight : flights)
        if (flight)
            ItemHandle(flight->arrowItem()).destroy();
    flights.clear();
    ArrowWorld::get() = saved;
}
BENCHMARK(BM_ArrowsInFlight)->Name("100 arrows in flight, a frame (goal < 0.3 ms)")->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stopStartedGame();
    return 0;
}
