#include "npc/NPCDataManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/SaveStream.h"
#include "core/detail/LittleEndian.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/MapItemStore.h"
#include "world/NpcPresenceSink.h"

NPCDataManager* npcData = nullptr;

namespace {

constexpr int PropertyHitPoints = 16;
constexpr std::size_t BodyItemAt = 0;
constexpr std::size_t FlagsAt = 72;
constexpr std::size_t MapNumberAt = 88;
constexpr std::uint32_t FlagGeneric = 0x800;

} // namespace

NPCDataManager::NPCDataManager()
{
    npcData = this;
    NpcPresenceSink::install({[](Item* item) {
                                  if (npcData)
                                      npcData->npcEntered(item);
                              },
                              [](Item* item) {
                                  if (npcData)
                                      npcData->npcLeft(item);
                              }});
}

NPCDataManager::~NPCDataManager()
{
    if (npcData == this) {
        npcData = nullptr;
        NpcPresenceSink::uninstall();
    }
}

void NPCDataManager::npcEntered(Item* item)
{
    if (!Item::isLive(item) || item->type() >= storedNpcCount)
        return;
    const int n = item->type();
    // A generic NPC's items each get a runtime copy of its record, which is not made yet.
    if (detail::loadU32(record(n) + FlagsAt) & FlagGeneric)
        return;
    setLiveItem(n, item);
    NPCRecord& record = npcTable[n];
    if (const std::int32_t stored = item->getProperty(PropertyHitPoints); stored != 0)
        record.hitPoints = std::min(stored, record.maxHitPoints);
    if (combatSystem)
        combatSystem->createCombatant(n);
}

void NPCDataManager::npcLeft(Item* item)
{
    if (!Item::isLive(item) || item->type() >= storedNpcCount)
        return;
    const int n = item->type();
    if (detail::loadU32(record(n) + FlagsAt) & FlagGeneric)
        return;
    if (combatSystem)
        combatSystem->destroyCombatant(n);
    const NPCRecord& record = npcTable[n];
    if (record.hitPoints != 0 && record.hitPoints != record.maxHitPoints)
        item->setProperty(PropertyHitPoints, record.hitPoints);
}

void NPCDataManager::resetLiveItems()
{
    worldItems_.fill(nullptr);
}

Item* NPCDataManager::liveItem(int npc) const
{
    return npc >= 0 && npc < npcCount ? worldItems_[static_cast<std::size_t>(npc)] : nullptr;
}

void NPCDataManager::setLiveItem(int npc, Item* item)
{
    if (npc >= 0 && npc < npcCount)
        worldItems_[static_cast<std::size_t>(npc)] = item;
}

void NPCDataManager::moveNpc(void* /*destination*/, int map, const float position[3])
{
    avatarMap_ = map;
    for (std::size_t i = 0; i < avatarPosition_.size(); ++i)
        avatarPosition_[i] = position[i];
    storeAvatarPlace();
}

void NPCDataManager::bindRegionNpcs(GameMap* map)
{
    MapItemStore* store = map ? map->itemStore() : nullptr;
    if (!store || map->number == 0)
        return;
    for (int npc = 0; npc < storedNpcCount; ++npc) {
        const std::uint8_t* bytes = record(npc);
        if (detail::loadU32(bytes + BodyItemAt) != 0 && detail::loadI32(bytes + MapNumberAt) == map->number)
            setLiveItem(npc, nullptr);
    }
    // Fast-area cells: 8 x 8 tiles of 128 units.
    const auto columns = static_cast<std::int32_t>((map->terrain().width + 7) / 8);
    const auto rows = static_cast<std::int32_t>((map->terrain().height + 7) / 8);
    for (std::int32_t row = 0; row < rows; ++row) {
        for (std::int32_t column = 0; column < columns; ++column) {
            for (ItemPagePool* pool : {&store->compact(), &store->full()}) {
                store->forEachInSubCell(*pool, column, row, [&](Item* item) {
                    const int npc = item->type();
                    if (npc < storedNpcCount && !(detail::loadU32(record(npc) + FlagsAt) & FlagGeneric))
                        setLiveItem(npc, item);
                });
            }
        }
    }
}

std::uint8_t* NPCDataManager::record(int npc)
{
    if (npc < 0 || npc >= npcCount)
        return nullptr;
    return table_.data() + std::size_t(npc) * recordSize;
}

void NPCDataManager::storeAvatarPlace()
{
    std::uint8_t* avatar = table_.data();
    detail::storeU32(avatar + 88, static_cast<std::uint32_t>(avatarMap_));
    detail::storeU32(avatar + 92, static_cast<std::uint32_t>(static_cast<std::int32_t>(avatarPosition_[0])));
    detail::storeU32(avatar + 96, static_cast<std::uint32_t>(static_cast<std::int32_t>(avatarPosition_[1])));
    detail::storeU16(avatar + 100, static_cast<std::uint16_t>(static_cast<std::int16_t>(avatarPosition_[2])));
}

void NPCDataManager::beforeMapChange()
{
}

bool NPCDataManager::saveTable()
{
    return SaveStream::write(table_.data(), recordSize, npcCount) == std::size_t(npcCount);
}

bool NPCDataManager::loadTable()
{
    std::vector<std::uint8_t> table(std::size_t(npcCount) * recordSize);
    if (SaveStream::read(table.data(), recordSize, npcCount) != std::size_t(npcCount))
        return false;
    table_ = std::move(table);
    const std::uint8_t* avatar = table_.data();
    avatarMap_ = detail::loadI32(avatar + 88);
    avatarPosition_[0] = static_cast<float>(detail::loadI32(avatar + 92));
    avatarPosition_[1] = static_cast<float>(detail::loadI32(avatar + 96));
    avatarPosition_[2] = static_cast<float>(static_cast<std::int16_t>(detail::loadU16(avatar + 100)));
    return true;
}
