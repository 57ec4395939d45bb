// Usecode throughput: one trigger script of 20 commands over 100 to 768 candidate items, event
// dispatches along a base-type chain, and building the handler tables for 8,000 types.

#include "FakeUsecodeWorld.h"

#include "core/ProcessTable.h"
#include "talk/GlobalFlags.h"
#include "usecode/TriggerArchiveWriter.h"
#include "usecode/TriggerSystem.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/UsecodeTables.h"
#include "world/Item.h"
#include "world/Type.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Every command here has tag class 0, so targets are chosen without one.
TriggerCommand command(int opcode, int type, int operand)
{
    TriggerCommand c;
    c.opcode = static_cast<std::uint8_t>(opcode);
    c.tagClass = 0;
    c.targetType = static_cast<std::uint16_t>(type);
    c.operand = static_cast<std::uint16_t>(operand);
    return c;
}

// Each type starts as its own base; the dispatch benchmark then changes single entries to form a
// chain.
std::vector<int> selfBased(int count)
{
    std::vector<int> bases(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n)
        bases[static_cast<std::size_t>(n)] = n;
    return bases;
}

// Flags, tests, jumps and actions on every 900 within reach: 20 commands before the end.
std::vector<TriggerCommand> twentyCommands()
{
    // The or-ed operands are packed fields with the shifts applied first: 5 | 1 << 9 is 5 + 512 =
    // 517. Commands that act on items name type 900, the type the benchmark places, while the
    // others pass 0. Opcode 0 closes the script.
    return {command(13, 0, 5 | 1 << 9), command(14, 0, 5 | 2 << 9 | 1 << 13), command(6, 900, 0x4),
            command(22, 0, 1),          command(21, 900, 0 << 8 | 4),     command(7, 900, 0x4),
            command(24, 900, 3),        command(25, 900, 0),               command(26, 900, 1 | 9 << 4 | 2 << 1),
            command(22, 0, 2),          command(41, 900, 0x4 | 3 << 13),    command(17, 0, 1),
            command(18, 0, 1),          command(44, 0, 0x8000 | 1200),      command(13, 0, 6 | 1 << 9),
            command(22, 0, 3),          command(45, 900, 1 << 8 | 1),       command(87, 900, 0x8000 | 1),
            command(87, 900, 0x8000 | 0x4001), command(0, 0, 0)};
}

// The script and trigger stay the same for each argument and only the number of candidates grows,
// so the timings show how the cost rises with the crowd.
void BM_TriggerItem(benchmark::State& state)
{
    const int candidates = static_cast<int>(state.range(0));
    initProcessTable();
    FakeUsecodeWorld world(selfBased(1000));
    // The process id keeps runs side by side from sharing one archive file.
    const std::string path = "/tmp/q7-bench-triggers-" + std::to_string(getpid()) + ".flx";
    TriggerArchiveWriter::write(path, {{1, twentyCommands()}}, 4);
    std::unique_ptr<TriggerSystem> system(TriggerSystem::create(path, false));
    Item* trigger = world.add(901, {0, 0, 0}, Item::flagShown, 1);
    // The 1 matches the number the script is stored under in the archive.
    world.setProperty(trigger, 62, 1);
    // Rows of 32, 30 units apart: candidate 99 stands at x = 90, y = 90, and 768 of them reach x =
    // 930, y = 690.
    for (int n = 0; n < candidates; ++n)
        world.add(900, {(n % 32) * 30, (n / 32) * 30, 0}, Item::flagShown, 1);
    // The world is not reset between iterations, so each firing starts from the flags and counters
    // the previous one left.
    for (auto _ : state)
        system->triggerItem(trigger, 0, 0);
    // One item is one firing of the whole script, not one candidate.
    state.SetItemsProcessed(state.iterations());
    // The system is released before its archive is deleted.
    system.reset();
    std::remove(path.c_str());
}
BENCHMARK(BM_TriggerItem)->Arg(100)->Arg(256)->Arg(768)->Unit(benchmark::kMicrosecond);

// The handler receives only its arguments, so the count is kept at namespace scope.
int handled = 0;
void countEvent(UsecodeArgs*)
{
    ++handled;
}

void BM_DispatchThroughBaseChain(benchmark::State& state)
{
    // Forms the chain 5000 to 4000 to 3000, where 3000 is its own base and ends it. The changes
    // come before the world is made, as the world is built from this list.
    std::vector<int> bases = selfBased(8000);
    bases[5000] = 4000;
    bases[4000] = 3000;
    FakeUsecodeWorld world(bases);
    // Only type 3000 has a Contact handler, so an event sent to the item of type 5000 has to climb
    // two bases to reach it.
    const UsecodeHandlerRow rows[] = {{3000, usecodeEvent::Contact, 0, countEvent}, {0, 0, 0, nullptr}};
    const std::span<const UsecodeHandlerRow> tables[] = {rows};
    const std::vector<UsecodeHandler> shared = buildUsecodeTablesFrom(tables);
    Item* item = world.add(5000, {0, 0, 0});
    Item* other = world.add(3000, {0, 0, 0});
    for (auto _ : state)
        sendUsecodeEvent(item, usecodeEvent::Contact, other, 1, 2);
    // Marks the count as used, so the optimiser cannot drop the handler's work.
    benchmark::DoNotOptimize(handled);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DispatchThroughBaseChain);

void BM_BuildTables8000Types(benchmark::State& state)
{
    FakeUsecodeWorld world(selfBased(8000));
    for (auto _ : state) {
        // The vector lives inside the loop, so each timing covers freeing the tables as well as
        // building them.
        std::vector<UsecodeHandler> shared = buildUsecodeTables();
        benchmark::DoNotOptimize(shared.data());
    }
}
BENCHMARK(BM_BuildTables8000Types)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
