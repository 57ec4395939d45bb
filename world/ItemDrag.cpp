/*
 * Carries one item through a mouse drag: begin marks it held and makes a proxy copy, move keeps
 * re-placing the copy at the hold point, and release picks a destination from what lay under the
 * pointer at the last move. The members of ItemDrag carry the state between these calls, so begin
 * must have succeeded before move or release runs. Usecode and the stores can remove or replace an
 * item along the way, which is why the code goes back to its handles instead of keeping raw
 * pointers. A drag ends in finish, which destroys the copy and resets the target and source
 * fields.
 */
#include "world/ItemDrag.h"

#include <algorithm>

#include "Gumps/GumpEvent.h"
#include "core/Matrix34.h"
#include "world/GoldAndArrows.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/ItemDragHost.h"
#include "world/MapItemStore.h"
#include "world/Type.h"
#include "world/fastarea/FastArea.h"

std::uint32_t lastDropTime = 0;
WorldPoint lastDropPosition;

namespace {

constexpr int PropertyDragCopy = 32;
// Lacks the solid bit 0x2, so createItem makes the copy without a fit test although it starts at
// the very pose of the original.
constexpr std::uint32_t CopyFlags = 0x2040;
constexpr std::uint32_t CopyHiddenFlag = 0x1000;
constexpr float MaxHoldRadius = 15.0f;
constexpr int UsecodeLetGo = 11;

// Answers -1 for a null item as well as for an unknown type, whereas movableType below needs a
// non-null item.
int draggedBaseType(const Item* item)
{
    const Type* type = item ? Type::get(item->type()) : nullptr;
    return type ? type->baseType : -1;
}

bool movableType(const Item* item)
{
    const Type* type = Type::get(item->type());
    return type && type->weight != Type::weightImmovable;
}

Vector3 rotated(const Quaternion& q, const Vector3& v)
{
    Vector3 out;
    q.toMatrix().transform(v, out);
    return out;
}

} // namespace

ItemDrag::ItemDrag(ItemDragHost& host) : host_(host) {}

void ItemDrag::clear()
{
    heldItem.release();
    draggedItem.release();
    targetItem.release();
}

Item* ItemDrag::getDraggedItem() const
{
    Item* item = draggedItem.get();
    return Item::isLive(item) ? item : nullptr;
}

bool ItemDrag::begin(Item* item, const GumpEvent& event)
{
    if (host_.controlLocked() || !Item::isLive(item))
        return false;
    // Types 1 to npcTypeCount - 1 cannot be dragged. Type 0 passes because grabbing the avatar
    // means taking off something it wears, and that piece replaces item below.
    if (item->type() > 0 && item->type() < Type::npcTypeCount)
        return false;
    host_.refreshCamera();
    if (item->type() == 0) {
        item = host_.takeOffAvatar(event, *this);
        if (!Item::isLive(item))
            return false;
        const int element = host_.barElementFor(item);
        if (element >= 0 && element <= 4) {
            host_.setBarElementAvailable(element);
            if (element == 3 || element == 4)
                host_.flashBarElement(element);
        }
    }
    // Tested after the avatar step, so that it judges the piece taken off and not the avatar. An
    // item already held is refused, which keeps two drags from sharing it.
    if (item->isCompact() || !(item->flags() & Item::flagSolid) || !movableType(item) ||
        item->getProperty(PropertyHeld) != 0)
        return false;
    item->setProperty(PropertyHeld, 1);
    host_.closeGumpsOf(item);
    heldItem = item;
    // The start orientation is kept for the whole drag and the final placement; the start position
    // is also the drop point when no copy is left.
    startPosition = item->getWorldPosition();
    startOrientation = item->getOrientation();

    draggedItem = createItem(item->type(), item->appearance(), startPosition, startOrientation, CopyFlags);
    if (Item* copy = draggedItem.get()) {
        copy->setProperty(PropertyDragCopy, 128);
        copy->setFlagWord(copy->flags() | CopyHiddenFlag);
        Vector3 centre;
        Vector3 half;
        host_.modelBounds(copy, itemRadius, centre, half);
        // The model's centre is turned into world axes so that move can put the centre, not the
        // origin, at the hold point. With an offset of (0, 0, 10) and a hold point of (100, 50,
        // 40) the copy goes to (100, 50, 30).
        centreOffset = rotated(startOrientation, centre);
    }
    // The old radius is kept so that release, or the hand-over to a gump, can restore it. The
    // item's own radius counts up to 15: 6 sets 6, 40 sets 15.
    savedHoldRadius = host_.holdRadius();
    host_.setHoldRadius(std::min(itemRadius, MaxHoldRadius));
    return true;
}

bool ItemDrag::move(const GumpEvent& event)
{
    Item* under = host_.elementItemUnderPointer();
    // Only a container becomes the target, and each move decides anew; release does not pick
    // again.
    if (Item::isLive(under) && under->isContainer()) {
        targetItem = under;
        overTarget = 1;
    } else {
        targetItem.release();
        overTarget = 0;
    }
    const int kind = host_.gumpKindUnder(event);
    overGump = kind == ContainerGumpKind || kind == GumpKind19 || kind == ItemIconKind;

    if (Item* copy = getDraggedItem(); copy && currentItemStore) {
        const Vector3 at = host_.holdPoint() - centreOffset;
        // Moving the copy means unlinking it and placing it again, and the handle takes whatever
        // item placeItem returns.
        Item* unlinked = currentItemStore->unlinkItem(copy);
        const WorldPoint p(at);
        if (unlinked)
            draggedItem = currentItemStore->placeItem(p.x, p.y, p.z, &startOrientation);
    }
    if (overGump) {
        // The gump's icon stands in for the copy from here on. The held mark and the hold radius
        // are put back at this point because finish does neither.
        draggedItem.destroy();
        draggedItem.release();
        heldItem.setProperty(PropertyHeld, 0);
        if (Item* held = heldItem.get())
            host_.showDraggedIcon(held, event);
        host_.setHoldRadius(savedHoldRadius);
    }
    return overGump != 0;
}

bool ItemDrag::release(const GumpEvent& /*event*/)
{
    heldItem.setProperty(PropertyHeld, 0);
    host_.setHoldRadius(savedHoldRadius);
    Item* held = heldItem.get();
    bool placed = false;
    if (Item::isLive(held)) {
        // The let-go event runs before any placement. Its handler may remove the item, so the
        // pointer is fetched again and the rules below first check that it is live.
        host_.sendUsecodeEvent(held, UsecodeLetGo, nullptr);
        held = heldItem.get();
    }
    Item* target = overTarget ? targetItem.get() : nullptr;
    if (!Item::isLive(held)) {
        // A usecode handler took the item away.
    } else if (held->type() == SpellIconType) {
        // The spell icon sinks where the copy was and fades away.
        dropIntoWorld(held, false);
        // Marked as held once more, so begin and canPickUp refuse the icon while it fades.
        heldItem.setProperty(PropertyHeld, 1);
        if (Item* icon = heldItem.get())
            host_.spellIconDropped(icon);
        placed = true;
    } else if (Item::isLive(target) && target->type() == 0) {
        placed = releaseOnAvatar(held);
    } else if (Item::isLive(target) && target->type() >= Type::npcTypeCount) {
        placed = releaseIntoContainer(held, target);
    }
    // Reached with a live item when no rule took it. Over the avatar, over a ReturnOnlyType target
    // or while the camera is blocked it goes back to its source; otherwise, for example over a
    // container that refused it, it drops into the world.
    if (!placed && Item::isLive(heldItem.get())) {
        Item* over = overTarget ? targetItem.get() : nullptr;
        const bool goesBack = (Item::isLive(over) && (over->type() == ReturnOnlyType || over->type() == 0)) ||
                              host_.cameraBlockCount() != 0;
        if (goesBack)
            returnItem();
        else
            dropIntoWorld(heldItem.get(), true);
    }
    if (placed) {
        lastDropTime = host_.tickCount();
        lastDropPosition = startPosition;
    }
    finish();
    return placed;
}

// Tries the special uses first: bar element, armour, weapon, coins or arrows, and then general
// storage. After a false answer release sends the item back to its source.
bool ItemDrag::releaseOnAvatar(Item* held)
{
    const int base = draggedBaseType(held);
    const int element = host_.barElementFor(held);
    // An item with element 5 or higher is used up: it is destroyed and only its bar element
    // remains.
    if (element >= 5) {
        prepareForWorld(held, true, true, host_);
        heldItem.destroy();
        host_.setBarElementAvailable(element);
        return true;
    }
    if (host_.isArmour(held)) {
        prepareForWorld(held, true, false, host_);
        host_.playPickupSound(held, 0);
        if (element >= 0 && element <= 4)
            host_.setBarElementAvailable(element);
        host_.flashBarElement(3);
        std::vector<ItemHandle> replaced;
        host_.wearArmour(heldItem, replaced);
        // Pieces replaced by the new armour are stowed, and those that find no room are dropped
        // where the drag began.
        for (ItemHandle& item : replaced)
            stowOrDrop(item, false, startPosition, false, host_);
        return true;
    }
    if (host_.isWeapon(held))
        return releaseWeaponOnAvatar(held, element);
    Item* avatar = host_.avatarItem();
    if ((base == MapItemStore::arrowsBaseType || base == MapItemStore::goldBaseType) && Item::isLive(avatar)) {
        const bool arrows = base == MapItemStore::arrowsBaseType;
        prepareForWorld(held, true, false, host_);
        // The supply functions work on a handle of their own. A pile still live afterwards has yet
        // to be put inside the avatar, while overflow holds what must go on the ground.
        ItemHandle pile = heldItem;
        ItemHandle overflow;
        if (arrows)
            addArrowsToAvatar(pile, overflow, host_.quiver(), avatar);
        else
            addGoldToAvatar(pile, overflow, avatar);
        const bool joined = Item::isLive(pile.get());
        if (joined && currentItemStore) {
            host_.playPickupSound(pile.get(), 0);
            avatar = host_.avatarItem();
            Item* inside = currentItemStore->addToContainer(avatar, pile.get(), nullptr, true);
            if (inside) {
                ItemHandle joinedPile(inside);
                if (arrows && !host_.quiver())
                    host_.equipQuiver(inside);
                joinedPile.setProperty(PropertyInSupply, 1);
            }
        }
        if (Item::isLive(overflow.get())) {
            Item* body = host_.avatarItem();
            const WorldPoint around = joined && body ? body->getWorldPosition() : startPosition;
            findDropSpot(overflow, around, host_);
        }
        host_.refreshContainerGumps();
        return true;
    }
    bool taken = host_.takeIntoBackpack(held);
    if (!taken)
        taken = host_.toolbeltTake(heldItem.get());
    // A bag is not offered to stowItem, which could put it inside another bag.
    if (!taken && held->type() != BagType)
        taken = stowItem(heldItem, host_);
    if (!taken)
        return false;
    if (Item* bag = heldItem.get(); Item::isLive(bag) && bag->type() == BagType)
        lootCoinsAndArrows(bag, host_);
    return true;
}

// Answers true on every path: a weapon that cannot be equipped now is stowed or dropped where the
// drag began, so release has nothing left to do with it.
bool ItemDrag::releaseWeaponOnAvatar(Item* held, int element)
{
    prepareForWorld(held, true, false, host_);
    std::array<ItemHandle, 3> displaced;
    bool deferred = false;
    if (!host_.canChangeWeapon()) {
        stowOrDrop(heldItem, false, startPosition, false, host_);
    } else {
        host_.playPickupSound(held, 0);
        if (!host_.equipWeapon(heldItem, displaced, deferred))
            stowOrDrop(heldItem, false, startPosition, false, host_);
    }
    // While a change is deferred the displaced items wait with the host, so neither the bar update
    // nor the stowing below may run yet.
    if (deferred) {
        host_.deferStowing(element, displaced);
        return true;
    }
    if (element >= 0 && element <= 4) {
        host_.setBarElementAvailable(element);
        if (element == 3 || element == 4)
            host_.flashBarElement(element);
    }
    for (ItemHandle& item : displaced)
        if (Item::isLive(item.get()))
            stowOrDrop(item, false, startPosition, false, host_);
    return true;
}

bool ItemDrag::releaseIntoContainer(Item* held, Item* target)
{
    bool merged = false;
    // Asked before anything is changed, so after a refusal the copy still exists and release can
    // drop the item at its position.
    if (!target->canAccept(held, merged))
        return false;
    prepareForWorld(held, true, true, host_);
    draggedItem.destroy();
    draggedItem.release();
    Item* container = targetItem.get();
    Item* inside = Item::isLive(container) ? container->addContent(heldItem.get()) : nullptr;
    // The copy is already gone here, so a drop after a failed add starts from startPosition.
    if (!inside)
        return false;
    heldItem = inside;
    host_.refreshContainerGumps();
    return true;
}

void ItemDrag::dropIntoWorld(Item* held, bool dropped)
{
    prepareForWorld(held, true, false, host_);
    // The copy's position must be read before the copy is destroyed two steps further on.
    const Item* copy = getDraggedItem();
    const WorldPoint drop = dropPointOnRay(held, copy ? copy->getWorldPosition() : startPosition, host_);
    draggedItem.destroy();
    draggedItem.release();
    heldItem.place(drop, startOrientation, true);
    if (Item* item = heldItem.get(); item && (item->flags() & Item::flagShown))
        settleDroppedItem(dropped, dropped, heldItem, dropped ? startPosition : WorldPoint(), host_);
}

// Worn pieces go back on the avatar before a source gump is considered. An item dragged straight
// from the world has neither source, so nothing moves it and the answer is false. The source
// fields must be read before finish resets them.
bool ItemDrag::returnItem()
{
    heldItem.setProperty(PropertyHeld, 0);
    bool acted = false;
    if (Item* held = heldItem.get(); Item::isLive(held)) {
        if (fromBody || fromEquipment)
            acted = host_.putBackOnAvatar(held, *this);
        else if (sourceGump)
            acted = host_.returnToGump(sourceGump, held, sourceSlotX, sourceSlotY);
    }
    finish();
    return acted;
}

void ItemDrag::dropAt(Item* item, const WorldPoint& point)
{
    if (!Item::isLive(item))
        return;
    heldItem = item;
    // With no copy live, dropIntoWorld takes startPosition as its drop point.
    startPosition = point;
    startOrientation = item->getOrientation();
    host_.sendUsecodeEvent(item, UsecodeLetGo, nullptr);
    if (Item* held = heldItem.get(); Item::isLive(held))
        dropIntoWorld(held, true);
    finish();
}

// The copy must be destroyed before clear releases its handle, or it would stay in the world with
// nothing here referring to it. A second call, as when release follows returnItem, finds nothing
// left to do.
void ItemDrag::finish()
{
    fromBody = 0;
    fromEquipment = 0;
    equipSlot = -1;
    if (getDraggedItem())
        draggedItem.destroy();
    clear();
    overTarget = 0;
    overGump = 0;
    sourceGump = nullptr;
}

void ItemDrag::cancel()
{
    finish();
}

// Stricter than begin about the avatar, the camera and the two flags, but it does not test the
// solid flag, so begin can still refuse an item that passes here.
bool canPickUp(Item* item, ItemDragHost& host, bool cursorFlag, bool avatarBusy)
{
    if (!Item::isLive(item) || item->type() == 0 || item->type() < Type::npcTypeCount)
        return false;
    return !item->isCompact() && movableType(item) && item->getProperty(ItemDrag::PropertyHeld) == 0 &&
           !host.controlLocked() && !cursorFlag && host.cameraBlockCount() == 0 && !avatarBusy;
}
