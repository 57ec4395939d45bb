// Trading in the game on the sample world: the pedlar's list (book text 623) bought from with the
// avatar's gold, a purchase beyond it refused with the page left open, and the goods sold back.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "shell/GameApp.h"
#include "shell/GameViewWorld.h"
#include "shell/ScriptTargets.h"
#include "tests/support/GameRunner.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/SampleGame.h"
#include "tools/SampleTexts.h"
#include "ui/InterfaceBar.h"
#include "ui/BookHost.h"
#include "ui/JournalBook.h"
#include "ui/MerchantPages.h"
#include "world/GoldAndArrows.h"
#include "world/Item.h"

namespace {

using MerchantGame = SampleGame;

// Book text read as both the buying and the selling list; the first test needs a row for loaves
// and one for type 1042 on it.
constexpr int PedlarsList = 623;
constexpr int Loaf = 2063;
constexpr int Gold = 908;
// A loaf counts as worn on the belt when this property is anything but zero.
constexpr int BeltProperty = 112;

// Gives the first row for the type, or null when the page has none. The page's elements own the
// row, so the pointer must not be used once the book is gone.
MerchantRow* rowOf(JournalBook& book, int type)
{
    for (const auto& element : book.elements())
        if (auto* row = dynamic_cast<MerchantRow*>(element.get()); row && row->itemType == type)
            return row;
    return nullptr;
}

// Counts one for each entry of the type in the host's carried list, so three loaves give 3 only if
// the avatar started with none.
long countOf(int type)
{
    const std::vector<int> carried = BookHost::current().carriedItemTypes();
    return std::count(carried.begin(), carried.end(), type);
}

TEST_F(MerchantGame, BuyingTakesTheGoldAndDeliversTheGoodsAndSellingPaysThemBack)
{
    SampleTexts texts;
    std::string error;
    ASSERT_TRUE(texts.parseFile(SAMPLE_TEXTS_SOURCE, error)) << error;
    // The folder has to be there before the texts are written, and both before the first frame
    // runs, since the pages are opened from list 623.
    std::filesystem::create_directories(game_.file("static"));
    ASSERT_TRUE(texts.write(game_.path(), error)) << error;

    // Each phase acts once and leaves its result to be read in a later frame, when the page it
    // settled has closed.
    enum { Start, Buying, Bought, Selling, Done } phase = Start;
    int goldBefore = -1, goldAfterBuying = -1, goldAfterSelling = -1;
    long loavesBought = -1, loavesLeft = -1;
    bool refused = false;
    // Returning true lets the game run on, false ends the run.
    testsupport::runGameFrames([&](int) {
        if (!ScriptTargets::playerInWorld())
            return true;
        Item* avatar = gameApp->getAvatar();
        switch (phase) {
        case Start:
            EXPECT_TRUE(ScriptTargets::give(Gold, 30));
            // Read after the gift, so the later sums hold whatever gold the avatar had at the
            // start.
            goldBefore = getAvatarGold(avatar);
            if (JournalBook* book = openMerchantBuyPage(PedlarsList)) {
                MerchantRow* loaf = rowOf(*book, Loaf);
                MerchantRow* sword = rowOf(*book, 1042);
                if (!loaf || !sword)
                    return false;
                loaf->amount = 3;
                sword->amount = 1;
                MerchantPages::settle(*book);
                // A refusal shows as a message box on a page that has not been told to close.
                refused = book->messageBox != nullptr && !book->closeNow;
                if (book->messageBox)
                    book->messageBox->close();
                // The loaf row keeps its amount of 3, so the second settling buys just the loaves,
                // for 6 gold.
                sword->amount = 0;
                MerchantPages::settle(*book);
            }
            phase = Buying;
            return true;
        case Buying:
            // The purchase is measured and the selling page opened only when the buying page is
            // gone.
            if (currentBook)
                return true;
            goldAfterBuying = getAvatarGold(avatar);
            loavesBought = countOf(Loaf);
            if (JournalBook* book = openMerchantSellPage(PedlarsList)) {
                if (MerchantRow* loaf = rowOf(*book, Loaf)) {
                    // Offers all the row allows; with the 3 bought loaves this must leave none.
                    loaf->amount = loaf->maximum;
                    MerchantPages::settle(*book);
                }
            }
            phase = Selling;
            return true;
        case Selling:
            if (currentBook)
                return true;
            goldAfterSelling = getAvatarGold(avatar);
            loavesLeft = countOf(Loaf);
            phase = Done;
            return false;
        default: return false;
        }
    }, 3000);
    // A run that stops early leaves values at -1, where the check of the gold after selling could
    // hold by itself; this one cannot.
    EXPECT_EQ(phase, Done);
    EXPECT_TRUE(refused);
    EXPECT_EQ(goldAfterBuying, goldBefore - 6);
    EXPECT_EQ(loavesBought, 3);
    EXPECT_EQ(goldAfterSelling, goldBefore);
    EXPECT_EQ(loavesLeft, 0);
}

// With the backpack full, bought goods go onto the toolbelt rather than the ground.
TEST_F(MerchantGame, GoodsThatFitOnlyTheToolbeltGoThere)
{
    SampleTexts texts;
    std::string error;
    ASSERT_TRUE(texts.parseFile(SAMPLE_TEXTS_SOURCE, error)) << error;
    std::filesystem::create_directories(game_.file("static"));
    ASSERT_TRUE(texts.write(game_.path(), error)) << error;

    bool done = false;
    long loavesBefore = -1, loavesAfter = -1, onBelt = -1;
    testsupport::runGameFrames([&](int) {
        if (!ScriptTargets::playerInWorld())
            return true;
        EXPECT_TRUE(ScriptTargets::give(Gold, 30));
        // Fills the pack: loaves are given one at a time until one is refused.
        while (ScriptTargets::give(Loaf, 1)) {
        }
        // Comes after the filling, as the test expects the bought loaf to be the only one on the
        // belt.
        gameViewWorld().setBarElementAvailable(InterfaceBar::Toolbelt);
        loavesBefore = countOf(Loaf);
        JournalBook* book = openMerchantBuyPage(PedlarsList);
        MerchantRow* loaf = book ? rowOf(*book, Loaf) : nullptr;
        if (!loaf)
            return false;
        loaf->amount = 1;
        MerchantPages::settle(*book);
        loavesAfter = countOf(Loaf);
        onBelt = 0;
        // Walks the avatar's direct contents only, without going into containers among them.
        for (Item* item = gameApp->getAvatar()->getFirstContent(); item; item = item->getNextSibling())
            if (item->type() == Loaf && item->getProperty(BeltProperty) != 0)
                ++onBelt;
        done = true;
        return false;
    }, 3000);
    ASSERT_TRUE(done);
    EXPECT_EQ(loavesAfter, loavesBefore + 1);
    EXPECT_EQ(onBelt, 1);
}

} // namespace
