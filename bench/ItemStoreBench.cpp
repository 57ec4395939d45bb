// Item pool throughput: creating and destroying records, and loading a pool from its files.

#include "world/Item.h"
#include "world/ItemPagePool.h"
#include "world/ItemPoolFiles.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool playing() { return true; }

void BM_CreateDestroy100k(benchmark::State& state)
{
    ItemPagePool::setPlayingQuery(&playing);
    ItemPagePool pool;
    pool.init(ItemPagePool::defaultReservation, 16, 16, ItemPagePool::kindFull);
    std::vector<Item*> items(100000);
    for (auto _ : state) {
        for (int i = 0; i < 100000; ++i) {
            Item* item = pool.allocRecord(i & 15, (i >> 4) & 15);
            item->setType(static_cast<std::uint16_t>(i & 4095));
            items[static_cast<std::size_t>(i)] = item;
        }
        for (Item* item : items)
            pool.freeRecord(item);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_CreateDestroy100k)->Unit(benchmark::kMillisecond);

void BM_Load50kFromFiles(benchmark::State& state)
{
    ItemPagePool compact;
    ItemPagePool full;
    compact.init(ItemPagePool::defaultReservation, 16, 16, ItemPagePool::kindCompact);
    full.init(ItemPagePool::defaultReservation, 16, 16, ItemPagePool::kindFull);
    for (int i = 0; i < 25000; ++i) {
        compact.allocRecord(i & 15, (i >> 4) & 15)->setType(1);
        full.allocRecord(i & 15, (i >> 4) & 15)->setType(2);
    }
    const std::string folder = "/tmp/q7-item-pool-bench-" + std::to_string(getpid());
    const std::string fixed = folder + ".fixed.1";
    const std::string nonfixed = folder + ".nonfixed.1";
    ItemPoolFiles::writeFixed(fixed.c_str(), compact);
    ItemPoolFiles::writeNonfixed(nonfixed.c_str(), 0, full);
    ItemPagePool compactBack;
    ItemPagePool fullBack;
    compactBack.init(ItemPagePool::defaultReservation, 1, 1, ItemPagePool::kindCompact);
    fullBack.init(ItemPagePool::defaultReservation, 1, 1, ItemPagePool::kindFull);
    for (auto _ : state) {
        std::int32_t head = 0;
        const bool ok = ItemPoolFiles::readFixed(fixed.c_str(), compactBack) &&
                        ItemPoolFiles::readNonfixed(nonfixed.c_str(), head, fullBack);
        if (!ok)
            state.SkipWithError("pool files not read");
        benchmark::DoNotOptimize(head);
    }
    state.SetItemsProcessed(state.iterations() * 50000);
    std::remove(fixed.c_str());
    std::remove(nonfixed.c_str());
}
BENCHMARK(BM_Load50kFromFiles)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
