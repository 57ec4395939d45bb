#pragma once
// A speaker of a benchmark's talk: a record on the map with a body item at the spot, live in the
// NPC manager.

#include <array>
#include <cstdint>

#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"

inline void placeBenchSpeaker(NPCDataManager& npcs, std::array<std::uint8_t, 64>& body, int npc, const char* name,
                              int map, std::uint16_t x, std::uint16_t y)
{
    NPCRecord& record = npcTable[npc];
    record.setName(name);
    record.mapNumber = map;
    record.setMaxHitPoints(30);
    // A record with a body offset is one the loaded table holds (the avatar's always is); the
    // bench's bodies live in the live-item table, so any offset will do.
    if (npc != 0)
        record.bodyItemOffset = static_cast<std::uint32_t>(npc);
    Item* item = Item::at(body.data());
    item->setType(static_cast<std::uint16_t>(npc));
    item->setX(x);
    item->setY(y);
    npcs.setLiveItem(npc, item);
}
