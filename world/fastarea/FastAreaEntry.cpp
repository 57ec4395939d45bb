#include "world/fastarea/FastAreaEntry.h"

#include "core/CrashBox.h"
#include "core/ScalarMath.h"
#include "scene/Element.h"
#include "scene/WorldView.h"
#include "world/Item.h"
#include "world/MapItemStore.h"
#include "world/PhysicsBodySink.h"
#include "world/Type.h"
#include "world/fastarea/FastArea.h"

namespace {

constexpr int propertyAge = 32;
constexpr int propertyTint = 78;
// Element::collisionShape of a character's cylinder.
constexpr std::uint16_t CylinderShape = 2;

} // namespace

Item* FastAreaEntry::getItem(const MapItemStore& store) const
{
    return itemOffset ? store.recordAtLink(itemOffset) : nullptr;
}

Element* FastAreaEntry::getElement(MapItemStore& store, Item* item)
{
    if (element && element->item == item)
        return element;
    // Loader B must be done with this entry before its Element is touched.
    store.cancelPendingBuilds(item);
    if (element && element->item) {
        if (WorldView* view = store.getView())
            view->removeFromDrawList(element);
        delete element;
        element = nullptr;
    }
    return createElement(store, item);
}

Element* FastAreaEntry::createElement(MapItemStore& store, Item* item)
{
    // An element the loader built is not bound to an item yet.
    const bool built = !element || !element->item;
    if (!element)
        element = getAppearanceElement(item->appearance());
    if (!element)
        return nullptr;
    if (store.playing() && (item->flags() & Item::flagHidden)) {
        element->flags |= Element::FlagGhost;
        if (store.getProperty(item, propertyAge) == 256)
            element->flags |= Element::FlagHidden;
    }
    element->item = item;
    // NPC items take their NPC record's scale, which the NPC records will give.
    Vector3 scale;
    if (item->type() >= Type::npcTypeCount && store.getScaleFactors(item, scale))
        element->setScale(scale);
    if (const auto tint = static_cast<std::uint32_t>(store.getProperty(item, propertyTint))) {
        element->colour[0] = static_cast<float>((tint >> 10) & 31u) / 31.0f;
        element->colour[1] = static_cast<float>((tint >> 5) & 31u) / 31.0f;
        element->colour[2] = static_cast<float>(tint & 31u) / 31.0f;
    }
    if ((item->flags() & (Item::flagDormant | Item::flagDying)) == (Item::flagDormant | Item::flagDying)) {
        element->colour[0] = 0.0f;
        element->colour[1] = 0.0f;
        element->colour[2] = 10.0f;
    }
    store.positionElement(item, *this);
    // A character's collision cylinder stands on its collision position, which its movement sets as
    // it moves: a new model starts it where the item stands, so that a character that has not moved
    // yet is met there rather than at the world origin.
    if (built && element->collisionShape == CylinderShape)
        element->previousPosition = element->getPosition();
    PhysicsBodySink::attachItemBody(item, element);
    body = element->collisionBody;
    return element;
}

void FastAreaEntry::rebuildBody(MapItemStore& store, bool keepBody)
{
    if (!body || !element)
        return;
    if (keepBody) {
        PhysicsBodySink::refreshShape(body, element);
        return;
    }
    PhysicsBodySink::removeWithEvents(element);
    body = nullptr;
    // A contact handler may have destroyed the item or taken it out of the fast area meanwhile.
    Item* item = getItem(store);
    if (!Item::isLive(item) || !element || element->item != item)
        return;
    PhysicsBodySink::createBody(item, element);
    body = element->collisionBody;
    PhysicsBodySink::elementMoved(element);
}

void FastAreaEntry::dropLooseBody()
{
    if (body && (!element || element->collisionBody != body)) {
        PhysicsBodySink::removeLooseBody(body);
        body = nullptr;
    }
}

void* FastAreaEntry::getPhysicsBody(Item* item, bool report)
{
    if (!body && element && element->item == item)
        body = element->collisionBody;
    if (!item || (body && !element))
        return body;
    if (!item->reactsToContact())
        return body;
    if (element) {
        const Vector3& at = element->getPosition();
        const int column = truncateToInt32(at.x) >> FastArea::cellShift;
        const int row = truncateToInt32(at.y) >> FastArea::cellShift;
        // A solid item's body is made with its model, before its cell's physics may be active: asking
        // for it activates the cell as making it here does, so that its movement runs.
        if (fastArea && at.x >= 0.0f && at.y >= 0.0f && column < fastArea->width() && row < fastArea->height() &&
            fastArea->getTerrainCell(column, row) &&
            !(body && (fastArea->cellFlags(column, row) & FastAreaCell::flagPhysics))) {
            fastArea->activateCells(at.x, at.y, at.x, at.y, true);
            // The activation made this entry's body with the others of its cell.
            if (!body && element && element->item == item)
                body = element->collisionBody;
        }
    }
    if (!body && report) {
        if (element) {
            const Vector3& at = element->getPosition();
            logMessage("Type %d trying to move to (%d,%d,%d) outside the fast area!", static_cast<int>(item->type()),
                       truncateToInt32(at.x), truncateToInt32(at.y), truncateToInt32(at.z));
        } else {
            logMessage("Item of type %d without an instance is trying to get a collision shape",
                       static_cast<int>(item->type()));
        }
    }
    return body;
}
