// The weather's per-frame costs with a fixed seed: a full update with 32 fog zones and 100
// daylight-blocking items, a partial frame with 256 drops falling and spawning, and the sky drawn
// (domes, sun and moons placed and stepped; without a device the projection draws nothing).

#include <benchmark/benchmark.h>

#include <array>
#include <deque>
#include <map>

#include "effects/WeatherSystem.h"
#include "effects/weather/WeatherWorld.h"
#include "scene/Element.h"
#include "scene/LightManager.h"
#include "scene/WorldView.h"
#include "tests/support/MapHandleStore.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"

namespace {

class BenchWorld : public WeatherWorld {
public:
    bool running() override { return true; }
    int mapNumber() override { return 1; }
    std::uint32_t clockTime() override { return clock; }
    std::int32_t day() override { return 3; }
    std::uint32_t frameStepMs() override { return 33; }
    Vector3 cameraPosition() override { return {1000.0f, 1000.0f, 0.0f}; }
    Vector3 cameraEye() override { return {1000.0f, 1000.0f, 0.0f}; }
    Vector3 cameraTarget() override { return {1000.0f, 1300.0f, 0.0f}; }
    std::optional<Vector3> avatarPosition() override { return Vector3(1000.0f, 1300.0f, 0.0f); }
    std::optional<Vector3> itemPosition(Item* item) override { return positions[item]; }
    std::int32_t itemProperty(Item*, int) override { return 2000; }
    std::optional<float> waterSurface(float x, float) override
    {
        return x < 1000.0f ? std::optional<float>(-150.0f) : std::nullopt;
    }
    std::unique_ptr<Element> buildTypeElement(int) override { return std::make_unique<Element>(); }

    std::uint32_t clock = 0;
    std::map<Item*, Vector3> positions;
};

struct Scene {
    Scene()
    {
        WeatherWorld::install(&world);
        ItemHandleTable::init();
        ItemHandleTable::setCurrentStore(&store);
        weather.setView(&view, 5000.0f, 3500.0f);
        weather.seedRandom(1);
        weather.init();
    }
    ~Scene()
    {
        weather.releaseResources();
        weather.forgetView(&view);
        ItemHandleTable::setCurrentStore(nullptr);
        ItemHandleTable::destroy();
        WeatherWorld::install(nullptr);
    }
    BenchWorld world;
    LightManager lights;
    WorldView view;
    MapHandleStore store{1};
    WeatherSystem weather;
    std::deque<std::array<std::uint8_t, 32>> records;
};

void fullUpdate(benchmark::State& state)
{
    Scene scene;
    for (int i = 0; i < 32; ++i)
        scene.weather.addFogZone(Vector3(1000.0f + 40.0f * i, 1300.0f, 0.0f), 0x406080, 20, 50);
    for (int i = 0; i < 100; ++i) {
        scene.records.emplace_back();
        scene.records.back().fill(0);
        Item* item = Item::at(scene.records.back().data());
        item->setType(700);
        scene.world.positions[item] = Vector3(static_cast<float>((i * 7919) % 20000), static_cast<float>(i * 50), 0.0f);
        scene.weather.addBlocker(item);
    }
    scene.weather.stormPosition = Vector3(1000.0f, 1000.0f, 0.0f);
    scene.weather.stormIntensity = 0.6f;
    scene.world.clock = 43200 * 150;
    for (auto _ : state) {
        scene.world.clock += 150;
        scene.weather.markDirty();
        scene.weather.update(scene.world.clock);
    }
}

void dropFrame(benchmark::State& state)
{
    Scene scene;
    scene.weather.localStrength = 1.0f;
    scene.world.clock = 1000;
    for (int i = 0; i < 60; ++i) {
        scene.world.clock += 33;
        scene.weather.updateDrops(static_cast<float>(scene.world.clock));
    }
    for (auto _ : state) {
        scene.world.clock += 33;
        scene.weather.updateDrops(static_cast<float>(scene.world.clock));
    }
}

void skyFrame(benchmark::State& state)
{
    Scene scene;
    scene.weather.timeOfDay = static_cast<std::int32_t>(state.range(0));
    scene.weather.localStrength = 0.15f;
    for (auto _ : state)
        scene.weather.drawSky();
}

} // namespace

BENCHMARK(fullUpdate)->Name("full_update_32_zones_100_blockers")->Unit(benchmark::kMicrosecond);
BENCHMARK(dropFrame)->Name("drops_256_frame")->Unit(benchmark::kMicrosecond);
BENCHMARK(skyFrame)->Name("sky_frame")->Arg(21150)->Arg(43200)->Arg(3600)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
