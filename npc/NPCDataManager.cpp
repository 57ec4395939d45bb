#include "npc/NPCDataManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Quaternion.h"
#include "core/SaveStream.h"
#include "core/Vector3.h"
#include "core/WorldPoint.h"
#include "core/detail/LittleEndian.h"
#include "creatures/Movesys.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "world/GameMap.h"
#include "world/GameMapTable.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/ItemHandleTable.h"
#include "world/ItemProperty.h"
#include "world/MapItemStore.h"
#include "world/NpcPresenceSink.h"
#include "world/NpcRecords.h"
#include "world/Type.h"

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
    NpcPresenceSink::Hooks hooks;
    hooks.entered = [](Item* item, bool loading) {
        if (!npcData)
            return;
        if (loading)
            npcData->npcEnteredWhileLoading(item);
        else
            npcData->npcEntered(item);
    };
    hooks.left = [](Item* item) {
        if (npcData)
            npcData->npcLeft(item);
    };
    hooks.placeMapNpcs = [](GameMap& map) {
        if (npcData)
            npcData->placeMapNpcs(map);
    };
    NpcPresenceSink::install(hooks);
}

NPCDataManager::~NPCDataManager()
{
    if (npcData == this) {
        npcData = nullptr;
        NpcPresenceSink::uninstall();
    }
}

void NPCDataManager::resetLiveItems()
{
    // The rows belong to the handle table of the world that goes; they are not released into it.
    liveRows_.fill(0);
}

Item* NPCDataManager::liveItem(int npc) const
{
    if (npc < 0 || npc >= npcCount)
        return nullptr;
    const std::uint32_t row = liveRows_[static_cast<std::size_t>(npc)];
    Item* item = row != 0 ? ItemHandleTable::getItem(row) : nullptr;
    return Item::isLive(item) ? item : nullptr;
}

void NPCDataManager::setLiveItem(int npc, Item* item)
{
    if (npc < 0 || npc >= npcCount)
        return;
    std::uint32_t& row = liveRows_[static_cast<std::size_t>(npc)];
    const std::uint32_t previous = row;
    row = item ? ItemHandleTable::acquire(item) : 0;
    ItemHandleTable::release(previous);
}

namespace {

// Without an NPC archive only the avatar's record, and records whose body an NPC store holds, are
// in use; an item of another NPC number is left alone.
bool recordInUse(int npc)
{
    return npc == 0 || (npc > 0 && npc < NPCDataManager::npcCount && NpcRecords::bodyItemOffset(npc) != 0);
}

} // namespace

void NPCDataManager::npcEntered(Item* item)
{
    bindBody(item, false);
}

void NPCDataManager::npcEnteredWhileLoading(Item* item)
{
    bindBody(item, true);
}

void NPCDataManager::bindBody(Item* item, bool loading)
{
    if (!Item::isLive(item) || item->type() >= storedNpcCount)
        return;
    const int n = item->type();
    // A generic NPC's items each get a runtime copy of its record, which is not made yet.
    if (detail::loadU32(record(n) + FlagsAt) & FlagGeneric)
        return;
    setLiveItem(n, item);
    // The movement controller first: the combatant moves the body through it.
    if (recordInUse(n) && !(loading && attachMovementCon(item)))
        createMovesys(detail::loadI32(record(n) + movementTypeAt), item);
    NPCRecord& npc = npcTable[n];
    if (const std::int32_t stored = item->getProperty(PropertyHitPoints); stored != 0)
        npc.hitPoints = std::min(stored, npc.maxHitPoints);
    if (combatSystem)
        combatSystem->createCombatant(n);
    npc.showEquipment();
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
    destroyMovementCon(item);
    NPCRecord& npc = npcTable[n];
    npc.hideEquipment();
    if (npc.hitPoints != 0 && npc.hitPoints != npc.maxHitPoints)
        item->setProperty(PropertyHitPoints, npc.hitPoints);
}

Item* NPCDataManager::makeWorldItem(int npc, GameMap& map, std::int32_t x, std::int32_t y, std::int32_t z)
{
    MapItemStore* store = map.itemStore();
    if (!store)
        return nullptr;
    const Type* type = Type::get(npc);
    const auto appearance = static_cast<std::uint16_t>(type ? type->defaultAppearance : 0);
    // Never below the ground.
    z = std::max(z, static_cast<std::int32_t>(map.getHeight(std::max(x, 0), std::max(y, 0))));
    Item* made = store->createItem(static_cast<std::uint16_t>(npc), appearance, x, y, z, Item::flagSolid);
    if (!made)
        return nullptr;
    Item* placed = store->placeItem(x, y, z, &Quaternion::identity);
    if (!placed) {
        store->destroyItem(made, true);
        return nullptr;
    }
    setLiveItem(npc, placed);
    return placed;
}

void NPCDataManager::placeMapNpcs(GameMap& map)
{
    MapItemStore* store = map.itemStore();
    if (map.number == 0 || !store || store->savedGameLoading())
        return;
    for (int npc = 0; npc < storedNpcCount; ++npc) {
        const std::uint8_t* at = record(npc);
        if (!recordInUse(npc) || detail::loadI32(at + 88) != map.number)
            continue;
        if (Item* live = liveItem(npc); live && store->ownsRecord(live))
            continue;
        makeWorldItem(npc, map, detail::loadI32(at + 92), detail::loadI32(at + 96),
                      static_cast<std::int16_t>(detail::loadU16(at + 100)));
    }
}

void NPCDataManager::moveNpc(void* /*destination*/, int map, const float position[3])
{
    avatarMap_ = map;
    for (std::size_t i = 0; i < avatarPosition_.size(); ++i)
        avatarPosition_[i] = position[i];
    storeAvatarPlace();

    GameMap* target = gameMapTable && map > 0 ? gameMapTable->findMap(map) : nullptr;
    MapItemStore* store = target && target->loaded ? target->itemStore() : nullptr;
    if (!store)
        return;
    const Vector3 point(position[0], position[1], position[2]);
    Item* live = liveItem(0);
    if (live && !store->ownsRecord(live)) {
        // An item on another map (beforeMapChange takes it away first) is not touched: that map's
        // records need not be in memory.
        liveRows_[0] = 0;
        live = nullptr;
    }
    if (!live) {
        makeWorldItem(0, *target, static_cast<std::int32_t>(point.x), static_cast<std::int32_t>(point.y),
                      static_cast<std::int32_t>(point.z));
        return;
    }
    const ItemHandle handle(live);
    if (QOMovementCon* controller = QOMovementCon::controllerOf(handle); controller && controller->body())
        if (controller->teleport(point, controller->getYaw(), 0.0f, false))
            return;
    store->moveItem(live, WorldPoint(point), nullptr);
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
    // The avatar's item does not stay on the map the game leaves: it goes, with its controller and
    // combatant, while that map is still the current one, and moveNpc makes a new one where the
    // avatar arrives. Its contents are the body's, kept in the NPC store, and stay there.
    Item* live = liveItem(0);
    MapItemStore* store = live ? ItemHandle(live).itemStore() : nullptr;
    if (!store)
        return;
    store->setProperty(live, ItemProperty::firstContent, 0);
    store->destroyItem(live, false);
    setLiveItem(0, nullptr);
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
