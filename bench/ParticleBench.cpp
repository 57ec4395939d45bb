// The particle system on the particle tests' small world: one tick of 1024 table particles and
// 1024 overflowing ones under three force mixes, the start of a top-tier fire, save and load of
// the full table, and 50 motion trails stepped and drawn.

#include "effects/MotionTrail.h"
#include "effects/Poof.h"
#include "effects/PoofEmitter.h"
#include "effects/WorldEffects.h"
#include "effects/detail/PoofState.h"
#include "effects/world/WorldEffectBuild.h"
#include "render/Rasterizer.h"
#include "scene/ElementInstance.h"
#include "tests/effects/PoofTestWorld.h"
#include "tests/support/ProcessBytes.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace effectbuild;

enum class Mix { Plain, Whirl, Terrain };

// 2048 lasting particles spread over a square, each its own effect: the first 1024 fill the
// table and the rest wait in the overflow list.
void startParticles(Mix mix)
{
    for (int n = 0; n < 2 * Poof::TableSize; ++n) {
        PoofParticleDesc* p = particle();
        p->lifetime = Forever;
        p->origin = Vector3(static_cast<float>(n % 64) * 20.0f, static_cast<float>(n / 64) * 20.0f, 100.0f);
        p->velocity = Vector3(1.0f, 0.5f, 2.0f);
        p->speedJitter = 0.5f;
        p->setType(4221);
        Forces forces;
        switch (mix) {
        case Mix::Plain:
            forces = {use(force(Gravity, 0.2f)), use(force(Friction, 0.05f))};
            break;
        case Mix::Whirl: {
            PoofForce* vortex = force(Vortex, 2.0f);
            vortex->position = Vector3(640, 320, 0);
            vortex->radius = 2000;
            PoofForce* twister = force(Twister, 1.0f);
            twister->position = Vector3(640, 320, 0);
            twister->radius = 2000;
            twister->paramsA = Vector3(0, 0, 0.3f);
            forces = {use(vortex), use(twister), use(force(Gravity, 0.1f))};
            break;
        }
        case Mix::Terrain:
            forces = {use(force(Gravity, 0.5f)), use(force(SnapToTerrain)), use(force(Friction, 0.05f))};
            break;
        }
        Poof::startEffect(node(p, nullptr, nullptr, nullptr, {}, forces));
    }
}

void PoofRun(benchmark::State& state, Mix mix)
{
    PoofTestWorld world;
    startParticles(mix);
    world.tick();
    if (Poof::tableCount() != Poof::TableSize || Poof::overflowCount() != Poof::TableSize) {
        state.SkipWithError("the table and the overflow list are not full");
        return;
    }
    world.step = 67;
    for (auto _ : state)
        Poof::step();
    state.counters["table"] = Poof::tableCount();
    state.counters["overflow"] = Poof::overflowCount();
}
BENCHMARK_CAPTURE(PoofRun, plain, Mix::Plain)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PoofRun, whirl, Mix::Whirl)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PoofRun, terrain, Mix::Terrain)->Unit(benchmark::kMicrosecond);

void TopTierFireStarted(benchmark::State& state)
{
    PoofTestWorld world;
    // Size 500 (the first tier), sparks and a light.
    const float fire[12] = {-1, 500, 1, -1, -1, -1, 1, -1, -1, -1, -1, -1};
    int started = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(createWorldEffectAtPoint(6, 0, Vector3(100, 100, 0), fire));
        if (++started == 200) {
            state.PauseTiming();
            Poof::freeAll();
            Poof::initStatics();
            started = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(TopTierFireStarted)->Unit(benchmark::kMicrosecond);

void SaveAndLoadFullTable(benchmark::State& state)
{
    PoofTestWorld world;
    startParticles(Mix::Whirl);
    world.tick();
    Poof process;
    std::size_t size = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> bytes = testsupport::savedProcess(process);
        poofDiscardAll();
        if (testsupport::loadProcess(process, bytes) != 1) {
            state.SkipWithError("the saved table did not load");
            break;
        }
        size = bytes.size();
    }
    state.counters["bytes"] = static_cast<double>(size);
    state.counters["particles"] = Poof::tableCount() + Poof::overflowCount();
    process.setPid(-1);
}
BENCHMARK(SaveAndLoadFullTable)->Unit(benchmark::kMillisecond);

// Counts the world triangles it is handed; draws nothing.
class CountingRasterizer : public Rasterizer {
public:
    bool init(int, int, int) override { return true; }
    void clear(int, int) override {}
    void flushOverbright() override {}
    void showFrame() override {}
    void enableDepthBuffer(int) override {}
    void disableDepthBuffer() override {}
    void setDepthWrite(bool) override {}
    void setDepthCompare(int) override {}
    void setTextureDetail(int) override {}
    void setMaterial(Material&) override {}
    int drawTriangleWorld(const RasterVertex&, const RasterVertex&, const RasterVertex&, int) override
    {
        ++triangles;
        return 0;
    }
    long triangles = 0;
};

// 50 swinging weapons with a trail each (length 6, fading both ways, shape 1): one frame updates
// and draws every trail.
void MotionTrails50(benchmark::State& state)
{
    PoofTestWorld world;
    world.registry["MOTION_TRAIL_1"] = 201;
    world.registry["MOTION_TRAIL_2"] = 202;
    const ItemHandle item(world.makeItem(1042));
    MotionTrail::Description d;
    d.shape = 1;
    d.fadeInCount = 2;
    d.fadeOutCount = 3;
    d.fadeAlphaIn = d.fadeAlphaOut = 1;
    std::vector<std::unique_ptr<ElementInstance>> weapons;
    std::vector<std::unique_ptr<MotionTrail>> trails;
    for (int n = 0; n < 50; ++n) {
        auto weapon = std::make_unique<ElementInstance>();
        for (std::int32_t name : {201, 202}) {
            auto* marker = new ElementInstance;
            marker->nameId = name;
            marker->setPosition(Vector3(0, 0, name == 201 ? -9.0f : -40.0f));
            marker->nextSibling = weapon->firstChild;
            weapon->firstChild = marker;
        }
        auto trail = std::make_unique<MotionTrail>(d);
        if (!trail->attach(item, weapon.get())) {
            state.SkipWithError("a trail did not attach");
            return;
        }
        weapons.push_back(std::move(weapon));
        trails.push_back(std::move(trail));
    }
    CountingRasterizer raster;
    float angle = 0.0f;
    for (auto _ : state) {
        angle += 0.2f;
        for (std::size_t n = 0; n < weapons.size(); ++n) {
            Matrix34& m = weapons[n]->worldTransform;
            m.setIdentity();
            m.rotate('X', angle + static_cast<float>(n));
            m.setTranslation(Vector3(static_cast<float>(n) * 50.0f, 0, 100));
        }
        for (auto& trail : trails) {
            trail->update();
            trail->draw(raster);
        }
    }
    state.counters["triangles/frame"] =
        benchmark::Counter(static_cast<double>(raster.triangles), benchmark::Counter::kAvgIterations);
}
BENCHMARK(MotionTrails50)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
