// Book texts on pages (books, scrolls and notes) and the diary: its entries, headings and the
// notes section.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Gumps/BookArchive.h"
#include "Gumps/GumpDispatcher.h"
#include "core/GameState.h"
#include "talk/ConversationLine.h"
#include "tests/Gumps/TestFonts.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/TempDir.h"
#include "ui/BookHost.h"
#include "ui/BookLabel.h"
#include "ui/BookTextBlock.h"
#include "ui/BookPlaces.h"
#include "ui/BookTextPages.h"
#include "ui/DiaryNotes.h"
#include "ui/JournalBook.h"
#include "tests/support/NullBookHost.h"

namespace {

// Lowest byte first: 258 becomes the bytes 02 01 00 00.
std::string u32(std::uint32_t v)
{
    return std::string{char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)};
}

// An archive entry as the book reader expects it: three words, the last being the text's length in
// bytes, then the text with no ending zero.
std::string entryOf(const std::string& text)
{
    return u32(4) + u32(0) + u32(std::uint32_t(text.size())) + text;
}

// The day counts from 0, so day 0 is headed "Day 1".
struct ClockHost : NullBookHost {
    int gameDay() const override { return day; }
    int currentMap() const override { return map; }
    int day = 0;
    int map = 3;
};

// Points the data folder at a temporary one, so the diary and the book archive of a test are its
// own. The remembered places are reset on both sides, as they hold the last diary day and the
// journal's last section and would carry over into the next test.
struct BookTextsTest : ::testing::Test {
    BookTextsTest()
    {
        previousHost = BookHost::install(&host);
        previousFolder = dataFolder;
        dataFolder = folder.path();
        std::filesystem::create_directories(folder.file("savegame"));
        bookPlaces.reset();
        root = new Gump;
        root->rect = Rect{0, 0, 640, 480};
        dispatcher.pushGump(root);
    }
    ~BookTextsTest() override
    {
        // The book goes before its root gump, and the archive is closed before the temporary
        // folder, a member, is removed after this body.
        closeJournal();
        dispatcher.removeAllRoots();
        BookArchive::close();
        dataFolder = previousFolder;
        BookHost::install(previousHost);
        bookPlaces.reset();
    }
    std::string diary() const
    {
        // Read as binary so that line ends compare byte for byte. With no diary written yet the
        // result is an empty string.
        std::ifstream in(folder.file("savegame/diary.txt"), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void archive(const std::vector<std::string>& texts)
    {
        // Texts are stored in the order given, the first at index 0. The method returns void
        // because the ASSERT macros need that.
        testsupport::ArchiveWriter writer(int(texts.size()));
        for (std::size_t i = 0; i < texts.size(); ++i)
            writer.entry(int(i), entryOf(texts[i]));
        ASSERT_TRUE(writer.writeTo(folder.file("books-en.flx")));
        ASSERT_TRUE(BookArchive::open(folder.file("books-en.flx")));
    }

    testfonts::Installed fonts;
    testsupport::TempDir folder;
    ClockHost host;
    BookHost* previousHost = nullptr;
    std::string previousFolder;
    GumpDispatcher dispatcher;
    Gump* root = nullptr;
};

TEST_F(BookTextsTest, DiaryEntriesTakeHeadingsOnlyWhenTheDayChanges)
{
    DiaryNotes::updated = false;
    // The last diary day is -1 after the reset, so even day 0 counts as a change and gets its
    // heading.
    appendDiaryEntry("Met the smith.", false);
    EXPECT_TRUE(DiaryNotes::updated);
    EXPECT_EQ(diary(), "Day 1: Met the smith.\n");
    // A conversation's journal entry: its line's displayed text.
    appendDiaryLine(ConversationLine("Bought a sword.\n", nullptr, 0, 0), false);
    // Months have 28 days: 30 is one month and 2 days, which reads as month 2, day 3.
    host.day = 30;
    appendDiaryEntry("Later.", false);
    EXPECT_EQ(diary(), std::string("Day 1: Met the smith.\n") + DiaryNotes::Separator + "Bought a sword.\n" +
                           DiaryNotes::Separator + "Month 2, Day 3: Later.\n");
    EXPECT_EQ(bookPlaces.diaryDay, 30);

    // A real-date heading stores day 0: a later real-date entry and a day-0 entry get none.
    std::remove(folder.file("savegame/diary.txt").c_str());
    appendDiaryEntry("A note.", true);
    const std::string first = diary();
    EXPECT_NE(first.find(": A note.\n"), std::string::npos);
    // rfind from position 0 can only match at the very start, so this says that the text does not
    // begin with a game day.
    EXPECT_NE(first.rfind("Day", 0), 0u);
    // Equal to the 0 stored by the real-date heading, so the entry follows the separator without
    // one.
    host.day = 0;
    appendDiaryEntry("Same day.", false);
    EXPECT_EQ(diary(), first + DiaryNotes::Separator + "Same day.\n");

    EXPECT_EQ(DiaryNotes::dayHeading(27), "Day 28: ");
    EXPECT_EQ(DiaryNotes::dayHeading(28), "Month 2, Day 1: ");
}

TEST_F(BookTextsTest, TheNotesSectionShowsTheDiaryOrItsTitle)
{
    JournalBook* book = openJournal();
    ASSERT_NE(book, nullptr);
    // With no diary file yet the section falls back to its title, and that still counts as text.
    book->openSection(3, 0);
    EXPECT_EQ(book->text(), "Journal Notes");
    EXPECT_EQ(book->hasText, 1);
    closeJournal();
    appendDiaryEntry("Met the smith.", false);
    book = openJournal();
    // The place comes from bookPlaces, which outlives the closed book; no section is opened here.
    EXPECT_EQ(book->section, 3) << "the journal reopens at the notes";
    EXPECT_EQ(book->text(), "Day 1: Met the smith.\n");
    EXPECT_EQ(book->pageCount, 1);
    EXPECT_EQ(book->textPageCount, 1);
}

TEST_F(BookTextsTest, BooksScrollsAndNotesLayOutTheirTexts)
{
    archive({"A`pB", "One line", "One\nTwo\n", "1\n2\n3\n4"});
    // A book of two pages: the page break.
    JournalBook* book = openJournal(2, JournalBook::BookMode);
    ASSERT_NE(book, nullptr);
    // The archive's `p arrives as the single character 0x0B, which starts a new page. The literal
    // is split because B would otherwise be read as another hex digit.
    EXPECT_EQ(book->text(), "A\x0B" "B");
    EXPECT_EQ(book->pageCount, 2);
    ASSERT_EQ(book->textRegions().size(), 1u);
    EXPECT_EQ(book->textRegions()[0].left, 45);
    EXPECT_EQ(book->layout().pen.font, 11);
    closeJournal();

    // Notes: one line from 76 - 6.5, two lines keep 63 (a final line feed is not a line), four from 50.
    struct Note {
        int text;
        int top;
    };
    // A note's number is one more than its index in the archive, so 2 is "One line". Each line
    // raises the top by 6.5 from 76: one gives 69.5, cut to 69, two give 63 and four give 50.
    for (const Note& note : {Note{2, 69}, Note{3, 63}, Note{4, 50}}) {
        SCOPED_TRACE(note.text);
        book = BookTextPages::openSmallPage(note.text);
        ASSERT_NE(book, nullptr);
        EXPECT_EQ(currentBook, book);
        EXPECT_EQ(book->mode, JournalBook::SmallPageMode);
        EXPECT_EQ(book->textRegions()[0].top, note.top);
        closeJournal();
    }
    // Notes went to the diary, under the real date on map 14.
    EXPECT_NE(diary().find("Day 1: One line\n"), std::string::npos);
    // From here on notes are dated by the real date, which leaves 0 as the stored day.
    host.map = 14;
    JournalBook* note = BookTextPages::openSmallPage(2);
    EXPECT_EQ(bookPlaces.diaryDay, 0);
    // The search begins at 1 to pass over the heading that opens the file, so a second "Day 1: "
    // further on would be found.
    EXPECT_EQ(diary().find("Day 1: ", 1), std::string::npos);
    // A note given while one is open goes to the diary and leaves the open one current.
    EXPECT_EQ(BookTextPages::openSmallPage(4), note);
    EXPECT_EQ(currentBook, note);
    EXPECT_NE(diary().find("1\n2\n3\n4"), std::string::npos);
    closeJournal();
}

TEST_F(BookTextsTest, JournalSectionsShowVitalsHistoryAndBestiary)
{
    archive({"Long ago`pand then", "Wolves"});
    JournalBook* book = openJournal();
    ASSERT_NE(book, nullptr);
    book->openSection(1, 0);
    // A result of 0 means that the text starts with this string.
    EXPECT_EQ(book->text().rfind("\x0C\x0C\t\tVitals\n", 0), 0u);
    EXPECT_EQ(book->pageCount, 2) << "the skills start on the right page";
    book->openSection(2, 0);
    // The history is the archive's entry 0 and the bestiary its entry 1.
    EXPECT_EQ(book->text(), "Long ago\x0B" "and then");
    EXPECT_EQ(book->pageCount, 2);
    book->openSection(4, 0);
    EXPECT_EQ(book->text(), "Wolves");
    EXPECT_EQ(book->hasText, 1);
    // The bestiary's title: a drop capital in font 17 and the rest of the title beside it.
    const BookLabel* capital = nullptr;
    const BookTextBlock* rest = nullptr;
    // The casts below are unchecked, so kind() has to be tested first: 1 is a label, 16 a text
    // block. Of several elements of one kind the last is kept.
    for (const auto& element : book->elements()) {
        if (element->kind() == 1)
            capital = static_cast<const BookLabel*>(element.get());
        else if (element->kind() == 16)
            rest = static_cast<const BookTextBlock*>(element.get());
    }
    ASSERT_NE(capital, nullptr);
    // 0x0C is followed by the font number, 0x11 being 17. The literal is split so that B does not
    // join the hex digits.
    EXPECT_EQ(capital->text, "\x0C\x11" "B");
    EXPECT_EQ(capital->rect.left, 40);
    EXPECT_EQ(capital->rect.bottom, 168);
    EXPECT_EQ(capital->page, 0);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->text, "estiary of Esterwold");
    EXPECT_EQ(rest->font, 12);
    // The rest begins 50 to the right of the capital and without its B; the capital's bottom at
    // 168 falls between the block's top and bottom.
    EXPECT_EQ(rest->rect.left, 90);
    EXPECT_EQ(rest->rect.top, 150);
    EXPECT_EQ(rest->rect.right, 230);
    EXPECT_EQ(rest->rect.bottom, 182);
}

} // namespace
