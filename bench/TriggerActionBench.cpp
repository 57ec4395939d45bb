// Trigger scripts acting on the world: one action command over 768 targets per action group, 200
// egg movers stepped in one frame, the hint manager's update over 500 entries and one scripted
// camera update.

#include "FakeUsecodeWorld.h"

#include "core/ProcessTable.h"
#include "scene/CameraController.h"
#include "scene/WorldView.h"
#include "talk/GlobalFlags.h"
#include "usecode/AbsItemMover.h"
#include "usecode/HintManager.h"
#include "usecode/ScriptedCamera.h"
#include "usecode/ScriptedCameraHooks.h"
#include "usecode/TriggerArchiveWriter.h"
#include "usecode/TriggerSystem.h"
#include "world/Item.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Commands name this type and the placed items carry it; the two must agree or a command finds no
// targets.
constexpr int targetType = 900;
constexpr int targets = 768;

// The casts narrow each value to its field, so opcodes must fit 8 bits and types and operands 16.
TriggerCommand command(int opcode, int type, int operand)
{
    TriggerCommand c;
    c.opcode = static_cast<std::uint8_t>(opcode);
    c.targetType = static_cast<std::uint16_t>(type);
    c.operand = static_cast<std::uint16_t>(operand);
    return c;
}

// Makes every type its own base, so no type inherits from another.
std::vector<int> selfBased(int count)
{
    std::vector<int> bases(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n)
        bases[static_cast<std::size_t>(n)] = n;
    return bases;
}

// One group's command: its opcode and operand.
struct Group {
    const char* name;
    int opcode;
    int operand;
};
// Operands are packed bit fields, and the shift binds before the or: 10 | 2 << 11 is 10 + 4096 =
// 4106. Rotation and turner share opcode 34 and differ only in those upper bits.
constexpr Group groups[] = {
    {"flags", 8, 0x4 | 0x100},     {"counter", 25, 0},          {"test", 59, 0x4},
    {"translucency", 67, 3},       {"scale", 68, 5 | 0x1000},   {"colour", 78, 0x8000 | 0x3FF},
    {"rotation", 34, 10},          {"turner", 34, 10 | 2 << 11}, {"axis mover", 46, 1 << 9 | 1},
    {"path follower", 57, 3},      {"conceal", 9, 0x3},          {"effect", 61, 23},
};

// The benchmark argument is an index into groups, and the label puts the group's name beside the
// timing.
void BM_ActionGroup(benchmark::State& state)
{
    const Group& group = groups[state.range(0)];
    state.SetLabel(group.name);
    initProcessTable();
    GlobalFlags::clear();
    FakeUsecodeWorld world(selfBased(1200));
    // The process id in the name keeps two runs at the same time from writing the same file.
    const std::string path = "/tmp/q7-bench-actions-" + std::to_string(getpid()) + ".flx";
    TriggerArchiveWriter::write(path, {{1, {command(group.opcode, targetType, group.operand)}}}, 4);
    std::unique_ptr<TriggerSystem> system(TriggerSystem::create(path, false));
    Item* trigger = world.add(901, {0, 0, 0}, Item::flagShown, 1);
    // Property 62 holds 1, the same number the script is written under.
    world.setProperty(trigger, 62, 1);
    // Lays the targets out in 24 rows of 32, 30 units apart; n = 33 lands at x = 30, y = 30.
    for (int n = 0; n < targets; ++n)
        world.add(targetType, {(n % 32) * 30, (n / 32) * 30, 0}, Item::flagShown, 1);
    for (auto _ : state) {
        system->triggerItem(trigger, 0, 0);
        state.PauseTiming();
        killAllProcesses(); // movers and turners made by the command
        state.ResumeTiming();
    }
    // Counting targets rather than triggers makes the reported rate one per item acted on.
    state.SetItemsProcessed(state.iterations() * targets);
    system.reset();
    std::remove(path.c_str());
}
// DenseRange includes its upper bound, hence the size less one. A group added to the table is
// picked up without a change here.
BENCHMARK(BM_ActionGroup)->DenseRange(0, static_cast<int>(std::size(groups)) - 1)->Unit(benchmark::kMicrosecond);

void BM_MoversStepped(benchmark::State& state)
{
    constexpr int movers = 200;
    initProcessTable();
    FakeUsecodeWorld world(selfBased(1000));
    world.step = 100;
    std::vector<Item*> moved;
    for (int n = 0; n < movers; ++n)
        moved.push_back(world.add(targetType, {n * 10, 0, 0}, Item::flagShown, 1));
    // Clears the table before making new movers, so that a full set is exactly 200 processes and
    // the count in the loop can tell when one has finished.
    const auto start = [&] {
        killAllProcesses();
        // The operand is 65024 + 65 = 65089, just within 16 bits. The pointers are not kept, as
        // the movers are reached through the process table from here on.
        for (Item* item : moved)
            new AbsItemMover(127 << 9 | 0x1 | 0x40, item, false);
        runProcesses(); // their first run
    };
    start();
    for (auto _ : state) {
        runProcesses();
        // As soon as one mover is gone the whole set is made anew with the clock paused, so each
        // timed frame starts with a full load.
        if (countProcesses(-1) < movers) {
            state.PauseTiming();
            start();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * movers);
    killAllProcesses();
}
BENCHMARK(BM_MoversStepped)->Unit(benchmark::kMicrosecond);

void BM_HintUpdate(benchmark::State& state)
{
    FakeUsecodeWorld world(selfBased(1000));
    world.step = 100;
    world.avatarItem = world.add(1, {0, 0, 0});
    // A sight test that always succeeds leaves the cost of tracing lines out of the figure. It is
    // set on the class, not on the hints object, and so has to be reset at the end.
    HintManager::setSightTest([](const Vector3&, const Vector3&, const Item*, const Item*) { return true; });
    HintManager hints;
    // The items stand in a row from x = 0 to 4990, so their distance from the avatar at the origin
    // runs from 100 to nearly 5000.
    for (int n = 0; n < 500; ++n) {
        Item* item = world.add(targetType, {n * 10, 100, 0});
        world.setProperty(item, 83, 1);
        hints.addItem(item);
    }
    for (auto _ : state)
        hints.update();
    state.SetItemsProcessed(state.iterations() * 500);
    hints.clear();
    HintManager::setSightTest(nullptr);
}
BENCHMARK(BM_HintUpdate)->Unit(benchmark::kMicrosecond);

// The camera hook is a lambda without captures, so it finds the benchmark's local camera through
// this pointer.
CameraController* benchCamera = nullptr;

void BM_ScriptedCameraUpdate(benchmark::State& state)
{
    FakeUsecodeWorld world(selfBased(10));
    world.step = 16;
    WorldView view;
    view.setScreenSize(640, 480, 16);
    CameraController camera{&view};
    benchCamera = &camera;
    ScriptedCameraHooks& hooks = ScriptedCameraHooks::get();
    // hooks is a reference to the shared object, so a copy is needed to put the earlier hooks
    // back. The fresh set assigned next keeps leftovers from an earlier user out of the run.
    const ScriptedCameraHooks saved = hooks;
    hooks = ScriptedCameraHooks();
    hooks.camera = [] { return benchCamera; };
    // A fixed 16 ms, equal to the world's step, makes each update cover the same time whatever the
    // machine's speed.
    hooks.realFrameMs = [] { return std::uint32_t{16}; };
    auto* scripted = new ScriptedCamera(&view, 500, 600, 0, 1.0f, -0.4f, 400.0f, 2000000000, ScriptedCamera::Moving,
                                        nullptr);
    for (auto _ : state)
        scripted->update();
    // The scripted camera goes while the bench hooks are still in place. The saved hooks return
    // before the pointer is cleared, so the bench hook cannot hand out null.
    camera.deleteScriptedCamera();
    hooks = saved;
    benchCamera = nullptr;
}
BENCHMARK(BM_ScriptedCameraUpdate)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
