// Quitting: the contents page's Quit entry asks as the book's message, exit_game asks over the
// frozen view and gives it back as it was on "no"; "yes" closes the book and ends the game. The
// credits and quotes sections show their texts.

#include <gtest/gtest.h>

#include "tests/ui/BookDesk.h"
#include "ui/MessageGump.h"
#include "ui/QuitQuestion.h"
#include "tests/support/NullBookHost.h"

namespace {

// The player had mouse-look and avatar control when the question came.
struct ViewHost : NullBookHost {
    ViewHost()
    {
        setViewMode(0);
        setAvatarControlEnabled(true);
    }
    void quitGame() override
    {
        ++quits;
        NullBookHost::quitGame();
    }
    int quits = 0;
};

struct QuitQuestionTest : BookDesk<ViewHost> {
    // The newest question box of the top root.
    MessageGump* question()
    {
        for (Gump* child = root->children.last(); child; child = GumpList::before(child))
            if (auto* box = dynamic_cast<MessageGump*>(child))
                return box;
        return nullptr;
    }
};

TEST_F(QuitQuestionTest, TheQuitEntryAsksAndYesClosesTheBookAndEndsTheGame)
{
    JournalBook* book = openJournal();
    book->openSection(0, 0);
    QuitButton* quit = nullptr;
    for (const auto& element : book->elements())
        if (element->kind() == QuitButton::Kind)
            quit = static_cast<QuitButton*>(element.get());
    ASSERT_NE(quit, nullptr);
    GumpEvent click(GumpEvent::LeftUp, 0, 0, 0, nullptr, nullptr, 0);
    EXPECT_EQ(quit->onClick(&click, 195, 200), 1);
    ASSERT_NE(book->messageBox, nullptr);
    EXPECT_EQ(static_cast<MessageGump*>(book->messageBox)->text(), "Are you sure you want to quit?");
    answer(book->messageBox, false);
    EXPECT_FALSE(book->closeNow);
    EXPECT_EQ(host.quits, 0);
    quit->onClick(&click, 195, 200);
    answer(book->messageBox, true);
    EXPECT_TRUE(book->closeNow);
    EXPECT_EQ(host.quits, 1);
}

TEST_F(QuitQuestionTest, ExitGameFreezesTheViewAndNoGivesItBackAsItWas)
{
    QuitQuestion::exitGame();
    EXPECT_EQ(host.viewMode(), 1);
    EXPECT_TRUE(host.pointerShown());
    EXPECT_FALSE(host.avatarControlEnabled());
    EXPECT_TRUE(host.viewScripted());
    answer(question(), false);
    EXPECT_EQ(host.viewMode(), 0);
    EXPECT_FALSE(host.pointerShown());
    EXPECT_TRUE(host.avatarControlEnabled());
    EXPECT_FALSE(host.viewScripted());
    EXPECT_EQ(host.quits, 0);

    QuitQuestion::exitGame();
    answer(question(), true);
    EXPECT_EQ(host.quits, 1);
}

// The key pressed again while the question is up asks nothing more and keeps the view it froze
// first, so that "no" still gives back the one the player had.
TEST_F(QuitQuestionTest, ExitGameAgainWhileAskingKeepsTheViewToGiveBack)
{
    host.setViewMode(2);
    QuitQuestion::exitGame();
    MessageGump* first = question();
    ASSERT_NE(first, nullptr);
    QuitQuestion::exitGame();
    EXPECT_EQ(question(), first) << "one question at a time";
    answer(first, false);
    EXPECT_EQ(question(), nullptr);
    EXPECT_EQ(host.viewMode(), 2);
    EXPECT_FALSE(host.pointerShown());
    EXPECT_TRUE(host.avatarControlEnabled());
    EXPECT_FALSE(host.viewScripted());
    EXPECT_EQ(host.quits, 0);
}

TEST_F(QuitQuestionTest, CreditsAndQuotesShowTheirTexts)
{
    JournalBook* book = openJournal();
    for (int section : {7, 8}) {
        book->openSection(section, 0);
        EXPECT_EQ(book->hasText, 1);
        EXPECT_GE(book->pageCount, 1);
        EXPECT_FALSE(book->text().empty());
    }
}

} // namespace
