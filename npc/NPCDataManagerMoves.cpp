#include "npc/NPCDataManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/CrashBox.h"
#include "core/FlexFile.h"
#include "core/Quaternion.h"
#include "core/SaveStream.h"
#include "core/Vector3.h"
#include "core/WorldPoint.h"
#include "core/detail/LittleEndian.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/CreatureMakers.h"
#include "npc/NPCRecord.h"
#include "world/GameMap.h"
#include "world/GameMapTable.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/ItemHandleTable.h"
#include "world/ItemProperty.h"
#include "world/MapItemStore.h"
#include "world/NpcPresenceSink.h"
#include "world/Type.h"
#include "world/fastarea/FastArea.h"

namespace {

constexpr std::uint32_t BodyFlagsKept = 0x7d54b;

bool inFastArea(const Item* item)
{
    return item && (item->flags() & Item::flagShown);
}

} // namespace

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
    setLiveItem(npc, placed, store);
    return placed;
}

Item* NPCDataManager::buildBodyItem(int npc, GameMap& map)
{
    MapItemStore* store = map.itemStore();
    MapItemStore* possessions = MapItemStore::possessionsStore();
    Item* body = bodyItem(npc);
    if (!store || !possessions || !body || store == possessions)
        return nullptr;
    body->setFlagWord(body->flags() & ~std::uint32_t{0x30});
    const NPCRecord& record = npcTable[npc];
    Item* made = store->createItem(body->type(), body->appearance(), record.positionX, record.positionY,
                                   record.positionZ, body->flags() & BodyFlagsKept);
    if (!made)
        return nullptr;
    const Quaternion orientation = body->getOrientation();
    Item* placed = store->placeItem(record.positionX, record.positionY, record.positionZ, &orientation);
    if (!placed) {
        store->destroyItem(made, true);
        return nullptr;
    }
    body = bodyItem(npc);
    // The tag names the body's allegiance group (who its friends are) in the world as well.
    placed->setTag(body->tag());
    for (std::uint8_t id : ItemProperty::copiedIds) {
        if (id == 0 || id == ItemProperty::handleRow || id == ItemProperty::linkId)
            continue;
        store->setProperty(placed, id, possessions->getProperty(body, id));
    }
    // The body keeps its first possession: the world item only mirrors it, and the contents are
    // reached, given and taken through the body.
    setLiveItem(npc, placed, store);
    return placed;
}

void NPCDataManager::onMapLoaded(GameMap& map)
{
    MapItemStore* store = map.itemStore();
    if (map.number == 0 || !store || store->savedGameLoading())
        return;
    checkBodyOffsets();
    // The avatar's item is not made here: moveNpc makes it where the avatar starts or arrives.
    for (int npc = 1; npc < storedNpcCount; ++npc) {
        const NPCRecord& record = npcTable[npc];
        if (!recordInUse(npc) || record.mapNumber != map.number || (record.flags & NPCFlag::Template))
            continue;
        if (Item* live = liveItem(npc); live && store->ownsRecord(live))
            continue;
        if (!buildBodyItem(npc, map) && !bodyItem(npc))
            makeWorldItem(npc, map, record.positionX, record.positionY, record.positionZ);
    }
}

Item* NPCDataManager::loadLiveItem(int npc)
{
    if (npc < 0 || npc >= npcCount)
        return nullptr;
    const NPCRecord& record = npcTable[npc];
    if (!liveItem(npc) && record.mapNumber > 0 && gameMapTable) {
        if (GameMap* map = gameMapTable->findMap(record.mapNumber); !map || !map->loaded) {
            if (MapItemStore::nonfixedFileExists(gameMapTable->context(), record.mapNumber))
                if (GameMap* loaded = gameMapTable->getMap(record.mapNumber))
                    bindRegionNpcs(loaded);
        }
    }
    return liveItem(npc);
}

void NPCDataManager::removeFromMap(int npc)
{
    if (npc < 0 || npc >= npcCount || (npcTable[npc].flags & NPCFlag::Template))
        return;
    NPCRecord& record = npcTable[npc];
    Item* live = loadLiveItem(npc);
    MapItemStore* store = live ? ItemHandle(live).itemStore() : nullptr;
    if (!store)
        return;
    if (store == currentItemStore && inFastArea(live)) {
        CreatureMakers::destroyMovesys(live);
        store->removeFromFastArea(live, false);
    }
    if (store != currentItemStore)
        live->setFlagWord(live->flags() & ~std::uint32_t{0x800});
    MapItemStore* possessions = MapItemStore::possessionsStore();
    if (Item* body = bodyItem(npc); body && possessions && possessions != store) {
        body->setFlagWord((body->flags() & ~std::uint32_t{0x7d54a}) | (live->flags() & 0x7d54a));
        body->setAppearance(live->appearance());
        // The tag (the allegiance group scripts may set on the map) goes back with the NPC.
        body->setTag(live->tag());
        // The record keeps the world position; the body keeps its place in the NPC item store.
        const WorldPoint at = live->getWorldPosition();
        record.positionX = at.x;
        record.positionY = at.y;
        record.positionZ = at.z;
        body->setOrientation(live->getOrientation());
        for (std::uint8_t id : ItemProperty::copiedIds) {
            if (id == 0 || id == ItemProperty::handleRow || id == ItemProperty::linkId)
                continue;
            possessions->setProperty(body, id, store->getProperty(live, id));
        }
        store->setProperty(live, ItemProperty::firstContent, 0);
    }
    store->destroyItem(live, false);
    setLiveItem(npc, nullptr);
}

Item* NPCDataManager::moveNpc(int npc, int map, const WorldPoint& position)
{
    if (npc < 0 || npc >= npcCount || (npcTable[npc].flags & NPCFlag::Template))
        return nullptr;
    removeFromMap(npc);
    NPCRecord& record = npcTable[npc];
    record.mapNumber = map;
    record.positionX = position.x;
    record.positionY = position.y;
    record.positionZ = position.z;
    if (map == 0 || !gameMapTable)
        return nullptr;
    GameMap* target = gameMapTable->findMap(map);
    if ((!target || !target->loaded) && MapItemStore::nonfixedFileExists(gameMapTable->context(), map)) {
        target = gameMapTable->getMap(map);
        bindRegionNpcs(target);
    }
    if (!target || !target->loaded)
        return nullptr;
    return buildBodyItem(npc, *target);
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
        unstowAvatarContents(*store);
        return;
    }
    const ItemHandle handle(live);
    if (QOMovementCon* controller = QOMovementCon::controllerOf(handle); controller && controller->body())
        if (controller->teleport(point, controller->getYaw(), 0.0f, false))
            return;
    store->moveItem(live, WorldPoint(point), nullptr);
}

void NPCDataManager::beforeMapChange()
{
    // The avatar's equipping effects end with the map; binding its new item starts them again.
    npcTable[0].removeEquipEffects();
    // The avatar's item does not stay on the map the game leaves: it goes, with its controller and
    // combatant, while that map is still the current one, and moveNpc makes a new one where the
    // avatar arrives. Its contents are the body's, kept in the NPC store, and stay there.
    Item* live = liveItem(0);
    MapItemStore* store = live ? ItemHandle(live).itemStore() : nullptr;
    if (!store)
        return;
    // Without a body there, what the avatar carries is its item's own contents: they wait in the
    // NPC store until its item on the next map takes them.
    if (!bodyItem(0))
        stowAvatarContents(*store, live);
    live = liveItem(0);
    store->setProperty(live, ItemProperty::firstContent, 0);
    store->destroyItem(live, false);
    setLiveItem(0, nullptr);
}

void NPCDataManager::stowAvatarContents(MapItemStore& store, Item* live)
{
    MapItemStore* possessions = MapItemStore::possessionsStore();
    if (!possessions || possessions == &store)
        return;
    NPCRecord& avatar = npcTable[0];
    for (std::uint32_t offset : store.contentOffsets(live)) {
        Item* content = store.full().itemAt(offset);
        const int type = content->type();
        // The equipment slots naming it follow it (their store is its item's while it has no body).
        std::uint32_t slots = 0;
        for (int slot = 0; slot < NPCRecord::equipmentSlots; ++slot)
            if (avatar.equipment[slot] == offset) {
                slots |= 1u << slot;
                avatar.equipment[slot] = 0;
            }
        if (Item* stowed = possessions->copyFromStore(content, WorldPoint(0, 0, 0), store))
            stowedAvatarContents_.push_back({possessions->full().offsetOf(stowed), slots});
        else
            logMessage("NPC 0: no room in the NPC item store: a carried item of type %d is lost", type);
    }
}

void NPCDataManager::unstowAvatarContents(MapItemStore& store)
{
    MapItemStore* possessions = MapItemStore::possessionsStore();
    Item* live = liveItem(0);
    if (stowedAvatarContents_.empty() || !possessions || !live || !store.ownsRecord(live))
        return;
    const WorldPoint at = live->getWorldPosition();
    // Each goes in front of the chain: the last first, so the chain keeps its order.
    for (auto stowed = stowedAvatarContents_.rbegin(); stowed != stowedAvatarContents_.rend(); ++stowed) {
        Item* back = store.copyBackFromNpcStore(possessions->full().itemAt(stowed->offset), at);
        live = liveItem(0);
        if (!back || !live) {
            logMessage("NPC 0: a carried item found no room on map %d", store.getMapNumber());
            continue;
        }
        back->setFlags(back->flags() | Item::flagContained);
        back->setContainer(store.full().offsetOf(live), false);
        back->setNext(static_cast<std::uint32_t>(store.getProperty(live, ItemProperty::firstContent)));
        store.setProperty(live, ItemProperty::firstContent, static_cast<std::int32_t>(store.full().offsetOf(back)));
        for (int slot = 0; slot < NPCRecord::equipmentSlots; ++slot)
            if (stowed->slots & (1u << slot))
                npcTable[0].equipment[slot] = store.full().offsetOf(back);
    }
    stowedAvatarContents_.clear();
}

void NPCDataManager::showAllEquipment()
{
    const int current = currentItemStore ? currentItemStore->getMapNumber() : -1;
    for (int npc = 0; npc < npcCount; ++npc)
        if (npc != 215 && npcTable[npc].mapNumber == current && inFastArea(liveItem(npc)))
            npcTable[npc].showEquipment(false);
}
