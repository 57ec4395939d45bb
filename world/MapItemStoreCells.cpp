// MapItemStore: the fast-area operations on whole cells (entering, leaving, showing, hiding,
// respawning) and the footprints that file items in the cells they reach.
#include "world/MapItemStore.h"

#include "core/BackgroundLoader.h"
#include "core/Matrix34.h"
#include "core/Quaternion.h"
#include "core/ScalarMath.h"
#include "world/EnclosedSpaceLink.h"
#include "world/GameMap.h"
#include "world/GameMapContext.h"
#include "world/Item.h"
#include "world/ItemProperty.h"
#include "world/Type.h"
#include "world/PhysicsBodySink.h"
#include "world/UsecodeEventSink.h"
#include "world/WorldSoundSink.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/FastAreaEntry.h"
#include "world/fastarea/TerrainCell.h"
#include "scene/Element.h"
#include "scene/WorldView.h"

#include <algorithm>
#include <vector>

// Moves items in and out of play one map cell at a time: entering and leaving the fast area,
// showing and hiding, giving them physics bodies, and filing them under other cells their
// footprints reach. The cell passes first copy the cell's links from the compact and full pools,
// then turn each link back into a record when its turn comes. Handlers run along the way may move
// or destroy items, so an Item pointer kept across such a call could be stale. Footprints go in
// through registerSpans, and the passes pick up items from neighbouring cells through
// reachingItems.
std::vector<std::int32_t> MapItemStore::cellLinks(std::int32_t column, std::int32_t row)
{
    std::vector<std::int32_t> links;
    for (ItemPagePool* pool : {&compactPool, &fullPool})
        forEachInSubCell(*pool, column, row, [&](Item* item) { links.push_back(linkOf(item)); });
    return links;
}

// Works in two phases: items are first put into the fast area, and only then are they announced,
// so a handler run for one item finds its neighbours already entered. Pair discovery stays off
// until both phases are done.
void MapItemStore::enterCell(std::int32_t column, std::int32_t row)
{
    std::vector<std::int32_t> entered;
    EnclosedSpaceLink* spaces = EnclosedSpaceLink::installed();
    PhysicsBodySink::setPairDiscovery(false);
    for (std::int32_t link : cellLinks(column, row)) {
        Item* item = recordAtLink(link);
        if (!item)
            continue;
        // Compact records lying wholly inside an enclosed space stay out, as at the cell's load.
        if (spaces && item->isCompact() && spaces->enclosesCompactItem(*item))
            continue;
        // The dormant flag has to be set before enterFastArea, so that a template is already
        // dormant when it enters.
        if (!item->isCompact() && getProperty(item, propertyRespawnTemplate) != 0)
            item->setFlags(item->flags() | Item::flagDormant);
        if (enterFastArea(item))
            entered.push_back(link);
    }
    if (gameMode() == 1) {
        for (std::int32_t link : fastArea->reachingItems(column, row)) {
            Item* item = recordAtLink(link);
            if (Item::isLive(item) && !getFastAreaEntry(item) && enterFastArea(item))
                entered.push_back(link);
        }
    }
    // The whole batch is marked as pending before the first announcement. A handler that deals
    // with a later item can then take its mark away, and the loop below skips that item.
    awaitingAnnouncement.insert(entered.begin(), entered.end());
    for (std::int32_t link : entered) {
        // Announced already, or gone, through an earlier item's handler.
        if (awaitingAnnouncement.erase(link) == 0)
            continue;
        Item* item = recordAtLink(link);
        if (Item::isLive(item) && (item->flags() & Item::flagShown))
            announceEntered(item);
    }
    PhysicsBodySink::setPairDiscovery(true);
    if (gameMode() == 1 && !savedGameLoading())
        respawnFromTemplates(column, row);
    WorldSoundSink::update();
}

// Puts a fresh copy beside each live template in the cell, unless another item of the same type
// already stands at exactly the same x, y and z. An earlier copy that has been moved by even one
// unit no longer counts, so a new one is made.
void MapItemStore::respawnFromTemplates(std::int32_t column, std::int32_t row)
{
    const std::vector<std::int32_t> links = cellLinks(column, row);
    for (std::int32_t link : links) {
        Item* source = link > 0 ? recordAtLink(link) : nullptr;
        if (!Item::isLive(source) || getProperty(source, propertyRespawnTemplate) == 0)
            continue;
        const std::uint16_t type = source->type();
        const std::int32_t x = worldX(source);
        const std::int32_t y = worldY(source);
        const std::int16_t z = source->z();
        bool copyPresent = false;
        // The links are read again for each template, so that copies placed earlier in this same
        // loop are seen too.
        for (std::int32_t other : cellLinks(column, row)) {
            const Item* item = other > 0 && other != link ? recordAtLink(other) : nullptr;
            if (item && item->type() == type && worldX(item) == x && worldY(item) == y && item->z() == z) {
                copyPresent = true;
                break;
            }
        }
        if (copyPresent)
            continue;
        // What the copy needs is read from the template before createItem runs, so source is not
        // used after the pool has changed. The copy gets flagSolid rather than the template's
        // flags, and so does not inherit its dormant state.
        const Quaternion orientation = source->getOrientation();
        if (createItem(type, source->appearance(), x, y, z, Item::flagSolid))
            placeItem(x, y, z, &orientation);
    }
}

// Removes the cell's live items from the fast area first and destroys the transient ones
// afterwards. Destroying one may take others with it, which is why the second loop looks up each
// link again and tests that it is live.
void MapItemStore::leaveCell(std::int32_t column, std::int32_t row)
{
    std::vector<std::int32_t> transient;
    for (std::int32_t link : cellLinks(column, row)) {
        Item* item = recordAtLink(link);
        if (!Item::isLive(item))
            continue;
        removeFromFastArea(item, false);
        if (link > 0 && gameMode() == 1 && (item->flags() & Item::flagTransient))
            transient.push_back(link);
    }
    for (std::int32_t link : transient) {
        Item* item = recordAtLink(link);
        if (Item::isLive(item))
            destroyItem(item, true);
    }
    WorldSoundSink::update();
}

void MapItemStore::showCell(std::int32_t column, std::int32_t row)
{
    // Elements are built as one batch before the loop, so that showItem finds them ready.
    buildMissingElements(column, row);
    for (std::int32_t link : cellLinks(column, row)) {
        Item* item = recordAtLink(link);
        if (Item::isLive(item))
            showItem(item);
    }
    if (gameMode() != 1 || !boundToFastArea())
        return;
    for (std::int32_t link : fastArea->reachingItems(column, row)) {
        Item* item = recordAtLink(link);
        if (!Item::isLive(item))
            continue;
        if (!getFastAreaEntry(item))
            ensureInFastArea(item);
        // Entering the fast area can destroy the item or already put it in the draw list, so both
        // are checked on a newly fetched record.
        item = recordAtLink(link);
        if (Item::isLive(item) && !(item->flags() & Item::flagInDrawList))
            showItem(item);
    }
}

// Builds at once the elements that shown, non-dormant items of the cell still lack. Items without
// a fast-area entry are passed over, as are appearances from 8000 up.
void MapItemStore::buildMissingElements(std::int32_t column, std::int32_t row)
{
    if (!isShown() || !boundToFastArea() || !loaderB)
        return;
    // Pending background builds for the cell are cancelled first, so that they do not compete with
    // the immediate build for the same elements.
    fastArea->cancelCellBuilds(fastArea->cellAt(column, row));
    std::vector<BackgroundLoader::InstanceOrder> orders;
    for (std::int32_t link : cellLinks(column, row)) {
        Item* item = recordAtLink(link);
        if (!item || (item->flags() & Item::flagInDrawList) || !(item->flags() & Item::flagShown) || isDormant(item))
            continue;
        FastAreaEntry* entry = getFastAreaEntry(item);
        // The order holds the address of the entry's element pointer, so the entries must stay
        // where they are until buildInstancesNow returns.
        if (entry && !entry->element && item->appearance() < 8000)
            orders.push_back({&entry->element, item->appearance()});
    }
    BackgroundLoader::buildInstancesNow(orders);
}

void MapItemStore::hideCell(std::int32_t column, std::int32_t row)
{
    std::vector<std::int32_t> links = cellLinks(column, row);
    // Items reaching in from other cells leave the draw list too when no cell of theirs is shown.
    if (boundToFastArea()) {
        const std::vector<std::int32_t> reaching = fastArea->reachingItems(column, row);
        links.insert(links.end(), reaching.begin(), reaching.end());
    }
    for (std::int32_t link : links) {
        Item* item = recordAtLink(link);
        if (Item::isLive(item) && (item->flags() & Item::flagInDrawList))
            hideItem(item, false);
    }
}

// Takes bounds in world units and adds the item's home cell, found by shifting its position. The
// shift rounds downwards, so a coordinate of -1 falls in cell -1 and not in cell 0.
void MapItemStore::registerSpanningItem(Item* item, std::int32_t xMin, std::int32_t yMin, std::int32_t xMax,
                                        std::int32_t yMax)
{
    if (!item || !boundToFastArea())
        return;
    fastArea->registerSpans(item, xMin, yMin, xMax, yMax, worldX(item) >> subCellShift, worldY(item) >> subCellShift);
}

void MapItemStore::registerCellSpans(std::int32_t column, std::int32_t row)
{
    for (std::int32_t link : cellLinks(column, row)) {
        Item* item = recordAtLink(link);
        if (!item)
            continue;
        // Draw and span state carried in the record is wiped before footprints are worked out. On
        // an item that is still in the draw list this would drop the flag without going through
        // hideItem.
        item->setFlags((item->flags() & ~(Item::flagShown | Item::flagInDrawList | Item::flagSpansCells)) |
                       noEntryBits);
        if (item->isCompact()) {
            const auto& [centre, radius] = appearanceSphere(item->appearance());
            registerSphereFootprint(item, centre, radius, radius);
            continue;
        }
        // Among full records that are not trigger boxes, only immovable ones with a non-zero
        // footprint property are registered here.
        if (!isTriggerBox(item->type())) {
            const Type* type = Type::get(item->type());
            if (type && type->weight == Type::weightImmovable && getProperty(item, propertyFootprint) != 0)
                updateFootprint(item);
            continue;
        }
        // A trigger box's footprint is its property-64 box.
        const TriggerBoxSize size = triggerBoxSize(item);
        const std::int32_t halfX = size.halfX;
        const std::int32_t halfY = size.halfY;
        const std::int32_t x = worldX(item);
        const std::int32_t y = worldY(item);
        const auto cellOf = [](std::int32_t v) { return v >> subCellShift; };
        // A box that stays inside its home cell needs no registration, since cellLinks already
        // finds it there.
        if (cellOf(x - halfX) != cellOf(x + halfX) || cellOf(y - halfY) != cellOf(y + halfY) ||
            cellOf(x - halfX) != cellOf(x) || cellOf(y - halfY) != cellOf(y))
            registerSpanningItem(item, x - halfX, y - halfY, x + halfX, y + halfY);
    }
}

// Unpacks the box into half extents and a height. For 0x04030528 the scale is 10 and the bytes are
// 5, 3 and 4, giving halfX 25, halfY 15 and height 40.
MapItemStore::TriggerBoxSize MapItemStore::triggerBoxSize(const Item* item) const
{
    // Property 64: scale in bits 2..7, width, depth and height in the next three bytes.
    const auto box = static_cast<std::uint32_t>(getProperty(item, propertyTriggerBox));
    const std::int32_t scale = static_cast<std::int32_t>((box >> 2) & 0x3F);
    TriggerBoxSize size;
    // The lower limit of 2 is applied before halving, so a zero property still gives half extents
    // of 1. Odd products round down: 15 becomes 7.
    size.halfX = std::max<std::int32_t>(2, static_cast<std::int32_t>((box >> 8) & 0xFF) * scale) / 2;
    size.halfY = std::max<std::int32_t>(2, static_cast<std::int32_t>((box >> 16) & 0xFF) * scale) / 2;
    size.height = std::max<std::int32_t>(1, static_cast<std::int32_t>(box >> 24) * scale);
    return size;
}

// Reads scales as percentages and returns whether any property set one. An axis value replaces the
// overall scale instead of multiplying it: overall 150 with axes 200, 100 and 0 gives 2.0, 1.5 and
// 1.0, because 100 leaves the axis alone and 0 resets it to 1.0.
bool MapItemStore::getScaleFactors(const Item* item, Vector3& scale) const
{
    scale = Vector3(1.0f, 1.0f, 1.0f);
    bool set = false;
    const auto all = static_cast<std::uint32_t>(getProperty(item, propertyScale));
    if (all != 0 && all != 100) {
        const float s = static_cast<float>(all) / 100.0f;
        scale = Vector3(s, s, s);
        set = true;
    }
    float* axes[3] = {&scale.x, &scale.y, &scale.z};
    for (int axis = 0; axis < 3; ++axis) {
        // The three axis properties must keep consecutive numbers in x, y, z order.
        const auto value = static_cast<std::uint32_t>(getProperty(item, propertyScaleX + axis));
        if (value == 100)
            continue;
        *axes[axis] = value == 0 ? 1.0f : static_cast<float>(value) / 100.0f;
        set = true;
    }
    return set;
}

// Caches the bounding sphere by appearance. A header that cannot be read is stored as a zero
// sphere, so later calls do not try the read again and the footprint shrinks to a point.
const std::pair<Vector3, float>& MapItemStore::appearanceSphere(int appearance)
{
    auto found = appearanceSpheres.find(appearance);
    if (found != appearanceSpheres.end())
        return found->second;
    Element::Header header;
    std::pair<Vector3, float> sphere{Vector3(), 0.0f};
    if (Element::readHeader(appearance, header))
        sphere = {header.centre, header.radius};
    return appearanceSpheres.emplace(appearance, sphere).first->second;
}

void MapItemStore::updateFootprint(Item* item)
{
    if (!item)
        return;
    const auto& [centre, radius] = appearanceSphere(item->appearance());
    Vector3 scale;
    // The z factor is not needed, because cells divide the map only in x and y.
    if (getScaleFactors(item, scale))
        registerSphereFootprint(item, centre, radius * scale.x, radius * scale.y);
    else
        registerSphereFootprint(item, centre, radius, radius);
}

// Turns the sphere's centre by the item's orientation, since it is an offset from the item's
// origin, and adds the world position. With x 100, a turned offset of 5 and halfX 20, the range is
// 85 to 125. Nothing is registered when both ranges stay in the home cell.
void MapItemStore::registerSphereFootprint(Item* item, const Vector3& centre, float halfX, float halfY)
{
    if (!boundToFastArea())
        return;
    const Vector3 turned = item->getOrientation().toMatrix() * centre;
    const float x = static_cast<float>(worldX(item)) + turned.x;
    const float y = static_cast<float>(worldY(item)) + turned.y;
    const std::int32_t xMin = truncateToInt32(x - halfX);
    const std::int32_t xMax = truncateToInt32(x + halfX);
    const std::int32_t yMin = truncateToInt32(y - halfY);
    const std::int32_t yMax = truncateToInt32(y + halfY);
    const std::int32_t homeColumn = worldX(item) >> subCellShift;
    const std::int32_t homeRow = worldY(item) >> subCellShift;
    if ((xMin >> subCellShift) == homeColumn && (xMax >> subCellShift) == homeColumn && (yMin >> subCellShift) == homeRow &&
        (yMax >> subCellShift) == homeRow)
        return;
    registerSpanningItem(item, xMin, yMin, xMax, yMax);
}

// Brings the item into the fast area if needed and gives it a body once; an entry that already has
// one is left alone. Nothing happens when no body hook is installed.
void MapItemStore::createBody(Item* item)
{
    if (!item || isDormant(item) || !isShown() || !PhysicsBodySink::hooks().createItemBody)
        return;
    const std::int32_t link = linkOf(item);
    getOrCreateFastAreaEntry(item);
    // Entering sends events that may move or destroy the item.
    item = recordAtLink(link);
    FastAreaEntry* entry = Item::isLive(item) ? getFastAreaEntry(item) : nullptr;
    if (!entry || entry->body || !item->reactsToContact())
        return;
    Element* element = entry->getElement(*this, item);
    if (!element)
        return;
    // The element is positioned before the body is made from it. The sink leaves the new body in
    // collisionBody, and the copy in the entry is what later calls test.
    positionElement(item, *entry);
    PhysicsBodySink::createBody(item, element);
    entry->body = element->collisionBody;
    PhysicsBodySink::elementMoved(element);
}

// Unlike createBody, this also serves an item that already has a body: it makes one only if
// missing, then repositions the element and assigns its region again. It requires the shown flag.
void MapItemStore::refreshBody(Item* item)
{
    if (!Item::isLive(item) || !isShown() || !(item->flags() & Item::flagShown) || !item->reactsToContact())
        return;
    ensureElement(item);
    FastAreaEntry* entry = getFastAreaEntry(item);
    if (!entry || !entry->element)
        return;
    if (!entry->body) {
        PhysicsBodySink::createBody(item, entry->element);
        entry->body = entry->element->collisionBody;
    }
    positionElement(item, *entry);
    PhysicsBodySink::assignRegion(entry->element);
}

void MapItemStore::activateCellPhysics(std::int32_t column, std::int32_t row)
{
    if (!boundToFastArea())
        return;
    for (std::int32_t link : cellLinks(column, row)) {
        Item* item = recordAtLink(link);
        if (!Item::isLive(item))
            continue;
        const Type* type = Type::get(item->type());
        // Compact items get a body even when not shown, unless their type forbids it; an unknown
        // type does not. A full item must be shown.
        const bool wanted = (item->flags() & Item::flagShown) ||
                            (item->isCompact() && !(type && (type->flags & typeFlagNoCompactBody)));
        if (wanted)
            createBody(item);
    }
    if (gameMode() == 0 || !fastArea->isBusy())
        return;
    // Items reaching in from other cells skip the shown test above and rely on the checks inside
    // createBody.
    for (std::int32_t link : fastArea->reachingItems(column, row)) {
        Item* item = recordAtLink(link);
        if (!Item::isLive(item))
            continue;
        const FastAreaEntry* entry = getFastAreaEntry(item);
        if (!entry || !entry->body)
            createBody(item);
    }
}
