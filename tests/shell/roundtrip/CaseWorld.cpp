/*
 * Builds the small scene a round-trip case is saved in: items, and characters made of a body and a
 * filled-in record. Most positions are offsets that at() turns into world points. Whatever
 * succeeds is remembered in order, so a case's later check finds its first item or character at
 * the front.
 */
#include "tests/shell/roundtrip/RoundTripCases.h"

#include "core/Process.h"
#include "core/ProcessTable.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "shell/GameApp.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/MapItemStore.h"

namespace roundtrip {

// A process flagged as terminated may still be in the table, so it is passed over. nextProcess()
// takes no argument and relies on the walk begun by firstProcess(), so no second walk may start
// inside this loop.
bool processRuns(int procType)
{
    for (Process* p = firstProcess(-1); p; p = nextProcess())
        if (p->getProcType() == procType && !p->hasFlag(Process::FlagTerminated))
            return true;
    return false;
}

Item* CaseWorld::place(std::uint16_t type, int dx, int dy, std::uint32_t flags)
{
    return placeAt(type, at(dx, dy), flags);
}

Item* CaseWorld::placeBeside(std::uint16_t type, Item* other, int dx, std::uint32_t flags)
{
    WorldPoint p = other->getWorldPosition();
    p.x += dx;
    return placeAt(type, p, flags);
}

Item* CaseWorld::placeAt(std::uint16_t type, const WorldPoint& p, std::uint32_t flags)
{
    if (!store_.createItem(type, 0, p.x, p.y, 0, flags))
        return nullptr;
    // An item is remembered only when both creating and placing it succeed; otherwise the caller
    // gets null.
    Item* item = store_.placeItem(p.x, p.y, p.z, nullptr);
    if (item)
        items_.emplace_back(item);
    return item;
}

int CaseWorld::npc(int creatureType, int movementType, int dx, int dy, std::uint32_t recordFlags, int hitPoints)
{
    // The number is used up even if a later step fails and returns -1. It also spreads the bodies
    // out in the possessions store: number 5 goes to x 105.
    const int number = nextNpc_++;
    MapItemStore* possessions = MapItemStore::possessionsStore();
    if (!possessions || !possessions->createItem(static_cast<std::uint16_t>(number), 0, 100 + number, 100, 0,
                                                 Item::flagSolid))
        return -1;
    Item* body = possessions->placeItem(100 + number, 100, 0, nullptr);
    if (!body)
        return -1;
    NPCRecord& record = npcTable[number];
    record.bodyItemOffset = possessions->full().offsetOf(body);
    record.creatureType = creatureType;
    record.movementType = movementType;
    record.hitPoints = record.maxHitPoints = record.baseMaxHitPoints = static_cast<std::uint16_t>(hitPoints);
    record.sightRange = 100;
    record.flags |= recordFlags;
    // On the ground, not dropped onto it.
    WorldPoint stand = at(dx, dy);
    stand.z = static_cast<std::int16_t>(gameApp->currentMap->getHeight(stand.x, stand.y));
    npcData->moveNpc(number, gameApp->currentMap->number, stand);
    npcs_.push_back(number);
    return number;
}

UsecodeArgs CaseWorld::on(Item* item, Item* other, std::int32_t arg)
{
    UsecodeArgs args;
    args.item = ItemHandle(item);
    args.other = ItemHandle(other);
    args.arg = arg;
    return args;
}

} // namespace roundtrip
