// Costs of NPC daily life: one NPCActivityManager::update over 352 schedules and 512 records (goal
// under 0.2 ms a frame, no allocation), one highway update with 64 walkers off screen (goal under
// 20 us), and reading a full activity.flx of 352 schedules (goal under 10 ms). Allocations made
// inside the timed loops are counted and reported per iteration.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

#include "npc/ActivityScheduleTable.h"
#include "npc/ActivityWorld.h"
#include "npc/HighwayManager.h"
#include "npc/NPCActivityManager.h"
#include "npc/NPCRecord.h"
#include "npc/ScheduleRecord.h"
#include "tools/HighwayWriter.h"
#include "tools/ScheduleWriter.h"

namespace {

std::atomic<long> allocations{0};

} // namespace

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Also replaced so that what it allocates (the library's temporary buffers) meets the free above.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    ++allocations;
    return std::malloc(size ? size : 1);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

std::uint32_t frameMs = 16;
std::uint32_t clockUnits = 600 * 9000;

// Four records of timed and untimed instructions, all within 32 a record.
std::vector<ScheduleWriterRecord> daySchedule(int npc)
{
    std::vector<ScheduleWriterRecord> records;
    for (std::uint8_t id = 1; id <= 4; ++id) {
        ScheduleWriterRecord record;
        record.id = id;
        for (int i = 0; i < 12; ++i) {
            ScheduleWriterStep step;
            step.op = static_cast<std::uint8_t>(i % 3 == 2 ? ScheduleOp::Nop : ScheduleOp::StartActivity);
            step.a1 = 9;  // a type without a master: the schedule moves on
            step.a2 = static_cast<std::uint16_t>(npc);
            step.minute = i % 3 == 0 ? static_cast<std::uint16_t>(60 + 110 * i + id) : 0;
            step.seconds = 30;
            record.steps.push_back(step);
        }
        record.steps.push_back({static_cast<std::uint8_t>(ScheduleOp::Call), static_cast<std::uint16_t>(id % 4 + 1)});
        records.push_back(record);
    }
    return records;
}

std::string writeFullArchive()
{
    const std::string path = (std::filesystem::temp_directory_path() / ("activity-bench-" + std::to_string(getpid()) + ".flx")).string();
    std::vector<ScheduleWriterEntry> entries;
    for (int npc = 0; npc < ScheduleWriter::entryCount; ++npc)
        entries.push_back({npc, daySchedule(npc)});
    ScheduleWriter::write(path, entries);
    return path;
}

void installWorld()
{
    ActivityWorld& world = ActivityWorld::get();
    world.frameMs = [] { return frameMs; };
    world.timeOfDay = [] { return clockUnits; };
    world.currentMap = [] { return 14; };
    world.isMapLoaded = [](int map) { return map == 14; };
}

void fillRecords()
{
    resetNpcTable();
    for (int npc = 0; npc < NPCRecord::tableSize; ++npc) {
        NPCRecord& r = npcTable[npc];
        r.mapNumber = 14;
        r.hitPoints = 20;
        r.positionX = 1000 + 37 * npc;
        r.positionY = 2000 + 53 * (npc % 40);
        r.nearTriggerDistance = 300;
        r.farTriggerDistance = 600;
        r.defaultActivityType = 9;
    }
}

void managerUpdate(benchmark::State& state)
{
    installWorld();
    fillRecords();
    const std::string path = writeFullArchive();
    ActivityScheduleTable table(path);
    NPCActivityManager& manager = table.manager();
    for (int i = 0; i < 100; ++i)
        manager.update();
    const long before = allocations.load();
    for (auto _ : state) {
        clockUnits = (clockUnits + frameMs) % (24 * 60 * 9000);
        manager.update();
    }
    state.counters["allocations/frame"] = static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
    std::filesystem::remove(path);
    resetNpcTable();
}
BENCHMARK(managerUpdate)->Unit(benchmark::kMicrosecond);

void highwayUpdate(benchmark::State& state)
{
    installWorld();
    fillRecords();
    HighwayManager highways;
    // A road back and forth between nodes 2 and 1, 1000 units apart, long enough that no walker
    // reaches its to-node while the benchmark runs.
    HighwayWriterEdge road{1, 3, 0, {}};
    for (int i = 0; i < 20000; ++i)
        road.points.push_back(static_cast<std::uint16_t>(i % 2 == 0 ? 2 : 1));
    road.points.push_back(3);
    const std::vector<std::uint8_t> bytes = HighwayWriter::bytes({{1, 0, 0}, {2, 1000, 0}, {3, 2000, 0}}, {road});
    highways.network().read(bytes, "highway.dat");
    for (int npc = 1; npc <= HighwayManager::maxSlots; ++npc) {
        npcTable[npc].positionX = 0;
        npcTable[npc].positionY = 0;
        npcTable[npc].flags |= NPCFlag::OnHighway;
        highways.startWalk(npc, 1, 3, 0, false);
    }
    const long before = allocations.load();
    for (auto _ : state)
        highways.update();
    state.counters["walkers"] = highways.slotCount();
    state.counters["allocations/frame"] = static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
    resetNpcTable();
}
BENCHMARK(highwayUpdate)->Unit(benchmark::kMicrosecond);

void readFullArchive(benchmark::State& state)
{
    const std::string path = writeFullArchive();
    for (auto _ : state) {
        ActivityScheduleTable table(path);
        benchmark::DoNotOptimize(table.schedule(351).size());
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}
BENCHMARK(readFullArchive)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
