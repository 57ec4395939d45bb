// The dungeon monsters' costs: the cellar's monsters (daemon, gazer, gargoyle queen, winged
// gargoyle, creeper, crusty, chest mimic, creature 13, magic dart and light bearer) fighting the
// avatar, one combat step per frame over 1,000 frames of 16 ms (goal under 0.3 ms a frame); and one
// run of a young creeper's growth (goal under 0.05 ms). The monsters are made by creature type
// through the combatant factory, so each type runs whatever class it has. Their bodies stand on a
// loaded map without models or collision bodies: they choose targets, measure and decide, and their
// clips and sweeps do nothing.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench/BenchItemYard.h"
#include "world/TerrainDataWriter.h"
#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "creatures/RoamingCombatant.h"
#include "creatures/monsters/CreeperGrowProcess.h"
#include "creatures/monsters/MonsterCombatant.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/CombatantFactory.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "world/GameMapTable.h"
#include "world/NpcRecords.h"
#include "world/fastarea/FastArea.h"

namespace {

// The cellar's monster types.
constexpr int CellarTypes[] = {5, 12, 11, 10, 19, 4, 17, 13, 55, 54};
constexpr int Frames = 1000;
constexpr std::uint32_t FrameMs = 16;

std::uint32_t benchTick = 100000;

// Maps 0 (the NPC item store) and 5 (where the NPCs stand), and the NPC data manager.
class Cellar {
public:
    static constexpr int MapNumber = 5;

    Cellar()
    {
        folder = "/tmp/q7-monster-cellar-" + std::to_string(getpid());
        for (const char* sub : {"/static", "/savegame", "/RUNTIME"})
            std::filesystem::create_directories(folder + sub);
        for (int number : {0, MapNumber})
            TerrainDataWriter(64, 64).writeFile(folder + "/static/terrain." + std::to_string(number));
        maps = std::make_unique<GameMapTable>(GameMapContext{folder, &mode, false, nullptr});
        maps->getMap(0);
        map = maps->getMap(MapNumber);
        ItemHandleTable::setStoreLookup([this](int number, bool) -> ItemHandleStore* {
            GameMap* found = maps->findMap(number);
            return found ? found->itemStore() : nullptr;
        });
        currentItemStore = map->itemStore();
        ItemHandleTable::setCurrentStore(currentItemStore);
        npcs = std::make_unique<NPCDataManager>();
        NpcRecords::setSources([](int npc) { return npcData ? npcData->record(npc) : nullptr; },
                               [](int npc) { return npcData ? npcData->liveItem(npc) : nullptr; });
    }
    ~Cellar()
    {
        NpcRecords::setSources(nullptr, nullptr);
        npcs.reset();
        resetNpcTable();
        currentItemStore = nullptr;
        ItemHandleTable::setCurrentStore(nullptr);
        ItemHandleTable::setStoreLookup({});
        ItemHandleTable::destroy();
        maps.reset();
        std::filesystem::remove_all(folder);
    }
    Cellar(const Cellar&) = delete;
    Cellar& operator=(const Cellar&) = delete;

    // The NPC's body in the NPC item store, standing at (x, y) once the map is next loaded.
    void place(int npc, std::int32_t x, std::int32_t y)
    {
        MapItemStore& possessions = *maps->findMap(0)->itemStore();
        possessions.createItem(static_cast<std::uint16_t>(npc), 0, 100 + npc, 100, 0, 0);
        Item* body = possessions.placeItem(100 + npc, 100, 0, nullptr);
        NPCRecord& record = npcTable[npc];
        record.bodyItemOffset = possessions.full().offsetOf(body);
        record.mapNumber = MapNumber;
        record.positionX = x;
        record.positionY = y;
    }

    std::string folder;
    int mode = 1;
    std::unique_ptr<GameMapTable> maps;
    GameMap* map = nullptr;
    std::unique_ptr<NPCDataManager> npcs;
};

void cellarCombatStep(benchmark::State& state)
{
    const LogSink previous = setLogSink([](const char*) {});
    resetNpcTable();
    CombatSystem combat;
    CombatSystem* before = combatSystem;
    combatSystem = &combat;
    MonsterCombatant::tickCount = [] { return benchTick; };
    RoamingCombatant::tickCount = [] { return benchTick; };
    Cellar cellar;
    cellar.place(0, 1500, 1500);
    int npc = 1;
    for (int type : CellarTypes) {
        cellar.place(npc, 1200 + (npc % 5) * 150, 1700 + (npc / 5) * 200);
        ++npc;
    }
    cellar.npcs->onMapLoaded(*cellar.map);
    NPCRecord& avatar = npcTable[0];
    avatar.hitPoints = avatar.maxHitPoints = avatar.baseMaxHitPoints = 30000;
    combat.adoptCombatant(buildCombatant(0, 0))->resetCombatState();
    npc = 1;
    for (int type : CellarTypes) {
        NPCRecord& r = npcTable[npc];
        r.hitPoints = r.maxHitPoints = r.baseMaxHitPoints = 30000;
        r.sightRange = 1000;
        r.creatureType = type;
        r.flags |= NPCFlag::BornHostile | NPCFlag::Hostile;
        Combatant* made = combat.adoptCombatant(buildCombatant(type, npc));
        made->creatureType = type;
        made->resetCombatState();
        made->engaged = 1;
        ++npc;
    }
    int targets = 0;
    for (auto _ : state) {
        benchTick += FrameMs;
        combat.update(FrameMs);
    }
    for (int n = 1; n < npc; ++n)
        if (const Combatant* c = combat.getCombatant(n); c && c->target == 0)
            ++targets;
    state.counters["combatants"] = static_cast<double>(combat.activeCount());
    state.counters["fighting the avatar"] = static_cast<double>(targets);
    combat.reset();
    combatSystem = before;
    MonsterCombatant::tickCount = nullptr;
    RoamingCombatant::tickCount = nullptr;
    resetNpcTable();
    setLogSink(previous);
}
BENCHMARK(cellarCombatStep)->Name("combat step, the cellar's ten monsters and the avatar (goal < 0.3 ms)")
    ->Iterations(Frames)->Unit(benchmark::kMicrosecond);

void creeperGrowthRun(benchmark::State& state)
{
    BenchItemYard yard("monster-bench");
    processTable().setRegistrationEnabled(false);
    MonsterCombatant::tickCount = [] { return benchTick; };
    CreeperGrowProcess grow;
    grow.plant = ItemHandle(yard.item(CreeperGrowProcess::PlantType, 2000, 2000));
    std::int64_t grown = 0;
    auto plant = [&] {
        grow.scale = CreeperGrowProcess::StartScale;
        grow.growStart = benchTick;
    };
    plant();
    for (auto _ : state) {
        benchTick += FrameMs;
        if (grow.scale >= CreeperGrowProcess::FullScale) {
            ++grown;
            plant();
        }
        grow.run();
    }
    state.counters["plants grown"] = static_cast<double>(grown);
    grow.plant.release();
    MonsterCombatant::tickCount = nullptr;
    processTable().setRegistrationEnabled(true);
}
BENCHMARK(creeperGrowthRun)->Name("a young creeper's growth, one run (goal < 0.05 ms)")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
