/*
 * Builds the save and load pages and passes their presses on to the book. No game is saved or
 * loaded here: a button leaves the slot and a pending flag on the book and starts closing it.
 * Overwriting and deleting first ask through the book's message box, while the button or slot
 * concerned waits in a file-level variable until the callback table delivers the answer. On a page
 * that can save, the picture, the save button and the label editor share one string, the picture's
 * label.
 */
#include "ui/SavePages.h"

#include <memory>

#include "Gumps/BookArchive.h"
#include "Gumps/GumpEvent.h"
#include "Gumps/TextRegion.h"
#include "core/DataFileNames.h"
#include "motion/animation/FrameCallbackTable.h"
#include "ui/BookHost.h"
#include "ui/BookLines.h"
#include "ui/BookPageArt.h"
#include "ui/BookPageLabels.h"
#include "ui/BookTextBlock.h"
#include "ui/JournalBook.h"
#include "ui/LabelEditor.h"
#include "ui/SaveSlotList.h"

namespace savepages {

constexpr int Font = 12;
constexpr int InstructionsText = 341;
constexpr int LabelCapacity = 512;
constexpr int LabelLines = 3;
const Rect saveArea{18, 152, 64, 189};
const Rect loadArea{194, 152, 232, 189};
const Rect deleteArea{75, 236, 181, 252};

// The button waiting for the answer to the overwrite question, and the slot waiting for the
// answer to the delete question.
SaveLoadButton* waitingButton = nullptr;
// Zero means that no delete is waiting, which works because the new-game slot 0 gets no delete
// button.
int waitingSlot = 0;

bool hit(const GumpEvent& event, const BookElement& element, int u, int v)
{
    return event.type == GumpEvent::LeftUp && element.contains(u, v);
}

// Supplies the book as the first constructor argument. The book owns the element, so the returned
// pointer must not be deleted.
template <class T, class... Args>
T* add(JournalBook& book, Args&&... args)
{
    return static_cast<T*>(book.addElement(std::make_unique<T>(&book, std::forward<Args>(args)...)));
}

} // namespace savepages

SaveSlotPicture::SaveSlotPicture(JournalBook* owner, int onPage, int pictureSlot, std::string text)
    : BookElement(owner, onPage), slot(pictureSlot), label(std::move(text))
{
    rect = Rect{0, 0, 0, 0};
}

void SaveSlotPicture::draw()
{
    // The flag is set even when the host returns no bytes, so an absent thumbnail is not asked for
    // again at every draw. Slot 0 has no thumbnail and shows only the frame.
    if (!pictureRead && slot != 0) {
        picture = slot > 0 ? BookHost::current().saveThumbnail(slot) : BookHost::current().worldThumbnail();
        pictureRead = true;
    }
    if (!picture.empty())
        BookPageArt::drawBitmapBytes(picture, rect.left, rect.top);
    // Drawn after the thumbnail so that the frame lies on top of it.
    BookPageArt::drawBitmap(Frame, rect.left, rect.top);
    if (!label.empty())
        BookTextBlock::drawIn(Rect{40, 205, 215, 249}, label, savepages::Font);
}

// A text passed for a load button is dropped. A save button points into the label of its page's
// picture, so that picture must live as long as the button does.
SaveLoadButton::SaveLoadButton(JournalBook* owner, int onPage, const Rect& area, int buttonSlot, bool slotExists,
                               bool saves, std::string* text)
    : BookElement(owner, onPage), exists(slotExists), saveMode(saves), label(saves ? text : nullptr), slot(buttonSlot)
{
    rect = area;
}

void SaveLoadButton::draw()
{
    const int load = languageIndex == 1 ? FrenchLoadBitmap : LoadBitmap;
    // The art starts left of and above the clickable rect: for saveArea at 18, 152 it is drawn at
    // 0, 135.
    BookPageArt::drawBitmap(saveMode ? SaveBitmap : load, rect.left - 18, rect.top - 17);
}

int SaveLoadButton::onClick(GumpEvent* event, int u, int v)
{
    if (!savepages::hit(*event, *this, u, v) || book->busy)
        return 0;
    if (saveMode)
        return save(true);
    // The flag and the slot are set before the close begins, because the book acts on them once it
    // has closed.
    book->loadPending = 1;
    book->slot = slot;
    book->beginClose(false);
    return 1;
}

// An existing save takes two calls: the press passes true, which asks and returns, and a yes
// passes false, which skips the checks and goes straight to the pending fields. A new save with a
// label gets through in one call.
int SaveLoadButton::save(bool confirm)
{
    if (confirm) {
        if (!label || label->empty()) {
            book->showMessage(BookLines::get(236, "Please label your savegame.").c_str());
            return 0;
        }
        if (exists) {
            // With a message already up the press is taken but asks nothing, and waitingButton
            // keeps its value.
            if (book->messageBox)
                return 1;
            savepages::waitingButton = this;
            book->askQuestion(BookLines::get(235, "Overwrite existing game?").c_str(), SavePages::OverwriteCallback);
            return 1;
        }
        // The page shows the new save's load button while the book closes.
        savepages::add<SaveLoadButton>(*book, page, savepages::loadArea, slot, true, false, nullptr);
    }
    // The label is copied into the book here, so the save does not depend on the page's elements
    // any longer.
    book->savePending = 1;
    book->slot = slot;
    book->pendingLabel = label ? *label : std::string();
    book->beginClose(false);
    return 1;
}

DeleteButton::DeleteButton(JournalBook* owner, int onPage, const Rect& area, int buttonSlot)
    : BookElement(owner, onPage), slot(buttonSlot)
{
    rect = area;
}

void DeleteButton::draw()
{
    BookPageArt::drawBitmap(Bitmap, rect.left, rect.top);
    BookPageLabels::drawCentred(BookLines::get(254, "Delete"), 128, rect.top + 13, 11);
}

int DeleteButton::onClick(GumpEvent* event, int u, int v)
{
    if (!savepages::hit(*event, *this, u, v) || book->busy)
        return 0;
    if (book->messageBox)
        return 1;
    // The slot is remembered rather than the button, so the answer does not need this element to
    // exist still.
    savepages::waitingSlot = slot;
    book->askQuestion(BookLines::get(237, "Are you sure you want to delete this game?").c_str(), SavePages::DeleteCallback);
    return 1;
}

void SavePages::confirmOverwrite(int answer)
{
    // The pointer is cleared whatever the answer, so one question can start at most one save. The
    // button belongs to the book, hence the check for an open book before it is used.
    SaveLoadButton* button = savepages::waitingButton;
    savepages::waitingButton = nullptr;
    if (answer == 1 && button && currentBook && !currentBook->isClosed())
        button->save(false);
}

void SavePages::confirmDelete(int answer)
{
    // Taken and cleared first, so a repeated answer finds slot 0 and deletes nothing.
    const int slot = savepages::waitingSlot;
    savepages::waitingSlot = 0;
    if (answer != 1 || slot <= 0)
        return;
    SaveSlotList::deleteSave(BookHost::current().saveFolder(), slot);
    if (JournalBook* book = currentBook; book && !book->isClosed()) {
        // Both values are read before the detour through section 0, which would replace them; the
        // second call then returns to the same place.
        const int section = book->section;
        const int page = book->leftPage;
        book->openSection(0, 0);
        book->openSection(section, page);
    }
}

void SavePages::registerCallbacks()
{
    FrameCallbackEntry overwrite;
    overwrite.answer = confirmOverwrite;
    FrameCallbackTable::set(OverwriteCallback, overwrite);
    FrameCallbackEntry remove;
    remove.answer = confirmDelete;
    FrameCallbackTable::set(DeleteCallback, remove);
}

void SavePages::build(JournalBook& book)
{
    registerCallbacks();
    // The pages built below get new buttons, so a pointer kept from earlier pages must not
    // survive.
    savepages::waitingButton = nullptr;
    BookHost& host = BookHost::current();
    // Kept as 0 or 1 because it also shifts the page numbers below.
    const int canSave = host.canSave() ? 1 : 0;
    if (canSave)
        host.holdSaveThumbnail();
    else if (const std::string why = host.saveRefusal(); !why.empty())
        book.showMessage(why.c_str());
    int nextSlot = 1;
    const std::vector<SavedGame> saves =
        SaveSlotList::list(host.saveFolder(), [&host](int slot, std::string& label) { return host.readSaveLabel(slot, label); },
                           nextSlot);
    const int n = int(saves.size());
    book.setText(BookArchive::readText(savepages::InstructionsText), {{45, 45, 220, 245, 0, 255, TextRegion::TextBox}}, savepages::Font);
    book.textPageCount = 1;
    // With 3 saves and saving possible this is 6: instructions on page 0, the empty slot on 1,
    // saves on 2 to 4 and the new game on 5. Without saving it is 5, and the saves start on page
    // 1.
    book.pageCount = n + canSave + 2;

    const int newGame = n + canSave + 1;
    savepages::add<SaveSlotPicture>(book, newGame, 0, BookLines::get(234, "Load this game to start a new game."));
    savepages::add<SaveLoadButton>(book, newGame, savepages::loadArea, 0, false, false, nullptr);
    BookPageLabels::add(book, newGame, 78, 170, BookLines::get(233, "New Game"), savepages::Font);

    for (int i = 0; i < n; ++i) {
        const int page = canSave + 1 + i;
        const SavedGame& saved = saves[std::size_t(i)];
        auto* picture = savepages::add<SaveSlotPicture>(book, page, saved.slot, saved.label);
        BookPageLabels::add(book, page, 78, 170, BookLines::get(231, "Saved Game"), savepages::Font);
        savepages::add<SaveLoadButton>(book, page, savepages::loadArea, saved.slot, true, false, nullptr);
        savepages::add<DeleteButton>(book, page, savepages::deleteArea, saved.slot);
        if (canSave) {
            // The address of the label stays good because the picture is a heap object of its own;
            // adding more elements does not move it.
            auto* button = savepages::add<SaveLoadButton>(book, page, savepages::saveArea, saved.slot, true, true, &picture->label);
            savepages::add<LabelEditor>(book, page, 40, 192, savepages::LabelLines, &picture->label, savepages::LabelCapacity, false, button);
        }
    }
    if (canSave) {
        auto* picture = savepages::add<SaveSlotPicture>(book, 1, -1, std::string());
        // The picture's -1 selects the current world's thumbnail, while the button carries the
        // real slot number. With exists false, no overwrite question is asked.
        auto* button = savepages::add<SaveLoadButton>(book, 1, savepages::saveArea, nextSlot, false, true, &picture->label);
        BookPageLabels::add(book, 1, 78, 170, BookLines::get(232, "Empty Slot"), savepages::Font);
        savepages::add<LabelEditor>(book, 1, 40, 192, savepages::LabelLines, &picture->label, savepages::LabelCapacity, true, button);
    }
}
