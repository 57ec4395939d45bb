/*
 * Settles trades on the avatar's belongings: what it carries, how many places are free, and the
 * exchange of goods and gold. The avatar's direct contents are walked without those marked by
 * OwnPileProperty, and bags are opened one level deep. Bought items are made at the avatar, then
 * taken in or put down nearby; sold ones are found by type and destroyed.
 */
#include "shell/GameMerchant.h"

#include <algorithm>
#include <limits>

#include "npc/NPCRecord.h"
#include "shell/GameApp.h"
#include "shell/GameViewWorld.h"
#include "ui/ContainerGump.h"
#include "world/GoldAndArrows.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/ItemDrag.h"
#include "world/ItemProperty.h"

namespace {

constexpr int Gold = 908;
constexpr int Arrows = 1298;
constexpr int Bag = 2342;
constexpr int QuiverSlot = 5;
constexpr int BeltProperty = 112;
constexpr int OwnPileProperty = 116;
constexpr std::uint32_t Solid = 0x2;

// Null for a missing or dead avatar alike, which the public methods take as nothing to do.
Item* avatarItem()
{
    Item* avatar = gameApp ? gameApp->getAvatar() : nullptr;
    return Item::isLive(avatar) ? avatar : nullptr;
}

bool isArrowPile(int type)
{
    return type == Arrows || type == 5651 || type == 5652;
}

// The avatar's direct contents kept in the pack (not its gold, arrows or equipment).
template <class F>
void forEachPacked(Item* avatar, F f)
{
    for (Item* item = avatar->getFirstContent(); item; item = item->getNextSibling())
        if (item->getProperty(OwnPileProperty) == 0)
            f(item);
}

// Zero without a container or a layout, so an avatar with no bag adds no bag places. A layout of 6
// columns and 4 rows gives 24.
int capacity(int key, const Item* container)
{
    const ContainerLayout* layout = container ? ContainerGump::findContainerLayout(key, container) : nullptr;
    return layout ? layout->columns * layout->rows : 0;
}

WorldPoint avatarPoint(Item* avatar)
{
    return avatar->getWorldPosition();
}

// An empty handle is passed over, so a remainder that may not exist can be given as it is.
void putDown(ItemHandle& item, Item* avatar)
{
    if (item.get())
        findDropSpot(item, avatarPoint(avatar), gameViewWorld());
}

// Clamped while still 64 bits wide, so narrowing cannot wrap: -50 becomes 0 and 3000000000 becomes
// 2147483647.
std::int32_t clampedGold(std::int64_t value)
{
    return std::int32_t(std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max()));
}

// A new item at the player character's feet, made solid once it exists: its shape would not fit
// there, and it goes into the character's inventory or onto a free spot beside it.
ItemHandle makeAtAvatar(int type, Item* avatar)
{
    ItemHandle made = createItemOfType(type, avatarPoint(avatar), 0);
    if (Item* item = made.get())
        item->setFlagWord(item->flags() | Solid);
    return made;
}

void deliverArrows(Item* avatar, std::int32_t arrows)
{
    NPCRecord& record = npcTable[0];
    Item* quiver = record.getEquipped(QuiverSlot);
    ItemHandle pile = makeAtAvatar(Arrows, avatar);
    if (!pile.get())
        return;
    pile.setProperty(ItemProperty::quantity, arrows);
    // Without room for even one arrow the whole pile is put down.
    if (getAvatarArrowRoom(quiver) < 1) {
        putDown(pile, avatar);
        return;
    }
    ItemHandle rest;
    addArrowsToAvatar(pile, rest, quiver, avatar);
    // From here pile is the part the avatar keeps and rest the part to put down; either may be
    // empty.
    if (Item* kept = pile.get()) {
        if (Item::isLive(quiver)) {
            // A live quiver absorbs the pile: 40 arrows and 20 kept make 60. The quantity is read
            // before the pile is destroyed.
            ItemHandle(quiver).addQuantity(kept->getProperty(ItemProperty::quantity));
            pile.destroy();
        } else {
            // With no live quiver the pile itself is equipped as one. The mark keeps it out of
            // forEachPacked, so it is neither listed, counted nor sold as packed goods.
            kept->setProperty(OwnPileProperty, 1);
            avatar->addContent(kept);
            record.equipItem(QuiverSlot, kept);
        }
    }
    putDown(rest, avatar);
}

} // namespace

std::vector<int> GameMerchant::carriedItemTypes()
{
    std::vector<int> types;
    Item* avatar = avatarItem();
    if (!avatar)
        return types;
    // Bags are set aside so that loose items come first in the list and bag contents after them.
    // The bags themselves are not listed.
    std::vector<Item*> bags;
    forEachPacked(avatar, [&](Item* item) {
        if (item->type() == Bag)
            bags.push_back(item);
        else
            types.push_back(item->type());
    });
    for (Item* bag : bags)
        for (Item* item = bag->getFirstContent(); item; item = item->getNextSibling())
            types.push_back(item->type());
    return types;
}

int GameMerchant::freePackPlaces()
{
    Item* avatar = avatarItem();
    if (!avatar)
        return 0;
    int beltItems = 0, packItems = 0, bagItems = 0, bags = 0;
    Item* firstBag = nullptr;
    forEachPacked(avatar, [&](Item* item) {
        if (item->getProperty(BeltProperty) != 0) {
            ++beltItems;
            return;
        }
        // A bag takes up a pack place itself, besides adding its own places and contents.
        ++packItems;
        if (item->type() == Bag) {
            ++bags;
            firstBag = firstBag ? firstBag : item;
            for (Item* inside = item->getFirstContent(); inside; inside = inside->getNextSibling())
                ++bagItems;
        }
    });
    // Every bag is given the first bag's layout. With capacities of 24 and 10, two bags of 8
    // places, 3 belt items, 5 things in bags and 6 pack items, the bags among them, 24 + 10 + 16 -
    // 3 - 5 - 6 leaves 36.
    return capacity(1, avatar) + capacity(2, avatar) + capacity(0, firstBag) * bags - beltItems - bagItems - packItems;
}

void GameMerchant::completePurchase(const std::vector<int>& types, std::int64_t price)
{
    Item* avatar = avatarItem();
    if (!avatar)
        return;
    // Arrow types are summed first and delivered as a single pile: two entries with a nominal
    // count of 20 make one pile of 40.
    std::int32_t arrows = 0;
    for (int type : types)
        if (isArrowPile(type))
            arrows += std::int32_t(arrowPileNominal(type));
    if (arrows > 0)
        deliverArrows(avatar, arrows);
    GameViewWorld& world = gameViewWorld();
    for (int type : types) {
        if (isArrowPile(type))
            continue;
        ItemHandle item = makeAtAvatar(type, avatar);
        // The places are tried in order, backpack, toolbelt, then stowItem, and the first that
        // accepts ends the search. An item that could not be made is skipped too.
        if (!item.get() || world.takeIntoBackpack(item.get()) || world.toolbeltTake(item.get()) ||
            stowItem(item, world))
            continue;
        putDown(item, avatar);
    }
    // The price comes from the gold counted, never leaving it below 0.
    if (Item* gold = avatar->findContentOfType(Gold)) {
        ItemHandle handle(gold);
        // With 500 gold a price of 120 leaves 380; a price of 600 gives 0, and the pile is
        // destroyed instead of staying at quantity 0.
        const std::int32_t left = clampedGold(std::int64_t(gold->getProperty(ItemProperty::quantity)) - price);
        if (left == 0)
            handle.destroy();
        else
            handle.setProperty(ItemProperty::quantity, left);
    }
}

void GameMerchant::completeSale(const std::vector<int>& types, std::int64_t value)
{
    Item* avatar = avatarItem();
    if (!avatar)
        return;
    // Handles are gathered before anything is removed, since taking an item out during the walk
    // would disturb the sibling links being followed. Bags never enter these lists, so only their
    // contents can be sold.
    std::vector<ItemHandle> pack, belt, inBags;
    forEachPacked(avatar, [&](Item* item) {
        if (item->type() == Bag) {
            for (Item* inside = item->getFirstContent(); inside; inside = inside->getNextSibling())
                inBags.emplace_back(inside);
        } else {
            (item->getProperty(BeltProperty) != 0 ? belt : pack).emplace_back(item);
        }
    });
    for (int type : types) {
        // One item goes per entry in types, from the pack first, then the belt, then the bags. A
        // type given twice takes two items, because the erased handle cannot be found again.
        for (std::vector<ItemHandle>* list : {&pack, &belt, &inBags}) {
            auto found = std::find_if(list->begin(), list->end(), [type](const ItemHandle& h) {
                return h.get() && h.get()->type() == type;
            });
            if (found == list->end())
                continue;
            // A whole item counts as one, whatever its quantity.
            found->get()->removeFromContainer();
            found->destroy();
            list->erase(found);
            break;
        }
    }
    // The callback captures nothing and looks the avatar up again before putting a pile down.
    payGoldToAvatar(avatar, clampedGold(value), [](ItemHandle& pile) {
        if (Item* avatar = avatarItem())
            putDown(pile, avatar);
    });
}
