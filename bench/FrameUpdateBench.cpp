// One frame update of a game started on the sample world's start map: the per-frame cost of the
// managers' steps and the frame steps themselves.

#include <string>

#include <benchmark/benchmark.h>

#include "bench/BenchSampleWorld.h"

#include "shell/FrameUpdate.h"

namespace {

void frameUpdate(benchmark::State& state)
{
    SampleGame game;
    std::string error;
    if (!startSampleGame("q7-frame-bench", game, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state)
        updateGame();
    stopSampleGame(game);
}

} // namespace

BENCHMARK(frameUpdate);
BENCHMARK_MAIN();
