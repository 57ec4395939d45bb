#pragma once
// The avatar's money (one gold item among its contents, at most 9999 coins) and arrows (the quiver
// in equipment slot 5, at most 999), the piles of both in the world, whose type shows their size,
// and the split of an incoming pile into the part that fits and an overflow pile.

#include <cstdint>

#include "world/ItemHandle.h"

class Item;

struct PileRow {
    std::uint16_t type;
    std::uint32_t largest;
    std::uint32_t nominal;
};

constexpr PileRow CoinPileTable[] = {
    {1279, 1, 1}, {1280, 10, 5}, {1281, 35, 20}, {1519, 75, 50}, {1282, 9999, 100}, {908, 9999, 100},
};
constexpr PileRow ArrowPileTable[] = {{1298, 1, 1}, {5651, 10, 10}, {5652, 50, 50}};

constexpr std::int32_t MaxAvatarGold = 9999;
constexpr std::int32_t MaxAvatarArrows = 999;

// The gold item's property 17, 0 when the avatar carries none.
std::int32_t getAvatarGold(const Item* avatar);
std::int32_t getAvatarGoldRoom(const Item* avatar);
int coinPileTypeFor(std::uint32_t count);
// Property 17 of a coin pile, its type's nominal count for 0 or 1; 0 for anything else.
std::uint32_t getCoinPileCount(const Item* item);
std::int32_t getAvatarArrowCount(const Item* quiver);
std::int32_t getAvatarArrowRoom(const Item* quiver);
int arrowPileTypeFor(std::uint32_t count);
std::uint32_t getArrowPileCount(const Item* item);
std::uint32_t arrowPileNominal(int type);
// The count of a coin or arrow pile of the type whose property 17 is quantity; 0 for other types.
std::uint32_t pileCountOf(int type, std::int32_t quantity);

// Splits the pile for the supply: what the supply has no room for comes back as overflow, a new
// solid pile at the avatar; with no room at all the whole pile comes back and pile is cleared.
void addGoldToAvatar(ItemHandle& pile, ItemHandle& overflow, const Item* avatar);
void addArrowsToAvatar(ItemHandle& pile, ItemHandle& overflow, const Item* quiver, const Item* avatar);
// Pays coins to the avatar: a pile of the amount (type 908, flags 2) joins its gold item (a direct
// content of type 908, made with property 116 = 1 when missing), which rises to at most 9999. What
// does not fit, or the whole pile when the gold is full, goes to putDown (null: left at the avatar).
// Nothing for an amount below 1.
void payGoldToAvatar(Item* avatar, std::int32_t amount, void (*putDown)(ItemHandle& pile));
