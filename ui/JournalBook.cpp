/*
 * Runs an open book: it takes over input and the game view, draws the spread into textures on a
 * book model, and turns clicks and keys into element actions, page turns or closing. Opening a
 * section rebuilds its elements and text, and the next rendering draws them into page slots; a
 * turn first moves the old spread's slots aside for the moving leaf. Animation events come back
 * through currentBook and finish the turn or set closeNow. When closeFinishedBook sees that flag
 * it calls close, which puts back the saved view state.
 */
#include "ui/JournalBook.h"

#include "npc/AvatarDeathProcess.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpLibrary.h"
#include "core/Canvas.h"
#include "core/CrashBox.h"
#include "magic/MagicManager.h"
#include "motion/animation/FrameCallbackTable.h"
#include "scene/BitmapManager.h"
#include "ui/BookElement.h"
#include "ui/BookHost.h"
#include "ui/BookPageArt.h"
#include "ui/BookPlaces.h"
#include "ui/BookSections.h"
#include "ui/MerchantPages.h"
#include "ui/MessageGump.h"
#include "ui/SpellEntry.h"
#include "ui/SpellbookPages.h"
#include "world/Item.h"

JournalBook* currentBook = nullptr;

namespace journalbook {

constexpr int EscapeKey = 27;
// Loaded texture numbers of the book model and what the spellbook shows on them.
constexpr std::pair<int, int> spellbookArt[] = {{3699, 590}, {3715, 591}, {3728, 601},
                                                {3727, 600}, {3729, 599}, {3743, 598}};
constexpr int JournalSections = 9;
constexpr int SpellbookSections = 6;

bool isFreshPress(const GumpEvent& event)
{
    return (event.modifiers & GumpEvent::Press) && !(event.modifiers & GumpEvent::Repeat);
}

struct SectionCommand {
    const char* name;
    int section;
    int page;
};

// Pages are the left page of a spread, hence even; -1 asks openSection for the section's last
// spread.
constexpr SectionCommand journalCommands[] = {
    {"journal_stats", 1, 0},           {"journal_history", 2, 0},          {"journal_diary_first_page", 3, 0},
    {"journal_diary_last_page", 3, -1}, {"journal_bestiary", 4, 0},        {"journal_options", 5, 0},
    {"journal_save", 6, 0},            {"journal_load", 6, 2},
};

constexpr SectionCommand spellbookCommands[] = {
    {"spellbook_circle_0", 1, 0},  {"spellbook_circle_1", 1, 2},  {"spellbook_circle_2", 1, 4},
    {"spellbook_circle_3", 1, 6},  {"spellbook_circle_4", 1, 8},  {"spellbook_circle_5", 1, 10},
    {"spellbook_circle_6", 1, 12}, {"spellbook_circle_7", 1, 14}, {"spellbook_circle_8", 1, 16},
    {"spellbook_rituals", 2, 0},   {"spellbook_glossary", 3, 0},  {"spellbook_reagents", 4, 0},
};

const SectionCommand* findSectionCommand(int bookKind, const char* name)
{
    auto find = [name](const auto& table) -> const SectionCommand* {
        for (const SectionCommand& row : table)
            if (std::strcmp(row.name, name) == 0)
                return &row;
        return nullptr;
    };
    if (bookKind == JournalBook::Journal)
        return find(journalCommands);
    if (bookKind == JournalBook::Spellbook)
        return find(spellbookCommands);
    return nullptr;
}

// The remembered page of a book kind; kinds past the table are not remembered.
bool inPlaces(int bookKind)
{
    return bookKind >= 0 && bookKind < BookPlaces::bookKinds;
}

} // namespace journalbook

JournalBook::JournalBook(Gump* parentGump, int kindOfBook, int bookMode)
    : Gump(GumpId(GumpId::make(Kind, 0)), parentGump, AllButIdle), bookKind(kindOfBook), mode(bookMode)
{
    BookHost& host = BookHost::current();
    host.prepareForBook();
    setKeys({-1});
    if (parentGump)
        rect = Rect{parentGump->rect.left, parentGump->rect.top, parentGump->rect.right - 1, parentGump->rect.bottom - 1};
    grabInput();

    // Each setting is read before it is changed, since close puts these values back. Only view
    // mode 0 is switched here, and close hides the pointer again under the same test on the saved
    // mode.
    savedViewMode = host.viewMode();
    savedAvatarControl = host.avatarControlEnabled();
    host.setAvatarControlEnabled(false);
    if (savedViewMode == 0) {
        host.setViewMode(1);
        host.showPointer(true);
    }
    // May be null. Later code tests for that, and a book without an animated model turns and
    // closes at once instead of waiting for animation events.
    model_ = host.createModel(mode);
    // The spellbook's own cover and page art on the same materials.
    if (model_ && bookKind == Spellbook)
        for (const auto& [loaded, shown] : journalbook::spellbookArt)
            model_->replaceTexture(loaded, shown);
    host.updateSound();
    options = host.readOptions();
    savedFieldOfView = host.fieldOfView();
    host.setFieldOfView(60.0f);
    turnSpeed = 1.0f;

    sectionCount = bookKind == Journal ? journalbook::JournalSections : bookKind == Spellbook ? journalbook::SpellbookSections : 1;
    const int startSection = isSpellbookLike() ? bookPlaces.rememberedSection[std::size_t(bookKind)] : 0;
    const int startPage = journalbook::inPlaces(bookKind) ? bookPlaces.rememberedPage[std::size_t(bookKind)] : 0;
    logMessage("book: open %d mode %d\n", bookKind, mode);
    openSection(startSection, startPage);

    soundTemplate = host.findSoundTemplate("Interface Sounds");
    if (soundTemplate >= 0) {
        closeSound = host.findSoundCategory("Interface - Book Close");
        turnSound = host.findSoundCategory("Interface - Book Page Turn");
    }
    host.updateSound();
}

JournalBook::~JournalBook()
{
    heldElement = nullptr;
    elements_.clear();
    retiredElements_.clear();
    if (currentBook == this)
        currentBook = nullptr;
}

// Empties the list without destroying the elements, because the one whose handler asked for
// another section may still be running. They wait in retiredElements_ until the next mouse, key or
// character event or rendering. Raising the generation tells offerToElements to stop walking the
// list.
void JournalBook::clearElements()
{
    heldElement = nullptr;
    ++elementGeneration_;
    for (auto& element : elements_)
        retiredElements_.push_back(std::move(element));
    elements_.clear();
}

// Offers and drawing both go from the front, so the element added last is asked first but painted
// first too, beneath those added earlier. The list keeps ownership.
BookElement* JournalBook::addElement(std::unique_ptr<BookElement> element)
{
    elements_.insert(elements_.begin(), std::move(element));
    return elements_.front().get();
}

void JournalBook::openSection(int newSection, int page)
{
    if (newSection != section) {
        section = newSection;
        clearElements();
        hasText = 0;
        textPageCount = 0;
        text_.clear();
        textRegions_.clear();
        // Defaults come before the build so that a count set while building, as by setText,
        // survives.
        pageCount = 2;
        if (mode == ScrollMode || mode == BuyMode || mode == SellMode || mode == SmallPageMode)
            pageCount = 1;
        BookSections::build(*this);
    }
    // Comes after the build because the last spread depends on pageCount. The mask rounds down to
    // an even left page: 7 pages give 6, 6 pages give 4, and 0 pages give 0.
    if (page < 0)
        page = std::max(pageCount - 1, 0) & ~1;
    leftPage = page;
    // The spread shown is drawn anew.
    pagesRendered = 0;
    logMessage("book: section %d spread %d\n", section, leftPage);
    SpellbookPages::spreadShown(*this);
}

int JournalBook::setText(std::string text, std::vector<TextRegion> regions, int font)
{
    text_ = std::move(text);
    textRegions_ = std::move(regions);
    layout_.pen.font = font;
    return layOutText();
}

// The layout is given pointers into text_ and textRegions_, so this has to run again after either
// changes. Laying out ends on the last page, counted from 0, hence the + 1 before the rewind.
int JournalBook::layOutText()
{
    textStrings_[0] = text_.c_str();
    layout_.setText(TextRegionList(textRegions_.data(), int(textRegions_.size())), textStrings_, 1);
    const int pages = layout_.page + 1;
    layout_.rewind();
    pageCount = textPageCount = pages;
    hasText = 1;
    return pages;
}

// Order matters: the outgoing page is drawn with the old section's elements, openSection then
// replaces them, and last the slots move so that the next rendering fills empty ones. Direction is
// 1 forward, -1 back.
void JournalBook::startTurn(int direction, int targetSection, int targetPage)
{
    BookHost& host = BookHost::current();
    turning = direction;
    pagesRendered = 0;
    // The turning page is drawn again without its corner mark.
    if (auto canvas = makePageCanvas()) {
        const int index = direction > 0 ? 1 : 0;
        renderPage(index, direction > 0 ? RightPage : LeftPage, pageBackgrounds[std::size_t(index)], *canvas);
    }
    const bool animated = model_ && model_->hasAnimation();
    if (animated) {
        busy = 1;
        flipped = 0;
        turnAnimation = direction > 0 ? TurnForward : TurnBack;
        // Taken before the increase, so the book's first turn runs at 1.0 and the second at 1.25,
        // as far as MaxTurnSpeed allows.
        const float speed = turnSpeed;
        if (turnSpeed < MaxTurnSpeed)
            turnSpeed += 0.25f;
        if (soundTemplate >= 0 && turnSound >= 0)
            host.playTemplate(soundTemplate, turnSound);
        model_->playAnimation(turnAnimation, speed);
    }
    openSection(targetSection, targetPage);
    turnJustStarted = 1;
    flipped = 0;
    // The spread now shown stays on the turning leaf while the next rendering draws the new one.
    releaseSlot(2);
    releaseSlot(3);
    // Slots 0 and 1 hold the spread last rendered; 2 and 3 keep it during a turn. The first pair
    // is emptied after the move, or the next rendering would release textures the leaf still
    // shows.
    pageSlots_[2] = pageSlots_[0];
    pageSlots_[3] = pageSlots_[1];
    pageSlots_[0] = pageSlots_[1] = PageSlot{};
    // Without an animation nothing would report the turn complete: it ends at once.
    if (!animated && !closed_)
        turning = 0;
}

// Moves two pages on, or to the next section after the last spread; at the book's end it does
// nothing. With 5 pages, left page 2 leads to 4, and 4 to the next section.
void JournalBook::nextPage()
{
    if (leftPage + 2 < pageCount)
        startTurn(1, section, leftPage + 2);
    else if (section + 1 < sectionCount)
        startTurn(1, section + 1, 0);
}

// The test keeps leftPage - 2 from going negative, which openSection would read as the last
// spread. The -1 for the previous section uses just that, so it opens at its end.
void JournalBook::previousPage()
{
    if (leftPage > 1)
        startTurn(-1, section, leftPage - 2);
    else if (section > 0)
        startTurn(-1, section - 1, -1);
}

// With an animation this only starts the closing: busy holds off clicks and key commands, and
// readySpellAtClose keeps the choice until onAnimationEvent sees the end. Without one, closeNow is
// set here.
void JournalBook::beginClose(bool readySpell)
{
    readySpellAtClose = readySpell;
    if (model_ && model_->hasAnimation()) {
        busy = 1;
        if (soundTemplate >= 0 && closeSound >= 0)
            BookHost::current().playTemplate(soundTemplate, closeSound);
        model_->playAnimation(CloseAnimation, 1.0f);
    } else {
        // Nothing will report the end of an animation: the chosen spell is readied now.
        if (readySpell && spellToReady >= 0)
            BookHost::current().readySpell(spellToReady);
        closeNow = true;
    }
}

void JournalBook::onAnimationEvent(int animation, int code)
{
    if (animation == CloseAnimation && code == AnimationEnded) {
        if (readySpellAtClose && spellToReady >= 0)
            BookHost::current().readySpell(spellToReady);
        closeNow = true;
    } else if ((animation == TurnForward || animation == TurnBack) && code == LeafFlipped) {
        flipped = 1;
        pagesRendered = 0;
    } else if ((animation == TurnForward || animation == TurnBack) && code == TurnComplete) {
        logMessage("book: turn complete\n");
        // The animation is stopped by the next needsRedraw, not here; busy stays set meanwhile
        // unless the done callback clears it first.
        stopTurnPending = 1;
        turning = 0;
        flipped = 0;
        pagesRendered = 0;
    }
}

int JournalBook::clearTurnState()
{
    busy = 0;
    turning = 0;
    flipped = 0;
    return 0;
}

// One box at a time, shared with askQuestion: a notice raised while a box is up is dropped, not
// queued.
void JournalBook::showMessage(const char* text)
{
    if (messageBox)
        return;
    Gump* top = gumpDispatcher ? gumpDispatcher->getTopGump() : parent;
    if (top) {
        messageBox = new MessageGump(top, text, 0, false, true);
        logMessage("book: notice %s\n", text);
    }
}

void JournalBook::askQuestion(const char* text, int callbackIndex)
{
    if (messageBox)
        return;
    Gump* top = gumpDispatcher ? gumpDispatcher->getTopGump() : parent;
    if (top)
        messageBox = new MessageGump(top, text, callbackIndex, true, true);
}

// Answers 1 on every call and also drives the book's animation, one step a call. A pending stop is
// handled before that step, so the finished turn is not stepped further.
int JournalBook::needsRedraw()
{
    if (model_ && model_->hasAnimation()) {
        if (stopTurnPending) {
            // A turn stopped at its completion marker reports no end of its own: it has finished.
            model_->stopAnimation(turnAnimation);
            stopTurnPending = 0;
            clearTurnState();
        }
        model_->stepAnimation();
    }
    BookHost::current().updateSound();
    return 1;
}

void JournalBook::draw(const Rect* clip, int x, int y)
{
    Gump::draw(clip, x, y);
    if (!heldElement || heldElement->kind() != SpellEntry::Kind || !clip)
        return;
    const auto* spell = static_cast<const SpellEntry*>(heldElement);
    // Centres the 32 x 32 icon on the pointer and keeps it inside the clip: with a clip from 0 to
    // 640, pointer x 635 gives 619, limited to 608.
    const int px = std::min(std::max(spell->pointerX - 16, clip->left), clip->right - 32);
    const int py = std::min(std::max(spell->pointerY - 16, clip->top), clip->bottom - 32);
    BookPageArt::drawBitmap(MagicManager::getSpellIconType(spell->spell), px, py);
}

int JournalBook::pageOfTexture(int texture) const
{
    if (texture == LeftPage || texture == SinglePage || texture == SmallPage)
        return leftPage;
    if (texture == RightPage)
        return leftPage + 1;
    return -1;
}

template <class Offer>
int JournalBook::offerToElements(Offer offer)
{
    // An element may open another section: the offer ends with the list it was made to.
    const std::uint32_t generation = elementGeneration_;
    for (std::size_t i = 0; i < elements_.size() && generation == elementGeneration_; ++i)
        if (offer(*elements_[i]))
            return 1;
    return 0;
}

int JournalBook::offerClick(GumpEvent* event, int page, int u, int v)
{
    return offerToElements([&](BookElement& element) { return element.isOnPage(page) && element.onClick(event, u, v); });
}

int JournalBook::onMouse(GumpEvent* event)
{
    // Done before any element is asked, so an element retired during this event outlives its own
    // handler.
    retiredElements_.clear();
    if (messageBox && messageBox->onMouse(event))
        return 1;
    if (turning != 0 || busy)
        return 1;
    BookHost& host = BookHost::current();
    const int x = int(float(event->x - rect.left) * host.screenScaleX());
    const int y = int(float(event->y - rect.top) * host.screenScaleY());
    BookPick hit;
    // Each pick also marks the pages for a new rendering, so that a change the event makes to an
    // element gets drawn.
    auto pick = [&] {
        pagesRendered = 0;
        hit = BookPick{};
        return model_ && model_->pick(x, y, hit);
    };

    // A held element gets each mouse event that comes this far, wherever the pointer is. Off its
    // own page it receives -1, -1 as the position.
    if (heldElement) {
        pick();
        if (pageOfTexture(hit.texture) != heldElement->page)
            hit.u = hit.v = -1;
        heldElement->onClick(event, hit.u, hit.v);
        return 1;
    }
    const bool flat = mode == ScrollMode || mode == SmallPageMode;
    if (event->type == GumpEvent::LeftUp && !flat) {
        if (!pick()) {
            beginClose(false);
            return 1;
        }
        const int page = pageOfTexture(hit.texture);
        if (page >= 0 && offerClick(event, page, hit.u, hit.v)) {
            if (spellToReady >= 0 && !closed_)
                beginClose(true);
            return 1;
        }
        // Reached only when no element took the click. The corners are the top outer 32 x 32
        // pixels, where renderPage draws the marks: u below 32 on the left page, from 224 on the
        // right.
        if (hit.texture == LeftPage && hit.u < 32 && hit.v < 32)
            previousPage();
        else if (hit.texture == RightPage && hit.u > 223 && hit.v < 32)
            nextPage();
        else if (hit.texture == ContentsTab)
            openSection(0, 0);
        else if (hit.texture == MerchantButton && hit.u >= 128 && hit.u <= 160 && hit.v > 91 && hit.v <= 144)
            MerchantPages::settle(*this);
        return 1;
    }
    // Only the flat modes get here: a click anywhere closes at once, with no closing animation.
    if (event->type == GumpEvent::LeftUp) {
        closeNow = true;
        return 1;
    }
    if (event->type == GumpEvent::LeftHold) {
        const bool dragSection = (bookKind == Journal && section == 5) || (bookKind == Spellbook && section == 1);
        if (!dragSection)
            return 0;
        if (pick()) {
            const int page = pageOfTexture(hit.texture);
            if (page >= 0)
                offerClick(event, page, hit.u, hit.v);
        }
        return 1;
    }
    if (event->type == GumpEvent::RightUp) {
        beginClose(false);
        return 1;
    }
    return 0;
}

bool JournalBook::runCommand(const char* command, GumpEvent* event)
{
    const std::string_view name(command);
    if ((bookKind == Journal && name == "open_journal") || (bookKind == Spellbook && name == "open_spellbook")) {
        // The command that opens this book also closes it: the key is rewritten to Escape and
        // false returned, so onKey goes on to its Escape test, which starts the closing.
        event->key = journalbook::EscapeKey;
        return false;
    }
    if (const journalbook::SectionCommand* row = journalbook::findSectionCommand(bookKind, command)) {
        openSection(row->section, row->page);
        return true;
    }
    if (name == "book_next_page") {
        nextPage();
        pagesRendered = 0;
        return true;
    }
    if (name == "book_previous_page") {
        previousPage();
        pagesRendered = 0;
        return true;
    }
    if (name == "toggle_movement_speed") {
        BookHost::current().toggleMovementSpeed();
        return true;
    }
    return false;
}

// Precedence is message box, elements on the two pages shown, commands, then Escape. Elements are
// asked even while a page turns; commands and Escape need a fresh press with busy clear. The
// answer is 1 on each path.
int JournalBook::onKey(GumpEvent* event)
{
    retiredElements_.clear();
    if (messageBox && messageBox->onKey(event))
        return 1;
    if (offerToElements([&](BookElement& element) {
            return (element.isOnPage(leftPage) || element.isOnPage(leftPage + 1)) && element.onKey(event);
        }))
        return 1;
    if (journalbook::isFreshPress(*event) && turning == 0 && !busy) {
        if (const char* command = BookHost::current().commandForKey(*event))
            if (runCommand(command, event))
                return 1;
    }
    if ((event->key & 0xFF) == journalbook::EscapeKey && journalbook::isFreshPress(*event) && !busy && !closed_)
        beginClose(false);
    return 1;
}

int JournalBook::onChar(GumpEvent* event)
{
    retiredElements_.clear();
    // Nothing is typed before the book was first shown. Characters typed faster than the frames
    // come find the pages rendered again first instead of being dropped.
    if (!renderedOnce_)
        return 0;
    if (pagesRendered != 1)
        renderPages();
    return offerToElements([&](BookElement& element) { return element.onChar(event) != 0; });
}

// A second call returns at once. closed_ is set before the other steps, so animation callbacks and
// findOpenJournal ignore the book from here on.
void JournalBook::close()
{
    if (closed_)
        return;
    closed_ = true;
    BookHost& host = BookHost::current();
    if (auto* box = static_cast<MessageGump*>(messageBox)) {
        messageBox = nullptr;
        box->clearCallback();
        box->close();
    }
    if (journalbook::inPlaces(bookKind))
        bookPlaces.rememberedPage[std::size_t(bookKind)] = leftPage;
    if (isSpellbookLike())
        bookPlaces.rememberedSection[std::size_t(bookKind)] = section;
    // Must come before the model is removed, because releaseSlot has the model restore its own
    // textures.
    for (int i = 0; i < int(pageSlots_.size()); ++i)
        releaseSlot(i);

    // The game's field of view is back before a save records the view.
    host.setFieldOfView(savedFieldOfView);
    if (loadPending)
        host.requestLoad(slot);
    else if (savePending)
        host.save(slot, pendingLabel.c_str());

    if (model_) {
        host.removeModel(model_.get());
        model_.reset();
    }
    host.updateSound();
    releaseInput();
    if (currentBook == this)
        currentBook = nullptr;
    host.setViewMode(savedViewMode);
    host.setAvatarControlEnabled(savedAvatarControl);
    if (savedViewMode == 0)
        host.showPointer(false);
    // The bound item may have gone while the book was open, so its trigger runs only if it is
    // still live, and before the handle is released.
    if (Item* item = boundItem.get(); Item::isLive(item))
        host.runClosingTrigger(item);
    boundItem.release();
    // Set by renderPage once the options page is drawn; a book that never showed it writes no
    // options back.
    if (optionsShown)
        host.storeOptions(options);
    logMessage("book: closed\n");
    Gump::close();
}

std::unique_ptr<Canvas> JournalBook::makePageCanvas() const
{
    auto canvas = std::make_unique<Canvas>();
    const int height = mode == SmallPageMode ? 128 : 256;
    if (!canvas->create(256, height, gumps::displayBits == 16 ? 16 : 8, nullptr, 0))
        return nullptr;
    if (const win::PALETTEENTRY* palette = BookHost::current().palette())
        canvas->setPalette(palette);
    return canvas;
}

int JournalBook::texturesHeld() const
{
    int held = 0;
    for (const PageSlot& slot : pageSlots_)
        held += slot.id != 0 ? 1 : 0;
    return held;
}

void JournalBook::showSlot(int texture, int slot)
{
    if (model_ && pageSlots_[std::size_t(slot)].id != 0)
        model_->replaceTexture(texture, pageSlots_[std::size_t(slot)].id);
}

// The model restores its texture before the id goes back to the bitmap manager, so it does not
// keep using an id that may be handed out again. An empty slot, id 0, is left alone.
void JournalBook::releaseSlot(int slot)
{
    PageSlot& held = pageSlots_[std::size_t(slot)];
    if (held.id == 0)
        return;
    if (model_)
        model_->restoreTexture(held.id);
    if (currentBitmapManager)
        currentBitmapManager->releaseTextureId(held.id, held.word);
    held = PageSlot{};
}

void JournalBook::renderPages()
{
    retiredElements_.clear();
    if (pagesRendered == 1)
        return;
    auto canvas = makePageCanvas();
    if (!canvas)
        return;
    // Going forward from pages 2 and 3 to 4 and 5, the left page first keeps 2, the leaf has 3 on
    // its front and 4 on its back, and the right page gets 5. Old pages come from slots 2 and 3.
    if (turning == 1) {
        if (flipped && !turnJustStarted) {
            showSlot(LeftPage, 0);
            flipped = 0;
        } else {
            showSlot(LeftPage, 2);
        }
        showSlot(LeafFront, 3);
    } else if (turning == -1) {
        // Going back from 4 and 5 to 2 and 3, the leaf has 4 on its back and 3 on its front, the
        // right page keeps 5 and the left gets 2.
        showSlot(LeafBack, 2);
        showSlot(RightPage, 3);
    }
    turnJustStarted = 0;

    int textures[2] = {turning == 1 ? LeafBack : LeftPage, turning == -1 ? LeafFront : RightPage};
    int pages = 2;
    if (mode == ScrollMode || mode == BuyMode || mode == SellMode) {
        textures[0] = SinglePage;
        pages = 1;
    } else if (mode == SmallPageMode) {
        textures[0] = SmallPage;
        pages = 1;
    }
    for (int index = 0; index < pages; ++index) {
        const int background = BookPageArt::background(bookKind, mode, section, leftPage, index);
        // Kept for startTurn, which redraws the outgoing page with the background it had.
        pageBackgrounds[std::size_t(index)] = background;
        renderPage(index, textures[index], background, *canvas);
    }
    pagesRendered = 1;
    renderedOnce_ = true;
}

void JournalBook::renderPage(int index, int texture, int background, Canvas& canvas)
{
    {
        gumps::CanvasScope scope(&canvas);
        // The canvas is shared by both pages: a page whose art is missing starts blank.
        canvas.clear(0);
        BookPageArt::drawBitmap(background, 0, 0);
        if (bookKind == Journal && section == 5 && index == 1)
            optionsShown = 1;
        const int page = leftPage + index;
        for (const auto& element : elements_)
            if (element->isOnPage(page))
                element->draw();
        if (hasText && page < textPageCount)
            layout_.gotoPage(page);
        // Marks appear only on a resting spread, under the same conditions by which previousPage
        // and nextPage find somewhere to go.
        if (turning == 0) {
            if (index == 0 && (section > 0 || leftPage > 0))
                BookPageArt::drawBitmap(BookPageArt::BackCornerMark, 0, 0);
            if (index == 1 && (section + 1 < sectionCount || leftPage + 2 < pageCount))
                BookPageArt::drawBitmap(BookPageArt::ForwardCornerMark, 224, 0);
        }
    }
    if (!currentBitmapManager)
        return;
    std::uint32_t word = 0;
    const int id = currentBitmapManager->allocTextureId(word);
    // Without a free id the page keeps what it showed.
    if (id < 0)
        return;
    releaseSlot(index);
    currentBitmapManager->setMemoryBitmap(id, word, BookPageArt::bitmapFromCanvas(canvas));
    pageSlots_[std::size_t(index)] = PageSlot{id, word};
    if (model_)
        model_->replaceTexture(texture, id);
}

// The callbacks hold no book: they look up currentBook when they run, so one registration serves
// each book opened later, and events without an open book are ignored.
void JournalBook::registerAnimationCallbacks()
{
    FrameCallbackTable::setAnimation(AnimationEventCallback,
                                     [](std::int32_t animation, std::int32_t code, const ItemHandle&, std::int32_t, std::int32_t) {
                                         if (currentBook && !currentBook->isClosed())
                                             currentBook->onAnimationEvent(animation, code);
                                     });
    FrameCallbackTable::setAnimation(AnimationDoneCallback,
                                     [](std::int32_t, std::int32_t, const ItemHandle&, std::int32_t, std::int32_t) {
                                         if (currentBook && !currentBook->isClosed())
                                             currentBook->clearTurnState();
                                     });
}

// Answers null while another book is set, even one waiting to close, and when there is no top gump
// to be the parent.
JournalBook* openJournal(int bookKind, int mode)
{
    if (currentBook)
        return nullptr;
    Gump* top = gumpDispatcher ? gumpDispatcher->getTopGump() : nullptr;
    if (!top)
        return nullptr;
    currentBook = new JournalBook(top, bookKind, mode);
    // A book opening ends the avatar's death sequence.
    AvatarDeathProcess::endCurrent();
    return currentBook;
}

JournalBook* findOpenJournal(int bookKind)
{
    if (currentBook && !currentBook->isClosed() && (bookKind < 0 || currentBook->bookKind == bookKind))
        return currentBook;
    return nullptr;
}

void closeJournal(int bookKind)
{
    if (JournalBook* book = findOpenJournal(bookKind))
        book->close();
}

// Closes outside the handlers that set closeNow, so the book is not torn down in the middle of its
// own event. Answers true when it closed one.
bool closeFinishedBook()
{
    if (!currentBook || !currentBook->closeNow)
        return false;
    currentBook->close();
    return true;
}
