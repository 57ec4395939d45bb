#pragma once
// The one gump through which every book is read and used: the journal, the spellbook, readable
// books, scrolls, notes and merchant lists. It shows a 3D book model before a still of the world
// and draws its pages as textures of that model; while open it holds the input grab, so the world
// is frozen and the book steps its own animation and sound. At most one is open: currentBook.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Gumps/Gump.h"
#include "Gumps/TextLayout.h"
#include "Gumps/TextRegion.h"
#include "ui/BookModel.h"
#include "ui/BookOptions.h"
#include "world/ItemHandle.h"

class BookElement;
class Canvas;
class Item;

class JournalBook : public Gump {
public:
    static constexpr std::uint32_t Kind = 18;

    // bookKind: 0 the journal, 1 the spellbook, n >= 2 book text (or merchant list) n - 1.
    enum BookKind : int { Journal = 0, Spellbook = 1 };
    // Display modes.
    enum Mode : int { BookMode = 0, ScrollMode = 1, BuyMode = 2, SellMode = 3, SmallPageMode = 4 };
    // Animations of the book model.
    static constexpr int IdleAnimation = 627;
    static constexpr int CloseAnimation = 501;
    static constexpr int TurnForward = 502;
    static constexpr int TurnBack = 503;
    // Animation event codes: the leaf passes the middle, the turn is complete, the clip has ended.
    static constexpr int LeafFlipped = 1;
    static constexpr int TurnComplete = 2;
    static constexpr int AnimationEnded = 255;
    // Callback entries of the book's animation requests: the markers' events, and the end of an
    // animation the book started. Filled by registerAnimationCallbacks.
    static constexpr int AnimationEventCallback = 22;
    static constexpr int AnimationDoneCallback = 23;
    static void registerAnimationCallbacks();
    // Loaded texture numbers of the model's materials.
    static constexpr int LeftPage = 3699;
    static constexpr int RightPage = 3715;
    static constexpr int LeafBack = 3773;
    static constexpr int LeafFront = 3777;
    static constexpr int SinglePage = 6860;
    static constexpr int SmallPage = 7472;
    static constexpr int ContentsTab = 5422;
    static constexpr int MerchantButton = 6861;
    static constexpr float MaxTurnSpeed = 3.0f;

    // Opens on the parent's area (normally the top root), takes the input grab and reopens where
    // the book was left. The caller makes it currentBook.
    JournalBook(Gump* parent, int bookKind, int mode);
    ~JournalBook() override;

    int onMouse(GumpEvent* event) override;
    int onKey(GumpEvent* event) override;
    int onChar(GumpEvent* event) override;
    // Draws the icon of a spell being dragged at the pointer; the pages are the model's textures.
    void draw(const Rect* clip, int x, int y) override;
    // Steps the animation and the sound; always 1.
    int needsRedraw() override;
    // Remembers the place, hands over a pending save or load, gives back the view and closes.
    void close() override;

    // Shows section `section` from spread `page` (negative: the last spread), drawn anew.
    void openSection(int section, int page);
    void nextPage();
    void previousPage();
    // Plays the close animation, or closes at the next tick without one; readySpell readies
    // spellToReady when the animation has ended.
    void beginClose(bool readySpell);
    // Marker codes of the model's animations.
    void onAnimationEvent(int animation, int code);
    // An animation started by the book has finished.
    int clearTurnState();
    // Opens a notice with one button as the book's message, unless it has one.
    void showMessage(const char* text);
    // Asks a question with yes and no as the book's message, unless it has one; the answer goes to
    // the callback entry when the box goes.
    void askQuestion(const char* text, int callbackIndex);

    // Renders the spread into page textures of the model unless pagesRendered says it is done.
    void renderPages();
    // Draws page leftPage + index on the canvas and shows it on the model's material `texture`.
    void renderPage(int index, int texture, int background, Canvas& canvas);
    // A page canvas: 256 wide, 128 high for small pages, else 256; of the gump display's depth.
    std::unique_ptr<Canvas> makePageCanvas() const;
    // In-memory texture ids the book holds (at most four: two spreads).
    int texturesHeld() const;
    // The in-memory texture id of a page slot (0, 1 this spread, 2, 3 the previous), 0 for none.
    int pageTexture(int slot) const { return pageSlots_[std::size_t(slot)].id; }

    // The section's text laid out in the regions from the pen font: pageCount and textPageCount
    // become its number of pages, hasText 1. Answers the number of pages.
    int setText(std::string text, std::vector<TextRegion> regions, int font);
    // Lays the section's text out again (after its regions changed); its number of pages.
    int layOutText();
    const std::string& text() const { return text_; }
    std::vector<TextRegion>& textRegions() { return textRegions_; }
    TextLayout& layout() { return layout_; }

    // Takes ownership; the newest element is offered events first.
    BookElement* addElement(std::unique_ptr<BookElement> element);
    void clearElements();
    const std::vector<std::unique_ptr<BookElement>>& elements() const { return elements_; }
    BookModel* model() const { return model_.get(); }
    // The book is closed or closing; nothing of it may be used any more.
    bool isClosed() const { return closed_; }

    std::int32_t pagesRendered = 0;
    const std::int32_t bookKind;
    std::int32_t savedViewMode = 0;
    bool savedAvatarControl = false;
    std::int32_t hasText = 0;
    bool closeNow = false;
    std::int32_t section = -1;
    std::int32_t leftPage = -1;
    std::int32_t turning = 0;
    std::int32_t turnJustStarted = 0;
    std::int32_t busy = 0;
    std::int32_t sectionCount = 1;
    std::int32_t pageCount = 0;
    std::int32_t textPageCount = 0;
    std::int32_t optionsShown = 0;
    // The working copy of the settings the options pages edit, read when the book opens and
    // stored when it closes after the options were shown.
    BookOptions options;
    BookElement* heldElement = nullptr;
    std::int32_t spellToReady = -1;
    std::int32_t slot = 0;
    std::string pendingLabel;
    bool readySpellAtClose = false;
    std::int32_t savePending = 0;
    std::int32_t loadPending = 0;
    std::int32_t stopTurnPending = 0;
    std::int32_t turnAnimation = 0;
    const std::int32_t mode;
    // The world item the book was opened from, whose closing trigger runs when the book closes;
    // null when none. Held by handle: the item may go while the book is open.
    ItemHandle boundItem;
    // The message box the book's pages opened, or null; the box clears it when it goes.
    Gump* messageBox = nullptr;
    std::int32_t flipped = 0;
    float turnSpeed = 1.0f;
    float savedFieldOfView = 60.0f;
    // The interface sound template, -1 when none; its two categories, -1 when missing.
    int soundTemplate = -1;
    int closeSound = -1;
    int turnSound = -1;
    // The background bitmaps last drawn on the left and right page.
    std::array<int, 2> pageBackgrounds{{0, 0}};

private:
    struct PageSlot {
        int id = 0;  // in-memory texture id, 0 none
        std::uint32_t word = 0;
    };
    // Shows the slot's page on the model's material `texture`, when it holds one.
    void showSlot(int texture, int slot);
    void releaseSlot(int slot);

    bool isSpellbookLike() const { return bookKind == Journal || bookKind == Spellbook; }
    void startTurn(int direction, int targetSection, int targetPage);
    // The page under a picked texture (leftPage or leftPage + 1), -1 for none.
    int pageOfTexture(int texture) const;
    int offerClick(GumpEvent* event, int page, int u, int v);
    template <class Offer>
    int offerToElements(Offer offer);
    bool runCommand(const char* command, GumpEvent* event);

    std::unique_ptr<BookModel> model_;
    std::vector<std::unique_ptr<BookElement>> elements_;
    // Elements of a section left while one of them was handling an event (a section link opens
    // another section from its click): freed at the next event or rendering.
    std::vector<std::unique_ptr<BookElement>> retiredElements_;
    std::uint32_t elementGeneration_ = 0;
    std::string text_;
    // The layout reads its strings through this array while it replays.
    const char* textStrings_[1] = {""};
    std::vector<TextRegion> textRegions_;
    TextLayout layout_;
    std::array<PageSlot, 5> pageSlots_{};
    bool closed_ = false;
    bool renderedOnce_ = false;
};

// The open book, or null.
extern JournalBook* currentBook;

// Opens book `bookKind` in mode 0 under the top root as currentBook; nothing while a book is open.
JournalBook* openJournal(int bookKind = JournalBook::Journal, int mode = JournalBook::BookMode);
// The open book when it is of the kind (-1 any kind), or null.
JournalBook* findOpenJournal(int bookKind = -1);
// Closes the open book at once (no animation), when there is one of the kind.
void closeJournal(int bookKind = -1);
// The game tick: closes currentBook when it asked to be closed. True when it closed one.
bool closeFinishedBook();
