// The journal book's state: which input turns, opens a section or closes, the animation events
// that finish a turn or the closing, turn speeds, the place a book reopens at, and what closing
// hands back to the game.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Gumps/GumpDispatcher.h"
#include "ui/BookElement.h"
#include "ui/BookHost.h"
#include "ui/BookPlaces.h"
#include "ui/JournalBook.h"
#include "ui/SavePages.h"
#include "ui/SpellEntry.h"
#include "npc/NPCRecord.h"
#include "tests/support/NullBookHost.h"
#include "tests/support/NullBookModel.h"

namespace {

// One call of playAnimation as the fake model saw it. The log lives in the host, so it can still
// be read once the book and its model are gone.
struct Played {
    int animation;
    float speed;
};

// Stands in for the book's model. A test puts the answer to the next pick into next, and the
// pointer position given to pick plays no part in it.
struct FakeModel : NullBookModel {
    FakeModel(bool animated, std::vector<Played>* log) : animated(animated), played(log) {}
    void replaceTexture(int, int) override {}
    void restoreTexture(int) override {}
    bool pick(int, int, BookPick& hit) override
    {
        // The hit is written even on a miss. A negative texture makes the pick fail, which is how
        // a click beside the book is played.
        hit = next;
        return next.texture >= 0;
    }
    bool hasAnimation() const override { return animated; }
    void playAnimation(int animation, float speed) override { played->push_back({animation, speed}); }
    bool animated;
    std::vector<Played>* played;
    BookPick next;
};

// Keeps each setting the book takes over as a plain field, and each request it makes as the last
// value given, so a test can compare them before, during and after a book is open.
struct FakeHost : NullBookHost {
    std::unique_ptr<BookModel> createModel(int) override
    {
        // The book owns the model it gets. The host keeps a bare pointer so that tests can set the
        // next pick, and drops it in removeModel.
        auto made = std::make_unique<FakeModel>(animated, &played);
        model = made.get();
        return made;
    }
    void removeModel(BookModel*) override { model = nullptr; }
    const char* commandForKey(const GumpEvent& event) override
    {
        // An unbound key gives null. Escape (27) has no binding here, so a book that closes on it
        // does so without a command.
        const auto found = bindings.find(event.key);
        return found == bindings.end() ? nullptr : found->second.c_str();
    }
    float fieldOfView() const override { return fov; }
    void setFieldOfView(float degrees) override { fov = degrees; }
    int viewMode() const override { return mode; }
    void setViewMode(int m) override { mode = m; }
    bool avatarControlEnabled() const override { return control; }
    void setAvatarControlEnabled(bool on) override { control = on; }
    void showPointer(bool shown) override { pointer = shown; }
    void requestLoad(int slot) override { loaded = slot; }
    void save(int slot, const char* label) override
    {
        saved = slot;
        savedLabel = label;
        // Taken at the moment of the save, which shows whether the view had been given back by
        // then: 75 is the game's value, 60 the open book's.
        savedFov = fov;
    }
    void readySpell(int spell) override { readied = spell; }

    bool animated = true;
    FakeModel* model = nullptr;
    std::vector<Played> played;
    std::map<int, std::string> bindings{{'J', "open_journal"}, {'K', "open_spellbook"}, {0x66, "book_next_page"},
                                        {0x64, "book_previous_page"}, {'L', "journal_load"}};
    float fov = 75.0f;
    int mode = 0;
    bool control = true;
    bool pointer = false;
    // -1 means that no request has come, for this field and for saved and readied alike.
    int loaded = -1;
    int saved = -1;
    std::string savedLabel;
    float savedFov = 0.0f;
    int readied = -1;
};

struct JournalBookTest : ::testing::Test {
    JournalBookTest()
    {
        // The NPC table is global and one test teaches entry 0 a spell, so its known spells are
        // copied here and put back in the destructor.
        std::memcpy(knownSpells, npcTable[0].knownSpells, sizeof knownSpells);
        previous = BookHost::install(&host);
        // Remembered places are global too. One left by an earlier test would decide where the
        // first book of this test opens.
        bookPlaces.reset();
        root = new Gump;
        root->rect = Rect{0, 0, 640, 480};
        root->surface.mode = 0;
        dispatcher.pushGump(root);
    }
    ~JournalBookTest() override
    {
        // Closing comes first because it still calls the host and needs the root. The host is a
        // member of this fixture, so the earlier one must be installed again before the members
        // are destroyed.
        closeJournal();
        dispatcher.removeAllRoots();
        BookHost::install(previous);
        bookPlaces.reset();
        std::memcpy(npcTable[0].knownSpells, knownSpells, sizeof knownSpells);
    }
    // Only one book can be open at a time, so an earlier one must be closed before this is called.
    // A failed opening is reported but still returns null.
    JournalBook* open(int kind = JournalBook::Journal, int mode = JournalBook::BookMode)
    {
        JournalBook* book = openJournal(kind, mode);
        EXPECT_NE(book, nullptr);
        return book;
    }
    static GumpEvent key(int code, std::uint32_t extra = 0)
    {
        GumpEvent event(GumpEvent::Key, 0, 0, code, nullptr, nullptr, 0);
        event.modifiers = GumpEvent::Press | extra;
        return event;
    }
    // The position is the same for every event, since the fake model answers with its prepared
    // pick wherever the pointer is.
    static GumpEvent mouse(std::uint32_t type)
    {
        return GumpEvent(type, 320, 240, 0, nullptr, nullptr, 0);
    }
    // Gives 0 when nothing has been played since the log was cleared, which the case table uses
    // for "no animation".
    int lastAnimation() const { return host.played.empty() ? 0 : host.played.back().animation; }
    // A left click on the open book where the model is hit.
    void click(BookPick hit)
    {
        // The pick has to be in place before onMouse runs, because the book asks the model during
        // that call. A book must be open, or both pointers used here are null.
        host.model->next = hit;
        GumpEvent event = mouse(GumpEvent::LeftUp);
        currentBook->onMouse(&event);
    }

    std::uint8_t knownSpells[sizeof NPCRecord::knownSpells] = {};
    FakeHost host;
    BookHost* previous = nullptr;
    GumpDispatcher dispatcher;
    Gump* root = nullptr;
};

// Each case opens a book, puts it at a section and page, feeds it one input and compares where it
// stands and what it last played.
TEST_F(JournalBookTest, InputTurnsOpensSectionsOrCloses)
{
    enum Input { Click, RightClick, Escape, KeyJ, KeyK, KeyNext, KeyPrevious, KeyLoad };
    struct Case {
        const char* what;
        int kind;
        int section, page;
        // A key turn to the next spread is under way (the book is busy) when the input comes.
        bool midTurn;
        Input input;
        BookPick hit;
        // wantTurning is 1 for a turn forward, -1 for a turn back and 0 for none. wantAnimation is
        // 502, 503 or 501 for forward, back and closing.
        int wantSection, wantPage, wantTurning, wantAnimation;
    };
    // A hit is a texture and a point on it: 3715 is the right page and 3699 the left. At (230, 10)
    // the right page turns, at (230, 40) it doesn't. The busy cases expect what the first turn
    // left behind: from section 0 that is section 1, where a second turn would have given 2.
    const Case cases[] = {
        {"right corner turns forward", 0, 0, 0, false, Click, {3715, 230, 10}, 1, 0, 1, 502},
        {"corner at 256 still turns", 0, 0, 0, false, Click, {3715, 256, 0}, 1, 0, 1, 502},
        {"right page below the corner", 0, 0, 0, false, Click, {3715, 230, 40}, 0, 0, 0, 0},
        {"left corner turns back to the last spread", 0, 2, 0, false, Click, {3699, 5, 5}, 1, 0, -1, 503},
        {"left corner of the first spread", 0, 0, 0, false, Click, {3699, 5, 5}, 0, 0, 0, 0},
        {"right corner of the last section", 0, 8, 0, false, Click, {3715, 230, 10}, 8, 0, 0, 0},
        {"contents tab", 0, 4, 0, false, Click, {5422, 100, 100}, 0, 0, 0, 0},
        {"beside the book closes", 0, 3, 0, false, Click, {-1, -1, -1}, 3, 0, 0, 501},
        {"right click closes", 0, 3, 0, false, RightClick, {}, 3, 0, 0, 501},
        {"Escape closes", 0, 3, 0, false, Escape, {}, 3, 0, 0, 501},
        {"open_journal closes the journal", 0, 3, 0, false, KeyJ, {}, 3, 0, 0, 501},
        {"open_spellbook leaves the journal", 0, 3, 0, false, KeyK, {}, 3, 0, 0, 0},
        {"open_journal leaves the spellbook", 1, 3, 0, false, KeyJ, {}, 3, 0, 0, 0},
        {"open_spellbook closes the spellbook", 1, 3, 0, false, KeyK, {}, 3, 0, 0, 501},
        {"next page key", 0, 3, 0, false, KeyNext, {}, 4, 0, 1, 502},
        {"previous page key", 0, 3, 0, false, KeyPrevious, {}, 2, 0, -1, 503},
        {"journal_load", 0, 3, 0, false, KeyLoad, {}, 6, 2, 0, 0},
        {"journal_load is no spellbook command", 1, 3, 0, false, KeyLoad, {}, 3, 0, 0, 0},
        {"busy: the corner is ignored", 0, 0, 0, true, Click, {3715, 230, 10}, 1, 0, 1, 502},
        {"busy: Escape is ignored", 0, 0, 0, true, Escape, {}, 1, 0, 1, 502},
        {"busy: key commands are ignored", 0, 0, 0, true, KeyNext, {}, 1, 0, 1, 502},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this a case that plays nothing would read the animation of the case before it.
        // Opening the book and going to its section must add nothing to the log either.
        host.played.clear();
        JournalBook* book = open(c.kind);
        // Needed even for section 0, because closing the previous case's book has left a
        // remembered place at which this one opens.
        book->openSection(c.section, c.page);
        if (c.midTurn) {
            GumpEvent next = key(0x66);
            book->onKey(&next);
            ASSERT_EQ(book->busy, 1);
        }
        // In the busy cases the last animation is 502 whether or not a second turn starts, so only
        // the length of the log can tell the two apart.
        const std::size_t playedBefore = host.played.size();
        host.model->next = c.hit;
        GumpEvent event;
        switch (c.input) {
        case Click: event = mouse(GumpEvent::LeftUp); break;
        case RightClick: event = mouse(GumpEvent::RightUp); break;
        case Escape: event = key(27); break;
        case KeyJ: event = key('J'); break;
        case KeyK: event = key('K'); break;
        case KeyNext: event = key(0x66); break;
        case KeyPrevious: event = key(0x64); break;
        case KeyLoad: event = key('L'); break;
        }
        // The handlers answer 1 in every case, also when the book ignores the input, so nothing
        // passes through to what lies behind it.
        if (c.input == Click || c.input == RightClick)
            EXPECT_EQ(book->onMouse(&event), 1);
        else
            EXPECT_EQ(book->onKey(&event), 1);
        EXPECT_EQ(book->section, c.wantSection);
        EXPECT_EQ(book->leftPage, c.wantPage);
        EXPECT_EQ(book->turning, c.wantTurning);
        EXPECT_EQ(lastAnimation(), c.wantAnimation);
        if (c.midTurn)
            EXPECT_EQ(host.played.size(), playedBefore) << "the busy book played an animation";
        // With an animated model, closing only starts animation 501. closeNow stays false until
        // the end of that animation is reported, which never happens in this test.
        EXPECT_FALSE(book->closeNow);
        // Closes at once, whether a turn or the closing animation is still under way, and leaves
        // room for the next case's book.
        closeJournal();
        EXPECT_EQ(currentBook, nullptr);
    }
}

// Takes ten turns through all their steps: the key starts the turn, the flip event makes the pages
// stale, the completion event ends the turning, and two further calls clear what is left of it.
TEST_F(JournalBookTest, TurnEventsFinishTheTurnAndSpeedsRiseToThree)
{
    JournalBook* book = open();
    const GumpEvent next = key(0x66);
    std::vector<float> speeds;
    // Forward and back in turn, so the book never runs out of pages.
    for (int i = 0; i < 10; ++i) {
        const bool forward = i % 2 == 0;
        const int animation = forward ? JournalBook::TurnForward : JournalBook::TurnBack;
        GumpEvent event = forward ? next : key(0x64);
        book->onKey(&event);
        ASSERT_EQ(book->turning, forward ? 1 : -1);
        ASSERT_EQ(book->busy, 1);
        // A click while the leaf turns is swallowed.
        book->renderPages();
        ASSERT_EQ(book->pagesRendered, 1);
        GumpEvent click = mouse(GumpEvent::LeftUp);
        EXPECT_EQ(book->onMouse(&click), 1);
        book->onAnimationEvent(animation, JournalBook::LeafFlipped);
        EXPECT_EQ(book->flipped, 1);
        EXPECT_EQ(book->pagesRendered, 0);
        book->onAnimationEvent(animation, JournalBook::TurnComplete);
        EXPECT_EQ(book->turning, 0);
        EXPECT_EQ(book->stopTurnPending, 1);
        // Called for its side effect: it takes back the pending stop that TurnComplete left. The
        // answer is not used.
        book->needsRedraw();
        EXPECT_EQ(book->stopTurnPending, 0);
        // The next round depends on this, since a book that is still busy would ignore its key.
        book->clearTurnState();
        EXPECT_EQ(book->busy, 0);
        speeds.push_back(host.played.back().speed);
    }
    // Turn i plays at 1 + 0.25 * i up to 3: the ninth turn reaches 3.0 and the tenth stays there.
    // Quarters are exact in a float, so comparing with == is sound.
    EXPECT_EQ(speeds, (std::vector<float>{1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.25f, 2.5f, 2.75f, 3.0f, 3.0f}));
    EXPECT_EQ(book->section, 0);

    closeJournal();
    book = open();
    // The log is emptied so that the reopened book's turn is its only entry. Its speed is 1 again,
    // so the rise does not carry over from one book to the next.
    host.played.clear();
    GumpEvent event = next;
    book->onKey(&event);
    ASSERT_EQ(host.played.size(), 1u);
    EXPECT_EQ(host.played[0].speed, 1.0f);
}

// Opens the journal three times and leaves it through a spell, a load button and a save button,
// checking at each step what the host has been told so far.
TEST_F(JournalBookTest, ClosingRemembersThePlaceAndGivesTheViewBack)
{
    JournalBook* book = open();
    EXPECT_EQ(currentBook, book);
    EXPECT_EQ(Gump::grabbingGump(), book);
    EXPECT_EQ(host.fov, 60.0f);
    EXPECT_EQ(host.mode, 1);
    EXPECT_TRUE(host.pointer);
    EXPECT_FALSE(host.control);
    // A second opener does nothing while the book is open.
    EXPECT_EQ(openJournal(JournalBook::Spellbook), nullptr);

    // A known spell chosen on the page closes the book, which readies it once closed.
    book->openSection(4, 0);
    npcTable[0].learnSpell(12);
    book->addElement(std::make_unique<SpellEntry>(book, 0, 27, 176, 12));
    click(BookPick{JournalBook::LeftPage, 40, 190});
    EXPECT_EQ(lastAnimation(), JournalBook::CloseAnimation);
    // The closing animation is still running, so there is nothing to finish yet. The end event
    // below readies the spell, and only the next call removes the book.
    EXPECT_FALSE(closeFinishedBook());
    book->onAnimationEvent(JournalBook::CloseAnimation, JournalBook::AnimationEnded);
    EXPECT_EQ(host.readied, 12);
    EXPECT_TRUE(closeFinishedBook());
    EXPECT_EQ(currentBook, nullptr);
    EXPECT_EQ(Gump::grabbingGump(), nullptr);
    EXPECT_EQ(host.fov, 75.0f);
    EXPECT_EQ(host.mode, 0);
    EXPECT_FALSE(host.pointer);
    EXPECT_TRUE(host.control);
    EXPECT_EQ(bookPlaces.rememberedSection[0], 4);

    // A load button pressed on the page: the slot is loaded once the book has closed.
    book = open();
    EXPECT_EQ(book->section, 4);
    EXPECT_EQ(book->leftPage, 0);
    book->addElement(std::make_unique<SaveLoadButton>(book, 0, Rect{194, 152, 232, 189}, 7, true, false, nullptr));
    // The point (200, 160) lies inside the button's rectangle, 194 to 232 across and 152 to 189
    // down. The press alone must not reach the host, so loaded is still -1 before closeJournal.
    click(BookPick{JournalBook::LeftPage, 200, 160});
    EXPECT_EQ(host.loaded, -1);
    closeJournal();
    EXPECT_EQ(host.loaded, 7);
    EXPECT_EQ(host.saved, -1);

    // A save button of a new slot with its label: saved under it once the book has closed.
    book = open();
    std::string label = "by the lake";
    // The button gets the label by address, so the string has to live until the book has closed.
    book->addElement(std::make_unique<SaveLoadButton>(book, 0, Rect{18, 152, 64, 189}, 13, false, true, &label));
    click(BookPick{JournalBook::LeftPage, 20, 160});
    EXPECT_EQ(host.saved, -1);
    closeJournal();
    EXPECT_EQ(host.saved, 13);
    EXPECT_EQ(host.savedLabel, "by the lake");
    // The save holds the game's field of view, not the book's.
    EXPECT_EQ(host.savedFov, 75.0f);
}

// Books opened from items beyond the remembered table are not remembered, and reopen at page 0.
TEST_F(JournalBookTest, BooksPastThePlacesTableAreNotRemembered)
{
    // The last kind inside the table, the first one past it and one far beyond. Only the first
    // comes back at page 4.
    for (int kind : {BookPlaces::bookKinds - 1, BookPlaces::bookKinds, 70000}) {
        SCOPED_TRACE(kind);
        JournalBook* book = open(kind);
        EXPECT_EQ(book->leftPage, 0);
        book->openSection(book->section, 4);
        closeJournal();
        const int expected = kind < BookPlaces::bookKinds ? 4 : 0;
        book = open(kind);
        EXPECT_EQ(book->leftPage, expected);
        closeJournal();
    }
}

// A book without an animation controller finishes a key turn at once; the mouse keeps working.
TEST_F(JournalBookTest, AKeyTurnWithoutAnimationEndsAtOnce)
{
    // Must be set before the book is opened, because the flag is copied into the model when that
    // is created.
    host.animated = false;
    JournalBook* book = open();
    GumpEvent event = key(0x66);
    book->onKey(&event);
    EXPECT_EQ(book->section, 1);
    EXPECT_EQ(book->turning, 0);
    EXPECT_EQ(book->busy, 0);
    EXPECT_TRUE(host.played.empty());
    host.model->next = BookPick{3715, 240, 4};
    GumpEvent click = mouse(GumpEvent::LeftUp);
    book->onMouse(&click);
    // This second turn would have been ignored had the key turn left the book busy.
    EXPECT_EQ(book->section, 2);
    // Without the close animation the book closes at the next tick.
    GumpEvent escape = key(27);
    book->onKey(&escape);
    EXPECT_TRUE(book->closeNow);
    EXPECT_TRUE(closeFinishedBook());
    EXPECT_EQ(currentBook, nullptr);
}

// Scrolls and notes close on any left click.
TEST_F(JournalBookTest, ScrollsAndNotesCloseOnAnyClick)
{
    // The host is animated here, yet closeNow is set by the click itself, so these two modes wait
    // for no closing animation. The pick is left at its default.
    for (int mode : {JournalBook::ScrollMode, JournalBook::SmallPageMode}) {
        JournalBook* book = open(5, mode);
        EXPECT_EQ(book->pageCount, 1);
        GumpEvent click = mouse(GumpEvent::LeftUp);
        book->onMouse(&click);
        EXPECT_TRUE(book->closeNow);
        EXPECT_TRUE(closeFinishedBook());
    }
}

} // namespace
