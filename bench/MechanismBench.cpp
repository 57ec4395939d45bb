// Dungeon mechanisms on the usecode test world: one attracter pull over 100 items (goal 0.3 ms),
// 50 proximity sensors stepped in one frame (0.1 ms), the missile target search over 100
// candidates (50 us), and the mechanism handlers dispatched (10,000 dispatches a pass; the time per
// dispatch is the pass's time / 10,000).

#include "FakeUsecodeWorld.h"

#include "core/ProcessTable.h"
#include "talk/GlobalFlags.h"
#include "usecode/AttracterRepellerProcess.h"
#include "usecode/AvatarProximityProcess.h"
#include "usecode/FireMissleProcess.h"
#include "usecode/MechanismHooks.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/UsecodeTables.h"
#include "world/Item.h"
#include "world/Type.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Four benchmarks build a fresh fake world each and time one piece of the mechanism code in it: an
// attracter's pull, a frame of proximity sensors, a missile target search and a batch of usecode
// events. Every world takes the table built here, in which entry n holds n, so 6000 types each map
// to themselves. Setup stands before the timed loop and so is not measured. The process table and
// the trigger hook outlive a single benchmark, so those that make processes start the table anew
// and those that set the hook clear it at the end.
std::vector<int> selfBased(int count)
{
    std::vector<int> bases(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n)
        bases[static_cast<std::size_t>(n)] = n;
    return bases;
}

void BM_AttracterPull(benchmark::State& state)
{
    initProcessTable();
    FakeUsecodeWorld world(selfBased(6000));
    Type::get(3000)->reserved = 1;
    Item* pillar = world.add(2234, {10000, 10000, 0});
    std::vector<Item*> crates;
    // The crates form a ten by ten grid 120 units apart, starting 100 units from the pillar on
    // both axes. Crate 37 has column 7 and row 3, so it stands at (10940, 10460).
    for (int i = 0; i < 100; ++i)
        crates.push_back(world.add(3000, {10000 + 100 + (i % 10) * 120, 10000 + 100 + (i / 10) * 120, 0},
                                   0x10 | Item::flagSolid));
    UsecodeArgs args{ItemHandle(pillar), ItemHandle(), 0x1F, 0};
    auto* pull = new AttracterRepellerProcess(args);
    for (auto _ : state) {
        // The pull is called directly rather than through the process table, so the time holds no
        // scheduling cost.
        pull->pull();
        // Every pull must start from the same layout, or later passes would measure crates that
        // had already moved. The positions repeat the formula used when the crates were made, so
        // change both together.
        state.PauseTiming();
        for (int i = 0; i < 100; ++i)
            world.state(crates[static_cast<std::size_t>(i)]).position =
                WorldPoint(10000 + 100 + (i % 10) * 120, 10000 + 100 + (i / 10) * 120, 0);
        state.ResumeTiming();
    }
    killAllProcesses();
}
BENCHMARK(BM_AttracterPull);

void BM_ProximitySensorsFrame(benchmark::State& state)
{
    initProcessTable();
    FakeUsecodeWorld world(selfBased(6000));
    world.avatarItem = world.add(0, {20000, 20000, 0});
    // An empty trigger keeps the cost of whatever a sensor would set off out of the measured
    // frame.
    const auto dummy = [](Item*, int, int) {};
    MechanismHooks::get().fireTrigger = dummy;
    for (int i = 0; i < 50; ++i) {
        Item* sensor = world.add(5113, {19000 + i * 40, 20100, 0});
        // The shift binds tighter than the ors, so 300 lands in the upper 16 bits while 100 and
        // 0x1000 share the lower ones.
        world.setProperty(sensor, 61, 100 | 0x1000 | 300 << 16);
        UsecodeArgs args{ItemHandle(sensor), ItemHandle(), 1, 0};
        new AvatarProximityProcess(args);
    }
    // The frame number sets the avatar's x: 0 gives 19000, 49 gives 20960 and 50 starts again at
    // 19000. The step of 40 equals the sensors' spacing, so each frame puts the avatar level with
    // one sensor, 100 units away in y.
    int frame = 0;
    for (auto _ : state) {
        // The avatar walks to and fro past the row, so the sensors check and fire.
        world.state(world.avatarItem).position = WorldPoint(19000 + (frame++ % 50) * 40, 20000, 0);
        runProcesses();
    }
    MechanismHooks::get().fireTrigger = nullptr;
    killAllProcesses();
}
BENCHMARK(BM_ProximitySensorsFrame);

void BM_FindMissileTarget(benchmark::State& state)
{
    FakeUsecodeWorld world(selfBased(6000));
    Item* launcher = world.add(3000, {30000, 30000, 0}, 0x10, 5);
    // Odd numbers get type 3001, the one passed to the search, and even ones 3002, so half of the
    // 100 candidates are of the other type. Offsets run from -700 to 650 on both axes, which
    // surrounds the launcher.
    for (int i = 0; i < 100; ++i)
        world.add(i % 2 ? 3001 : 3002, {30000 + (i % 10) * 150 - 700, 30000 + (i / 10) * 150 - 700, 0}, 0x10, 5);
    for (auto _ : state)
        benchmark::DoNotOptimize(findMissileTarget(launcher, 0, 3001));
}
BENCHMARK(BM_FindMissileTarget);

void BM_MechanismDispatch(benchmark::State& state)
{
    initProcessTable();
    FakeUsecodeWorld world(selfBased(6000));
    const std::vector<UsecodeHandler> handlers = buildUsecodeTables();
    const auto dummy = [](Item*, int, int) {};
    MechanismHooks::get().fireTrigger = dummy;
    Item* avatar = world.add(0, {0, 0, 0});
    world.avatarItem = avatar;
    struct Send {
        Item* item;
        int event;
        int arg;
        int value;
    };
    Item* rune = world.add(1111, {100, 0, 0}, 0x10, 7);
    world.setProperty(rune, 64, 1);
    Item* flagPlate = world.add(5608, {200, 0, 0});
    world.setProperty(flagPlate, 64, 1);
    Item* glow = world.add(2283, {300, 0, 0}, 0x10, 0);
    // Ten sends make up one round. The rune, the plate and the glow each get a contact with value
    // 1 and then one with 0, so a round covers both values on the same item.
    const std::vector<Send> sends = {
        {rune, usecodeEvent::Contact, 0, 1},      {rune, usecodeEvent::Contact, 0, 0},
        {flagPlate, usecodeEvent::Contact, 0, 1}, {flagPlate, usecodeEvent::Contact, 0, 0},
        {world.add(2217, {400, 0, 0}), usecodeEvent::Contact, 0, 1},
        {world.add(3804, {500, 0, 0}), usecodeEvent::Contact, 0, 1},
        {glow, usecodeEvent::Contact, 0, 1},      {glow, usecodeEvent::Contact, 0, 0},
        {glow, usecodeEvent::Trigger, 1, 0},      {world.add(2220, {600, 0, 0}), usecodeEvent::Use, 0, 0},
    };
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            for (const Send& s : sends)
                sendUsecodeEvent(s.item, s.event, avatar, s.arg, s.value);
    }
    // 1000 rounds of ten sends give the 10,000 per pass. Adding a send to the list means changing
    // this number too, or the reported rate is wrong.
    state.SetItemsProcessed(state.iterations() * 10000);
    MechanismHooks::get().fireTrigger = nullptr;
    GlobalFlags::clear();
}
BENCHMARK(BM_MechanismDispatch);

} // namespace

BENCHMARK_MAIN();
