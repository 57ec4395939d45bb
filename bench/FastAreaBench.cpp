// Fast-area cost on the main thread: the per-frame update while the view walks or runs across a
// 16 x 16-cell map with a few thousand items (cell loads going through the real loader threads),
// and the time to fill the fast area from cold.
//
// Speeds are in world units per 16 ms frame: walking 5, running 15. Frames follow one another
// with a 1 ms pause (not timed) in which the loader threads work; the pause is shorter than a
// real frame, so loads finish later in frames than they would in play, which is the harder case.
// Per-frame times are collected and reported as the counters p50_us, p99_us, max_us and over_1ms
// (frames slower than 1 ms).

#include "world/fastarea/FastArea.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/BackgroundLoader.h"
#include "core/MeshSource.h"
#include "scene/Element.h"
#include "scene/WorldView.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"
#include "world/TerrainDataWriter.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int mapNumber = 3;
constexpr int sizeTiles = 128;               // 16 x 16 fast-area cells
constexpr float mapSpan = 128.0f * 128.0f;   // world units
constexpr int itemCount = 4000;
constexpr int frames = 2400;
constexpr int appearances = 64;

// Every mesh loads: a small fixed size, no bytes read.
class BenchMeshSource : public MeshSource {
public:
    std::int32_t entrySize(int) override { return 256; }
    std::int32_t loadSize(int) override { return 256; }
    bool readMesh(int, void*, std::int32_t) override { return true; }
};

Element* buildElement(int) { return new Element; }

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A game folder holding one 128 x 128-tile map with rolling, textured terrain and itemCount items
// scattered over it (clustered a little, as settlements are), plus the loader threads; all torn
// down on destruction.
class FastAreaFixture {
public:
    FastAreaFixture()
    {
        folder = "/tmp/q7-fast-area-bench-" + std::to_string(getpid());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder + "/static");
        std::filesystem::create_directories(folder + "/savegame");
        std::filesystem::create_directories(folder + "/RUNTIME");
        TerrainDataWriter terrain(sizeTiles, sizeTiles);
        for (int ty = 0; ty < sizeTiles; ++ty) {
            for (int tx = 0; tx < sizeTiles; ++tx) {
                const double h = 2400.0 + 1800.0 * std::sin(tx * 0.11) * std::cos(ty * 0.07) +
                                 600.0 * std::sin((tx + 2 * ty) * 0.31);
                terrain.setHeight(tx, ty, std::clamp(static_cast<int>(h) / 4 * 4, 0, 16380));
                terrain.setSplit(tx, ty, ((tx * 7 + ty * 3) & 3) == 0);
                terrain.setTexture(tx, ty, (tx / 8 + ty / 8) & 15, (tx ^ ty) & 3);
            }
        }
        ok = terrain.writeFile(folder + "/static/terrain." + std::to_string(mapNumber));
        map = std::make_unique<GameMap>(mapNumber, GameMapContext{folder, &mode, false});
        ok = ok && map->load() && map->itemStore();
        ItemHandleTable::setStoreLookup([this](int number, bool) -> ItemHandleStore* {
            return number == mapNumber && map ? map->itemStore() : nullptr;
        });
        if (ok)
            placeItems();
        BackgroundLoader::setMeshSource(&source);
        BackgroundLoader::setElementBuilder(buildElement);
        ok = ok && BackgroundLoader::startMeshLoader(1024 * 1024, 1000) && BackgroundLoader::startInstanceLoader(64);
        area = std::make_unique<FastArea>();
        // The game's camera: orbiting its target from 2000 units, looking down at 45 degrees.
        view.setScreenSize(640, 480, 16);
        view.setCameraMode(2);
        view.setCameraDistance(2000);
        view.setPitch(-0.7853982f);
        view.setFarClipDistance(5000.0f);
        view.setMiddleClipDistance(3500.0f);
    }

    ~FastAreaFixture()
    {
        area.reset();
        BackgroundLoader::stopInstanceLoader();
        BackgroundLoader::stopMeshLoader();
        BackgroundLoader::setElementBuilder(nullptr);
        BackgroundLoader::setMeshSource(nullptr);
        map.reset();
        ItemHandleTable::setStoreLookup({});
        ItemHandleTable::destroy();
        std::filesystem::remove_all(folder);
    }

    // One frame: the loaders get their budget (not timed), then the timed update. Seconds.
    double frame(float x, float y, bool force = false)
    {
        BackgroundLoader::serviceMeshLoader(1000);
        BackgroundLoader::serviceInstanceLoader();
        view.setCameraTarget(x, y, 0.0f);
        const double cpuStart = threadCpuSeconds();
        const auto start = Clock::now();
        area->update(&view, map.get(), force, true);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        maxFrameCpu = std::max(maxFrameCpu, threadCpuSeconds() - cpuStart);
        return seconds;
    }

    void unbind() { area->update(nullptr, nullptr, false, true); }

    // False, with the benchmark skipped, when the map or the loaders could not be set up.
    bool usable(benchmark::State& state) const
    {
        if (!ok)
            state.SkipWithError("map not built or loaders not started");
        return ok;
    }

    std::string folder;
    // The main thread's CPU time in the slowest update: far below its wall time, the update waited.
    double maxFrameCpu = 0.0;
    int mode = 1; // playing: loads after the bind go to the loaders
    bool ok = false;
    BenchMeshSource source;
    std::unique_ptr<GameMap> map;
    WorldView view;
    std::unique_ptr<FastArea> area;

private:
    void placeItems()
    {
        MapItemStore& store = *map->itemStore();
        std::uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        const auto span = static_cast<std::uint32_t>(mapSpan);
        for (int i = 0; i < itemCount; ++i) {
            std::int32_t x;
            std::int32_t y;
            if (i % 2 == 0) {
                // Half in 12 clusters of about 1500 units across.
                const std::uint32_t cluster = (static_cast<std::uint32_t>(i) / 2) % 12;
                x = static_cast<std::int32_t>((cluster * 5237u + 2000u) % (span - 2000u) + next() % 1500u);
                y = static_cast<std::int32_t>((cluster * 3331u + 1500u) % (span - 2000u) + next() % 1500u);
            } else {
                x = static_cast<std::int32_t>(next() % span);
                y = static_cast<std::int32_t>(next() % span);
            }
            const auto type = static_cast<std::uint16_t>(600 + next() % 700u);
            const auto appearance = static_cast<std::uint16_t>(1 + next() % appearances);
            if (store.createItem(type, appearance, x, y, 0, 0))
                store.placeItem(x, y, 0, nullptr);
        }
    }
};

// Reflects v into [low, high].
float pingPong(float v, float low, float high)
{
    const float range = high - low;
    float t = std::fmod(v - low, 2.0f * range);
    if (t < 0.0f)
        t += 2.0f * range;
    return t <= range ? low + t : high - (t - range);
}

void reportPercentiles(benchmark::State& state, std::vector<double> times)
{
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    auto at = [&times](double q) {
        const auto i = static_cast<std::size_t>(q * static_cast<double>(times.size() - 1) + 0.5);
        return times[std::min(i, times.size() - 1)] * 1e6;
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = times.back() * 1e6;
    state.counters["over_1ms"] = static_cast<double>(
        times.end() - std::upper_bound(times.begin(), times.end(), 1e-3));
}

// The view moves speed units per frame over a path that bounces between the map's inner edges,
// crossing cells in both directions (y at 0.6 of the x speed), turning with its heading.
void BM_FastAreaMove(benchmark::State& state)
{
    const float speed = static_cast<float>(state.range(0));
    FastAreaFixture fixture;
    if (!fixture.usable(state))
        return;
    const float low = 1536.0f;
    const float high = mapSpan - 1536.0f;
    float distance = 0.0f;
    // Bound already looking the way the view sets off; binding loads synchronously, not measured.
    fixture.view.setYaw(std::atan2(-1.0f, 0.6f));
    fixture.frame(low, low, true);
    fixture.maxFrameCpu = 0.0;
    std::vector<double> times;
    times.reserve(frames);
    std::size_t maxRequests = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        distance += speed;
        const float x = pingPong(low + distance, low, high);
        const float y = pingPong(low + 0.6f * distance, low, high);
        // The camera looks where the view goes.
        fixture.view.setYaw(std::atan2(fixture.view.target().x - x, y - fixture.view.target().y));
        const double seconds = fixture.frame(x, y);
        state.SetIterationTime(seconds);
        times.push_back(seconds);
        maxRequests = std::max(maxRequests, fixture.area->requestCount());
    }
    fixture.unbind();
    reportPercentiles(state, std::move(times));
    state.counters["max_requests"] = static_cast<double>(maxRequests);
    state.counters["cpu_max_us"] = fixture.maxFrameCpu * 1e6;
}
BENCHMARK(BM_FastAreaMove)
    ->ArgName("units_per_frame")
    ->Arg(5)   // walking
    ->Arg(15)  // running
    ->Iterations(frames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Cold load after binding: the first update loads the whole area synchronously, then updates
// (with the loader threads running) until no request is outstanding. The counters are percentiles
// of the whole load, not of frames.
void BM_FastAreaColdBind(benchmark::State& state)
{
    FastAreaFixture fixture;
    if (!fixture.usable(state))
        return;
    const float centre = mapSpan / 2.0f + 512.0f;
    std::vector<double> totals;
    for (auto _ : state) {
        double total = fixture.frame(centre, centre, true);
        while (fixture.area->requestCount() != 0)
            total += fixture.frame(centre, centre);
        state.SetIterationTime(total);
        totals.push_back(total);
        fixture.unbind();
    }
    reportPercentiles(state, std::move(totals));
}
BENCHMARK(BM_FastAreaColdBind)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

// Cold load in play: the view jumps to a part of the map with nothing loaded, and the area fills
// through the loader threads. Reports the wall time until no request is outstanding, the summed
// main-thread update time (main_ms), the frames it took, the slowest jump frame (the refresh that
// queues the loads and releases the old cells) and percentiles of the frames after it.
void BM_FastAreaJump(benchmark::State& state)
{
    FastAreaFixture fixture;
    if (!fixture.usable(state))
        return;
    const float nearCorner = 2560.0f;
    const float farCorner = mapSpan - 2560.0f;
    bool atFar = false;
    fixture.frame(nearCorner, nearCorner, true);
    fixture.maxFrameCpu = 0.0;
    double mainSeconds = 0.0;
    double frameCount = 0.0;
    double firstSeconds = 0.0;
    std::vector<double> times;
    for (auto _ : state) {
        atFar = !atFar;
        const float to = atFar ? farCorner : nearCorner;
        const auto start = Clock::now();
        const double first = fixture.frame(to, to);
        firstSeconds = std::max(firstSeconds, first);
        mainSeconds += first;
        frameCount += 1.0;
        while (fixture.area->requestCount() != 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            const double seconds = fixture.frame(to, to);
            mainSeconds += seconds;
            times.push_back(seconds);
            frameCount += 1.0;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    fixture.unbind();
    const auto n = static_cast<double>(state.iterations());
    state.counters["main_ms"] = mainSeconds * 1e3 / n;
    state.counters["frames"] = frameCount / n;
    state.counters["jump_frame_max_us"] = firstSeconds * 1e6;
    state.counters["cpu_max_us"] = fixture.maxFrameCpu * 1e6;
    reportPercentiles(state, std::move(times));
}
BENCHMARK(BM_FastAreaJump)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
