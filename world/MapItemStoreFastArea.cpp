// MapItemStore and the fast area: entries, entering and leaving, the draw list, Elements and
// the fast-area state that follows a placed item.
#include "world/MapItemStore.h"

#include "core/BackgroundLoader.h"
#include "core/Matrix34.h"
#include "core/Quaternion.h"
#include "core/ScalarMath.h"
#include "world/EnclosedSpaceLink.h"
#include "world/GameMap.h"
#include "world/GameMapContext.h"
#include "world/HintSink.h"
#include "world/Item.h"
#include "world/ItemBodyOps.h"
#include "world/ItemHandle.h"
#include "world/ItemProperty.h"
#include "world/ItemServices.h"
#include "world/PhysicsBodySink.h"
#include "world/Type.h"
#include "world/UsecodeEventSink.h"
#include "world/NpcPresenceSink.h"
#include "world/NpcRecords.h"
#include "world/WorldSoundSink.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/FastAreaEntry.h"
#include "world/fastarea/TerrainCell.h"
#include "scene/Element.h"
#include "scene/WorldView.h"

#include <algorithm>
#include <vector>

// Moves items through the fast area: an item takes a slot in its cell's entry table, is announced
// to its handlers, joins the draw list while shown, and gives everything back on leaving. The
// entry carries the Element, body and controller, while flags on the item tell how far it has
// come. Handlers run by events may destroy or move the item, so it is mostly looked up again by
// link afterwards. detachEntry and followPlacement carry an entry across a move. World coordinates
// shifted by subCellShift index the fast area's cells directly, hence the equal sizes asserted
// here.
static_assert(MapItemStore::subCellSize == FastArea::cellSize && MapItemStore::subCellShift == FastArea::cellShift);

namespace {

// Exactly, not within the tolerance of the vector and quaternion comparisons.
bool atPose(const Element& element, const Vector3& at, const Quaternion& turn)
{
    // A quaternion and its negation are the same turn but compare as different here; that costs
    // one needless write of the pose and nothing else.
    const Vector3& p = element.getPosition();
    const Quaternion& q = element.getOrientation();
    return p.x == at.x && p.y == at.y && p.z == at.z && q.w == turn.w && q.x == turn.x && q.y == turn.y &&
           q.z == turn.z;
}

} // namespace

// Entries belong to the current store alone. In any other store the leaving and hiding methods
// just clear flags, and entry lookups give null.
bool MapItemStore::boundToFastArea() const { return fastArea && currentItemStore == this; }

// In game mode 0 the dormant flag is ignored, so flagged items enter and show like ordinary ones.
bool MapItemStore::isDormant(const Item* item) const
{
    return (item->flags() & Item::flagDormant) && gameMode() != 0;
}

bool MapItemStore::savedGameLoading() const
{
    // A context without this pointer counts as not loading.
    const bool* loading = map.context().savedGameLoading;
    return loading && *loading;
}

// Slot 0 is never handed out, as a free-list value below 1 means that the list is empty, and
// noEntrySlot marks an item without an entry. A slot in the valid range still gives null when the
// item's position has no cell.
FastAreaEntry* MapItemStore::getFastAreaEntry(const Item* item)
{
    if (!item || !boundToFastArea())
        return nullptr;
    const std::uint32_t slot = item->entrySlot();
    if (slot < 1 || slot >= Item::noEntrySlot)
        return nullptr;
    FastAreaCell* cell = fastArea->getCellOfItem(item);
    return cell && cell->entries ? &cell->entries[slot] : nullptr;
}

// May run the entering handlers. Null remains possible afterwards, for instance when the item is
// absent at this hour or its cell has no free slot.
FastAreaEntry* MapItemStore::getOrCreateFastAreaEntry(Item* item)
{
    FastAreaEntry* entry = getFastAreaEntry(item);
    if (!entry && item) {
        ensureInFastArea(item);
        entry = getFastAreaEntry(item);
    }
    return entry;
}

// Pops the head of the cell's free list. If freeEntry is 5 and entry 5 names 9 as its next, the
// item gets slot 5 and freeEntry becomes 9. Returns null when the list is empty or no cell lies
// under the item.
FastAreaEntry* MapItemStore::takeEntry(Item* item)
{
    FastAreaCell* cell = boundToFastArea() ? fastArea->getCellOfItem(item) : nullptr;
    if (!cell || cell->freeEntry < 1)
        return nullptr;
    const std::int32_t slot = cell->freeEntry;
    FastAreaEntry& entry = cell->entries[static_cast<std::size_t>(slot)];
    // nextFree has to be read before the entry is reset below, or the rest of the free list would
    // be lost.
    cell->freeEntry = entry.nextFree;
    ++cell->usedEntries;
    item->setEntrySlot(static_cast<std::uint32_t>(slot));
    entry = FastAreaEntry{};
    entry.itemOffset = linkOf(item);
    return &entry;
}

// Pushes the slot back on the cell's free list, so it is the next one taken. An Element still in
// the entry is deleted here, but the body is not touched: callers that own one deal with it first.
void MapItemStore::releaseEntry(Item* item)
{
    if (!item)
        return;
    const std::uint32_t slot = item->entrySlot();
    FastAreaCell* cell = slot >= 1 && slot < Item::noEntrySlot && boundToFastArea() ? fastArea->getCellOfItem(item)
                                                                                    : nullptr;
    if (cell && cell->entries) {
        // Pending builds go first, so that no loader writes an Element into a slot that is already
        // free.
        cancelPendingBuilds(item);
        FastAreaEntry& entry = cell->entries[slot];
        // An element a cancelled load built that no one took yet.
        if (entry.element) {
            if (view)
                view->removeFromDrawList(entry.element);
            delete entry.element;
        }
        entry = FastAreaEntry{};
        entry.nextFree = cell->freeEntry;
        cell->freeEntry = static_cast<std::int32_t>(slot);
        --cell->usedEntries;
    }
    // Done even when no cell was found, so the item does not keep a slot number that may later
    // belong to another item.
    item->setFlags(item->flags() | noEntryBits);
}

// Gives the item a slot and marks it flagShown, which here means being in the fast area; being
// drawn is flagInDrawList. True means that the caller still has to announce the item. A dormant
// item gives false although its trigger body, event and hint are dealt with here, and so does an
// item already in, absent, or without a free slot.
bool MapItemStore::enterFastArea(Item* item)
{
    if (!item || (item->flags() & Item::flagShown))
        return false;
    const Type* type = Type::get(item->type());
    const bool typeFlag = type && (type->flags & Type::flagFastAreaItemFlag);
    // Copied from the type on each entering, so the item's flag follows its type in both
    // directions.
    item->setFlags(typeFlag ? item->flags() | Item::flagTypeFlag8 : item->flags() & ~Item::flagTypeFlag8);
    if (isDormant(item)) {
        if (isTriggerBox(item->type())) {
            // A dormant trigger box holds an entry for its body alone and never gets flagShown;
            // removeFromFastArea therefore frees it on a separate path.
            FastAreaEntry* entry = getFastAreaEntry(item);
            if (!entry)
                entry = takeEntry(item);
            if (entry && !entry->body)
                entry->body = createTriggerBoxBody(item);
        }
        const std::int32_t link = linkOf(item);
        if (getsDormantEvents(item->type()) && !savedGameLoading())
            UsecodeEventSink::send(item, UsecodeEventSink::eventFastArea, 1);
        // The handler may have destroyed or moved the item.
        item = recordAtLink(link);
        if (Item::isLive(item) && getProperty(item, propertyHint) != 0)
            HintSink::add(item);
        return false;
    }
    if (absentAtThisHour(item))
        return false;
    FastAreaEntry* entry = getFastAreaEntry(item);
    if (!entry)
        entry = takeEntry(item);
    if (!entry)
        return false;
    item->setFlags((item->flags() | Item::flagShown) & ~Item::flagSounds);
    positionElement(item, *entry);
    // A trigger box gets its Element at once, whereas other items wait until showItem or a loader
    // builds it.
    if (isTriggerBox(item->type()))
        entry->getElement(*this, item);
    return true;
}

void* MapItemStore::createTriggerBoxBody(Item* item)
{
    const TriggerBoxSize size = triggerBoxSize(item);
    const WorldPoint at = item->getWorldPosition();
    // The box is centred on the item in x and y but stands on it in z. At 1000, 2000, 50 with
    // halves 64 and 32 and height 100 it runs from 936, 1968, 50 to 1064, 2032, 150.
    const Vector3 low(static_cast<float>(at.x - size.halfX), static_cast<float>(at.y - size.halfY),
                      static_cast<float>(at.z));
    const Vector3 high(static_cast<float>(at.x + size.halfX), static_cast<float>(at.y + size.halfY),
                       static_cast<float>(at.z + size.height));
    return PhysicsBodySink::createBoxBody(item, low, high);
}

// Applies only in game mode 1 and to story NPCs flagged as belonging to the map. An unset window,
// read as 0, means always present.
bool MapItemStore::absentAtThisHour(const Item* item) const
{
    if (gameMode() != 1 || item->type() >= storyNpcTypeCount ||
        !(NpcRecords::flags(item->type()) & NpcRecords::flagBelongsToMap))
        return false;
    const auto window = static_cast<std::uint32_t>(getProperty(item, propertyPresenceWindow));
    if (window == 0)
        return false;
    const auto timeOfDay = map.context().timeOfDay;
    const std::uint32_t minute = (timeOfDay ? timeOfDay() : 0) / 9000;
    // The low half holds the first minute and the high half the last, both inclusive. A window
    // from 480 to 1200 makes the NPC absent at 479 and 1201. One from 1320 to 360 runs over
    // midnight, with absence from 361 to 1319. Equal ends fall to the last return, which is then
    // never true.
    const std::uint32_t first = window & 0xFFFF;
    const std::uint32_t last = window >> 16;
    if (last > first)
        return minute < first || minute > last;
    // A window over midnight: absent only strictly between its end and its start.
    return last < minute && minute < first;
}

// Second half of entering, to be called after enterFastArea has returned true: it sends the event,
// queues the ride link, adds the hint, queues NPCs and reports to the sounds. While a saved game
// loads, the event, ride link and hint are left out, but NPCs are still queued.
void MapItemStore::announceEntered(Item* item)
{
    if (!item)
        return;
    const std::int32_t link = linkOf(item);
    awaitingAnnouncement.erase(link);
    if (isDormant(item) || gameMode() == 0)
        return;
    if (!savedGameLoading())
        UsecodeEventSink::send(item, UsecodeEventSink::eventFastArea, 1);
    // The handler may have destroyed or moved the item.
    item = recordAtLink(link);
    if (!Item::isLive(item))
        return;
    // An item that rode a moving support is seated on it again once the supports are stepped.
    if (const std::int32_t ride = getProperty(item, propertyRideLink); ride != 0 && !savedGameLoading())
        if (const ItemBodyOps& ops = ItemBodyOps::get(); ops.queueRiderLink)
            ops.queueRiderLink(static_cast<int>(static_cast<std::uint32_t>(ride) >> 16), ride & 0xFFFF, item);
    if (getProperty(item, propertyHint) != 0 && !savedGameLoading())
        HintSink::add(item);
    // NPCs are only queued here and bound later by processEntered; once the queue is full, further
    // ones are not queued.
    if (item->type() < Type::npcTypeCount && npcEntryCount < npcEntryCapacity)
        npcEntries[npcEntryCount++] = item;
    WorldSoundSink::itemEntered(item);
    item = recordAtLink(link);
    if (!Item::isLive(item))
        return;
    if (map.context().tintChunkCrossingItems && !item->isCompact() && !isTriggerBox(item->type()) &&
        !(item->flags() & Item::flagSpansCells) && getProperty(item, propertyFootprint) == 0) {
        // Bounds that cross a cell edge need a footprint to be shown from the cells they reach.
        const FastAreaEntry* entry = getFastAreaEntry(item);
        if (Element* element = entry ? entry->element : nullptr) {
            const Vector3& at = element->getPosition();
            // The shift rounds down, so -1 falls in cell -1, where a division would put it in cell
            // 0 and hide a crossing at the map's edge.
            const auto cellOf = [](float v) { return truncateToInt32(v) >> subCellShift; };
            if (cellOf(at.x + element->minimum.x) != cellOf(at.x + element->maximum.x) ||
                cellOf(at.y + element->minimum.y) != cellOf(at.y + element->maximum.y)) {
                element->colour[0] = 0.0f;
                element->colour[1] = 10.0f;
                element->colour[2] = 0.0f;
            }
        }
    }
}

// Brings one item in completely: entry, footprint, announcement and, for NPCs, the queue. An item
// already in the fast area is left alone, so repeated calls send no second event.
void MapItemStore::ensureInFastArea(Item* item)
{
    if (!item || (item->flags() & Item::flagShown))
        return;
    if (enterFastArea(item)) {
        // The footprint is laid before the announcement, so handlers already find the item's spans
        // in place.
        if (!item->isCompact() && getProperty(item, propertyFootprint) != 0 && !(item->flags() & Item::flagSpansCells))
            updateFootprint(item);
        announceEntered(item);
    }
    if (item->type() < Type::npcTypeCount)
        processEntered();
}

// Works off the queue that announceEntered fills. A handler may bring in more NPCs and so call
// this again; the inner call returns at once, and the outer loop reaches the new ones because it
// rereads npcEntryCount on each pass.
void MapItemStore::processEntered()
{
    static bool running = false;
    if (running)
        return;
    running = true;
    // The NPC service binds each queued NPC to its body; its handlers may destroy or move the item.
    for (std::uint32_t n = 0; n < npcEntryCount; ++n) {
        Item* item = npcEntries[static_cast<std::size_t>(n)];
        npcEntries[static_cast<std::size_t>(n)] = nullptr;
        // An NPC can be destroyed or leave the fast area between being queued and being reached
        // here.
        if (!Item::isLive(item) || !(item->flags() & Item::flagShown))
            continue;
        const ItemHandle handle(item);
        NpcPresenceSink::entered(item, savedGameLoading());
        item = handle.get();
        // The handlers may have moved the NPC to another store, where this one must not create an
        // entry for it.
        if (Item::isLive(item) && ownsRecord(item) && getOrCreateFastAreaEntry(item))
            if (FastAreaEntry* entry = getFastAreaEntry(item))
                entry->getPhysicsBody(item, false);
        WorldSoundSink::update();
    }
    // Slots are not reused while the loop runs, so one run takes at most npcEntryCapacity NPCs,
    // those queued by handlers included.
    npcEntries.fill(nullptr);
    npcEntryCount = 0;
    running = false;
}

// Undoes entering in order: sounds, draw list, events, NPC service, Element, flags and lastly the
// slot. With ignoreSpans false, an item spanning several cells stays as long as a cell it reaches
// is loaded. Each step that runs handlers is followed by a new lookup, and the rest is skipped if
// the item is gone.
void MapItemStore::removeFromFastArea(Item* item, bool ignoreSpans)
{
    if (!item)
        return;
    if (!boundToFastArea()) {
        item->setFlags(item->flags() & ~Item::flagShown);
        return;
    }
    if ((item->flags() & Item::flagSounds) && gameMode() != 0)
        WorldSoundSink::removeItemSounds(item);
    if (!ignoreSpans && (item->flags() & Item::flagSpansCells) &&
        fastArea->spanReaches(item, FastAreaCell::flagLoaded))
        return;
    awaitingAnnouncement.erase(linkOf(item));
    if (isDormant(item)) {
        if (getsDormantEvents(item->type()))
            UsecodeEventSink::send(item, UsecodeEventSink::eventFastArea, 0);
        // releaseEntry leaves bodies alone, so the trigger box's body is dropped before its slot
        // is freed.
        if (isTriggerBox(item->type())) {
            if (FastAreaEntry* entry = getFastAreaEntry(item))
                entry->dropLooseBody();
            releaseEntry(item);
        }
        return;
    }
    // An item that never entered has nothing to leave.
    if (!(item->flags() & Item::flagShown)) {
        if (getFastAreaEntry(item))
            releaseEntry(item);
        return;
    }
    const std::int32_t link = linkOf(item);
    if (item->flags() & Item::flagInDrawList) {
        // Leaving the fast area, the item leaves the draw list whatever cells it reaches.
        hideItem(item, true);
        // The handler may have destroyed the item, or taken it out already.
        item = recordAtLink(link);
        if (!Item::isLive(item) || !(item->flags() & Item::flagShown))
            return;
    }
    if (gameMode() != 0)
        UsecodeEventSink::send(item, UsecodeEventSink::eventFastArea, 0);
    // The handler may have destroyed or moved the item.
    item = recordAtLink(link);
    if (!Item::isLive(item))
        return;
    if (item->type() < Type::npcTypeCount) {
        NpcPresenceSink::left(item);
        // The handlers may have destroyed the item.
        item = recordAtLink(link);
        if (!Item::isLive(item))
            return;
    }
    if (FastAreaEntry* entry = getFastAreaEntry(item)) {
        // The view has to let go of the Element before it is deleted. Clearing the pointer
        // afterwards keeps releaseEntry from deleting it a second time.
        if (entry->element && view)
            view->removeFromDrawList(entry->element);
        delete entry->element;
        entry->element = nullptr;
        entry->body = nullptr;
    }
    item->setFlags(item->flags() & ~(Item::flagShown | Item::flagInDrawList));
    if (ItemServices::get().forgetSelection)
        ItemServices::get().forgetSelection(item);
    if (!item->isCompact()) {
        const std::int32_t selection = getProperty(item, propertySelection);
        // Only nonzero values below 0x8000 are reset; 0x8000 and above outlast leaving the fast
        // area.
        if (selection != 0 && selection < 0x8000)
            setProperty(item, propertySelection, 0);
    }
    // Freed last, because the lookups above still go through the slot number.
    releaseEntry(item);
}

// Needs an item that has entered, is not dormant and is not yet listed, in a store that is shown.
// The list flag is set before the event, so a handler that shows the item again sends no second
// event.
void MapItemStore::showItem(Item* item)
{
    if (!item || (item->flags() & Item::flagInDrawList) || isDormant(item) || !(item->flags() & Item::flagShown) ||
        !isShown())
        return;
    FastAreaEntry* entry = getFastAreaEntry(item);
    if (!entry)
        return;
    entry->getElement(*this, item);
    item->setFlags(item->flags() | Item::flagInDrawList);
    const std::int32_t link = linkOf(item);
    UsecodeEventSink::send(item, UsecodeEventSink::eventDrawList, 1);
    item = recordAtLink(link);
    // A handler that hid the item has cleared the flag, and the Element must then stay out of the
    // draw list.
    if (!Item::isLive(item) || !(item->flags() & Item::flagInDrawList))
        return;
    entry = getFastAreaEntry(item);
    if (!entry)
        return;
    // Placed after the event, since the handler may have moved the item.
    positionElement(item, *entry);
    if (entry->element) {
        view->addToDrawList(entry->element);
        if (ItemServices::get().selected && ItemServices::get().selected(item))
            entry->element->flags |= Element::FlagSelected;
    }
}

// Takes the item out of the draw list but keeps its entry and Element, so that it can be shown
// again; removeFromFastArea is what deletes them.
void MapItemStore::hideItem(Item* item, bool ignoreSpans)
{
    if (!item)
        return;
    if (!boundToFastArea()) {
        item->setFlags(item->flags() & ~Item::flagInDrawList);
        return;
    }
    if (isDormant(item) || !(item->flags() & Item::flagInDrawList))
        return;
    if (!ignoreSpans && (item->flags() & Item::flagSpansCells)) {
        // A spanning item stays while its home cell or a cell it reaches is shown.
        const std::int32_t x = worldX(item);
        const std::int32_t y = worldY(item);
        // Negative coordinates are ruled out before the shift, as they would give a negative cell
        // index.
        const bool homeShown =
            x >= 0 && y >= 0 && (fastArea->cellFlags(x >> subCellShift, y >> subCellShift) & FastAreaCell::flagShown);
        if (homeShown || fastArea->spanReaches(item, FastAreaCell::flagShown))
            return;
    }
    // The flag goes before the event, so that a handler that hides or destroys the item does not
    // send the event a second time.
    const std::int32_t link = linkOf(item);
    item->setFlags(item->flags() & ~Item::flagInDrawList);
    UsecodeEventSink::send(item, UsecodeEventSink::eventDrawList, 0);
    item = recordAtLink(link);
    // If the handler has shown the item again, its Element is rightly in the draw list and stays
    // there.
    if (!Item::isLive(item) || (item->flags() & Item::flagInDrawList))
        return;
    FastAreaEntry* entry = getFastAreaEntry(item);
    if (entry && entry->element && view)
        view->removeFromDrawList(entry->element);
}

void MapItemStore::positionElement(Item* item, FastAreaEntry& entry)
{
    if (!isShown() || !entry.element)
        return;
    // Renewed on each call, because a relocated item lives in another record than the one its
    // Element last pointed to.
    entry.element->item = item;
    std::int32_t x = worldX(item);
    std::int32_t y = worldY(item);
    if ((map.flags & GameMap::FlagWraps) && playing() && boundToFastArea()) {
        // Near the seam the fast area may place the item's terrain a map's width away.
        if (const TerrainCell* terrain = fastArea->getTerrainCellOfItem(item)) {
            // item->x() and item->y() count from the cell's origin, so adding them to the origin
            // of the placed terrain keeps the item on its ground on either side of the seam.
            x = storeCellOrigin(terrain->placedColumn()) + item->x();
            y = storeCellOrigin(terrain->placedRow()) + item->y();
        }
    }
    const Vector3 at(static_cast<float>(x), static_cast<float>(y), static_cast<float>(item->z()));
    const Quaternion turn = item->getOrientation();
    // An element already at this very pose (as a fit-tested move leaves it) keeps its transforms.
    if (!atPose(*entry.element, at, turn)) {
        entry.element->setPosition(at.x, at.y, at.z);
        entry.element->setOrientation(turn);
    }
    PhysicsBodySink::elementMovedUnlessPlaced(entry.element);
    if (EnclosedSpaceLink* spaces = EnclosedSpaceLink::installed())
        spaces->placeModel(*entry.element, *item);
}

void MapItemStore::ensureElement(Item* item)
{
    if (FastAreaEntry* entry = getFastAreaEntry(item))
        entry->getElement(*this, item);
}

// Moves the Elements of one cell to where its terrain is now placed. Only positions change; turns,
// records and flags stay as they are.
void MapItemStore::shiftCellItems(std::int32_t column, std::int32_t row, const TerrainCell& terrain)
{
    // Loader B may still be writing the Elements of a cell that is loading; they are placed when
    // its load finishes.
    if (boundToFastArea()) {
        const FastAreaCell* cell = fastArea->cellAt(column, row);
        if (cell && (cell->flags & FastAreaCell::flagLoadPending))
            return;
    }
    const std::int32_t originX = storeCellOrigin(terrain.placedColumn());
    const std::int32_t originY = storeCellOrigin(terrain.placedRow());
    for (std::int32_t link : cellLinks(column, row)) {
        const Item* item = recordAtLink(link);
        const FastAreaEntry* entry = item ? getFastAreaEntry(item) : nullptr;
        if (entry && entry->element)
            entry->element->setPosition(static_cast<float>(originX + item->x()), static_cast<float>(originY + item->y()),
                                        static_cast<float>(item->z()));
    }
}

// Rebuilds the Element and body for another appearance without sending any leaving or entering
// event for an item already in. With keepRecord true the stored appearance stays and only the
// rebuild takes place.
void MapItemStore::setItemAppearance(Item* item, std::uint16_t appearance, bool keepRecord)
{
    if (!item)
        return;
    FastAreaEntry* entry = getOrCreateFastAreaEntry(item);
    const bool listed = item->flags() & Item::flagInDrawList;
    if (entry && listed && entry->element && view)
        view->removeFromDrawList(entry->element);
    // The controller is kept aside over the rebuild and put back at the end, so that the movement
    // going on is not lost with the old Element.
    void* controller = entry ? entry->controller : nullptr;
    if (entry && (item->flags() & Item::flagShown)) {
        // A loader could otherwise still fill this entry with an Element built for the old
        // appearance.
        cancelPendingBuilds(item);
        entry->body = nullptr;
        delete entry->element;
        entry->element = nullptr;
    }
    if (!keepRecord)
        item->setAppearance(appearance);
    if (entry && !isDormant(item) && (item->flags() & Item::flagShown)) {
        ensureElement(item);
        refreshBody(item);
    }
    if (!entry)
        return;
    // The movement controller is bound to the item again once controllers exist.
    entry->controller = controller;
    // The item's list flag was never cleared, so the new Element has to join the view to match it.
    if (listed && entry->element && view)
        view->addToDrawList(entry->element);
}

// Takes the item out silently: no events, no hiding, no notice to the NPC service, unlike
// removeFromFastArea.
void MapItemStore::dropFastAreaState(Item* item)
{
    awaitingAnnouncement.erase(linkOf(item));
    if ((item->flags() & Item::flagSpansCells) && boundToFastArea())
        fastArea->removeSpans(item);
    FastAreaEntry dropped;
    // When there is no entry, detachEntry has already put the slot number and flags in order.
    if (!detachEntry(item, dropped))
        return;
    dropped.dropLooseBody();
    if (dropped.element && view)
        view->removeFromDrawList(dropped.element);
    delete dropped.element;
    item->setFlags(item->flags() & ~(Item::flagShown | Item::flagInDrawList));
}

void MapItemStore::cancelPendingBuilds(const Item* item)
{
    if (!item || !boundToFastArea())
        return;
    const std::int32_t x = worldX(item);
    const std::int32_t y = worldY(item);
    // Cancels the builds of the whole cell, not just this item's.
    if (x >= 0 && y >= 0)
        fastArea->cancelCellBuilds(fastArea->cellAt(x >> subCellShift, y >> subCellShift));
}

// Moves the entry's content into saved and frees the slot. The caller then owns the Element and
// has to delete it or pass it on to followPlacement. False means that there was no entry, and
// saved is left untouched.
bool MapItemStore::detachEntry(Item* item, FastAreaEntry& saved)
{
    cancelPendingBuilds(item);
    FastAreaEntry* entry = getFastAreaEntry(item);
    if (!entry) {
        // A slot no cell holds: the item is out of the fast area.
        if (item->entrySlot() < Item::noEntrySlot)
            item->setFlags((item->flags() | noEntryBits) & ~(Item::flagShown | Item::flagInDrawList));
        return false;
    }
    saved = *entry;
    // Cleared so that releaseEntry does not delete the Element that saved now owns.
    entry->element = nullptr;
    releaseEntry(item);
    return true;
}

// Called once the record is in its new place, with the result and content of detachEntry. It takes
// over the saved Element: a new entry receives it, or it is deleted. Afterwards the item is shown,
// entered or removed to suit the state of the cell it has come to.
void MapItemStore::followPlacement(Item* record, bool hadEntry, FastAreaEntry& saved)
{
    if (!boundToFastArea()) {
        delete saved.element;
        return;
    }
    if (!record->isCompact() && getProperty(record, propertyFootprint) != 0)
        updateFootprint(record);
    const std::int32_t x = worldX(record);
    const std::int32_t y = worldY(record);
    // Outside the map on the negative side the flags are 0, so the record is treated as lying in a
    // cell that is not loaded.
    const std::uint32_t cellFlags = x < 0 || y < 0 ? 0 : fastArea->cellFlags(x >> subCellShift, y >> subCellShift);
    if (hadEntry) {
        FastAreaEntry* entry = takeEntry(record);
        if (!entry) {
            // No cell under the record: it leaves silently with its Element.
            if (saved.element && view)
                view->removeFromDrawList(saved.element);
            delete saved.element;
            record->setFlags(record->flags() & ~(Item::flagShown | Item::flagInDrawList));
            return;
        }
        // Copied field by field, since takeEntry has just written the record's new link into the
        // entry and a whole copy would bring back the old one.
        entry->body = saved.body;
        entry->element = saved.element;
        entry->controller = saved.controller;
        // A relocated record keeps the body it had: the body names the record it now has.
        PhysicsBodySink::rebindItem(entry->body, record);
        positionElement(record, *entry);
    }
    if (cellFlags & FastAreaCell::flagLoaded) {
        const std::int32_t link = linkOf(record);
        // Does nothing for a record that kept flagShown over the move, so it is not announced
        // again merely for changing cells.
        ensureInFastArea(record);
        if ((cellFlags & FastAreaCell::flagShown) && !(record->flags() & Item::flagInDrawList))
            showItem(record);
        // The events of entering and showing may have moved or destroyed the record.
        record = recordAtLink(link);
        if (Item::isLive(record) && (record->flags() & Item::flagShown) && PhysicsBodySink::hooks().createItemBody)
            if (FastAreaEntry* entry = getFastAreaEntry(record); entry && !entry->body)
                entry->getPhysicsBody(record, true);
    } else if ((record->flags() & Item::flagShown) && record->type() != 0) {
        // The record has come to a cell that is not loaded and leaves whatever cells it spans.
        // Type 0 is exempt and stays in.
        removeFromFastArea(record, true);
    }
}
