// Merchant price lists: item lines read one at a time, what is skipped, bounded prices and totals.

#include <gtest/gtest.h>

#include "ui/MerchantList.h"

namespace {

TEST(MerchantList, ItemLinesGiveTypeNameAndPrice)
{
    // Kept are lines with a quoted name and a dollar sign after it on the same line, which drops
    // 777, 778 and 12. Missing digits count as 0, prices stop at 9999, and the dollar sign inside
    // the last name is not taken for its price.
    const auto items = MerchantList::parse("Wares of the smith\r\n"
                                           "#908 \"Gold\" $5\n"
                                           "\n"
                                           "#601 \"Long sword\" costs $120 each\n"
                                           "# \"Nameless\" $\n"
                                           "#777 \"No price\"\n"
                                           "#778 \"Dollar on the next line\"\n"
                                           "$3\n"
                                           "#12 no quotes $4\n"
                                           "#13 \"Dear\" $99999999999\n"
                                           "#14 \"$ in the name\" $7");
    struct Want {
        std::int32_t type;
        const char* name;
        std::int32_t price;
    };
    const Want want[] = {{908, "Gold", 5}, {601, "Long sword", 120}, {0, "Nameless", 0}, {13, "Dear", 9999}, {14, "$ in the name", 7}};
    // Stops the test on a wrong count, since the loop would otherwise read past the end of want.
    ASSERT_EQ(items.size(), std::size(want));
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].type, want[i].type);
        EXPECT_EQ(items[i].name, want[i].name);
        EXPECT_EQ(items[i].price, want[i].price);
    }
}

TEST(MerchantList, AtMostAHundredItemsAndTotalsInSixtyFourBits)
{
    std::string text;
    for (int i = 0; i < 120; ++i)
        text += "#" + std::to_string(i) + " \"Item\" $9999\n";
    const auto items = MerchantList::parse(text);
    ASSERT_EQ(items.size(), MerchantList::MaxItems);
    // Types run from 0 to 119, so a last type of 99 shows that the first hundred lines are kept.
    EXPECT_EQ(items.back().type, 99);
    const std::vector<std::int32_t> amounts(items.size(), 2000000);
    // This is 1,999,800,000,000, far beyond 32 bits. The cast on the first factor makes the whole
    // product 64 bits wide.
    EXPECT_EQ(MerchantList::total(items, amounts), std::int64_t(100) * 2000000 * 9999);
    EXPECT_GT(MerchantList::total(items, amounts), 0);
    // Amounts may be fewer than items: missing ones count as 0, and so does the negative one.
    EXPECT_EQ(MerchantList::total(items, std::vector<std::int32_t>{3, -1}), 3 * 9999);
}

} // namespace
