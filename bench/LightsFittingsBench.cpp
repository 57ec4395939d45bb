// The lights and the fittings that move by themselves: 300 Torch processes taking their half-second
// step in one frame, a frame of 100 hanging items swinging, and 200 burning lights entering the
// fast area with their point lights and flame nodes.

#include "FakeUsecodeWorld.h"

#include "core/ProcessTable.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/LightManager.h"
#include "usecode/HangingItem.h"
#include "usecode/ItemLights.h"
#include "usecode/LightSources.h"
#include "usecode/Torch.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/UsecodeTables.h"
#include "world/Item.h"
#include "world/Type.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <numeric>
#include <vector>

namespace {

constexpr int flameAppearance = 60;
std::uint32_t clockMs = 100000;

std::uint32_t benchClock()
{
    return clockMs;
}

std::vector<int> lightTypes()
{
    std::vector<int> bases(5000);
    std::iota(bases.begin(), bases.end(), 0);
    bases[951] = lights::rootType;
    bases[2593] = HangingItem::rootType;
    return bases;
}

// A fake world with the handler tables, a light manager and models for the flames and the lights.
struct LightWorld {
    LightWorld() : world(lightTypes())
    {
        initProcessTable();
        handlers = buildUsecodeTables();
        manager = FakeUsecodeWorld::makeLightManager();
        Type::get(4875)->defaultAppearance = flameAppearance;
        world.models = [](int) -> Element* {
            auto* flame = new Element;
            flame->setRoot(std::make_unique<ElementInstance>());
            return flame;
        };
        Torch::setClock(benchClock);
        resetLightSounds();
    }
    ~LightWorld()
    {
        killAllProcesses();
        initProcessTable();
        ItemLights::clear();
        Torch::setClock(nullptr);
    }
    Item* light(int type, std::int32_t burnLeft, int n)
    {
        Item* item = world.add(type, {1000 + 40 * (n % 50), 1000 + 40 * (n / 50), 0}, Item::flagShown | lights::flagLit);
        world.setProperty(item, lights::propertyBurnLeft, burnLeft);
        auto model = std::make_unique<Element>();
        model->setRoot(std::make_unique<ElementInstance>());
        world.elements[item] = model.get();
        models.push_back(std::move(model));
        return item;
    }

    FakeUsecodeWorld world;
    std::vector<UsecodeHandler> handlers;
    std::unique_ptr<LightManager> manager;
    std::vector<std::unique_ptr<Element>> models;
};

// 300 burning torches, each taking its half-second step (burn left down, no dimming) in the frame.
void BM_TorchStep(benchmark::State& state)
{
    LightWorld lights;
    for (int n = 0; n < 300; ++n)
        sendUsecodeEvent(lights.light(576, 30000, n), usecodeEvent::FastArea, nullptr, 1, 0);
    for (auto _ : state) {
        clockMs += Torch::stepMs;
        runProcesses();
    }
    state.counters["torches"] = 300;
}
BENCHMARK(BM_TorchStep)->Unit(benchmark::kMicrosecond);

// 100 hanging items swinging and spinning (no decay, so they never settle) for one frame.
void BM_HangingItemsSwing(benchmark::State& state)
{
    LightWorld lights;
    for (int n = 0; n < 100; ++n) {
        Item* sign = lights.world.add(2593, {3000 + 50 * (n % 10), 3000 + 50 * (n / 10), 0}, Item::flagShown);
        lights.world.setProperty(sign, 61, 1 | 20 << 1 | 60 << 7);
        lights.world.setProperty(sign, 65, 3 | 13 << 3 | 1 << 9 | 20 << 10);
        sendUsecodeEvent(sign, usecodeEvent::FastArea, nullptr, 1, 0);
        sign->setFlags(sign->flags() | HangingItem::impulseFlags);
    }
    runProcesses();
    for (auto _ : state)
        runProcesses();
    state.counters["items"] = 100;
}
BENCHMARK(BM_HangingItemsSwing)->Unit(benchmark::kMicrosecond);

// 200 burning torches entering the fast area: Torch, point light and flame node each; they leave
// again outside the timing.
void BM_LightsEnterFastArea(benchmark::State& state)
{
    LightWorld lights;
    std::vector<Item*> torches;
    for (int n = 0; n < 200; ++n)
        torches.push_back(lights.light(951, 240, n));
    for (auto _ : state) {
        for (Item* torch : torches)
            sendUsecodeEvent(torch, usecodeEvent::FastArea, nullptr, 1, 0);
        state.PauseTiming();
        for (Item* torch : torches)
            sendUsecodeEvent(torch, usecodeEvent::FastArea, nullptr, 0, 0);
        runProcesses();
        state.ResumeTiming();
    }
    state.counters["lights"] = 200;
}
BENCHMARK(BM_LightsEnterFastArea)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
