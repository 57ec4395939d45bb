/*
 * Creates as many processes as the table has slots, each doing nothing but count its own runs, so
 * the time per item is close to what the scheduler itself spends on one slot.
 */
#include "core/Process.h"
#include "core/ProcessTable.h"

#include <benchmark/benchmark.h>

namespace {

class TrivialProcess : public Process {
public:
    void run() override { benchmark::DoNotOptimize(++steps); }
    unsigned steps = 0;
};

// One scheduler call over a full table of runnable processes.
void schedulerPassOverFullTable(benchmark::State& state)
{
    initProcessTable();
    for (int i = 0; i < ProcessTable::SlotCount; ++i)
        new TrivialProcess;
    for (auto _ : state)
        runProcesses();
    state.SetItemsProcessed(state.iterations() * ProcessTable::SlotCount);
    killAllProcesses();
    initProcessTable();
}
BENCHMARK(schedulerPassOverFullTable)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
