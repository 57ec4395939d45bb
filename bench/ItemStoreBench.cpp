// Item pool and item store throughput: creating, relocating and destroying items, and loading pools
// and stores from their files.

#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemPagePool.h"
#include "world/ItemPoolFiles.h"
#include "world/ItemProperty.h"
#include "world/MapItemStore.h"
#include "world/TerrainDataWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The benchmarks work on two levels: ItemPagePool records allocated and freed directly or read
// from files, and a MapItemStore reached through StoreFixture, which builds a map folder on disk
// and removes it again. The store benchmarks share placeAll and destroyAll as their fill and empty
// steps, and each pauses the clock around the steps it does not measure. Item pointers are good
// only until the record is freed, moved or reloaded, so the vectors are refilled on every round
// that places items. This function is the playing query that the first benchmark installs for the
// pools.
bool playing() { return true; }

void BM_CreateDestroy100k(benchmark::State& state)
{
    ItemPagePool::setPlayingQuery(&playing);
    ItemPagePool pool;
    pool.init(ItemPagePool::defaultReservation, 16, 16, ItemPagePool::kindFull);
    std::vector<Item*> items(100000);
    for (auto _ : state) {
        for (int i = 0; i < 100000; ++i) {
            // The low four bits pick the column and the next four the row, so i = 37 goes to page
            // (5, 2). The 256 pages are visited in turn and end with 390 or 391 records each.
            Item* item = pool.allocRecord(i & 15, (i >> 4) & 15);
            item->setType(static_cast<std::uint16_t>(i & 4095));
            items[static_cast<std::size_t>(i)] = item;
        }
        // Everything is freed within the pass, so the next one starts with no live records and the
        // time covers both halves.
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
    // The process id keeps the files of two runs at the same time apart.
    const std::string folder = "/tmp/q7-item-pool-bench-" + std::to_string(getpid());
    const std::string fixed = folder + ".fixed.1";
    const std::string nonfixed = folder + ".nonfixed.1";
    ItemPoolFiles::writeFixed(fixed.c_str(), compact);
    ItemPoolFiles::writeNonfixed(nonfixed.c_str(), 0, full);
    ItemPagePool compactBack;
    ItemPagePool fullBack;
    // The pools read into start with a 1 by 1 grid, while the pools that were written have 16 by
    // 16.
    compactBack.init(ItemPagePool::defaultReservation, 1, 1, ItemPagePool::kindCompact);
    fullBack.init(ItemPagePool::defaultReservation, 1, 1, ItemPagePool::kindFull);
    for (auto _ : state) {
        std::int32_t head = 0;
        // The second file is read only if the first one succeeded, so a failure of either makes
        // the whole pass fail.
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

// A game folder with one 512 x 512-tile map (16 x 16 store cells), removed on destruction.
class StoreFixture {
public:
    static constexpr int mapNumber = 1;
    // The map's width in position units, 65536. Divided by its 16 cells that makes 4096 units a
    // cell, the step the relocation benchmark uses.
    static constexpr std::int32_t span = 512 * 128;

    explicit StoreFixture(int gameMode) : mode(gameMode)
    {
        folder = "/tmp/q7-item-store-bench-" + std::to_string(getpid());
        std::filesystem::create_directories(folder + "/static");
        std::filesystem::create_directories(folder + "/savegame");
        std::filesystem::create_directories(folder + "/RUNTIME");
        TerrainDataWriter terrain(512, 512);
        terrain.writeFile(folder + "/static/terrain.1");
        // The map context receives the address of the mode member, so mode has to live as long as
        // the map. It is declared before the map for that reason as well as being set first.
        map = std::make_unique<GameMap>(mapNumber, GameMapContext{folder, &mode, false});
        map->load();
    }
    ~StoreFixture()
    {
        // The map goes before its folder, so it is no longer there when the files under it are
        // deleted.
        map.reset();
        std::filesystem::remove_all(folder);
    }
    MapItemStore& store() { return *map->itemStore(); }

    // Item i's position: spread over the whole map.
    static std::int32_t xOf(int i) { return static_cast<std::int32_t>(std::int64_t(i) * 7919 % span); }
    // The product needs 64 bits: for i = 99999 it is about 10.5 billion. For i = 10 it is 1047290,
    // divided by 7 gives 149612, and the remainder by 65536 is 18540.
    static std::int32_t yOf(int i) { return static_cast<std::int32_t>(std::int64_t(i) * 104729 / 7 % span); }

    std::string folder;
    int mode;
    std::unique_ptr<GameMap> map;
};

// Fills the whole vector. A flagsEvery of 0 makes no item compact, and 2 makes those at even
// indices compact.
void placeAll(MapItemStore& store, std::vector<Item*>& items, std::uint32_t flagsEvery)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        const int n = static_cast<int>(i);
        // The zero test comes first because a remainder by zero is undefined.
        const std::uint32_t flags = flagsEvery && i % flagsEvery == 0 ? Item::flagCompact : 0;
        store.createItem(static_cast<std::uint16_t>(600 + (n & 1023)), 1, StoreFixture::xOf(n),
                         StoreFixture::yOf(n), 0, flags);
        // The pointer kept is the one placeItem returns, not a result of createItem, so the two
        // calls belong together in this order.
        items[i] = store.placeItem(StoreFixture::xOf(n), StoreFixture::yOf(n), 10, nullptr);
    }
}

void destroyAll(MapItemStore& store, std::vector<Item*>& items)
{
    // Goes from the newest item to the oldest. The test happens before the decrement takes effect
    // in the body, so index 0 is included and an empty vector does nothing.
    for (std::size_t i = items.size(); i-- > 0;)
        store.destroyItem(items[i], true);
}

void BM_StoreCreatePlace100k(benchmark::State& state)
{
    StoreFixture fixture(1);
    std::vector<Item*> items(100000);
    for (auto _ : state) {
        placeAll(fixture.store(), items, 0);
        state.PauseTiming();
        destroyAll(fixture.store(), items);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_StoreCreatePlace100k)->Unit(benchmark::kMillisecond);

// Each item is unlinked and placed one store cell further on, so every record moves page.
void BM_StoreRelocate100k(benchmark::State& state)
{
    StoreFixture fixture(1);
    std::vector<Item*> items(100000);
    for (auto _ : state) {
        state.PauseTiming();
        placeAll(fixture.store(), items, 0);
        // Every second item gets a property before the clock starts, so half of the moves concern
        // an item that has one.
        for (std::size_t i = 0; i < items.size(); i += 2)
            fixture.store().setProperty(items[i], 30, static_cast<std::int32_t>(i));
        state.ResumeTiming();
        for (std::size_t i = 0; i < items.size(); ++i) {
            const int n = static_cast<int>(i);
            fixture.store().unlinkItem(items[i]);
            // The returned pointer replaces the old one, since the record may now lie elsewhere.
            // The remainder wraps items at the edge: x = 65000 becomes 69096 and then 3560.
            items[i] = fixture.store().placeItem((StoreFixture::xOf(n) + 4096) % StoreFixture::span,
                                                 StoreFixture::yOf(n), 10, nullptr);
        }
        state.PauseTiming();
        destroyAll(fixture.store(), items);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_StoreRelocate100k)->Unit(benchmark::kMillisecond);

void BM_StoreDestroy100k(benchmark::State& state)
{
    StoreFixture fixture(1);
    std::vector<Item*> items(100000);
    for (auto _ : state) {
        state.PauseTiming();
        placeAll(fixture.store(), items, 0);
        state.ResumeTiming();
        destroyAll(fixture.store(), items);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_StoreDestroy100k)->Unit(benchmark::kMillisecond);

// A store of 50,000 items (half compact, every full one with a property) read from its pool files.
void BM_StoreLoad50k(benchmark::State& state)
{
    StoreFixture fixture(1);
    std::vector<Item*> items(50000);
    placeAll(fixture.store(), items, 2);
    for (Item* item : items)
        fixture.store().setProperty(item, 30, 5);
    // The files are written once, before the loop, so each pass loads the same contents.
    if (!fixture.store().savePools(false))
        state.SkipWithError("pool files not written");
    for (auto _ : state) {
        // The pointers in items date from before the load and are not used after it.
        if (!fixture.store().loadPools())
            state.SkipWithError("pool files not read");
    }
    state.SetItemsProcessed(state.iterations() * 50000);
}
BENCHMARK(BM_StoreLoad50k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
