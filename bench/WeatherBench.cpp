// The weather's per-frame costs with a fixed seed: a full update with 32 fog zones and 100
// daylight-blocking items, a partial frame with 256 drops falling and spawning, and the sky: its
// domes, sun and moons placed and stepped without a device, and drawn through the Direct3D 7 back
// end on the GL device with the sample world's sky models (its CPU time is the figure to read).

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <span>

#include "bench/BenchWindow.h"
#include "effects/WeatherSystem.h"
#include "effects/weather/WeatherWorld.h"
#include "core/window/Framework.h"
#include "platform/win/Window.h"
#include "render/Rasterizer.h"
#include "scene/Element.h"
#include "scene/LightManager.h"
#include "scene/WorldView.h"
#include "tests/support/MapHandleStore.h"
#include "tests/support/NullWeatherWorld.h"
#include "tests/support/TestPaths.h"
#include "world/Item.h"
#include "tools/SampleArt.h"
#include "tools/SampleArtWriter.h"
#include "tools/SampleWorld.h"
#include "world/ItemHandleTable.h"

namespace {

class BenchWorld : public NullWeatherWorld {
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
        previousWorld = WeatherWorld::install(&world);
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
        WeatherWorld::install(previousWorld);
    }
    BenchWorld world;
    WeatherWorld* previousWorld = nullptr;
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

// The sample world's models of item types, built from its art source as the game builds them from
// the appearance archive.
class SampleModels : public BenchWorld {
public:
    bool load(std::string& error)
    {
        return world.parseFile(SAMPLE_WORLD_SOURCE, error) && art.parseFile(SAMPLE_ART_SOURCE, error);
    }
    std::unique_ptr<Element> buildTypeElement(int type) override
    {
        const SampleWorld::ItemType* record = world.findType(type);
        for (std::size_t i = 0; record && i < art.appearances.size(); ++i) {
            if (art.appearances[i].id != record->appearance)
                continue;
            // The element's meshes keep pointing into the record, so it lives as long as the models.
            const std::vector<std::uint8_t>& bytes =
                records.emplace_back(SampleArtWriter::appearanceRecord(art, static_cast<int>(i)));
            auto element = std::make_unique<Element>();
            if (!element->loadAppearance(-1, std::span<const std::uint8_t>(bytes)))
                return nullptr;
            return element;
        }
        return nullptr;
    }
    SampleWorld world;
    SampleArt art;
    std::deque<std::vector<std::uint8_t>> records;
};

// One frame's sky at the time of day (range 0) looking up at pitch 0.5 rad: domes, sun and moons
// projected and flushed through the device, on map 1 so that the moons show at night.
void skyFrameOnDevice(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("Q7_HEADLESS", "1", 0);
    SampleModels models;
    std::string error;
    if (!models.load(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    ::mainWindow = benchWindow("WeatherBenchWindow");
    WeatherWorld* const previousWorld = WeatherWorld::install(&models);
    LightManager lights;
    WorldView view;
    if (!view.create(2, 0, 0, 640, 480, nullptr, 0, 0, 0, 16) || !view.rasterizer()) {
        WeatherWorld::install(previousWorld);
        state.SkipWithError("the Direct3D 7 back end could not start");
        return;
    }
    view.setFarClipDistance(5000.0f);
    view.setEyePosition(models.cameraEye());
    view.setPitch(0.5f);
    view.rebuildCamera();
    WeatherSystem weather;
    weather.setView(&view, 5000.0f, 3500.0f);
    weather.seedRandom(1);
    weather.init();
    weather.timeOfDay = static_cast<std::int32_t>(state.range(0));
    weather.localStrength = 0.15f;
    Rasterizer& rasterizer = *view.rasterizer();
    for (auto _ : state) {
        view.clearScreen();
        rasterizer.beginScene();
        weather.drawSky();
        rasterizer.flush(15);
        rasterizer.endScene();
    }
    weather.releaseResources();
    weather.forgetView(&view);
    view.release();
    WeatherWorld::install(previousWorld);
}

} // namespace

BENCHMARK(skyFrameOnDevice)->Name("sky_frame_gl_device")->Arg(21150)->Arg(43200)->Arg(3600)->Unit(benchmark::kMicrosecond);
BENCHMARK(fullUpdate)->Name("full_update_32_zones_100_blockers")->Unit(benchmark::kMicrosecond);
BENCHMARK(dropFrame)->Name("drops_256_frame")->Unit(benchmark::kMicrosecond);
BENCHMARK(skyFrame)->Name("sky_frame")->Arg(21150)->Arg(43200)->Arg(3600)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
