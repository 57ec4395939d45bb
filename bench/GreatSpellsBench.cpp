// The great spells' effects under a full storm, on the particle tests' flat world with fixed
// seeds: 20 top-tier fires, a Frost Storm, a Lightning Storm's cloud, an Inferno ring and an Acid
// Rain glow (started again each time the longest of them is over), stepped for 10,000 frames at
// 16 ms and at 200 ms. Reported: the milliseconds a frame
// of the particles and of the weather at p50 and p99, the peak particle count and the process's
// resident memory; and the save and load of that particle state.

#include "effects/Poof.h"
#include "effects/WeatherSystem.h"
#include "effects/WorldEffects.h"
#include "effects/detail/PoofState.h"
#include "effects/weather/WeatherWorld.h"
#include "scene/Element.h"
#include "scene/LightManager.h"
#include "scene/WorldView.h"
#include "tests/effects/PoofTestWorld.h"
#include "tests/support/ProcessBytes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

class StormWorld : public WeatherWorld {
public:
    bool running() override { return true; }
    int mapNumber() override { return 1; }
    std::uint32_t clockTime() override { return clock; }
    std::int32_t day() override { return 3; }
    std::uint32_t frameStepMs() override { return step; }
    Vector3 cameraPosition() override { return {1000.0f, 1000.0f, 0.0f}; }
    Vector3 cameraEye() override { return {1000.0f, 700.0f, 300.0f}; }
    Vector3 cameraTarget() override { return {1000.0f, 1000.0f, 0.0f}; }
    std::optional<Vector3> avatarPosition() override { return Vector3(1000.0f, 1000.0f, 0.0f); }
    std::unique_ptr<Element> buildTypeElement(int) override { return std::make_unique<Element>(); }
    std::uint32_t clock = 43200 * 150;
    std::uint32_t step = 16;
};

void startFires()
{
    const float fire[12] = {-1, 500, 1, -1, -1, -1, 1, -1, -1, -1, -1, -1};
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 4; ++y)
            createWorldEffectAtPoint(6, 0, Vector3(600.0f + 150.0f * x, 1300.0f + 150.0f * y, 0), fire);
}

// The spells' effects, started on the particle world; the longest lasts 300 ticks.
void startSpells(PoofTestWorld& world)
{
    Item* caster = world.makeCaster();
    Item* target = world.makeItem(5, Vector3(1400, 1000, 0));
    const int frost[4] = {25, 300, -1, -1};
    const int cloud[4] = {150, -1, -1, -1};
    const int none[4] = {-1, -1, -1, -1};
    createSpellEffectAtItem(32, 2, caster, frost);
    createSpellEffectItemToItem(34, 3, caster, target, cloud);
    createSpellEffectAtItem(35, 4, caster, none);
    createSpellEffectAtItem(36, 2, caster, none);
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

double residentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    double kb = 0.0;
    while (status >> key)
        if (key == "VmRSS:") {
            status >> kb;
            break;
        }
    return kb / 1024.0;
}

void GreatSpellsUnderAFullStorm(benchmark::State& state)
{
    const auto step = static_cast<std::uint32_t>(state.range(0));
    std::vector<double> particles, weather;
    int peak = 0;
    for (auto _ : state) {
        PoofTestWorld world;
        StormWorld stormWorld;
        stormWorld.step = step;
        WeatherWorld::install(&stormWorld);
        LightManager lights;
        WorldView view;
        WeatherSystem storm;
        storm.setView(&view, 5000.0f, 3500.0f);
        storm.seedRandom(1);
        storm.init();
        storm.stormPosition = Vector3(1000.0f, 1000.0f, 0.0f);
        storm.stormIntensity = 1.0f;
        storm.stormFlags = 8;
        startFires();
        startSpells(world);
        // The spells start again once their longest effect is over: 310 particle ticks of 66 ms.
        const int restartFrames = static_cast<int>((310 * 66 + std::min<std::uint32_t>(step, 66) - 1) /
                                                   std::min<std::uint32_t>(step, 66));
        particles.clear();
        weather.clear();
        for (int frame = 0; frame < 10000; ++frame) {
            if (frame % restartFrames == restartFrames - 1)
                startSpells(world);
            const auto t0 = std::chrono::steady_clock::now();
            world.frames(1, step);
            const auto t1 = std::chrono::steady_clock::now();
            stormWorld.clock += step * 150 / 1000 + 1;
            storm.update(stormWorld.clock);
            const auto t2 = std::chrono::steady_clock::now();
            particles.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            weather.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
            peak = std::max(peak, Poof::tableCount() + Poof::overflowCount());
        }
        storm.releaseResources();
        storm.forgetView(&view);
        WeatherWorld::install(nullptr);
    }
    state.counters["particles_p50_ms"] = percentile(particles, 0.5);
    state.counters["particles_p99_ms"] = percentile(particles, 0.99);
    state.counters["weather_p50_ms"] = percentile(weather, 0.5);
    state.counters["weather_p99_ms"] = percentile(weather, 0.99);
    state.counters["peak_particles"] = peak;
    state.counters["resident_MB"] = residentMegabytes();
}
BENCHMARK(GreatSpellsUnderAFullStorm)->Arg(16)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

void SaveAndLoadTheStormScene(benchmark::State& state)
{
    PoofTestWorld world;
    startFires();
    startSpells(world);
    world.frames(60, 16);
    Poof process;
    std::size_t size = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> bytes = testsupport::savedProcess(process);
        poofDiscardAll();
        if (testsupport::loadProcess(process, bytes) != 1) {
            state.SkipWithError("the saved particles did not load");
            break;
        }
        size = bytes.size();
    }
    state.counters["bytes"] = static_cast<double>(size);
    state.counters["particles"] = Poof::tableCount() + Poof::overflowCount();
    process.setPid(-1);
}
BENCHMARK(SaveAndLoadTheStormScene)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
