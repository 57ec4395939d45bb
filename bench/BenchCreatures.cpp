/*
 * Starts the game on the sample world for the creature benches, places NPCs with bodies in it and
 * reads the CPU time their frames take. startBenchGame must succeed first, since
 * placeBenchCreature needs the item stores, NPC data and current map it brings up. The bench then
 * runs the returned controllers itself and takes the difference of two threadCpuMs readings around
 * each frame.
 */
#include "bench/BenchCreatures.h"

#include <cstdio>
#include <time.h>
#include <unistd.h>

#include "bench/BenchSampleWorld.h"
#include "core/ProcessTable.h"
#include "npc/CombatSystem.h"
#include "shell/FrameUpdate.h"
#include "shell/GameMain.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "shell/GameApp.h"
#include "world/GameMap.h"
#include "world/GameMapTable.h"
#include "world/Item.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/FastAreaEntry.h"

// Counts only time the calling thread spent running, so both readings must come from the same
// thread. 2 s and 500,000,000 ns give 2500.0.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1.0e6;
}

// Creates the body on map 0, ties it to the NPC's record, then moves it to the current map.
// Answers null if a step fails, so callers must check.
QOMovementCon* placeBenchCreature(int npc, int creatureType, int movementType, std::int32_t x, std::int32_t y,
                                  std::int32_t z, std::uint16_t appearance)
{
    GameMap* possessionsMap = gameMapTable ? gameMapTable->findMap(0) : nullptr;
    MapItemStore* possessions = possessionsMap ? possessionsMap->itemStore() : nullptr;
    if (!possessions || !npcData || !gameApp->currentMap)
        return nullptr;
    // The x of 100 + npc gives each NPC its own spot: NPC 200 at 300, NPC 201 at 301.
    if (!possessions->createItem(static_cast<std::uint16_t>(npc), appearance, 100 + npc, 100, 0, Item::flagSolid))
        return nullptr;
    Item* body = possessions->placeItem(100 + npc, 100, 0, nullptr);
    if (!body)
        return nullptr;
    // Filled before the move, because moveNpc is given the NPC's number and not the body.
    NPCRecord& r = npcTable[npc];
    r.bodyItemOffset = possessions->full().offsetOf(body);
    r.hitPoints = r.maxHitPoints = r.baseMaxHitPoints = 100;
    r.sightRange = 600;
    r.creatureType = creatureType;
    r.movementType = movementType;
    r.mapNumber = 0;
    // z is narrowed to 16 bits, so it must lie within -32768 to 32767.
    Item* live = npcData->moveNpc(npc, gameApp->currentMap->number, WorldPoint(x, y, static_cast<std::int16_t>(z)));
    if (!live)
        return nullptr;
    // The bench draws nothing: its bodies count as in view, as the world view marks the ones it
    // draws, so that the creatures that sleep off-screen move.
    if (FastAreaEntry* entry = currentItemStore ? currentItemStore->getFastAreaEntry(live) : nullptr;
        entry && entry->element)
        entry->element->flags &= ~Element::FlagOffScreen;
    return QOMovementCon::controllerOf(ItemHandle(live));
}

// Answers the runtime folder, or an empty string on failure. After success the caller must call
// shutdownRuntime and remove the folder.
std::string startBenchGame(const char* benchName)
{
    std::string error;
    // The process id keeps benches running at the same time out of each other's folders.
    const std::string folderName = std::string("q7-") + benchName + "-" + std::to_string(getpid());
    const std::string folder = prepareSampleRuntime(folderName.c_str(), error);
    if (folder.empty()) {
        std::fprintf(stderr, "the sample world could not be built: %s\n", error.c_str());
        return {};
    }
    initProcessTable();
    // Evaluated left to right: initGame runs only if initRuntime succeeded, and the pointers are
    // tested after both.
    if (!initRuntime() || !initGame() || !gameApp || !gameApp->currentMap || !combatSystem) {
        std::fprintf(stderr, "the game did not start\n");
        shutdownRuntime();
        return {};
    }
    // Lets the game run 200 updates before the caller places or times anything.
    for (int i = 0; i < 200; ++i)
        updateGame();
    return folder;
}
