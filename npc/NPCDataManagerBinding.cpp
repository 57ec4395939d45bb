/*
 * Ties NPC records to the world items that show them and unties them again. bindBody and
 * unbindBody are a pair: the first finds or makes the record through bindCommon, then builds
 * controller, looks and combatant on it; the second takes these down and gives a copied template's
 * item its old type back. rebindBody is the shorter way for a saved game, where the item already
 * carries its final number. All of them work on npcTable and the live items, and an inventory is
 * cloned from the possessions store into currentItemStore. Hit points outlast a copied record
 * because they are kept on the item as a property.
 */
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
#include "motion/movement/MovementCon.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/ArmourTable.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/CreatureMakers.h"
#include "npc/MasterActivityFactory.h"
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

constexpr int PropertyHitPoints = 16;
constexpr int PropertyPassive = 67;
constexpr int PropertyDefaultActivity = 68;
constexpr int PropertySight = 69;
constexpr int PropertyScale = 66;
// The companion and the mount: while the map-change latch is set they keep the place the mount
// seating gives them.
constexpr int CompanionNpc = 9;
constexpr int MountNpc = 185;
constexpr float Pi = 3.14159265f;

} // namespace

bool mapChangeLatch = false;

// Works in two passes: the records naming this map first lose their live item, then the cell scan
// sets it anew. An NPC whose item is no longer in the cells therefore ends with none, not with a
// stale one. When two items carry the same number, the one scanned last stays bound.
void NPCDataManager::bindRegionNpcs(GameMap* map)
{
    MapItemStore* store = map ? map->itemStore() : nullptr;
    if (!store || map->number == 0)
        return;
    for (int npc = 0; npc < storedNpcCount; ++npc)
        if (npcTable[npc].bodyItemOffset != 0 && npcTable[npc].mapNumber == map->number)
            setLiveItem(npc, nullptr);
    // Fast-area cells: 8 x 8 tiles of 128 units.
    const auto columns = static_cast<std::int32_t>((map->terrain().width + 7) / 8);
    // Rounded up so that a partly filled cell at the edge is scanned too: 20 tiles give (20 + 7) /
    // 8 = 3 cells.
    const auto rows = static_cast<std::int32_t>((map->terrain().height + 7) / 8);
    for (std::int32_t row = 0; row < rows; ++row) {
        for (std::int32_t column = 0; column < columns; ++column) {
            for (ItemPagePool* pool : {&store->compact(), &store->full()}) {
                store->forEachInSubCell(*pool, column, row, [&](Item* item) {
                    const int npc = item->type();
                    // A template's number may be on many items at once, so no single one can be
                    // its live item; bindBody gives each its own record. Numbers of runtime copies
                    // are left alone here as well.
                    if (npc < storedNpcCount && !(npcTable[npc].flags & NPCFlag::Template))
                        setLiveItem(npc, item);
                });
            }
        }
    }
}

int NPCDataManager::makeRuntimeCopy(int source, Item* item)
{
    int copy = npcCount - 1;
    // A zero body offset marks a free record. With 511 and 510 taken the search stops at 509; with
    // all taken it runs down to 352, which is below firstCopySlot and means failure.
    while (copy >= firstCopySlot && npcTable[copy].bodyItemOffset != 0)
        --copy;
    if (copy < firstCopySlot) {
        logMessage("NPC %d: no free copy record for its item", source);
        return -1;
    }
    // The Template flag is copied along with the rest; unbindBody later relies on it, together
    // with the slot number, to know a runtime copy.
    npcTable[copy] = npcTable[source];
    NPCRecord& record = npcTable[copy];
    const WorldPoint at = item->getWorldPosition();
    record.positionX = at.x;
    record.positionY = at.y;
    record.positionZ = at.z;
    record.mapNumber = currentItemStore ? currentItemStore->getMapNumber() : 0;
    // Only marks the record as taken for the search above, as a copy has no body item of its own.
    // unbindBody puts it back to 0.
    record.bodyItemOffset = 1;
    setLiveItem(copy, item);
    copyTypeRow(copy, source);
    cloneInventory(source, item);
    // The item takes the copy's number only after that number's type row is filled. The row's base
    // type is the sole way back to the source number when the body is unbound.
    item->setType(static_cast<std::uint16_t>(copy));
    return copy;
}

Item* NPCDataManager::inventoryTemplate(int npc)
{
    if (npc < 0 || npc >= storedNpcCount)
        return nullptr;
    std::uint32_t& entry = templates_[static_cast<std::size_t>(npc)];
    if (entry == 0) {
        // Noted as "none" before the search, so a failed search is not repeated on later calls.
        entry = 1;
        if (MapItemStore* possessions = MapItemStore::possessionsStore()) {
            Item* found = nullptr;
            std::uint32_t steps = possessions->full().walkLimit();
            for (std::uint32_t offset = 0; !found && offset < possessions->full().getCommitted() && steps; offset += 4) {
                Item* item = possessions->full().itemAt(offset);
                // The type test keeps NPC bodies out: their tag names an allegiance group, so a
                // body tagged 9 must not be taken for the inventory template of NPC 9.
                if (Item::isLive(item) && !item->isCompact() && item->tag() == npc && item->type() >= Type::npcTypeCount)
                    found = item;
            }
            if (found)
                entry = ItemHandleTable::acquireInStore(found, possessions);
        }
    }
    if (entry == 1)
        return nullptr;
    Item* item = ItemHandleTable::getItem(entry);
    // A template destroyed since it was found gives null; the entry keeps its row, so no new
    // search is made.
    return Item::isLive(item) ? item : nullptr;
}

namespace {

// Containers nest no deeper than this.
constexpr int MaxContentDepth = 64;

// The offsets of the possessions store's items inside the container, in content order.
std::vector<std::uint32_t> contentOffsets(MapItemStore& possessions, const Item* container)
{
    std::vector<std::uint32_t> offsets;
    std::uint32_t steps = possessions.full().walkLimit();
    // Offset 0 ends the chain, and the step count ends the walk even if a damaged chain loops back
    // on itself. An item that is not live also ends it, since its next link cannot be followed;
    // the offsets gathered so far are still returned.
    for (auto offset = static_cast<std::uint32_t>(possessions.getProperty(container, ItemProperty::firstContent));
         offset && steps--;) {
        const Item* content = possessions.full().itemAt(offset);
        if (!Item::isLive(content))
            break;
        offsets.push_back(offset);
        offset = content->next();
    }
    return offsets;
}

// Copies what the template container holds into the current store's container, each item with
// its own contents.
void cloneContents(MapItemStore& possessions, const Item* model, Item* container, const WorldPoint& at, int depth)
{
    // Bounds the recursion: starting from depth 0, contents are copied for depths 0 to 63 and
    // anything nested deeper is left out.
    if (depth >= MaxContentDepth)
        return;
    for (std::uint32_t offset : contentOffsets(possessions, model)) {
        const Item* content = possessions.full().itemAt(offset);
        if (!content)
            continue;
        Item* copy = currentItemStore->copyItemFrom(content, at, possessions);
        // The recursion goes on with the item addToContainer returns, not with copy. When copying
        // or adding fails, that item's own contents are skipped and the next sibling is tried.
        if (Item* inside = copy ? currentItemStore->addToContainer(container, copy, nullptr, false) : nullptr)
            cloneContents(possessions, possessions.full().itemAt(offset), inside, at, depth + 1);
    }
}

} // namespace

void NPCDataManager::cloneInventory(int source, Item* body)
{
    Item* model = inventoryTemplate(source);
    MapItemStore* possessions = MapItemStore::possessionsStore();
    // The clones are made in the current store and linked to the body there, so a body held by
    // another store gets nothing.
    if (!model || !possessions || !currentItemStore || !currentItemStore->ownsRecord(body))
        return;
    cloneContents(*possessions, model, body, body->getWorldPosition(), 0);
}

// Answers the record number in npc, which can differ from the type the item came with: an item of
// template 40 comes back as 511 when that record is free, and its type is then 511 too. On false
// nothing was bound and the caller must stop.
bool NPCDataManager::bindCommon(Item* item, int& npc)
{
    if (!Item::isLive(item) || item->type() >= npcCount)
        return false;
    npc = item->type();
    // Numbers from 352 up belong to runtime copies: a free one binds nothing.
    if (npc >= storedNpcCount && npcTable[npc].bodyItemOffset == 0)
        return false;
    // The number test matters because a copy's record still has the Template flag: an item already
    // numbered 353 or more keeps its record instead of being copied again.
    if ((npcTable[npc].flags & NPCFlag::Template) && npc < storedNpcCount) {
        npc = makeRuntimeCopy(npc, item);
        if (npc < 0)
            return false;
    } else {
        setLiveItem(npc, item);
    }
    npcTable[npc].checkEquipment();
    return true;
}

void NPCDataManager::bindBody(Item* item)
{
    int n = -1;
    if (!bindCommon(item, n))
        return;
    NPCRecord& npc = npcTable[n];
    // An item of an unused record's number (scenery of a world without NPC bodies, an effect's
    // particle) keeps its own motion and gets no combatant.
    const bool full = !(npc.stateFlags & NPCStateFlag::Inert) && recordInUse(n);
    const bool movable = npc.movementType >= 0 && npc.movementType < movesysTypeCount;
    if (full) {
        if (!movable)
            logMessage("NPC %d: movement type %d has no controller; the record gets no controller or combatant", n,
                       npc.movementType);
        else
            CreatureMakers::makeMovesys(npc.movementType, item);
    }
    // 0 means nothing was stored. The value is capped at the record's maximum: 250 stored with a
    // maximum of 120 gives 120.
    if (const std::int32_t stored = item->getProperty(PropertyHitPoints); stored != 0)
        npc.hitPoints = static_cast<std::uint16_t>(std::min<std::int32_t>(stored, npc.maxHitPoints));
    if (const std::int32_t passive = item->getProperty(PropertyPassive); passive == 1 || passive == 0xffff)
        npc.stateFlags |= NPCStateFlag::Passive;
    // Two halves in one word, with 0 and -1 meaning not set: 0xFFFE0005 gives activity type 5 and
    // the signed argument -2.
    if (const std::int32_t activity = item->getProperty(PropertyDefaultActivity); activity != 0 && activity != -1) {
        npc.defaultActivityType = static_cast<std::uint16_t>(activity & 0xffff);
        npc.defaultActivityArg = static_cast<std::int16_t>(static_cast<std::uint32_t>(activity) >> 16);
    }
    // The low 16 bits are the range and the next 8 the angle: 0x005A0800 gives range 2048 and
    // angle 90. The top 8 bits are dropped.
    if (const std::int32_t sight = item->getProperty(PropertySight); sight != 0 && sight != -1) {
        npc.sightRange = static_cast<std::uint16_t>(sight & 0xffff);
        npc.viewAngle = static_cast<std::uint8_t>((static_cast<std::uint32_t>(sight) >> 16) & 0xff);
    }
    npc.showEquipment(true);
    if (full && movable) {
        if (combatSystem)
            combatSystem->createCombatant(n);
        // Needs the controller made above, since the scale is handed to it as well.
        applyModelScale(n);
        npc.storeHomePosition(false);
        // Runtime copies land here too, having kept the flag; their schedule is marked dirty
        // instead of an activity being started directly.
        if (npc.flags & NPCFlag::Template)
            npc.stateFlags |= NPCStateFlag::ScheduleDirty;
        else if (npc.activityType != 0)
            createMasterActivity(n, npc.activityType);
        // The first posture flag wins when both are set. Note that they live in different words,
        // flags and stateFlags.
        if (QOMovementCon* controller = QOMovementCon::controllerOf(ItemHandle(item))) {
            if (npc.flags & NPCFlag::PostureA)
                controller->sitInNearestChair();
            else if (npc.stateFlags & NPCStateFlag::PostureB)
                controller->lieInNearestBed();
            else if (!(mapChangeLatch && (n == CompanionNpc || n == MountNpc)))
                controller->cacheIn(Vector3::fromPosition(item->getWorldPosition()),
                                    std::remainder(item->getOrientation().getRotationZ() + Pi, 2.0f * Pi), false);
        }
        // The class's own start (weapons in hand, a buried skeleton sunk) comes once the body stands
        // where it was placed.
        if (Combatant* combatant = combatSystem ? combatSystem->getCombatant(n) : nullptr)
            combatant->resetCombatState();
    }
    if (n == 0)
        reapplyAvatarArmourLooks();
    // Also reached by inert records, so air starts at 100 on every binding.
    npc.air = npc.maxAir = npc.fullAir = 100;
}

// Applies none of the item properties that bindBody reads, makes no runtime copy and creates no
// combatant. An inert record stops after its equipment check, without controller or scale.
void NPCDataManager::rebindBody(Item* item)
{
    if (!Item::isLive(item) || item->type() >= npcCount || !recordInUse(item->type()))
        return;
    const int n = item->type();
    setLiveItem(n, item);
    NPCRecord& npc = npcTable[n];
    npc.checkEquipment();
    if (npc.stateFlags & NPCStateFlag::Inert)
        return;
    // The movement controller first: the combatant moves the body through it.
    if (!CreatureMakers::attachLoaded(item) && npc.movementType >= 0 && npc.movementType < movesysTypeCount)
        CreatureMakers::makeMovesys(npc.movementType, item);
    applyModelScale(n);
}

void NPCDataManager::unbindBody(Item* item)
{
    if (!Item::isLive(item) || item->type() >= npcCount)
        return;
    const int n = item->type();
    NPCRecord& npc = npcTable[n];
    // An item that merely shares an unused record's number is left alone unless it is the bound
    // live item.
    if (!recordInUse(n) && liveItem(n) != item)
        return;
    if (!(npc.stateFlags & NPCStateFlag::Inert)) {
        // The combatant goes before the controller, because it moves the body through it.
        if (combatSystem)
            combatSystem->destroyCombatant(n);
        CreatureMakers::destroyMovesys(item);
    }
    npc.hideEquipment();
    // With 30 of 80 points left, property 16 becomes 30 and the next bindBody reads it back, even
    // into a different copy record.
    if (npc.hitPoints != 0 && npc.hitPoints != npc.maxHitPoints)
        item->setProperty(PropertyHitPoints, npc.hitPoints);
    // Both tests are needed: a stored template has the flag as well, but its record must never be
    // freed.
    if ((npc.flags & NPCFlag::Template) && n >= firstCopySlot) {
        const Type* row = Type::get(n);
        item->setType(row ? row->baseType : 0);
        npc.clearEquipment();
        npc.bodyItemOffset = 0;
        setLiveItem(n, nullptr);
    }
}


void applyModelScale(int npc)
{
    const NPCRecord* record = getNpcRecord(npc);
    Item* item = record && npcData ? npcData->liveItem(npc) : nullptr;
    if (!item)
        return;
    float factors[3];
    // For example, scales 120, 0 and 100 with a property of 50 give 1.2, 1 and 1 times 0.5, so the
    // item is scaled 0.6, 0.5, 0.5 and the controller gets 0.6.
    for (int i = 0; i < 3; ++i)
        factors[i] = (record->modelScale[i] == 0 ? 100 : record->modelScale[i]) * 0.01f;
    const std::int32_t percent = item->getProperty(PropertyScale);
    const float extra = percent > 0 && percent != 100 ? percent * 0.01f : 1.0f;
    // The exact comparison works because 100 * 0.01f rounds to 1.0f.
    if (factors[0] == 1.0f && factors[1] == 1.0f && factors[2] == 1.0f && extra == 1.0f)
        return;
    item->setScale(Vector3(factors[0] * extra, factors[1] * extra, factors[2] * extra), true);
    if (QOMovementCon* controller = QOMovementCon::controllerOf(ItemHandle(item)))
        controller->setScale(factors[0] * extra);
}
