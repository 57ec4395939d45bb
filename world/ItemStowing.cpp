// The avatar's stowing chores shared by dragging and the interface: stowing in bags, finding a free
// spot on the ground, looting coins and arrows, and preparing items for the world.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/Quaternion.h"
#include "world/GoldAndArrows.h"
#include "world/Item.h"
#include "world/ItemDrag.h"
#include "world/ItemDragHost.h"
#include "world/ItemProcessLookup.h"
#include "world/ItemSearch.h"
#include "world/MapItemStore.h"
#include "world/Type.h"
#include "world/fastarea/FastArea.h"

namespace {

// Puts items away for the avatar, or finds them a place in the world when nothing takes them.
// stowOrDrop tries the toolbelt, the backpack and then the bags, and otherwise goes through a
// search for a spot to settleDroppedItem, which registers the support and sends the drop event.
// Looting moves gold and arrow piles out of a container and into the avatar's supply, and any
// overflow goes through the same spot search. Items are passed as handles because stowing, merging
// and moving can replace or destroy the record, so code reads the handle again after such steps.
constexpr int UsecodeDroppedInWorld = 12;
constexpr int SurfaceType = 5778;
constexpr int KeepProcessesBaseType = 576;
constexpr int PropertyNoSettle = 83;
constexpr int PropertySupport = 79;
constexpr int SinkSteps = 50;
constexpr int SurfaceTries = 100;

// The answer -1 covers both a null item and an unknown type, and it equals none of the base types
// compared here.
int stowedBaseType(const Item* item)
{
    const Type* type = item ? Type::get(item->type()) : nullptr;
    return type ? type->baseType : -1;
}

// The size is cut to a whole number and held between 5 and 30: 2.7 gives 5 and 48 gives 30.
// findDropSpot divides by the result, so the lower bound also rules out a division by zero.
int halfExtent(float size)
{
    const int value = std::abs(static_cast<int>(size));
    return std::clamp(value, 5, 30);
}

void makeElementAvailable(Item* item, ItemDragHost& host)
{
    const int element = host.barElementFor(item);
    if (element >= 0 && element <= 4)
        host.setBarElementAvailable(element);
}

bool placeAbove(ItemHandle& item, const WorldPoint& p, int step, int tries)
{
    Item* record = item.get();
    if (!record)
        return false;
    const Quaternion orientation = record->getOrientation();
    // The height is counted as an int, so that it can pass 32767 and end the loop instead of
    // wrapping when narrowed to 16 bits.
    for (int z = p.z, n = 0; n < tries && z <= std::numeric_limits<std::int16_t>::max(); z += step, ++n)
        if (item.place(WorldPoint(p.x, p.y, static_cast<std::int16_t>(z)), orientation, true))
            return true;
    return false;
}

} // namespace

void prepareForWorld(Item* item, bool killProcesses, bool stopEffects, ItemDragHost& host)
{
    if (!Item::isLive(item))
        return;
    if (item->tag() >= 30000 && item->tag() <= 39999)
        item->setTag(0);
    if (item->getProperty(PropertyNoSettle) == 1)
        item->setProperty(PropertyNoSettle, 0);
    host.releaseItemMotion(item);
    // Base type 576 keeps its processes even when the caller asks for them to be killed.
    if (killProcesses && stowedBaseType(item) != KeepProcessesBaseType)
        killItemProcesses(item, -1);
    if (stopEffects)
        host.stopItemEffects(item);
    host.leaveSupport(item);
    // Property 79 is where attachToSupportBelow stores its reference, and 0 is what it writes when
    // there is no support.
    item->setProperty(PropertySupport, 0);
}

WorldPoint dropPointOnRay(Item* item, const WorldPoint& point, ItemDragHost& host)
{
    if (!Item::isLive(item))
        return point;
    Vector3 from;
    from = point;
    const Vector3 toEye = host.eyePosition() - from;
    const float distance = toEye.length();
    // A point at the eye itself gives no direction, and the step below would divide by zero.
    if (distance <= 0.0f)
        return point;
    const Vector3 step = toEye * (2.0f / distance);
    const Quaternion orientation = item->getOrientation();
    Vector3 at = from;
    // The point itself is tried first, then every 2 units toward the eye: a distance of 9 gives
    // tries at 0, 2, 4, 6 and 8. If none fits, the point comes back unchanged, so the result alone
    // does not prove a fit.
    for (float covered = 0.0f; covered <= distance; covered += 2.0f, at += step) {
        const WorldPoint tried(at);
        if (item->fitsAtPose(tried, orientation, false))
            return tried;
    }
    return point;
}

void settleDroppedItem(bool dropped, bool stopMotion, ItemHandle& item, const WorldPoint& position,
                       ItemDragHost& host)
{
    if (!dropped) {
        // An item that was not dropped sinks one unit at a time, 50 at most, until a move is
        // refused. The handle is read anew each round.
        for (int i = 0; i < SinkSteps; ++i) {
            const Item* record = item.get();
            if (!record)
                break;
            WorldPoint lower = record->getWorldPosition();
            lower.z = static_cast<std::int16_t>(lower.z - 1);
            if (!item.moveTo(lower, true))
                break;
        }
    } else if (stopMotion) {
        host.stopItemMotion(item.get());
    }
    Item* record = item.get();
    if (!Item::isLive(record))
        return;
    host.registerOnSupport(record);
    host.sendUsecodeEvent(record, UsecodeDroppedInWorld, nullptr);
    // A default WorldPoint means that no drop is to be remembered; stowOrDrop passes one.
    if (dropped && !(position == WorldPoint())) {
        lastDropTime = host.tickCount();
        lastDropPosition = position;
    }
}

// After true the handle may hold a different record or none: bar elements from 5 up consume the
// item, and a bag may answer with another record. Only bags directly in the avatar are looked at,
// and the first that accepts the item decides, even if adding then fails.
bool stowItem(ItemHandle& item, ItemDragHost& host)
{
    Item* record = item.get();
    if (!Item::isLive(record))
        return false;
    const int element = host.barElementFor(record);
    if (element >= 5) {
        host.setBarElementAvailable(element);
        item.destroy();
        return true;
    }
    Item* avatar = host.avatarItem();
    if (!Item::isLive(avatar))
        return false;
    for (Item* content = avatar->getFirstContent(); content; content = content->getNextSibling()) {
        bool merged = false;
        if (content->type() != ItemDrag::BagType || !content->canAccept(record, merged))
            continue;
        Item* inside = content->addContent(record);
        if (!inside)
            return false;
        item = inside;
        makeElementAvailable(inside, host);
        host.playPickupSound(inside, 1);
        return true;
    }
    return false;
}

bool findDropSpot(ItemHandle& item, const WorldPoint& p, ItemDragHost& host)
{
    Item* record = item.get();
    if (!Item::isLive(record) || !host.avatarItem())
        return false;
    float radius = 0.0f;
    Vector3 centre;
    Vector3 half;
    host.modelBounds(record, radius, centre, half);
    const int hx = halfExtent(half.x);
    const int hy = halfExtent(half.y);
    const int hz = halfExtent(half.z);
    float c1 = 0.0f;
    float c2 = 0.0f;
    host.avatarCylinder(c1, c2);
    // The first ring lies farther than c1 from the point along both axes. With c1 = 20, hx = 10
    // and hy = 5 it is max(2, 4) + 1 = 5, which puts its sides 50 and 25 away.
    const int r0 = std::max(static_cast<int>(c1 / hx), static_cast<int>(c1 / hy)) + 1;
    const int rMax = std::min(static_cast<int>(2.0f * c2 / hx), static_cast<int>(c2 / hy));
    // As hz is 5 to 30, this gives between 10 levels and 1, never none.
    const int levels = 50 / hz;
    const Quaternion orientation = record->getOrientation();
    Vector3 target;
    target = p;

    // The item is really placed at each spot before the avatar's sweep is tested. A spot that
    // fails the sweep leaves it standing there until a later placement moves it.
    auto tryAt = [&](int x, int y, int z) {
        if (!host.avatarHasBody() || z > std::numeric_limits<std::int16_t>::max())
            return false;
        if (!item.place(WorldPoint(x, y, static_cast<std::int16_t>(z)), orientation, true))
            return false;
        Item* placed = item.get();
        Vector3 from;
        from = placed->getWorldPosition();
        Item* contact = nullptr;
        // The sweep starts inside the item, which does not stand in its own way.
        const float free = host.sweepAvatar(from + centre, target, placed, contact);
        if (free < 1.0f && contact != placed)
            return false;
        host.stopItemMotion(placed);
        return true;
    };
    // All levels of a ring come before the next ring, so a near spot higher up wins over a farther
    // one at the point's own height.
    for (int r = r0; r <= rMax; ++r)
        for (int k = 0; k < levels; ++k) {
            const int z = p.z + k * hz;
            for (int i = -r; i <= r; ++i)
                if (tryAt(p.x + i * hx, p.y - r * hy, z))
                    return true;
            // Starts at 1 - r because the corner at -r was already tried by the loop before.
            for (int j = 1 - r; j <= r; ++j)
                if (tryAt(p.x + r * hx, p.y + j * hy, z))
                    return true;
            for (int i = r - 1; i >= 0; --i)
                if (tryAt(p.x + i * hx, p.y + r * hy, z))
                    return true;
            for (int j = r - 1; j >= 0; --j)
                if (tryAt(p.x - r * hx, p.y + j * hy, z))
                    return true;
        }
    // Above P, rising until the item fits; the height range of a position bounds the climb, after
    // which the nearest free place is taken.
    if (placeAbove(item, WorldPoint(p.x, p.y, static_cast<std::int16_t>(std::min(p.z + 50, 32767))), hz,
                   std::numeric_limits<int>::max()))
        return true;
    return item.placeNearestFree(p);
}

void stowOrDrop(ItemHandle& item, bool stopMotion, const WorldPoint& p, bool onSurface, ItemDragHost& host)
{
    if (!Item::isLive(item.get()))
        return;
    if (host.toolbeltTake(item.get()) || host.takeIntoBackpack(item.get()) || stowItem(item, host))
        return;
    if (onSurface) {
        Item* surfaces[16] = {};
        const int map = currentItemStore ? currentItemStore->getMapNumber() : -1;
        // Sixteen slots hold at most 15 surfaces, as the collector keeps one for the null entry.
        const int found = collectItemsOfTypeInMap(surfaces, 16, map, p, 768, SurfaceType, 0);
        bool placed = false;
        // Each surface gets 100 tries one unit apart, from its own height to 99 above it, and the
        // first fit ends the search.
        for (int i = 0; i < found && !placed; ++i)
            if (Item::isLive(surfaces[i]))
                placed = placeAbove(item, surfaces[i]->getWorldPosition(), 1, SurfaceTries);
        if (placed)
            host.stopItemMotion(item.get());
        else
            item.placeNearestFree(p);
    } else {
        findDropSpot(item, p, host);
    }
    settleDroppedItem(true, stopMotion, item, WorldPoint(), host);
}

void lootCoinsAndArrows(Item* container, ItemDragHost& host)
{
    if (!Item::isLive(container) || !host.barElementAvailable(6))
        return;
    // The piles are gathered before any is moved, because taking one out would disturb the sibling
    // chain being walked.
    std::vector<ItemHandle> piles;
    for (Item* content = container->getFirstContent(); content; content = content->getNextSibling()) {
        const int base = stowedBaseType(content);
        if (base == MapItemStore::arrowsBaseType || base == MapItemStore::goldBaseType)
            piles.emplace_back(content);
    }
    const WorldPoint at = container->getWorldPosition();
    for (ItemHandle& pile : piles) {
        Item* record = pile.get();
        if (!Item::isLive(record))
            continue;
        // The kind is read before the move, while this record is known to be live.
        const bool arrows = stowedBaseType(record) == MapItemStore::arrowsBaseType;
        Item* out = record->moveOutOfContainer(WorldPoint(at.x, at.y, 30000));
        if (!out)
            continue;
        pile = out;
        out->setFlagWord(out->flags() | Item::flagSolid);
        ItemHandle overflow;
        Item* avatar = host.avatarItem();
        if (arrows)
            addArrowsToAvatar(pile, overflow, host.quiver(), avatar);
        else
            addGoldToAvatar(pile, overflow, avatar);
        // A pile still live after the merge is filed in the avatar as an item of its own and
        // marked as supply. Arrows become the quiver only when none is equipped.
        if (Item::isLive(pile.get()) && currentItemStore && Item::isLive(avatar))
            if (Item* inside = currentItemStore->addToContainer(avatar, pile.get(), nullptr, true)) {
                ItemHandle joined(inside);
                if (arrows && !host.quiver())
                    host.equipQuiver(inside);
                joined.setProperty(ItemDrag::PropertyInSupply, 1);
            }
        if (Item::isLive(overflow.get()))
            if (Item* body = host.avatarItem())
                findDropSpot(overflow, body->getWorldPosition(), host);
    }
}
