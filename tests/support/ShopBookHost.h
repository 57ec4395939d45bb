#pragma once
// A book host for the merchant pages: an avatar with gold, the item types it carries and the room
// left in its pack, which trades as the game's does (a purchase takes the price and the goods are
// carried; a sale takes one item of each type sold and pays the value, the gold held up to 9999)
// and records each trade.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "tests/support/NullBookHost.h"

struct ShopBookHost : NullBookHost {
    int avatarGold() const override { return gold; }
    std::vector<int> carriedItemTypes() override { return carried; }
    int freePackPlaces() override { return room; }
    void completePurchase(const std::vector<int>& types, std::int64_t price) override
    {
        trades.push_back({types, price});
        gold = int(std::max<std::int64_t>(gold - price, 0));
        carried.insert(carried.end(), types.begin(), types.end());
        room -= int(types.size());
    }
    void completeSale(const std::vector<int>& types, std::int64_t value) override
    {
        trades.push_back({types, -value});
        for (int type : types)
            if (auto found = std::find(carried.begin(), carried.end(), type); found != carried.end()) {
                carried.erase(found);
                ++room;
            }
        // The avatar's gold holds at most 9999; the game puts the rest down beside it.
        gold = int(std::min<std::int64_t>(gold + value, 9999));
    }

    int gold = 100;
    int room = 20;
    std::vector<int> carried;
    // Sales are recorded with the value negated.
    std::vector<std::pair<std::vector<int>, std::int64_t>> trades;
};
