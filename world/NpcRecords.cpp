/*
 * Reads and writes single fields of the NPC records, which lie at fixed byte offsets in
 * little-endian order. The field functions fetch the record anew through record(), which refuses
 * numbers outside the table; getters then answer 0 and setters do nothing. World items come from a
 * second source that can be absent on its own. keptHome stands apart, as it unpacks properties of
 * an item and touches no record.
 */
#include "world/NpcRecords.h"

#include "core/detail/LittleEndian.h"
#include "world/ItemHandle.h"

#include <cstring>

namespace {

constexpr int BodyItemAt = 0;
constexpr int NameAt = 4;
constexpr int NameSize = 32;
constexpr int FlagsAt = 72;
// MapItemStore::followNpcRecord writes the map number and position at these same offsets through
// constants of its own, so both places must change together.
constexpr int MapNumberAt = 88;
constexpr int PositionAt = 92;
constexpr int SecondFlagsAt = 196;
constexpr int PropertyHomeX = 70;
constexpr int PropertyHomeY = 71;

NpcRecords::RecordSource recordSource = nullptr;
NpcRecords::WorldItemSource worldItemSource = nullptr;

} // namespace

void NpcRecords::setSources(RecordSource records, WorldItemSource worldItems)
{
    recordSource = records;
    worldItemSource = worldItems;
}

bool NpcRecords::hasRecordSource() { return recordSource != nullptr; }

bool NpcRecords::hasWorldItemSource() { return worldItemSource != nullptr; }

std::uint8_t* NpcRecords::record(int npc)
{
    if (!recordSource || npc < 0 || npc >= count)
        return nullptr;
    return recordSource(npc);
}

std::uint32_t NpcRecords::bodyItemOffset(int npc)
{
    const std::uint8_t* r = record(npc);
    return r ? detail::loadU32(r + BodyItemAt) : 0;
}

void NpcRecords::setBodyItemOffset(int npc, std::uint32_t offset)
{
    if (std::uint8_t* r = record(npc))
        detail::storeU32(r + BodyItemAt, offset);
}

std::uint32_t NpcRecords::flags(int npc)
{
    const std::uint8_t* r = record(npc);
    return r ? detail::loadU32(r + FlagsAt) : 0;
}

std::uint32_t NpcRecords::secondFlags(int npc)
{
    const std::uint8_t* r = record(npc);
    return r ? detail::loadU32(r + SecondFlagsAt) : 0;
}

void NpcRecords::setSecondFlags(int npc, std::uint32_t value)
{
    if (std::uint8_t* r = record(npc))
        detail::storeU32(r + SecondFlagsAt, value);
}

std::int32_t NpcRecords::mapNumber(int npc)
{
    const std::uint8_t* r = record(npc);
    // 0 is also a valid map number, so the result alone does not tell a missing record from map 0.
    return r ? detail::loadI32(r + MapNumberAt) : 0;
}

WorldPoint NpcRecords::position(int npc)
{
    const std::uint8_t* r = record(npc);
    if (!r)
        return {};
    // The height is stored in 16 bits and sign-extended: 0xFFFE reads as -2.
    return {detail::loadI32(r + PositionAt), detail::loadI32(r + PositionAt + 4),
            static_cast<std::int16_t>(detail::loadU16(r + PositionAt + 8))};
}

Item* NpcRecords::worldItem(int npc)
{
    return worldItemSource && npc >= 0 && npc < count ? worldItemSource(npc) : nullptr;
}

const char* NpcRecords::nameIn(const std::uint8_t* r)
{
    // The terminator is looked for within the field only, so the returned pointer can be used as a
    // C string. It points into the record and lives no longer than that.
    if (!r || r[NameAt] == 0 || !std::memchr(r + NameAt, 0, NameSize))
        return nullptr;
    return reinterpret_cast<const char*>(r + NameAt);
}

// Leaves home untouched when it returns false. The cast only satisfies the handle's constructor;
// the item is just read.
bool NpcRecords::keptHome(const Item* item, std::int32_t home[3])
{
    if (!item)
        return false;
    const ItemHandle handle(const_cast<Item*>(item));
    const std::int32_t px = handle.getProperty(PropertyHomeX);
    const std::int32_t py = handle.getProperty(PropertyHomeY);
    if (px == -1 || py == -1)
        return false;
    const auto ux = static_cast<std::uint32_t>(px);
    const auto uy = static_cast<std::uint32_t>(py);
    // With properties 0x02001234 and 0x01005678 the code is 0x0102, so home becomes 0x1234, 0x5678
    // and height 258. A code of 0x8005 gives -5.
    const std::uint32_t code = (ux >> 24) | ((uy >> 24) << 8);
    home[0] = static_cast<std::int32_t>(ux & 0xFFFFFF);
    home[1] = static_cast<std::int32_t>(uy & 0xFFFFFF);
    home[2] = code > 0x8000 ? 0x8000 - static_cast<std::int32_t>(code) : static_cast<std::int32_t>(code);
    return true;
}
