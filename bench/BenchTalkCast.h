#pragma once
// The pieces of a benchmark's talk: a bench world of plain types over an item store, its speakers
// (records on the map with body items live in the NPC manager) and a talk whose step runs directly.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/ProcessTable.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"
#include "world/ItemHandleStore.h"
#include "world/ItemHandleTable.h"
#include "world/Type.h"
#include "world/TypeDataWriter.h"

// typeCount plain types (each its own base type), the handle table over store, and empty NPC and
// process tables.
inline void resetBenchWorld(std::size_t typeCount, ItemHandleStore& store)
{
    std::vector<Type> types(typeCount);
    for (std::size_t n = 0; n < types.size(); ++n)
        types[n].baseType = static_cast<std::uint16_t>(n);
    Type::load(TypeDataWriter::typesFile(types));
    ItemHandleTable::init();
    ItemHandleTable::setCurrentStore(&store);
    resetNpcTable();
    initProcessTable();
}

// A talk of the given class on the item, its step run directly, entry after entry.
template <class Process>
class BenchTalk : public Process {
public:
    explicit BenchTalk(Item* item) : Process(item, nullptr, 0, 0) {}
    bool runEntry(std::int32_t entry) { return this->step(entry); }
};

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
