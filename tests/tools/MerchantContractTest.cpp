// What the merchant pages rely on of the trades the book host carries out, checked on the game's
// host in a running game and on the merchant tests' stand-in: a purchase takes its price and the
// goods are then carried, taking their room; a sale takes the goods and pays their value; bought
// arrows go to the quiver.

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "shell/GameBookHost.h"
#include "tests/support/Contract.h"
#include "tests/support/ShopBookHost.h"
#include "tests/tools/ContractGame.h"
#include "ui/BookHost.h"

namespace merchantcontract {

using contract::Promise;

constexpr int Loaf = 2063;
constexpr int TenArrows = 5651;

long carriedOf(BookHost& host, int type)
{
    const std::vector<int> carried = host.carriedItemTypes();
    return std::count(carried.begin(), carried.end(), type);
}

const Promise<BookHost> promises[] = {
    {"APurchaseTakesThePriceAndTheGoodsAreCarried", nullptr,
     [](BookHost& host) {
         const int gold = host.avatarGold();
         const int room = host.freePackPlaces();
         const long loaves = carriedOf(host, Loaf);
         ASSERT_GE(gold, 7);
         ASSERT_GE(room, 2);
         host.completePurchase({Loaf, Loaf}, 7);
         EXPECT_EQ(host.avatarGold(), gold - 7);
         EXPECT_EQ(carriedOf(host, Loaf), loaves + 2);
         EXPECT_EQ(host.freePackPlaces(), room - 2);
     }},
    {"ASaleTakesTheGoodsAndPaysTheirValue", nullptr,
     [](BookHost& host) {
         host.completePurchase({Loaf, Loaf}, 4);
         const int gold = host.avatarGold();
         const int room = host.freePackPlaces();
         const long loaves = carriedOf(host, Loaf);
         host.completeSale({Loaf}, 3);
         EXPECT_EQ(host.avatarGold(), gold + 3);
         EXPECT_EQ(carriedOf(host, Loaf), loaves - 1);
         EXPECT_EQ(host.freePackPlaces(), room + 1);
     }},
    {"BoughtArrowsGoToTheQuiver", "it keeps no quiver",
     [](BookHost& host) {
         const int arrows = host.vitals().arrows;
         const std::vector<int> carried = host.carriedItemTypes();
         host.completePurchase({TenArrows}, 2);
         EXPECT_EQ(host.vitals().arrows, arrows + 10);
         EXPECT_EQ(host.carriedItemTypes(), carried);
     }},
};

CONTRACT_SUITE(MerchantContract, BookHost, promises, GameBookHost, ShopBookHost);

} // namespace merchantcontract
