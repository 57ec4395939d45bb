/*
 * Reads coin and arrow piles as counts through the two size tables and fits them into what the
 * avatar may still carry. Both add functions work out count and room and leave the rest to
 * split(), which only divides the pile: crediting the part that fits is up to the caller.
 * payGoldToAvatar() does the whole job for coins, making the purse if needed, raising it and
 * passing on the excess.
 */
#include "world/GoldAndArrows.h"

#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/ItemProperty.h"
#include "world/MapItemStore.h"
#include "world/Type.h"

namespace {

template <std::size_t N>
const PileRow* rowOf(const PileRow (&table)[N], int type)
{
    for (const PileRow& row : table)
        if (row.type == type)
            return &row;
    return nullptr;
}

template <std::size_t N>
int typeFor(const PileRow (&table)[N], std::uint32_t count, int fallback)
{
    // The first row large enough wins, so rows must ascend by largest: 36 coins give 1519. Of the
    // two coin rows ending at 9999, 1282 comes first and is the one chosen. A count above every
    // row gets the fallback.
    for (const PileRow& row : table)
        if (row.largest >= count)
            return row.type;
    return fallback;
}

int baseTypeOf(const Item* item)
{
    const Type* type = item ? Type::get(item->type()) : nullptr;
    return type ? type->baseType : -1;
}

template <std::size_t N>
std::uint32_t countOf(int type, std::int32_t quantity, const PileRow (&table)[N])
{
    const auto count = static_cast<std::uint32_t>(quantity);
    // A quantity of 0 or 1 means the pile never had its count set, so its type decides: type 1281
    // with 1 counts as 20, with 12 as 12. A type outside the table keeps the plain quantity.
    if (count < 2)
        if (const PileRow* row = rowOf(table, type))
            return row->nominal;
    return count;
}

template <std::size_t N>
std::uint32_t pileCount(const Item* item, int baseType, const PileRow (&table)[N])
{
    // Liveness is tested first, because the type is read from the item.
    if (!Item::isLive(item) || baseTypeOf(item) != baseType)
        return 0;
    return countOf(item->type(), item->getProperty(ItemProperty::quantity), table);
}

// The common split: the pile keeps what fits and a new pile of the rest comes back.
void split(ItemHandle& pile, ItemHandle& overflow, std::uint32_t count, std::int32_t room, int restType,
           const Item* avatar)
{
    // Cleared first so that a pile that fits leaves no stale overflow. The two handles must be
    // different objects, or this would drop the pile.
    overflow.release();
    // Nothing fits: the same item changes handles and no new one is made.
    if (room <= 0) {
        overflow = pile;
        pile.release();
        return;
    }
    // The pile is left as it is, so its quantity property may still read 0 or 1 where the count
    // was nominal.
    if (count <= static_cast<std::uint32_t>(room))
        return;
    // With a count of 500 and room for 120, the pile keeps 120 and 380 go to the new one.
    pile.setProperty(ItemProperty::quantity, room);
    const std::uint32_t rest = count - static_cast<std::uint32_t>(room);
    // pile.get() is not null here: count exceeds a positive room, and a missing item counts as 0.
    const WorldPoint at = avatar ? avatar->getWorldPosition() : pile.get()->getWorldPosition();
    overflow = createItemOfType(restType, at, 0);
    if (Item* made = overflow.get()) {
        made->setFlagWord(made->flags() | Item::flagSolid);
        overflow.setProperty(ItemProperty::quantity, static_cast<std::int32_t>(rest));
    }
}

} // namespace

std::int32_t getAvatarGold(const Item* avatar)
{
    // A null or dead avatar reads as having no gold, and so as having the full room of 9999.
    const Item* gold = Item::isLive(avatar) ? avatar->findContentOfType(MapItemStore::goldBaseType) : nullptr;
    return gold ? gold->getProperty(ItemProperty::quantity) : 0;
}

std::int32_t getAvatarGoldRoom(const Item* avatar)
{
    // Negative when the gold already exceeds the limit; split() treats that like no room.
    return MaxAvatarGold - getAvatarGold(avatar);
}

int coinPileTypeFor(std::uint32_t count)
{
    return typeFor(CoinPileTable, count, MapItemStore::goldBaseType);
}

std::uint32_t getCoinPileCount(const Item* item)
{
    return pileCount(item, MapItemStore::goldBaseType, CoinPileTable);
}

std::int32_t getAvatarArrowCount(const Item* quiver)
{
    // Read without the nominal rule for piles: a quiver holding 1 has one arrow.
    return Item::isLive(quiver) ? quiver->getProperty(ItemProperty::quantity) : 0;
}

std::int32_t getAvatarArrowRoom(const Item* quiver)
{
    return MaxAvatarArrows - getAvatarArrowCount(quiver);
}

int arrowPileTypeFor(std::uint32_t count)
{
    return typeFor(ArrowPileTable, count, 5652);
}

std::uint32_t getArrowPileCount(const Item* item)
{
    return pileCount(item, MapItemStore::arrowsBaseType, ArrowPileTable);
}

std::uint32_t arrowPileNominal(int type)
{
    const PileRow* row = rowOf(ArrowPileTable, type);
    return row ? row->nominal : 0;
}

void addGoldToAvatar(ItemHandle& pile, ItemHandle& overflow, const Item* avatar)
{
    const std::uint32_t count = getCoinPileCount(pile.get());
    const std::int32_t room = getAvatarGoldRoom(avatar);
    // Negative room is raised to 0, since as unsigned it would distort the rest. When the whole
    // pile fits, the subtraction wraps to a huge number, but split() returns before using the
    // type.
    split(pile, overflow, count, room, coinPileTypeFor(count - static_cast<std::uint32_t>(room > 0 ? room : 0)),
          avatar);
}

void payGoldToAvatar(Item* avatar, std::int32_t amount, void (*putDown)(ItemHandle& pile))
{
    constexpr int Gold = 908;
    constexpr int OwnPileProperty = 116;
    if (!Item::isLive(avatar) || amount < 1)
        return;
    const auto drop = [putDown](ItemHandle& pile) {
        if (pile.get() && putDown)
            putDown(pile);
    };
    // The purse and the pile are made at the player character's feet, where no shape fits, and
    // made solid afterwards: the purse goes into the character and the pile into the purse or,
    // past its limit, onto a free spot beside the character.
    const auto makeGold = [avatar] {
        ItemHandle made = createItemOfType(Gold, avatar->getWorldPosition(), 0);
        if (Item* item = made.get())
            item->setFlagWord(item->flags() | Item::flagSolid);
        return made;
    };
    // The purse comes first, so that the room below is measured against it and there is an item to
    // add the coins to.
    if (!avatar->findContentOfType(Gold)) {
        ItemHandle purse = makeGold();
        if (Item* item = purse.get()) {
            // An empty purse: the new item's own count of one is no coin.
            item->setProperty(ItemProperty::quantity, 0);
            item->setProperty(OwnPileProperty, 1);
            avatar->addContent(item);
        }
    }
    ItemHandle pile = makeGold();
    if (!pile.get())
        return;
    pile.setProperty(ItemProperty::quantity, amount);
    const std::int32_t room = getAvatarGoldRoom(avatar);
    if (room < 1) {
        drop(pile);
        return;
    }
    // A pile of one coin counts as its type's nominal hundred: what fits is added as it is.
    if (amount <= room) {
        // The amount itself is added, and the pile made for it is no longer needed.
        if (Item* gold = avatar->findContentOfType(Gold))
            ItemHandle(gold).addQuantity(amount);
        pile.destroy();
        return;
    }
    ItemHandle rest;
    // Here amount exceeds a room of at least 1, so it is 2 or more and the nominal rule cannot
    // apply. With 9900 in the purse and 250 paid, the pile keeps 99, the purse rises to 9999 and
    // 151 are put down.
    addGoldToAvatar(pile, rest, avatar);
    if (Item* paid = pile.get()) {
        if (Item* gold = avatar->findContentOfType(Gold))
            ItemHandle(gold).addQuantity(paid->getProperty(ItemProperty::quantity));
        pile.destroy();
    }
    drop(rest);
}

void addArrowsToAvatar(ItemHandle& pile, ItemHandle& overflow, const Item* quiver, const Item* avatar)
{
    // With 990 arrows in the quiver, an uncounted pile of type 5651 counts as 10: 9 stay in the
    // pile and 1 returns as type 1298.
    const std::uint32_t count = getArrowPileCount(pile.get());
    const std::int32_t room = getAvatarArrowRoom(quiver);
    split(pile, overflow, count, room, arrowPileTypeFor(count - static_cast<std::uint32_t>(room > 0 ? room : 0)),
          avatar);
}

std::uint32_t pileCountOf(int type, std::int32_t quantity)
{
    // Works without an item, from type and quantity alone; a type with no record gets base -1 and
    // so a count of 0.
    const Type* record = Type::get(type);
    const int base = record ? record->baseType : -1;
    if (base == MapItemStore::goldBaseType)
        return countOf(type, quantity, CoinPileTable);
    if (base == MapItemStore::arrowsBaseType)
        return countOf(type, quantity, ArrowPileTable);
    return 0;
}
