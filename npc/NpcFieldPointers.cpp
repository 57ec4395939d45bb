/*
 * Translates between pointers to certain 32-bit fields of NPC records and offsets that stay valid
 * in a saved game. Both directions use one table, which pairs a field's offset in the stored
 * layout with a function that finds the field in a live record, so the layout in memory may differ
 * from the stored one. For example, activityTimer of NPC 2 becomes 2 x 316 + 240 = 872, and 872
 * splits again into record 2 and offset 240.
 */
#include "npc/NpcFieldPointers.h"

#include "npc/NPCRecord.h"
#include "world/NpcRecords.h"

#include <array>
#include <cstddef>
#include <functional>

namespace npcfieldpointers {

struct Field {
    std::int32_t storedOffset;
    std::int32_t* (*in)(NPCRecord& record);
};

// The record's 32-bit fields with their offsets in the stored layout.
const std::array<Field, 12> fields{{
    {40, [](NPCRecord& r) { return &r.strength; }},
    {44, [](NPCRecord& r) { return &r.dexterity; }},
    {48, [](NPCRecord& r) { return &r.intelligence; }},
    {232, [](NPCRecord& r) { return &r.travelCancelCount; }},
    {240, [](NPCRecord& r) { return &r.activityTimer; }},
    {244, [](NPCRecord& r) { return reinterpret_cast<std::int32_t*>(&r.pendingActivityType); }},
    {248, [](NPCRecord& r) { return &r.leafActivityTimer; }},
    {292, [](NPCRecord& r) { return &r.skills[0]; }},
    {296, [](NPCRecord& r) { return &r.skills[1]; }},
    {300, [](NPCRecord& r) { return &r.skills[2]; }},
    {304, [](NPCRecord& r) { return &r.skills[3]; }},
    {308, [](NPCRecord& r) { return &r.skills[4]; }},
}};

// The record holding the address, or -1.
int recordHolding(const std::int32_t* field)
{
    // std::less orders pointers even when they belong to different objects, where a plain <
    // promises nothing; the field may lie outside the table.
    const std::less<const void*> before;
    const void* at = field;
    if (before(at, npcTable) || !before(at, npcTable + NPCRecord::tableSize))
        return -1;
    const auto bytes = reinterpret_cast<const char*>(field) - reinterpret_cast<const char*>(npcTable);
    return static_cast<int>(bytes / static_cast<std::ptrdiff_t>(sizeof(NPCRecord)));
}

} // namespace npcfieldpointers

std::int32_t npcFieldSaveOffset(const std::int32_t* field)
{
    if (!field)
        return -1;
    const int npc = npcfieldpointers::recordHolding(field);
    if (npc < 0)
        return -2;
    // Only the exact address of a listed field matches; another place inside a record yields -2.
    for (const npcfieldpointers::Field& f : npcfieldpointers::fields)
        if (f.in(npcTable[npc]) == field)
            return npc * NpcRecords::recordSize + f.storedOffset;
    return -2;
}

bool npcFieldFromSaveOffset(std::int32_t offset, std::int32_t*& field)
{
    // Cleared first, so a refused offset leaves null behind and not the caller's old pointer.
    field = nullptr;
    if (offset == -1)
        return true;
    // Checked before the division, so the record index below stays within the table.
    if (offset < 0 || offset >= NPCRecord::tableSize * NpcRecords::recordSize)
        return false;
    const int npc = offset / NpcRecords::recordSize;
    const int within = offset % NpcRecords::recordSize;
    for (const npcfieldpointers::Field& f : npcfieldpointers::fields)
        if (f.storedOffset == within) {
            field = f.in(npcTable[npc]);
            return true;
        }
    return false;
}
