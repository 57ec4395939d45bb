/*
 * Moves the marked contents of one item into the player inventory behind the host. Marked items
 * are taken out and sorted into a backpack list and a toolbelt list, and offerAll then runs over
 * both in passes, dropping what finds a place. If items remain, belongings of the receiver make
 * way for new bags. Whatever is still listed at the end is laid down.
 */
#include "npc/KeptItems.h"

#include "core/Vector3.h"
#include "core/WorldPoint.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/ItemDrag.h"
#include "world/ItemDragHost.h"
#include "world/ItemHandle.h"

#include <vector>

namespace {

constexpr int KeptProperty = 10;
constexpr int BeltProperty = 112;
constexpr int BagType = 2342;
constexpr std::int16_t DropHeight = 30000;
constexpr std::uint32_t NewBagFlag = 0x2;
constexpr int NewBagRounds = 2;

using List = std::vector<ItemHandle>;

enum Offer { Backpack, Toolbelt, Bag };

// True means the item needs no more placing, so an item that no longer exists also counts as taken
// and leaves its list.
bool offer(ItemHandle& item, Offer to, ItemDragHost& host)
{
    Item* record = item.get();
    if (!Item::isLive(record))
        return true;   // gone: nothing left to place
    switch (to) {
    case Backpack: return host.takeIntoBackpack(record);
    case Toolbelt: return host.toolbeltTake(record);
    case Bag: return stowItem(item, host);
    }
    return false;
}

// Offers each item of the list (bags only, when asked) to the places in turn; an item taken
// leaves the list.
void offerAll(List& list, std::initializer_list<Offer> places, bool bagsOnly, ItemDragHost& host)
{
    for (auto it = list.begin(); it != list.end();) {
        const Item* record = it->get();
        bool taken = false;
        if (!bagsOnly || (record && record->type() == BagType))
            for (Offer place : places)
                if ((taken = offer(*it, place, host)))
                    break;
        // erase returns the next position, so the loop must not step on after a removal.
        it = taken ? list.erase(it) : it + 1;
    }
}

// The first item inside the receiver that belongs in the backpack and is no bag.
Item* backpackItemOf(Item* receiver)
{
    for (Item* inside = receiver->getFirstContent(); inside; inside = inside->getNextSibling())
        if (inside->getProperty(BeltProperty) == 0 && inside->type() != BagType)
            return inside;
    return nullptr;
}

} // namespace

void returnKeptItems(Item* holder, Item* receiver, ItemDragHost& host, LayDownItem layDown)
{
    if (!Item::isLive(holder) || !Item::isLive(receiver) || !layDown)
        return;
    WorldPoint drop = receiver->getWorldPosition();
    // The height is fixed for the moves out and for the final laying down; just x and y come from
    // the receiver.
    drop.z = DropHeight;

    // The items are gathered before one is moved, because moving an item out would break the
    // sibling chain being walked.
    List marked;
    for (Item* inside = holder->getFirstContent(); inside; inside = inside->getNextSibling())
        if (inside->getProperty(KeptProperty) != 0)
            marked.emplace_back(inside);
    if (marked.empty())
        return;
    List backpack, toolbelt;
    for (ItemHandle& handle : marked) {
        Item* record = handle.get();
        Item* out = record ? record->moveOutOfContainer(drop) : nullptr;
        if (!out)
            continue;
        // From here on the item returned by the move is used, not the old handle.
        ItemHandle item(out);
        item.setProperty(KeptProperty, 0);
        (item.getProperty(BeltProperty) != 0 ? toolbelt : backpack).push_back(item);
    }

    // Bags are placed first, so that the passes offering Bag can already use their room.
    offerAll(backpack, {Backpack, Toolbelt}, true, host);
    offerAll(toolbelt, {Toolbelt, Backpack}, true, host);
    // Loose items first try the place of their own kind; the two passes after this let them spill
    // over into the other place and into bags.
    offerAll(backpack, {Backpack}, false, host);
    offerAll(toolbelt, {Toolbelt}, false, host);
    offerAll(backpack, {Backpack, Toolbelt, Bag}, false, host);
    offerAll(toolbelt, {Backpack, Toolbelt, Bag}, false, host);

    for (int round = 0; round < NewBagRounds && (!backpack.empty() || !toolbelt.empty()); ++round) {
        // Each round takes one ordinary item out to free a place for a new bag. That item joins
        // the end of the backpack list, so items already waiting there are offered the bag before
        // it.
        Item* displaced = backpackItemOf(receiver);
        if (!displaced)
            continue;
        ItemHandle bag = createItemOfType(BagType, drop, 0);
        if (Item* made = bag.get())
            made->setFlags(made->flags() | NewBagFlag);
        if (Item* out = displaced->moveOutOfContainer(drop))
            backpack.emplace_back(out);
        offer(bag, Backpack, host);
        offerAll(backpack, {Bag}, false, host);
        offerAll(toolbelt, {Bag}, false, host);
    }

    Vector3 point;
    point = drop;
    for (List* list : {&backpack, &toolbelt})
        for (ItemHandle& item : *list)
            if (Item* left = item.get(); Item::isLive(left))
                layDown(left, point);
}
