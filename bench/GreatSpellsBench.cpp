// The great spells' effects under a full storm, on the particle tests' flat world with fixed
// seeds: 20 top-tier fires, a Frost Storm, a Lightning Storm's cloud, an Inferno ring and an Acid
// Rain glow (started again each time the longest of them is over), stepped for 10,000 frames at
// 16 ms and at 200 ms. Beside them the four spells' processes run on the usecode test world
// (their effects stand as plain items, as in the spell benchmarks). Reported: the milliseconds a
// frame of the particles, the weather, the magic and the three together at p50 and p99, the peak
// particle count and the process's resident memory; and the save and load of that particle state.

#include "FakeUsecodeWorld.h"

#include "core/ProcessTable.h"
#include "effects/Poof.h"
#include "effects/WeatherSystem.h"
#include "effects/WorldEffects.h"
#include "effects/detail/PoofState.h"
#include "effects/weather/WeatherWorld.h"
#include "magic/MagicManager.h"
#include "magic/Spell.h"
#include "magic/SpellEffectStarter.h"
#include "magic/spells/SpellRegistry.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "scene/LightManager.h"
#include "scene/WorldView.h"
#include "world/ItemHandleTable.h"
#include "tests/effects/PoofTestWorld.h"
#include "tests/support/NullWeatherWorld.h"
#include "tests/support/ProcessBytes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Gives the weather code fixed answers, with the camera's target and the avatar on the spot where
// the storm is placed. Only clock and step change: the benchmark sets step once and advances clock
// each frame.
class StormWorld : public NullWeatherWorld {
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
    // Five columns by four rows, 150 apart, make the 20 fires: x from 600 to 1200 and y from 1300
    // to 1750.
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 4; ++y)
            createWorldEffectAtPoint(6, 0, Vector3(600.0f + 150.0f * x, 1300.0f + 150.0f * y, 0), fire);
}

// The spells' effects, started on the particle world; the longest lasts 300 ticks.
void startSpells(PoofTestWorld& world)
{
    // Each call makes its own caster and target, so a restart does not depend on the items of the
    // call before.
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

// The spell processes of Frost Storm, Lightning Storm, Inferno and Acid Rain on the usecode test
// world, cast again whenever fewer than two run.
FakeUsecodeWorld* spellWorld = nullptr;

// Stands in for an effect with a plain item at the position of from; an item that is no longer
// live gets none. These are free functions handed to SpellEffectStarter, so they reach their world
// through spellWorld, which must be set before a spell is cast.
Item* effectItem(Item* from)
{
    return Item::isLive(from) ? spellWorld->add(4239, spellWorld->position(from)) : nullptr;
}
Item* toItem(int, int, Item* from, Item*, const int[4]) { return effectItem(from); }
Item* atItem(int, int, Item* at, const int[4]) { return effectItem(at); }
Item* toPoint(int, int, Item*, const Vector3& to, const int[4]) { return spellWorld->add(4239, WorldPoint(to)); }
Vector3 noVelocity(Item*) { return Vector3(); }

// The particle world and the spell world share the item handle table; each works on its own store.
class StoreSwitch {
public:
    // Makes a store current for one scope and puts the former one back at its end, also on an
    // early return. Nested switches unwind in the right order.
    explicit StoreSwitch(ItemHandleStore* store) : before_(ItemHandleTable::getCurrentStore())
    {
        ItemHandleTable::setCurrentStore(store);
    }
    ~StoreSwitch() { ItemHandleTable::setCurrentStore(before_); }

private:
    ItemHandleStore* before_;
};

// Sets up the global process table, NPC table and effect starter for the spell world, and clears
// them again at the end, so only one may exist at a time.
struct SpellProcesses {
    // particleStore is declared before world, so the current store is noted before the spell world
    // is constructed.
    SpellProcesses() : particleStore(ItemHandleTable::getCurrentStore()), world()
    {
        spellWorld = &world;
        initProcessTable();
        resetNpcTable();
        registerSpellClasses();
        SpellEffectStarter::set(toItem, atItem);
        SpellEffectStarter::setPointAndVelocity(toPoint, noVelocity);
        avatar = world.add(0, {4096, 4096, 0});
        world.avatarItem = avatar;
        npcTable[0].hitPoints = npcTable[0].maxHitPoints = 100;
        // NPCs 30 to 33 stand in a row at x 4200, 4260, 4320 and 4380, each with 30,000 hit points
        // to lose.
        for (int i = 0; i < 4; ++i) {
            Item* npc = world.add(30 + i, {4200 + 60 * i, 4150, 0});
            npcTable[30 + i].hitPoints = npcTable[30 + i].maxHitPoints = npcTable[30 + i].baseMaxHitPoints = 30000;
            (void)npc;
        }
        castAll();
        // Leaves the particle world's store current, since the caller goes on with that world.
        ItemHandleTable::setCurrentStore(particleStore);
    }
    ~SpellProcesses()
    {
        // The processes work on items of the spell world, so its store must be current while they
        // are killed. The starter's functions and spellWorld are cleared only after that.
        ItemHandleTable::setCurrentStore(&world);
        killAllProcesses();
        initProcessTable();
        SpellEffectStarter::set(nullptr, nullptr);
        SpellEffectStarter::setPointAndVelocity(nullptr, nullptr);
        resetNpcTable();
        spellWorld = nullptr;
    }
    void castAll()
    {
        StoreSwitch own(&world);
        for (int spell : {32, 34, 35, 36}) {
            // Mana is refilled before each cast, so the cost of one spell cannot make the next one
            // fail.
            npcTable[0].mana = npcTable[0].maxMana = 30000;
            Item* target = spell == 34 ? world.add(1782, {4300, 4300, 0}) : avatar;
            // Bits are only added, never cleared: spell 34 sets bit 2, and all four spells
            // together give 1 + 4 + 8 + 16 = 29.
            if (magic.castSpell(avatar, spell, target, Spell::InstantCast, -1, 0))
                cast |= 1u << (spell - 32);
        }
    }
    // Runs one step of the spell processes on their own store. When fewer than two spells are
    // left, the rest are ended and the processes run once more before the new casts, which first
    // run in the next frame.
    void frame(std::uint32_t step)
    {
        StoreSwitch own(&world);
        world.step = step;
        runProcesses();
        if (magic.activeSpells().size() < 2) {
            magic.endAllSpells();
            runProcesses();
            castAll();
        }
    }
    // Bit n: spell 32 + n was cast.
    unsigned cast = 0;
    ItemHandleStore* particleStore;
    FakeUsecodeWorld world;
    // Declared after world and therefore destroyed before it.
    MagicManager magic;
    Item* avatar = nullptr;
};

// Takes the samples by value, so sorting leaves the caller's order alone. p runs from 0 to 1 and
// the index is rounded down: with 10,000 samples 0.5 picks index 4999 and 0.99 picks 9899. No
// samples give 0.
double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

// Reads the status file word by word up to the VmRSS entry, whose value is in kilobytes. Where the
// file or the entry is missing, the result is 0.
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
    std::vector<double> particles, weather, magic, total;
    int peak = 0;
    std::size_t spellsRunning = 0;
    unsigned castBits = 0;
    for (auto _ : state) {
        PoofTestWorld world;
        StormWorld stormWorld;
        stormWorld.step = step;
        // stormWorld lives only for this iteration, so the previous world is kept and installed
        // again at the end.
        WeatherWorld* const previousWorld = WeatherWorld::install(&stormWorld);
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
        // Built after the particle world, because it notes the store that is current now and
        // returns to it after each frame.
        SpellProcesses spells;
        // The spells start again once their longest effect is over: 310 particle ticks of 66 ms.
        const int restartFrames = static_cast<int>((310 * 66 + std::min<std::uint32_t>(step, 66) - 1) /
                                                   std::min<std::uint32_t>(step, 66));
        // The samples start afresh in each iteration, while the peak, the spell count and the cast
        // bits carry over.
        particles.clear();
        weather.clear();
        magic.clear();
        total.clear();
        for (int frame = 0; frame < 10000; ++frame) {
            // A step above 66 ms counts as one tick. At 16 ms, 20,460 ms round up to 1279 frames,
            // at 200 ms to 310, so the effects restart 7 and 32 times in 10,000 frames. The
            // restart comes before t0 and stays out of the samples.
            if (frame % restartFrames == restartFrames - 1)
                startSpells(world);
            const auto t0 = std::chrono::steady_clock::now();
            world.frames(1, step);
            const auto t1 = std::chrono::steady_clock::now();
            // The clock gains 3 at a 16 ms step and 31 at 200 ms. The added 1 keeps it moving even
            // for steps so short that the division gives 0.
            stormWorld.clock += step * 150 / 1000 + 1;
            storm.update(stormWorld.clock);
            const auto t2 = std::chrono::steady_clock::now();
            spells.frame(step);
            const auto t3 = std::chrono::steady_clock::now();
            particles.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            weather.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
            magic.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
            total.push_back(std::chrono::duration<double, std::milli>(t3 - t0).count());
            spellsRunning = std::max(spellsRunning, spells.magic.activeSpells().size());
            castBits |= spells.cast;
            // Particles outside the fixed table are counted separately, so the peak needs both
            // numbers.
            peak = std::max(peak, Poof::tableCount() + Poof::overflowCount());
        }
        // The weather system lets go of its resources and the view while both still exist.
        storm.releaseResources();
        storm.forgetView(&view);
        WeatherWorld::install(previousWorld);
    }
    state.counters["particles_p50_ms"] = percentile(particles, 0.5);
    state.counters["particles_p99_ms"] = percentile(particles, 0.99);
    state.counters["weather_p50_ms"] = percentile(weather, 0.5);
    state.counters["weather_p99_ms"] = percentile(weather, 0.99);
    state.counters["magic_p50_ms"] = percentile(magic, 0.5);
    state.counters["magic_p99_ms"] = percentile(magic, 0.99);
    state.counters["all_three_p50_ms"] = percentile(total, 0.5);
    state.counters["all_three_p99_ms"] = percentile(total, 0.99);
    state.counters["spells_running"] = static_cast<double>(spellsRunning);
    state.counters["spells_cast_bits"] = static_cast<double>(castBits);
    state.counters["peak_particles"] = peak;
    // Read after the loop, when the iteration's worlds are already destroyed, so this is not the
    // peak during the storm.
    state.counters["resident_MB"] = residentMegabytes();
}
BENCHMARK(GreatSpellsUnderAFullStorm)->Arg(16)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

void SaveAndLoadTheStormScene(benchmark::State& state)
{
    PoofTestWorld world;
    startFires();
    startSpells(world);
    // 60 frames of 16 ms let the effects run for 960 ms, so that there are particles to save.
    world.frames(60, 16);
    Poof process;
    std::size_t size = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> bytes = testsupport::savedProcess(process);
        // The live particles are dropped before loading, so what exists afterwards comes from the
        // saved bytes. Each round therefore saves what the previous one loaded.
        poofDiscardAll();
        if (testsupport::loadProcess(process, bytes) != 1) {
            state.SkipWithError("the saved particles did not load");
            break;
        }
        size = bytes.size();
    }
    state.counters["bytes"] = static_cast<double>(size);
    // Counted after the last load, so it shows how many particles came through the round trips.
    state.counters["particles"] = Poof::tableCount() + Poof::overflowCount();
    process.setPid(-1);
}
BENCHMARK(SaveAndLoadTheStormScene)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
