// The particle system on the particle tests' small world: one tick of 1024 table particles and
// 1024 overflowing ones under three force mixes, the start of a top-tier fire, save and load of
// the full table, and 50 motion trails stepped and drawn. Last, on the sample world's game, the
// particles' share of a frame of the start view at 1920 x 1080 with 20 top-tier fires burning.

#include "bench/BenchSampleWorld.h"
#include "core/ProcessTable.h"
#include "effects/MotionTrail.h"
#include "effects/Poof.h"
#include "effects/PoofEmitter.h"
#include "effects/WorldEffects.h"
#include "effects/detail/PoofState.h"
#include "effects/world/WorldEffectBuild.h"
#include "render/Rasterizer.h"
#include "scene/ElementInstance.h"
#include "scene/WorldView.h"
#include "shell/FrameUpdate.h"
#include "shell/GameApp.h"
#include "shell/GameMain.h"
#include "shell/GameSettings.h"
#include "shell/GameTime.h"
#include "tests/effects/PoofTestWorld.h"
#include "tests/effects/TrailTestWeapon.h"
#include "tests/support/ProcessBytes.h"
#include "world/Item.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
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

// 50 swinging weapons with a trail each (the trail tests' weapon and description, shape 1): one
// frame updates and draws every trail.
void MotionTrails50(benchmark::State& state)
{
    PoofTestWorld world;
    trailtest::registerMarkers(world);
    const ItemHandle item(world.makeItem(600));
    const MotionTrail::Description d = trailtest::description(1);
    std::vector<std::unique_ptr<ElementInstance>> weapons;
    std::vector<std::unique_ptr<MotionTrail>> trails;
    for (int n = 0; n < 50; ++n) {
        auto weapon = trailtest::makeWeapon();
        auto trail = std::make_unique<MotionTrail>(d);
        if (!trail->attach(item, weapon.get())) {
            state.SkipWithError("a trail did not attach");
            return;
        }
        weapons.push_back(std::move(weapon));
        trails.push_back(std::move(trail));
    }
    trailtest::TriangleRecorder raster(false);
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
        benchmark::Counter(static_cast<double>(raster.count), benchmark::Counter::kAvgIterations);
}
BENCHMARK(MotionTrails50)->Unit(benchmark::kMicrosecond);

// The main thread's CPU time in milliseconds (the device's driver threads are not counted).
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The game on the sample world through the Direct3D 7 back end, started once by the first case
// that needs it and stopped when the run ends (the game cannot start twice in one program).
struct StartViewGame {
    std::string folder;
    std::string error;
    bool tried = false;
    bool running = false;

    WorldView* view() { return running ? gameApp->worldView : nullptr; }
    void start()
    {
        if (tried)
            return;
        tried = true;
        folder = prepareSampleRuntime("q7-particle-bench", error);
        if (folder.empty())
            return;
        gameSettings.gameRasterizer.value = 2;
        initProcessTable();
        running = initRuntime() && initGame() && gameApp && gameApp->worldView && gameApp->worldView->rasterizer() &&
                  gameApp->getAvatar();
        if (!running) {
            error = "the game did not start";
            return;
        }
        // Let the fast area load every cell and build every element around the start.
        for (int i = 0; i < 200; ++i)
            updateGame();
        gameApp->worldView->setScreenSize(1920, 1080, 16);
    }
    void stop()
    {
        if (tried && !folder.empty()) {
            shutdownRuntime();
            std::filesystem::remove_all(folder);
        }
        running = false;
    }
};
StartViewGame startView;

// The CPU part of one frame's world drawing (culling, lighting, projection, bucketing), in thread
// milliseconds; the device then flushes and presents untimed.
double drawFrame(WorldView& view)
{
    Rasterizer& rasterizer = *view.rasterizer();
    const double start = threadCpuMs();
    view.clearScreen();
    view.rebuildCamera();
    rasterizer.beginScene();
    view.drawWorld();
    const double cpu = threadCpuMs() - start;
    rasterizer.flush(15);
    rasterizer.endScene();
    view.presentFrame();
    return cpu;
}

// One iteration is one frame: a particle tick, then the world drawn. The time reported (manual) is
// the particles' CPU share: the tick plus what the drawing costs beyond the same view without fires,
// measured first. The counters split it; the CPU column is the whole process (driver threads too).
void StartView20TopTierFires1080p(benchmark::State& state)
{
    startView.start();
    WorldView* view = startView.view();
    if (!view) {
        state.SkipWithError(startView.error.c_str());
        return;
    }
    Poof::freeAll();
    Poof::initStatics();
    constexpr int Baseline = 60;
    double baseline = 0;
    for (int i = 0; i < Baseline; ++i)
        baseline += drawFrame(*view);
    baseline /= Baseline;
    const int drawnBefore = view->drawCounts().drawn;

    // Five by four fires 150 units apart around the player character, in the camera's view.
    const Vector3 centre = Vector3::fromPosition(gameApp->getAvatar()->getWorldPosition());
    const float fire[12] = {-1, 500, 1, -1, -1, -1, 1, -1, -1, -1, -1, -1};
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 4; ++y)
            createWorldEffectAtPoint(6, 0, centre + Vector3(150.0f * (x - 2), 150.0f * (y - 1.5f), 0), fire);
    // Burn until the flames and sparks have filled out.
    for (int i = 0; i < 60; ++i) {
        ::frameStep = 67;
        Poof::step();
        drawFrame(*view);
    }

    double tick = 0, draw = 0;
    for (auto _ : state) {
        ::frameStep = 67;
        const double start = threadCpuMs();
        Poof::step();
        const double t = threadCpuMs() - start;
        const double d = drawFrame(*view);
        tick += t;
        draw += d;
        state.SetIterationTime((t + d - baseline) * 1e-3);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["tick_ms"] = tick / n;
    state.counters["draw_ms"] = draw / n;
    state.counters["draw_without_ms"] = baseline;
    state.counters["particles"] = Poof::activeCount();
    state.counters["elements_added"] = view->drawCounts().drawn - drawnBefore;
    Poof::freeAll();
    Poof::initStatics();
}
BENCHMARK(StartView20TopTierFires1080p)->Iterations(120)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    startView.stop();
    benchmark::Shutdown();
    return 0;
}
