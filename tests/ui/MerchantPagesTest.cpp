// The merchant pages: rows from the list, plus and minus within their limits, scrolling eight rows
// six at a time, the selling page's carried items, and settling: refusals for gold and room that
// leave the page open, and trades handed to the game with the types bought or sold.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Gumps/BookArchive.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/TempDir.h"
#include "tests/ui/BookDesk.h"
#include "ui/MerchantPages.h"
#include "ui/MessageGump.h"
#include "tests/support/ShopBookHost.h"

namespace {

std::string u32(std::uint32_t v)
{
    return std::string{char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)};
}

struct MerchantPagesTest : BookDesk<ShopBookHost> {
    MerchantPagesTest()
    {
        // List 1: eight items priced 1 to 8 (types 2001 to 2008); list 2: three items; list 3: one
        // type listed twice.
        std::string eight, three = "#908 \"Gold\" $5\n#1042 \"Short Sword\" $40\n#2001 \"Loaf\" $2\n";
        const std::string twice = "#1042 \"Short Sword\" $40\n#1042 \"Fine Sword\" $90\n";
        for (int i = 1; i <= 8; ++i)
            eight += "#" + std::to_string(2000 + i) + " \"Item " + std::to_string(i) + "\" $" + std::to_string(i) + "\n";
        const std::string* texts[] = {&eight, &three, &twice};
        testsupport::ArchiveWriter writer(3);
        for (int i = 0; i < 3; ++i)
            writer.entry(i, u32(4) + u32(0) + u32(std::uint32_t(texts[i]->size())) + *texts[i]);
        EXPECT_TRUE(writer.writeTo(dir.file("books-en.flx")));
        EXPECT_TRUE(BookArchive::open(dir.file("books-en.flx")));
    }
    ~MerchantPagesTest() override { BookArchive::close(); }

    template <class T>
    std::vector<T*> all(JournalBook& book)
    {
        std::vector<T*> found;
        for (const auto& element : book.elements())
            if (auto* e = dynamic_cast<T*>(element.get()))
                found.push_back(e);
        // Elements are offered newest first: list order is the reverse.
        std::reverse(found.begin(), found.end());
        return found;
    }
    static void click(BookElement& element, int u, int v)
    {
        GumpEvent event(GumpEvent::LeftUp, 0, 0, 0, nullptr, nullptr, 0);
        element.onClick(&event, u, v);
    }
    testsupport::TempDir dir;
};

TEST_F(MerchantPagesTest, RowsCountWithinTheirLimitsAndEightRowsScrollSixAtATime)
{
    JournalBook* book = openMerchantBuyPage(1);
    ASSERT_EQ(book, currentBook);
    EXPECT_EQ(book->mode, JournalBook::BuyMode);
    std::vector<MerchantRow*> rows = all<MerchantRow>(*book);
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[7]->itemType, 2008);
    EXPECT_EQ(rows[7]->price, 8);
    EXPECT_EQ(rows[0]->rect.top, 16);
    // Plus ten times stops at 9; minus at 0.
    for (int i = 0; i < 10; ++i)
        click(*rows[0], 250, rows[0]->rect.top + 5);
    EXPECT_EQ(rows[0]->amount, 9);
    for (int i = 0; i < 10; ++i)
        click(*rows[0], 220, rows[0]->rect.top + 5);
    EXPECT_EQ(rows[0]->amount, 0);

    std::vector<MerchantScrollArrow*> arrows = all<MerchantScrollArrow>(*book);
    ASSERT_EQ(arrows.size(), 2u);
    MerchantScrollArrow* down = arrows[0]->down ? arrows[0] : arrows[1];
    EXPECT_EQ(down->firstVisible(), 0);
    click(*down, 15, 220);
    EXPECT_EQ(down->firstVisible(), 1);
    click(*down, 15, 220);
    EXPECT_EQ(down->firstVisible(), 2);
    click(*down, 15, 220);
    EXPECT_EQ(down->firstVisible(), 2);
    EXPECT_EQ(rows[2]->rect.top, 16);

    // An opener while a book is open answers that book.
    EXPECT_EQ(openMerchantSellPage(2), book);
}

TEST_F(MerchantPagesTest, SettlingRefusesForGoldAndRoomThenTradesAndCloses)
{
    JournalBook* book = openMerchantBuyPage(1);
    std::vector<MerchantRow*> rows = all<MerchantRow>(*book);
    for (int i = 0; i < 3; ++i)
        click(*rows[7], 250, rows[7]->rect.top + 5);
    click(*rows[1], 250, rows[1]->rect.top + 5);
    EXPECT_EQ(all<MerchantTotals>(*book).at(0)->sum(), 26);

    host.gold = 25;
    MerchantPages::settle(*book);
    ASSERT_NE(book->messageBox, nullptr);
    EXPECT_EQ(static_cast<MessageGump*>(book->messageBox)->text(), "You don't have that much gold.");
    EXPECT_FALSE(book->closeNow);
    answer(book->messageBox, true);

    host.gold = 26;
    host.room = 3;
    MerchantPages::settle(*book);
    ASSERT_NE(book->messageBox, nullptr);
    EXPECT_EQ(static_cast<MessageGump*>(book->messageBox)->text(), "You can't carry that much.");
    answer(book->messageBox, true);
    EXPECT_TRUE(host.trades.empty());

    host.room = 4;
    MerchantPages::settle(*book);
    EXPECT_TRUE(book->closeNow);
    ASSERT_EQ(host.trades.size(), 1u);
    EXPECT_EQ(host.trades[0].first, (std::vector<int>{2002, 2008, 2008, 2008}));
    EXPECT_EQ(host.trades[0].second, 26);
}

TEST_F(MerchantPagesTest, TheSellingPageListsWhatIsCarriedAndSellsWholeItems)
{
    host.carried = {1042, 2001, 1042, 7};
    JournalBook* book = openMerchantSellPage(2);
    std::vector<MerchantRow*> rows = all<MerchantRow>(*book);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->itemType, 1042);
    EXPECT_EQ(rows[0]->maximum, 2);
    EXPECT_EQ(rows[1]->maximum, 1);
    for (int i = 0; i < 3; ++i)
        click(*rows[0], 250, rows[0]->rect.top + 5);
    EXPECT_EQ(rows[0]->amount, 2);
    EXPECT_TRUE(hasGoodsForMerchant(2));
    host.gold = 0;
    MerchantPages::settle(*book);
    ASSERT_EQ(host.trades.size(), 1u);
    EXPECT_EQ(host.trades[0].first, (std::vector<int>{1042, 1042}));
    EXPECT_EQ(host.trades[0].second, -80);

    // Nothing chosen: the page closes and nothing is traded.
    closeFinishedBook();
    book = openMerchantBuyPage(2);
    MerchantPages::settle(*book);
    EXPECT_TRUE(book->closeNow);
    EXPECT_EQ(host.trades.size(), 1u);
    host.carried.clear();
    EXPECT_FALSE(hasGoodsForMerchant(2));
}

TEST_F(MerchantPagesTest, ATypeListedTwiceSharesWhatIsCarried)
{
    // One sword carried: only one row may offer it, so the sale cannot pay for a second sword.
    host.carried = {1042};
    JournalBook* book = openMerchantSellPage(3);
    for (MerchantRow* row : all<MerchantRow>(*book))
        for (int i = 0; i < 2; ++i)
            click(*row, 250, row->rect.top + 5);
    MerchantPages::settle(*book);
    ASSERT_EQ(host.trades.size(), 1u);
    EXPECT_EQ(host.trades[0].first, (std::vector<int>{1042}));
    EXPECT_EQ(host.trades[0].second, -40);
}

} // namespace
