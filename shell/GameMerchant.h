#pragma once
// The merchant pages' chores in the running game: the avatar's carried item types and free places
// (its direct contents kept in the pack and the contents of its bags), and the trades: bought goods
// delivered (arrows into the quiver, the rest into the backpack, toolbelt or a bag, else put down
// near the avatar) and paid from its gold; sold items destroyed whole and their value paid in
// gold, what the avatar cannot hold put down near it.

#include <cstdint>
#include <vector>

class GameMerchant {
public:
    static std::vector<int> carriedItemTypes();
    static int freePackPlaces();
    static void completePurchase(const std::vector<int>& types, std::int64_t price);
    static void completeSale(const std::vector<int>& types, std::int64_t value);
};
