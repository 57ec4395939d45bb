// Items placed with fit tests: at a pose, at the nearest free spot, along a line.
#include "world/Item.h"
#include "world/ItemHandle.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "scene/Element.h"
#include "world/ItemBodyOps.h"
#include "world/MapItemStore.h"
#include "world/PhysicsBodySink.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/FastAreaEntry.h"

namespace {

// While no test is installed, fitsAtPose counts a solid item as fitting at any pose over a loaded
// cell.
Item::OverlapTest overlapTest = nullptr;

constexpr std::int32_t LineStep = 8;
// Floor for both the ring step and the rise in placeNearestFree; a step of 0 would keep its loops
// from ever advancing.
constexpr std::int32_t MinimumStep = 5;
// Exclusive bound: with a height step of 30 the heights tried are 0, 30, 60 and 90 above the
// point.
constexpr std::int32_t HeightLimit = 100;
constexpr std::int32_t HeightStepCap = 30;

// The Chebyshev distance from the point to the farthest edge of any loaded fast-area cell; -1
// when no cell is loaded. No ring wider than this can reach a loaded cell.
std::int64_t reachOfLoadedCells(const WorldPoint& point)
{
    std::int64_t reach = -1;
    if (!fastArea)
        return reach;
    for (int row = 0; row < fastArea->height(); ++row)
        for (int column = 0; column < fastArea->width(); ++column) {
            if (!(fastArea->cellFlags(column, row) & FastAreaCell::flagLoaded))
                continue;
            const std::int64_t x0 = std::int64_t(column) * FastArea::cellSize;
            const std::int64_t y0 = std::int64_t(row) * FastArea::cellSize;
            // On each axis the farther of the cell's two edges counts, so the whole cell lies
            // within reach whether the point is inside it or beside it. The sums are 64-bit, so
            // subtracting a far point cannot overflow.
            const std::int64_t dx = std::max(std::llabs(x0 - point.x), std::llabs(x0 + FastArea::cellSize - point.x));
            const std::int64_t dy = std::max(std::llabs(y0 - point.y), std::llabs(y0 + FastArea::cellSize - point.y));
            reach = std::max(reach, std::max(dx, dy));
        }
    return reach;
}

} // namespace

void Item::setOverlapTest(OverlapTest test)
{
    overlapTest = test;
}

bool Item::hasOverlapTest() { return overlapTest != nullptr; }

// Moves the item's real element and body to the pose, asks the overlap test, then puts them back
// unless the item fits and stayIfFits is set. The item's record is not refiled here; that is left
// to the caller.
bool Item::fitsAtPose(const WorldPoint& position, const Quaternion& orientation, bool recordContacts,
                      bool stayIfFits)
{
    MapItemStore* store = currentItemStore;
    // An item without a fast-area entry never fits, not even one that is not solid, because this
    // check comes before the solid flag is looked at.
    FastAreaEntry* entry = store && store->ownsRecord(this) ? store->getFastAreaEntry(this) : nullptr;
    if (!entry)
        return false;
    if (!(flags() & flagSolid))
        return true;
    // The signs are checked before the shifts, so a negative coordinate never turns into a cell
    // index. A solid item fits only over a loaded cell.
    if (position.x < 0 || position.y < 0 || !fastArea ||
        !(fastArea->cellFlags(position.x >> FastArea::cellShift, position.y >> FastArea::cellShift) &
          FastAreaCell::flagLoaded))
        return false;
    Element* element = entry->getElement(*store, this);
    if (!element)
        return false;
    const Vector3 savedPosition = element->getPosition();
    const Quaternion savedOrientation = element->getOrientation();
    const Vector3 savedCollision = element->previousPosition;
    const Vector3 at(static_cast<float>(position.x), static_cast<float>(position.y), static_cast<float>(position.z));
    element->setPosition(at.x, at.y, at.z);
    element->setOrientation(orientation);
    // Shifted by the same vector as the element, so the gap between the two stays the same during
    // the test: with the element at x 100, previousPosition at 98 and a test at 150, it becomes
    // 148.
    element->previousPosition = savedCollision + (at - savedPosition);
    PhysicsBodySink::attachItemBody(this, element);
    entry->body = element->collisionBody;
    if (element->collisionBody) {
        if (const ItemBodyOps& ops = ItemBodyOps::get(); ops.prepareFit)
            ops.prepareFit(element->collisionBody);
        PhysicsBodySink::elementMoved(element);
    }
    // The body must already be at the new pose here, as the test is given only the item and not
    // the pose.
    const bool fits = !overlapTest || overlapTest(this, recordContacts);
    // The element and body remain at the tested pose and only previousPosition is put back. The
    // caller must then file the item there, or bring the body into line if the store refuses, as
    // moveWithCollision does.
    if (fits && stayIfFits) {
        element->previousPosition = savedCollision;
        return true;
    }
    element->setPosition(savedPosition.x, savedPosition.y, savedPosition.z);
    element->setOrientation(savedOrientation);
    element->previousPosition = savedCollision;
    // Called after the pose is back, so that the body and its region follow the restored element
    // and not the tested one.
    PhysicsBodySink::elementMoved(element);
    PhysicsBodySink::assignRegion(element);
    return fits;
}

bool Item::fitsWithOrientation(const Quaternion& orientation)
{
    return fitsAtPose(getWorldPosition(), orientation, false);
}

bool ItemHandle::place(const WorldPoint& position, const Quaternion& orientation, bool fitTest)
{
    Item* item = get();
    MapItemStore* store = itemStore();
    if (!Item::isLive(item) || !store)
        return false;
    const Vector3 at(static_cast<float>(position.x), static_cast<float>(position.y), static_cast<float>(position.z));
    const ItemBodyOps& ops = ItemBodyOps::get();
    // The settle hook runs only for a move that will not be fit tested, and only when the item
    // already has an element with a body; no element is built for it.
    if ((!fitTest || !(item->flags() & Item::flagSolid)) && ops.settle)
        if (FastAreaEntry* entry = store->getFastAreaEntry(item); entry && entry->element && entry->element->collisionBody)
            ops.settle(entry->element->collisionBody, at);
    return moveWithCollision(at, orientation, fitTest);
}

bool ItemHandle::moveWithCollision(const Vector3& to, const Quaternion& orientation, bool fitTest)
{
    Item* item = get();
    MapItemStore* store = itemStore();
    if (!Item::isLive(item) || !store)
        return false;
    const WorldPoint position(to);
    // A shown item's move brings its body to the new pose and region after the store has filed it,
    // so a body that fits need not be moved back first. The test takes the orientation the record
    // will hold: a body it placed there is not placed again by the filing.
    const bool movedAfter = store->isShown() && (item->flags() & Item::flagShown);
    const bool tested = fitTest && (item->flags() & Item::flagSolid);
    // Declared before the test and held to the end of the method, so it spans both the test's
    // placing of the body and the store's filing.
    const PhysicsBodySink::PoseScope keepPlacedBody;
    const Quaternion stored = Item::storedOrientation(orientation);
    if (tested && !item->fitsAtPose(position, stored, true, movedAfter)) {
        // Placed again where it is, so that what the test touched hears of it.
        if ((item = get()))
            store->moveItem(item, item->getWorldPosition(), nullptr);
        return false;
    }
    // Fetched again because the record may have gone or changed place during the test; the earlier
    // pointer must not be used past this point.
    item = get();
    if (!item)
        return false;
    if (store->moveItem(item, position, &orientation))
        return true;
    // Refused by the store: a body left at the tested pose follows the element back.
    if (tested && movedAfter && (item = get()))
        if (FastAreaEntry* entry = store->getFastAreaEntry(item); entry && entry->element) {
            PhysicsBodySink::elementMoved(entry->element);
            PhysicsBodySink::assignRegion(entry->element);
        }
    return false;
}

// Turns the item without any fit test; a dead item or a missing store is passed over silently.
void ItemHandle::setOrientationQuat(const Quaternion& orientation)
{
    Item* item = get();
    if (MapItemStore* store = itemStore(); Item::isLive(item) && store)
        store->setItemOrientation(item, orientation);
}

bool ItemHandle::moveTo(const WorldPoint& position, bool fitTest)
{
    Item* item = get();
    return item && place(position, item->getOrientation(), fitTest);
}

bool ItemHandle::setOrientation(const Quaternion& orientation, bool fitTest)
{
    Item* item = get();
    return item && place(item->getWorldPosition(), orientation, fitTest);
}

// Tries the point itself, then square rings around it that grow by the item's footprint, and takes
// the first spot where place succeeds. Only eight spots of a ring are tried, so the result is near
// but not strictly the nearest.
bool ItemHandle::placeNearestFree(const WorldPoint& point)
{
    Item* item = get();
    if (!item)
        return false;
    if (place(point, item->getOrientation(), true))
        return true;
    if (!(item = get()))
        return false;
    std::int32_t step = 0;
    std::int32_t rise = 0;
    const bool solid = item->flags() & Item::flagSolid;
    MapItemStore* store = itemStore();
    FastAreaEntry* entry = store ? store->getFastAreaEntry(item) : nullptr;
    const Element* element = entry ? entry->element : nullptr;
    // Only a solid item has its element built just to be measured; any other uses the element it
    // has, or the minimum steps.
    if (entry && !element && solid)
        element = entry->getElement(*store, item);
    if (element) {
        // A damaged appearance's box may be of any size, or not a number (taken as none).
        const auto units = [](float v) { return v > 0.0f ? static_cast<std::int32_t>(std::min(v, 1.0e9f)) : 0; };
        const Vector3 size = element->maximum - element->minimum;
        // The step is the mean of width and depth: a box of 40 by 20 by 50 gives rings at 30, 60,
        // 90 and so on, and its rise of 50 is capped to a height step of 30. A box of 2 by 4 gives
        // 3, raised to 5 below.
        step = units((size.x + size.y) / 2.0f);
        rise = units(size.z);
    } else if (solid) {
        // Outside the fast area, or with an appearance that cannot be built, a solid item fails the
        // fit test at every spot: the search would try each one of the loaded cells in vain.
        return false;
    }
    step = std::max(step, MinimumStep);
    rise = std::max(rise, MinimumStep);
    const std::int32_t heightStep = std::min(rise, HeightStepCap);
    const std::int64_t reach = reachOfLoadedCells(point);
    // With no loaded cell, reach is -1 and the loop does not run. The counter is 64-bit and
    // bounded, so the narrowing to r loses nothing.
    for (std::int64_t d = step; d <= reach && d <= std::numeric_limits<std::int32_t>::max() / 2; d += step) {
        const auto r = static_cast<std::int32_t>(d);
        // The four corners come first, then the middles of the sides. All eight are tried at one
        // height before the next, and all heights before the next ring.
        const std::int32_t offsets[8][2] = {{-r, -r}, {r, -r}, {-r, r}, {r, r}, {0, -r}, {0, r}, {-r, 0}, {r, 0}};
        for (std::int32_t h = 0; h < HeightLimit; h += heightStep)
            for (const auto& o : offsets) {
                // Read again before every try, since a failed place may have cost the handle its
                // item.
                item = get();
                if (!item)
                    return false;
                const WorldPoint at(point.x + o[0], point.y + o[1], static_cast<std::int16_t>(point.z + h));
                if (place(at, item->getOrientation(), true))
                    return true;
            }
    }
    return false;
}

bool ItemHandle::placeNearestFreeHere()
{
    Item* item = get();
    return item && placeNearestFree(item->getWorldPosition());
}

// Makes count + 1 tries beginning at start itself: a count of 3 tries the distances 0, 8, 16 and
// 24. The distance is not held to the length of the line, so tries can go past toward.
bool ItemHandle::placeAlongLine(const WorldPoint& start, const WorldPoint& toward, int count)
{
    for (int i = 0; i <= count; ++i) {
        Item* item = get();
        if (!item)
            return false;
        if (place(pointToward(start, toward, static_cast<float>(i * LineStep)), item->getOrientation(), true))
            return true;
    }
    return false;
}

WorldPoint pointToward(const WorldPoint& from, const WorldPoint& to, float distance)
{
    const double dx = double(to.x) - from.x;
    const double dy = double(to.y) - from.y;
    const double dz = double(to.z) - from.z;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (length == 0.0)
        return from;
    // From (0, 0, 0) to (30, 40, 0) the length is 50, so a distance of 10 gives k = 0.2 and the
    // point (6, 8, 0); a distance of 100 goes past the end to (60, 80, 0).
    const double k = distance / length;
    return WorldPoint(Vector3(static_cast<float>(from.x + dx * k), static_cast<float>(from.y + dy * k),
                              static_cast<float>(from.z + dz * k)));
}

bool ItemHandle::putInto(const ItemHandle& container, bool mergePiles)
{
    MapItemStore* store = itemStore();
    Item* item = get();
    if (!Item::isLive(item) || !store || container.isNull())
        return false;
    // A contained item comes out at its outermost container's place first.
    if (item->isContained() && !takeOutTo(item->getWorldPosition()))
        return false;
    // Both handles are resolved only after the item has been taken out, as that may change the
    // records. If the add then fails, this method does not put the item back into its former
    // container.
    item = get();
    Item* into = container.get();
    return item && Item::isLive(into) && store->addToContainer(into, item, nullptr, mergePiles) != nullptr;
}

bool ItemHandle::takeOutTo(const WorldPoint& position)
{
    MapItemStore* store = itemStore();
    Item* item = get();
    if (!Item::isLive(item) || !store)
        return false;
    // The record returned replaces the pointer held so far, and null ends the move; an item that
    // is not contained is simply moved.
    if (item->isContained())
        item = store->removeFromContainer(item, true, false);
    return item && store->moveItem(item, position, nullptr) != nullptr;
}

bool ItemHandle::markRemoved()
{
    MapItemStore* store = itemStore();
    Item* item = get();
    if (!Item::isLive(item) || !store)
        return false;
    // A shown item leaves the fast area before its flags change, and its record is fetched again
    // afterwards.
    if (item->flags() & Item::flagShown) {
        store->removeFromFastArea(item, true);
        if (!(item = get()))
            return false;
    }
    item->setFlags(item->flags() | Item::flagsDormantAndDying);
    // A contained item needs no refiling; any other is moved to its own position so that the store
    // files it under the new flags.
    return item->isContained() || store->moveItem(item, item->getWorldPosition(), nullptr) != nullptr;
}
