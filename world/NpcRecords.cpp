#include "world/NpcRecords.h"

#include "core/detail/LittleEndian.h"

namespace {

constexpr int BodyItemAt = 0;
constexpr int FlagsAt = 72;
constexpr int MapNumberAt = 88;
constexpr int PositionAt = 92;
constexpr int SecondFlagsAt = 196;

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
    return r ? detail::loadI32(r + MapNumberAt) : 0;
}

WorldPoint NpcRecords::position(int npc)
{
    const std::uint8_t* r = record(npc);
    if (!r)
        return {};
    return {detail::loadI32(r + PositionAt), detail::loadI32(r + PositionAt + 4),
            static_cast<std::int16_t>(detail::loadU16(r + PositionAt + 8))};
}

Item* NpcRecords::worldItem(int npc)
{
    return worldItemSource && npc >= 0 && npc < count ? worldItemSource(npc) : nullptr;
}
