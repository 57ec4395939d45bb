// What a journal book relies on of its model, checked on the journal's model the game's host shows
// in a running game and on the tests' still stand-in: a shown book is picked at a page texel by
// the texture number the material was loaded with, whatever page it shows; a point off the screen
// picks nothing; the journal animates.

#include <memory>

#include <gtest/gtest.h>

#include "tests/support/Contract.h"
#include "tests/support/NullBookModel.h"
#include "tests/tools/ContractGame.h"
#include "ui/BookHost.h"
#include "ui/BookModel.h"
#include "ui/ElementBookModel.h"
#include "ui/JournalBook.h"

namespace bookmodelcontract {

using contract::Promise;

// A point of the screen where the model is hit, searched on an 8-pixel grid.
bool findHit(BookModel& model, int& x, int& y, BookPick& hit)
{
    for (y = 0; y < 768; y += 8)
        for (x = 0; x < 1024; x += 8)
            if (model.pick(x, y, hit))
                return true;
    return false;
}

const Promise<BookModel> promises[] = {
    {"AShownBookIsPickedAtAPageTexel", "it stands for a book that shows nothing: every pick misses",
     [](BookModel& model) {
         int x = 0, y = 0;
         BookPick hit;
         ASSERT_TRUE(findHit(model, x, y, hit));
         EXPECT_GE(hit.texture, 0);
         EXPECT_GE(hit.u, 0);
         EXPECT_LE(hit.u, 256);
         EXPECT_GE(hit.v, 0);
         EXPECT_LE(hit.v, 256);
     }},
    {"APointOffTheScreenPicksNothing", nullptr,
     [](BookModel& model) {
         BookPick hit;
         EXPECT_FALSE(model.pick(-10000, -10000, hit));
     }},
    {"APageShowingAnotherTextureIsPickedByItsLoadedNumber", "it stands for a book that shows nothing",
     [](BookModel& model) {
         int x = 0, y = 0;
         BookPick hit;
         ASSERT_TRUE(findHit(model, x, y, hit));
         const int loaded = hit.texture;
         model.replaceTexture(loaded, 9000);
         BookPick replaced;
         ASSERT_TRUE(model.pick(x, y, replaced));
         EXPECT_EQ(replaced.texture, loaded);
         model.restoreTexture(9000);
         BookPick restored;
         ASSERT_TRUE(model.pick(x, y, restored));
         EXPECT_EQ(restored.texture, loaded);
     }},
    {"TheJournalAnimates", "it stands for a still book: tests that turn pages animated give their own model",
     [](BookModel& model) { EXPECT_TRUE(model.hasAnimation()); }},
};

class BookModelContract : public ::testing::TestWithParam<contract::Case<BookModel>> {};

TEST_P(BookModelContract, Holds)
{
    contract::runCase(GetParam(), [](contract::Side side, const contract::Promise<BookModel>::Check& check) {
        if (side == contract::Side::StandIn) {
            NullBookModel standIn;
            check(standIn);
            return;
        }
        testsupport::runContractGame([&] {
            std::unique_ptr<BookModel> journal = BookHost::current().createModel(JournalBook::BookMode);
            ASSERT_NE(journal, nullptr);
            EXPECT_NE(dynamic_cast<ElementBookModel*>(journal.get()), nullptr);
            check(*journal);
            BookHost::current().removeModel(journal.get());
        });
    });
}

INSTANTIATE_TEST_SUITE_P(Promises, BookModelContract, ::testing::ValuesIn(contract::cases(promises)),
                         contract::CaseName());

} // namespace bookmodelcontract
