// The spellbook's sections: the spells of each circle's spread and the log of the known ones, the
// ritual pages, the glossary and reagent layouts, and a spell chosen by a click or dragged onto
// the toolbelt.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Gumps/GumpDispatcher.h"
#include "core/CrashBox.h"
#include "npc/NPCRecord.h"
#include "ui/BookHost.h"
#include "ui/BookLabel.h"
#include "ui/BookPlaces.h"
#include "ui/JournalBook.h"
#include "tests/ui/PickModel.h"
#include "ui/RitualEntry.h"
#include "ui/SpellEntry.h"
#include "tests/support/NullBookHost.h"

namespace {

// The toolbelt lies in x 100 to 299, y 400 to 439 of the gump space, with a free cell while free.
struct SpellHost : NullBookHost {
    // The model gets the address of pick, so a test steers what lies under the pointer by
    // rewriting pick, even after the book and its model exist.
    std::unique_ptr<BookModel> createModel(int) override { return std::make_unique<PickModel>(&pick); }
    bool toolbeltFreeAt(int x, int y) override { return free && x >= 100 && x < 300 && y >= 400 && y < 440; }
    bool dropSpellOnToolbelt(int spell, int x, int y) override
    {
        drops.push_back({spell, x, y});
        return true;
    }
    void setPointerType(int type) override { pointers.push_back(type); }
    void readySpell(int spell) override { readied.push_back(spell); }

    BookPick pick;
    bool free = true;
    std::vector<std::vector<int>> drops;
    std::vector<int> pointers;
    std::vector<int> readied;
};

// Opens the real spellbook against a recording host. The known spells live in the global npcTable
// and the host and log sink are global too, so the constructor saves or replaces each and the
// destructor puts them back; otherwise one test's spells would show up in the next.
struct SpellbookPagesTest : ::testing::Test {
    SpellbookPagesTest()
    {
        std::memcpy(saved, npcTable[0].knownSpells, sizeof saved);
        // Starting with no known spells makes a test's learnSpell calls the whole of what the book
        // may show as known.
        std::fill(std::begin(npcTable[0].knownSpells), std::end(npcTable[0].knownSpells), std::uint8_t(0));
        previous = BookHost::install(&host);
        bookPlaces.reset();
        root = new Gump;
        root->rect = Rect{0, 0, 640, 480};
        dispatcher.pushGump(root);
        // The lambda captures this, so the sink must be put back before the fixture and its log
        // string are gone.
        oldSink = setLogSink([this](const char* text) { log += text; });
    }
    ~SpellbookPagesTest() override
    {
        // The order matters: the sink goes first so that closing logs nothing into the fixture,
        // and the host stays installed until the journal and the gumps are gone, since a closing
        // book may still call it.
        setLogSink(oldSink);
        closeJournal();
        dispatcher.removeAllRoots();
        BookHost::install(previous);
        std::memcpy(npcTable[0].knownSpells, saved, sizeof saved);
    }
    // Answers null when the journal does not open, which is why the tests assert on the result
    // before using it.
    JournalBook* open(int section, int page)
    {
        JournalBook* book = openJournal(JournalBook::Spellbook);
        if (book)
            book->openSection(section, page);
        return book;
    }
    // Collects the book's elements of one kind, walking the list from back to front; the expected
    // orders and label indices in the tests rest on that direction. The cast is unchecked, so
    // Entry must be the class that goes with kind.
    template <class Entry>
    std::vector<const Entry*> entries(JournalBook& book, int kind)
    {
        std::vector<const Entry*> found;
        for (auto it = book.elements().rbegin(); it != book.elements().rend(); ++it)
            if ((*it)->kind() == kind)
                found.push_back(static_cast<const Entry*>(it->get()));
        return found;
    }
    // Sets the pick before sending the event, because the book looks up what was hit while it
    // handles it. x and y are gump coordinates, u and v are places on the page; the tests pass -1
    // for all three pick values when the pointer is off the book.
    int mouse(JournalBook& book, std::uint32_t type, int x, int y, int texture, int u, int v)
    {
        host.pick = BookPick{texture, u, v};
        GumpEvent event(type, x, y, 0, nullptr, nullptr, 0);
        return book.onMouse(&event);
    }

    std::uint8_t saved[sizeof NPCRecord::knownSpells] = {};
    SpellHost host;
    BookHost* previous = nullptr;
    GumpDispatcher dispatcher;
    Gump* root = nullptr;
    LogSink oldSink;
    std::string log;
};

} // namespace

TEST_F(SpellbookPagesTest, EachCircleSpreadShowsItsFourSpellsAndLogsTheKnownOnes)
{
    npcTable[0].learnSpell(17);
    npcTable[0].learnSpell(15);
    JournalBook* book = open(1, 6);
    ASSERT_NE(book, nullptr);
    // Two pages for each of the nine spreads: 2 * 9 = 18. Page 6 therefore opens spread 6 / 2 = 3,
    // the number in the log line.
    EXPECT_EQ(book->pageCount, 18);
    EXPECT_NE(log.find("spellbook: spread 3 known 17 15\n"), std::string::npos) << log;

    struct Place {
        int spell, page, top;
        bool known;
    };
    std::vector<Place> spread;
    // The book holds entries for all its spreads at once, not just the open one, so they are
    // narrowed to pages 6 and 7 here.
    for (const SpellEntry* entry : entries<SpellEntry>(*book, SpellEntry::Kind))
        if (entry->page == 6 || entry->page == 7) {
            EXPECT_EQ(entry->rect.left, 27);
            EXPECT_EQ(entry->rect.right, 59);
            spread.push_back({entry->spell, entry->page, entry->rect.top, entry->known != 0});
        }
    // Each row is spell, page, top, known. The left page carries one spell at the bottom, the
    // right page three, 76 apart: 24, 100, 176. Only 17 and 15 were learnt, so 6 and 16 must be
    // there but unknown.
    const std::vector<std::vector<int>> expected = {{17, 6, 176, 1}, {6, 7, 24, 0}, {15, 7, 100, 1}, {16, 7, 176, 0}};
    ASSERT_EQ(spread.size(), expected.size());
    for (std::size_t i = 0; i < spread.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(spread[i].spell, expected[i][0]);
        EXPECT_EQ(spread[i].page, expected[i][1]);
        EXPECT_EQ(spread[i].top, expected[i][2]);
        EXPECT_EQ(spread[i].known, expected[i][3] != 0);
    }

    // All 36 spells once over the nine spreads; a turn logs the next spread.
    std::vector<int> spells;
    for (const SpellEntry* entry : entries<SpellEntry>(*book, SpellEntry::Kind))
        spells.push_back(entry->spell);
    std::sort(spells.begin(), spells.end());
    ASSERT_EQ(spells.size(), 36u);
    for (int n = 0; n < 36; ++n)
        EXPECT_EQ(spells[std::size_t(n)], n + 1);
    book->nextPage();
    EXPECT_NE(log.find("spellbook: spread 4 known none\n"), std::string::npos) << log;
}

TEST_F(SpellbookPagesTest, RitualPagesHoldTheLearntRitualsOnePerPage)
{
    JournalBook* book = open(2, 0);
    ASSERT_NE(book, nullptr);
    // With no ritual learnt the section still opens, but without pages.
    EXPECT_EQ(book->pageCount, 0);
    EXPECT_TRUE(entries<RitualEntry>(*book, RitualEntry::Kind).empty());
    closeJournal();

    // Rituals share the known-spell bits with the spells, and an entry's number is its bit plus
    // 100: bit 38 becomes ritual 138.
    for (int bit : {38, 40, 45})
        npcTable[0].learnSpell(bit);
    book = open(2, 0);
    ASSERT_NE(book, nullptr);
    // Three rituals fill pages 0 to 2, yet the count is 4, which completes the second spread.
    EXPECT_EQ(book->pageCount, 4);
    const auto rituals = entries<RitualEntry>(*book, RitualEntry::Kind);
    ASSERT_EQ(rituals.size(), 3u);
    const int spells[] = {138, 140, 145};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rituals[std::size_t(i)]->spell, spells[i]);
        EXPECT_EQ(rituals[std::size_t(i)]->page, i);
    }
}

TEST_F(SpellbookPagesTest, GlossaryRowsAndReagentTextLayOut)
{
    JournalBook* book = open(3, 0);
    ASSERT_NE(book, nullptr);
    const auto labels = entries<BookLabel>(*book, 1);
    // 26 entries with two labels each. Entry n owns labels 2n and 2n + 1, so entry 14 is labels 28
    // and 29, and with 13 rows to a page it is the second row of page 1.
    ASSERT_EQ(labels.size(), 52u);
    EXPECT_EQ(book->pageCount, 2);
    // Entry 14: page 1, row 1; the syllable in font 10 at x 35, its meaning in font 11 at x 95.
    const BookLabel* syllable = labels[28];
    const BookLabel* meaning = labels[29];
    EXPECT_EQ(syllable->page, 1);
    EXPECT_EQ(syllable->rect.left, 35);
    EXPECT_EQ(syllable->font, 10);
    EXPECT_EQ(meaning->rect.left, 95);
    EXPECT_EQ(meaning->font, 11);
    EXPECT_EQ(syllable->rect.top, meaning->rect.top);

    // Switches the section within the open book, so the glossary's labels and page count have to
    // give way to the text's.
    book->openSection(4, 0);
    EXPECT_EQ(book->hasText, 1);
    EXPECT_GE(book->textPageCount, 1);
    EXPECT_EQ(book->pageCount, book->textPageCount);
    // The literals are split after \x0A because a hex escape takes in every hex digit that
    // follows: joined up, the B of Black would become part of the escape.
    for (const char* name : {"\x0C\x0A" "Black Pearls\x0C\x0B ", "\x0C\x0A" "Spider Silk\x0C\x0B "})
        EXPECT_NE(book->text().find(name), std::string::npos) << name;
    ASSERT_EQ(book->textRegions().size(), 3u);
    EXPECT_TRUE(book->textRegions()[1].isOnPage(0));
    EXPECT_FALSE(book->textRegions()[1].isOnPage(1));
    EXPECT_FALSE(book->textRegions()[2].isOnPage(0));
    EXPECT_TRUE(book->textRegions()[2].isOnPage(1));
}

TEST_F(SpellbookPagesTest, AQuickClickOnAKnownSpellReadiesItAsTheBookClosesAndUnknownOnesCannotBeChosen)
{
    npcTable[0].learnSpell(7);
    JournalBook* book = open(1, 2);
    ASSERT_NE(book, nullptr);
    // Spell 8 (right page, bottom) is unknown: neither chosen nor dragged.
    mouse(*book, GumpEvent::LeftHold, 320, 240, JournalBook::RightPage, 40, 190);
    EXPECT_EQ(book->heldElement, nullptr);
    mouse(*book, GumpEvent::LeftUp, 320, 240, JournalBook::RightPage, 40, 190);
    // -1 stands for no spell chosen.
    EXPECT_EQ(book->spellToReady, -1);
    EXPECT_FALSE(book->closeNow);

    // Spell 7 (right page, middle).
    mouse(*book, GumpEvent::LeftUp, 320, 240, JournalBook::RightPage, 40, 110);
    // No hold came first, so a release alone chooses. v 110 falls in the middle slot, which runs
    // from 100 to 132, while 190 above fell in the bottom one, 176 to 208.
    EXPECT_EQ(book->spellToReady, 7);
    EXPECT_TRUE(book->closeNow);
    // The host has been told by the time onMouse returns; the test does not have to run the
    // dispatcher or close the book.
    EXPECT_EQ(host.readied, std::vector<int>{7});
}

TEST_F(SpellbookPagesTest, ADraggedSpellDroppedOverAFreeBeltCellBecomesASpellItem)
{
    npcTable[0].learnSpell(5);
    JournalBook* book = open(1, 2);
    ASSERT_NE(book, nullptr);
    // Spell 5 lies on the left page at (27, 176) to (59, 208).
    mouse(*book, GumpEvent::LeftHold, 200, 300, JournalBook::LeftPage, 30, 180);
    // The hold only takes up the element; nothing is chosen or dropped until the button is
    // released.
    ASSERT_NE(book->heldElement, nullptr);
    mouse(*book, GumpEvent::Move, 150, 420, -1, -1, -1);
    // Over a free belt cell the drag sets pointer type 2, and the second move must not set it
    // again: the list holds changes, not moves.
    EXPECT_EQ(host.pointers, std::vector<int>{2});
    mouse(*book, GumpEvent::Move, 160, 420, -1, -1, -1);
    EXPECT_EQ(host.pointers, std::vector<int>{2});
    mouse(*book, GumpEvent::LeftUp, 170, 425, -1, -1, -1);
    EXPECT_EQ(host.drops, (std::vector<std::vector<int>>{{5, 170, 425}}));
    // The drop gets the release point, not that of the last move, and the pointer goes back to
    // type 0.
    EXPECT_EQ(host.pointers, (std::vector<int>{2, 0}));
    EXPECT_EQ(book->heldElement, nullptr);
    // A drag must not also count as a click, or the dropped spell would be readied too.
    EXPECT_EQ(book->spellToReady, -1);

    // Released elsewhere, or over a full belt: the drag just ends.
    host.free = false;
    mouse(*book, GumpEvent::LeftHold, 200, 300, JournalBook::LeftPage, 30, 180);
    mouse(*book, GumpEvent::Move, 150, 420, -1, -1, -1);
    mouse(*book, GumpEvent::LeftUp, 150, 420, -1, -1, -1);
    // Still the one drop from the first half of the test.
    EXPECT_EQ(host.drops.size(), 1u);
    EXPECT_EQ(book->heldElement, nullptr);
}
