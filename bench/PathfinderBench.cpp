// Costs of the pathfinder: a frame of 50 walks round a field of walls, their searches run 1 or 3
// steps a frame, and grid search steps per second.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "core/ProcessTable.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "npc/NewPathfinder.h"
#include "npc/PathSearch.h"
#include "npc/PathWalker.h"
#include "tests/motion/movement/MovementFixture.h"
#include "tests/usecode/FakeUsecodeWorld.h"
#include "usecode/NpcWalks.h"
#include "world/Item.h"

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

} // namespace

BENCHMARK_MAIN();
