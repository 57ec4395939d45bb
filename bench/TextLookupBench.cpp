// Text lookups over 20,000 texts: by key through the hashed key table, and by number in the
// miscellaneous-text archive.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchTexts.h"
#include "talk/TextManager.h"

namespace {

constexpr int TextCount = 20000;

// Serves both to build the texts and to look them up, so the two sides agree character for
// character.
std::string keyOf(int n)
{
    return "Line " + std::to_string(n) + " of the sample conversation, spoken slowly.";
}

// The static is built on the first call and then shared by both benchmarks. Each calls this before
// its loop, which keeps the building out of the timing.
BenchTexts& texts()
{
    static BenchTexts instance([] {
        std::vector<std::string> keys;
        for (int n = 0; n < TextCount; ++n)
            keys.push_back(keyOf(n));
        return keys;
    }());
    return instance;
}

void byKey(benchmark::State& state)
{
    texts();
    std::vector<std::string> keys;
    // Every seventh key is made ahead of the loop, 2,858 in all, so that string building is not
    // timed.
    for (int n = 0; n < TextCount; n += 7)
        keys.push_back(keyOf(n));
    std::size_t i = 0;
    // The read call is given no size, so 200 units must cover the longest text.
    std::vector<std::uint16_t> buffer(200);
    for (auto _ : state) {
        std::int32_t id = 0;
        std::int32_t length = 0;
        const std::string& key = keys[i++ % keys.size()];
        // The order matters: the first call supplies the id that the other two use, and a failure
        // stops the chain.
        if (!TextManager::findTextId(key.c_str(), id) || !TextManager::getTextLength(id, length) ||
            !TextManager::readText(id, buffer.data()))
            state.SkipWithError("lookup failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(byKey);

void byNumber(benchmark::State& state)
{
    texts();
    int n = 0;
    std::vector<std::uint16_t> buffer(200);
    for (auto _ : state) {
        std::int32_t length = 0;
        const int id = (n += 7919) % TextCount;
        if (!TextManager::getMiscTextLength(id, length) || !TextManager::readMiscText(id, buffer.data()))
            state.SkipWithError("lookup failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(byNumber);

} // namespace

BENCHMARK_MAIN();
