#pragma once
// The NPC records as the world model reads them: the 316-byte records of the NPC table, kept by
// the NPC data manager, which sets the sources. Without sources there are no records: every field
// reads 0 and no NPC has a world item.

#include <cstdint>

#include "core/WorldPoint.h"

class Item;

class NpcRecords {
public:
    static constexpr int count = 512;
    static constexpr int recordSize = 316;
    // The NPC belongs to its map: its body and possessions lie in that map's store.
    static constexpr std::uint32_t flagBelongsToMap = 0x800;
    // Second flag word: the body is not a container.
    static constexpr std::uint32_t secondFlagNotContainer = 0x1;

    // The record of NPC n (recordSize bytes), or null outside 0 to 511 or without a table.
    using RecordSource = std::uint8_t* (*)(int npc);
    // The item that shows NPC n on its current map, or null.
    using WorldItemSource = Item* (*)(int npc);
    static void setSources(RecordSource records, WorldItemSource worldItems);
    static bool hasRecordSource();
    static bool hasWorldItemSource();

    static std::uint8_t* record(int npc);
    // Offset of the NPC's body item in the full pool of the map-0 store; 0 for none.
    static std::uint32_t bodyItemOffset(int npc);
    static void setBodyItemOffset(int npc, std::uint32_t offset);
    static std::uint32_t flags(int npc);
    static std::uint32_t secondFlags(int npc);
    static void setSecondFlags(int npc, std::uint32_t value);
    static std::int32_t mapNumber(int npc);
    static WorldPoint position(int npc);
    // The name in a record (recordSize bytes), or null for no record or a name that is empty or not
    // ended within its 32 bytes.
    static const char* nameIn(const std::uint8_t* record);
    // The home an NPC's world item keeps in properties 70 and 71: x and y in their low 24 bits, the
    // height in their top bytes (low byte first; above 0x8000 a depth below 0). False when either is
    // -1 (no home kept).
    static bool keptHome(const Item* item, std::int32_t home[3]);
    static Item* worldItem(int npc);
    // True for an NPC number whose possessions lie in the map-0 store.
    static bool keepsPossessionsInMapZero(int npc) { return !(flags(npc) & flagBelongsToMap); }
};
