// The journal's save and load pages: the pages of the saved games, saving under a typed label (an
// empty one refused, an existing game overwritten only when the player agrees), loading and
// deleting, all done once the book has closed; and the label editor's keys and limits.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Gumps/GumpLibrary.h"
#include "core/Canvas.h"
#include "core/DataFileNames.h"

#include "tests/Gumps/TestFonts.h"
#include "tests/support/TempDir.h"
#include "tests/ui/BookDesk.h"
#include "ui/LabelEditor.h"
#include "ui/MessageGump.h"
#include "ui/SavePages.h"
#include "tests/support/NullBookHost.h"
#include "tools/BookArt.h"

namespace {

struct SaveHost : NullBookHost {
    bool canSave() const override { return saving; }
    std::string saveFolder() const override { return folder; }
    bool readSaveLabel(int slot, std::string& label) override
    {
        label = "game " + std::to_string(slot);
        return true;
    }
    void save(int slot, const char* label) override { saved.push_back({slot, label}); }
    void holdSaveThumbnail() override { ++held; }
    std::vector<std::uint8_t> saveThumbnail(int slot) override
    {
        thumbnailsRead.push_back(slot);
        return {1, 2, 3};
    }
    std::vector<std::uint8_t> worldThumbnail() override
    {
        thumbnailsRead.push_back(-1);
        return {4};
    }
    int held = 0;
    std::vector<int> thumbnailsRead;
    void requestLoad(int slot) override { loaded = slot; }

    bool saving = true;
    std::string folder;
    std::vector<std::pair<int, std::string>> saved;
    int loaded = -1;
};

struct SavePagesTest : BookDesk<SaveHost> {
    SavePagesTest()
    {
        host.folder = dir.path();
        for (int slot : {3, 12, 7})
            testsupport::writeWholeFile(dir.file("q7game" + std::to_string(slot) + ".sav"), "x");
    }
    JournalBook* open()
    {
        JournalBook* book = openJournal();
        book->openSection(6, 0);
        return book;
    }
    template <class T>
    std::vector<T*> onPage(JournalBook& book, int page)
    {
        std::vector<T*> found;
        for (const auto& element : book.elements())
            if (auto* e = dynamic_cast<T*>(element.get()); e && element->page == page)
                found.push_back(e);
        return found;
    }
    SaveLoadButton* button(JournalBook& book, int page, bool saves)
    {
        for (SaveLoadButton* b : onPage<SaveLoadButton>(book, page))
            if (b->saveMode == saves)
                return b;
        return nullptr;
    }
    static int press(BookElement& element)
    {
        GumpEvent event(GumpEvent::LeftUp, 0, 0, 0, nullptr, nullptr, 0);
        return element.onClick(&event, element.rect.left + 1, element.rect.top + 1);
    }
    testsupport::TempDir dir;
};

TEST_F(SavePagesTest, SavedGamesHaveTheirPagesHighestSlotFirstAndANewSaveTakesTheNextSlot)
{
    JournalBook* book = open();
    // Instructions, the empty slot, slots 12, 7 and 3, the new game.
    EXPECT_EQ(book->pageCount, 6);
    EXPECT_EQ(book->textPageCount, 1);
    std::vector<int> slots;
    for (int page = 2; page <= 4; ++page)
        for (SaveSlotPicture* picture : onPage<SaveSlotPicture>(*book, page))
            slots.push_back(picture->slot);
    EXPECT_EQ(slots, (std::vector<int>{12, 7, 3}));
    EXPECT_EQ(button(*book, 1, true)->slot, 13);
    EXPECT_EQ(button(*book, 5, false)->slot, 0);
    EXPECT_EQ(onPage<DeleteButton>(*book, 3).size(), 1u);
    // The world picture is held for the new save; a saved game's thumbnail is read once, when drawn.
    EXPECT_EQ(host.held, 1);
    SaveSlotPicture* picture = onPage<SaveSlotPicture>(*book, 3).at(0);
    picture->draw();
    picture->draw();
    EXPECT_EQ(host.thumbnailsRead, (std::vector<int>{7}));
    EXPECT_EQ(picture->picture, (std::vector<std::uint8_t>{1, 2, 3}));
    // The empty slot shows the picture a new save takes.
    SaveSlotPicture* empty = onPage<SaveSlotPicture>(*book, 1).at(0);
    empty->draw();
    EXPECT_EQ(empty->picture, (std::vector<std::uint8_t>{4}));
    closeJournal();

    // Without saving: no empty slot, no save buttons and no label editors.
    host.saving = false;
    book = open();
    EXPECT_EQ(host.held, 1);
    EXPECT_EQ(book->pageCount, 5);
    for (const auto& element : book->elements()) {
        EXPECT_NE(element->kind(), LabelEditor::Kind);
        if (auto* b = dynamic_cast<SaveLoadButton*>(element.get())) {
            EXPECT_FALSE(b->saveMode);
        }
    }
}

TEST_F(SavePagesTest, SavingWantsALabelAsksBeforeOverwritingAndHappensWhenTheBookHasClosed)
{
    JournalBook* book = open();
    SaveLoadButton* fresh = button(*book, 1, true);
    EXPECT_EQ(press(*fresh), 0);
    ASSERT_NE(book->messageBox, nullptr);
    EXPECT_EQ(static_cast<MessageGump*>(book->messageBox)->text(), "Please label your savegame.");
    static_cast<MessageGump*>(book->messageBox)->close();
    dispatcher.run();
    EXPECT_EQ(book->messageBox, nullptr);

    // Overwriting slot 7: "no" leaves the book open with nothing saved, "yes" saves at closing.
    SaveLoadButton* overwrite = button(*book, 3, true);
    ASSERT_EQ(overwrite->slot, 7);
    EXPECT_EQ(press(*overwrite), 1);
    answer(book->messageBox, false);
    EXPECT_FALSE(book->isClosed());
    EXPECT_EQ(book->savePending, 0);
    press(*overwrite);
    answer(book->messageBox, true);
    EXPECT_EQ(book->savePending, 1);
    EXPECT_TRUE(host.saved.empty());
    EXPECT_TRUE(book->closeNow);
    closeFinishedBook();
    ASSERT_EQ(host.saved.size(), 1u);
    EXPECT_EQ(host.saved[0], (std::pair<int, std::string>{7, "game 7"}));
}

TEST_F(SavePagesTest, EnterInTheEditorSavesTheTypedLabelAndLoadingWaitsForTheClose)
{
    JournalBook* book = open();
    book->renderPages();
    LabelEditor* editor = onPage<LabelEditor>(*book, 1).at(0);
    EXPECT_TRUE(editor->editing);
    for (char c : std::string("Mill")) {
        GumpEvent typed(GumpEvent::Char, 0, 0, c, nullptr, nullptr, 0);
        EXPECT_EQ(book->onChar(&typed), 1);
    }
    GumpEvent enter(GumpEvent::Key, 0, 0, 13, nullptr, nullptr, 0);
    enter.modifiers = GumpEvent::Press;
    book->onKey(&enter);
    // The page shows the new save's load button while the book closes.
    EXPECT_NE(button(*book, 1, false), nullptr);
    closeFinishedBook();
    ASSERT_EQ(host.saved.size(), 1u);
    EXPECT_EQ(host.saved[0], (std::pair<int, std::string>{13, "Mill"}));

    book = open();
    press(*button(*book, 4, false));
    EXPECT_EQ(host.loaded, -1);
    closeFinishedBook();
    EXPECT_EQ(host.loaded, 3);
}

TEST_F(SavePagesTest, DeletingAsksThenRemovesTheSaveAndTheStartDatNamingIt)
{
    // start.dat names slot 12.
    testsupport::writeWholeFile(dir.file("start.dat"), std::string("Q7SAVE\x0C\0\0\0", 10));
    JournalBook* book = open();
    DeleteButton* remove = onPage<DeleteButton>(*book, 2).at(0);
    ASSERT_EQ(remove->slot, 12);
    press(*remove);
    answer(book->messageBox, false);
    EXPECT_TRUE(std::filesystem::exists(dir.file("q7game12.sav")));
    press(*onPage<DeleteButton>(*book, 2).at(0));
    answer(book->messageBox, true);
    EXPECT_FALSE(std::filesystem::exists(dir.file("q7game12.sav")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("start.dat")));
    // The section is built again at the same spread, without the deleted game.
    EXPECT_EQ(book->section, 6);
    EXPECT_EQ(book->pageCount, 5);
    EXPECT_EQ(onPage<SaveSlotPicture>(*book, 2).at(0)->slot, 7);
}

// Save buttons show bitmap 677 in every language; load buttons 676, or 674 in a French game.
TEST_F(SavePagesTest, TheLoadButtonsShowTheArtOfTheGamesLanguage)
{
    const struct {
        int language;
        int loadBitmap;
    } cases[] = {{0, 676}, {1, 674}, {2, 676}};
    const std::map<int, std::vector<std::uint8_t>> art = BookArt::bitmaps();
    std::vector<int> read;
    gumps::setBitmapSource([&](int number) {
        read.push_back(number);
        const auto found = art.find(number);
        return found == art.end() ? std::vector<std::uint8_t>{} : found->second;
    });
    Canvas page;
    page.create(256, 256, 8, nullptr, 0);
    const gumps::CanvasScope drawing(&page);
    JournalBook* book = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        languageIndex = c.language;
        std::set<int> loads, saves;
        for (const auto& element : book->elements())
            if (auto* b = dynamic_cast<SaveLoadButton*>(element.get())) {
                read.clear();
                b->draw();
                (b->saveMode ? saves : loads).insert(read.begin(), read.end());
            }
        EXPECT_EQ(loads, std::set<int>{c.loadBitmap});
        EXPECT_EQ(saves, std::set<int>{SaveLoadButton::SaveBitmap});
    }
    languageIndex = 0;
    gumps::setBitmapSource(nullptr);
}

// The label editor's limits and keys, in an editor of its own on the empty-slot page.
TEST_F(SavePagesTest, TheLabelEditorKeepsItsLimitsAndMovesByWords)
{
    JournalBook* book = open();
    book->renderPages();
    std::string text;
    LabelEditor editor(book, 1, 40, 192, 3, &text, 8, true, nullptr);
    auto type = [&](const std::string& chars) {
        for (char c : chars) {
            GumpEvent typed(GumpEvent::Char, 0, 0, static_cast<unsigned char>(c), nullptr, nullptr, 0);
            editor.onChar(&typed);
        }
    };
    auto key = [&](int code, std::uint32_t modifiers = 0) {
        GumpEvent event(GumpEvent::Key, 0, 0, code, nullptr, nullptr, 0);
        event.modifiers = GumpEvent::Press | modifiers;
        return editor.onKey(&event);
    };
    struct Case {
        const char* what;
        std::string typed;
        std::string expected;
    };
    const Case cases[] = {
        {"a fourth line is refused, the third goes on", "a\rb\rc\rd", "a\nb\ncd"},
        {"the ninth character is refused", "abcdefghij", "abcdefgh"},
        {"control characters are not typed", "a\tb\x01", "ab"},
        {"backspace removes the character before the caret", "abc\b", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        text.clear();
        key(36); // Home
        type(c.typed);
        EXPECT_EQ(text, c.expected);
    }
    text = "ab cd ef";
    key(35); // End, then one to the left
    key(37);
    ASSERT_EQ(editor.cursor, 7);
    key(37, GumpEvent::CtrlHeld);
    EXPECT_EQ(editor.cursor, 6);
    key(37, GumpEvent::CtrlHeld);
    EXPECT_EQ(editor.cursor, 3);
    key(36);
    EXPECT_EQ(editor.cursor, 0);
    key(46);
    EXPECT_EQ(text, "b cd ef");
    // Escape ends the editing only; the book's own keys pass on.
    EXPECT_EQ(key(33), 0);
    EXPECT_EQ(key(27), 1);
    EXPECT_FALSE(editor.editing);
    EXPECT_FALSE(book->isClosed());
    EXPECT_EQ(key(27), 0);
}

// The caret as the editor draws it: at the empty field's first place, at the start of the line after
// a line feed, after the characters before it; Down from the first place reaches the second line.
TEST_F(SavePagesTest, TheCaretStandsWhereTheNextCharacterGoesAndDownReachesTheNextLine)
{
    // Font 12 of the test fonts: 6 pixels a character, ascent 12, 17 pixels a line.
    testfonts::Installed fonts;
    JournalBook* book = open();
    std::string text;
    LabelEditor editor(book, 1, 40, 192, 3, &text, 512, true, nullptr);
    ASSERT_TRUE(editor.isOnPage(1));
    const Rect field = editor.rect;
    auto press = [&](int code) {
        GumpEvent event(GumpEvent::Key, 0, 0, code, nullptr, nullptr, 0);
        event.modifiers = GumpEvent::Press;
        return editor.onKey(&event);
    };
    // The caret at the place: Home, then Right as often.
    auto caretAt = [&](int place) {
        press(36);
        for (int n = 0; n < place; ++n)
            press(39);
        ASSERT_EQ(editor.cursor, place);
    };
    // The first line's baseline lies 13 below the field's top plus the ascent; the caret is 13 high.
    const int firstBaseline = field.top + 13 + 12;
    struct Case {
        const char* what;
        std::string text;
        int cursor, x, baseline;
    };
    const Case cases[] = {
        {"an empty field", "", 0, field.left, firstBaseline},
        {"before the first character", "ab", 0, field.left, firstBaseline},
        {"after two characters", "ab", 2, field.left + 12, firstBaseline},
        {"after a line feed", "ab\ncd", 3, field.left, firstBaseline + 17},
        {"on an empty line after a line feed", "ab\n", 3, field.left, firstBaseline + 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        text = c.text;
        caretAt(c.cursor);
        Canvas canvas;
        canvas.create(256, 256, 8, nullptr, 0);
        canvas.clear(254);
        {
            gumps::CanvasScope scope(&canvas);
            editor.draw();
        }
        int left = 256, right = -1, top = 256, bottom = -1;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                if ((canvas.getPixel(x, y) & 0xFF) == 0) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        EXPECT_EQ(left, c.x);
        EXPECT_EQ(right, c.x);
        EXPECT_EQ(top, c.baseline - 13);
        EXPECT_EQ(bottom, c.baseline);
        EXPECT_GE(top, field.top);
        EXPECT_LE(bottom, field.bottom);
    }
    text = "ab\ncd";
    caretAt(0);
    EXPECT_EQ(press(40), 1); // Down
    EXPECT_EQ(editor.cursor, 3);
}

} // namespace
