// The text of the book pages and the message box, drawn by the running game with the sample fonts and
// art, stays inside the places its page gives it: the options pages' labels on the page and clear of
// one another, the merchant rows' names clear of their prices and their pictures inside their cells,
// the message box's texts whole above its buttons, and the save pages' instructions on their page.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "Gumps/GumpLibrary.h"
#include "Gumps/TextPen.h"
#include "core/Canvas.h"
#include "shell/ScriptTargets.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "ui/BookLabel.h"
#include "ui/BookLines.h"
#include "ui/BookPageArt.h"
#include "ui/JournalBook.h"
#include "ui/MerchantPages.h"
#include "ui/MessageGump.h"
#include "ui/QuitQuestion.h"

namespace pagetextfit {

constexpr int DarasMenu = 198;
constexpr int OptionsSection = 5;
constexpr int SaveSection = 6;
constexpr int PageSize = 256;
// Drawn on a canvas twice a page's size, so that what runs past the page's edge shows.
constexpr int CanvasSize = 2 * PageSize;
constexpr std::uint8_t Clear = 254;

using Pixels = std::vector<std::uint8_t>;

// The bounding box of drawn pixels; empty while count is 0.
struct Ink {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    int count = 0;
    void add(int x, int y)
    {
        left = std::min(left, x), right = std::max(right, x + 1);
        top = std::min(top, y), bottom = std::max(bottom, y + 1);
        ++count;
    }
    bool meets(const Ink& other) const
    {
        return count && other.count && left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    bool inside(int l, int t, int r, int b) const { return left >= l && top >= t && right <= r && bottom <= b; }
    std::string text() const
    {
        return count ? "(" + std::to_string(left) + ", " + std::to_string(top) + ") to (" + std::to_string(right) + ", " +
                           std::to_string(bottom) + ")"
                     : "nothing";
    }
};

// What draw paints onto a clear 8-bit canvas.
template <typename Draw>
Pixels drawn(Draw draw)
{
    Canvas canvas;
    canvas.create(CanvasSize, CanvasSize, 8, nullptr, 0);
    canvas.clear(Clear);
    {
        gumps::CanvasScope scope(&canvas);
        draw();
    }
    Pixels pixels(std::size_t(CanvasSize) * CanvasSize);
    for (int y = 0; y < CanvasSize; ++y)
        std::memcpy(&pixels[std::size_t(y) * CanvasSize], static_cast<const std::uint8_t*>(canvas.pixels) + std::size_t(y) * canvas.pitch,
                    CanvasSize);
    return pixels;
}

Ink inkOf(const Pixels& pixels)
{
    Ink ink;
    for (int y = 0; y < CanvasSize; ++y)
        for (int x = 0; x < CanvasSize; ++x)
            if (pixels[std::size_t(y) * CanvasSize + x] != Clear)
                ink.add(x, y);
    return ink;
}

// The pixels where the second drawing differs from the first.
Ink added(const Pixels& without, const Pixels& with)
{
    Ink ink;
    for (int y = 0; y < CanvasSize; ++y)
        for (int x = 0; x < CanvasSize; ++x)
            if (without[std::size_t(y) * CanvasSize + x] != with[std::size_t(y) * CanvasSize + x])
                ink.add(x, y);
    return ink;
}

// Runs check once the player character stands in the world, then ends the game.
template <typename Check>
void whenInWorld(Check check)
{
    bool ran = false;
    testsupport::runGameFrames(
        [&](int) {
            if (!ScriptTargets::playerInWorld())
                return true;
            check();
            ran = true;
            return false;
        },
        3000);
    ASSERT_TRUE(ran) << "the player character never stood in the world";
}

using PageTextFitGame = SampleGame;

TEST_F(PageTextFitGame, TheOptionsLabelsStayOnTheirPageAndClearOfOneAnother)
{
    whenInWorld([] {
        JournalBook* book = openJournal();
        ASSERT_NE(book, nullptr);
        book->openSection(OptionsSection, 0);
        ASSERT_EQ(book->pageCount, 3);
        for (int page = 0; page < book->pageCount; ++page) {
            std::vector<std::pair<std::string, Ink>> labels;
            for (const auto& element : book->elements())
                if (auto* label = dynamic_cast<BookLabel*>(element.get()); label && label->page == page)
                    labels.emplace_back(label->text, inkOf(drawn([label] { label->draw(); })));
            ASSERT_GE(labels.size(), 3u) << "page " << page;
            for (std::size_t i = 0; i < labels.size(); ++i) {
                const auto& [text, ink] = labels[i];
                EXPECT_GT(ink.count, 0) << text;
                EXPECT_TRUE(ink.inside(0, 0, PageSize, PageSize)) << "\"" << text << "\" at " << ink.text();
                for (std::size_t j = i + 1; j < labels.size(); ++j)
                    EXPECT_FALSE(ink.meets(labels[j].second))
                        << "\"" << text << "\" at " << ink.text() << " meets \"" << labels[j].first << "\" at "
                        << labels[j].second.text();
            }
        }
        closeJournal();
    });
}

TEST_F(PageTextFitGame, DarasRowsKeepTheirNamesClearOfThePricesAndTheirPicturesInTheirCells)
{
    whenInWorld([] {
        JournalBook* book = openMerchantBuyPage(DarasMenu);
        ASSERT_NE(book, nullptr);
        std::vector<Ink> rows;
        Ink totals;
        for (const auto& element : book->elements()) {
            BookElement* drawnElement = element.get();
            if (element->kind() == MerchantTotals::Kind)
                totals = inkOf(drawn([drawnElement] { drawnElement->draw(); }));
            auto* row = dynamic_cast<MerchantRow*>(drawnElement);
            if (!row)
                continue;
            SCOPED_TRACE(row->name);
            const int top = row->rect.top;
            const int index = (top - 16) / MerchantRow::Height;
            // The same row without its name: what the name adds is the name.
            MerchantRow nameless(book, index, row->itemType, row->shape, row->price, row->maximum, "");
            const Pixels picture = drawn([row] { BookPageArt::drawBitmap(row->shape, row->rect.left, row->rect.top); });
            const Pixels figures = drawn([&nameless] { nameless.draw(); });
            const Pixels whole = drawn([row] { row->draw(); });
            const Ink pictureInk = inkOf(picture);
            const Ink figuresInk = added(picture, figures);
            const Ink nameInk = added(figures, whole);
            EXPECT_GT(pictureInk.count, 0);
            EXPECT_TRUE(pictureInk.inside(0, top, 34, top + MerchantRow::Height)) << "the picture at " << pictureInk.text();
            ASSERT_GT(nameInk.count, 0);
            ASSERT_GT(figuresInk.count, 0);
            EXPECT_LT(nameInk.right, figuresInk.left) << "the name at " << nameInk.text() << ", the figures at " << figuresInk.text();
            EXPECT_TRUE(nameInk.inside(34, top, PageSize, top + MerchantRow::Height)) << "the name at " << nameInk.text();
            EXPECT_TRUE(figuresInk.inside(0, top, PageSize, top + MerchantRow::Height)) << "the figures at " << figuresInk.text();
            rows.push_back(inkOf(whole));
        }
        ASSERT_EQ(rows.size(), 4u);
        ASSERT_GT(totals.count, 0);
        EXPECT_TRUE(totals.inside(0, 0, PageSize, PageSize)) << totals.text();
        for (const Ink& row : rows)
            EXPECT_FALSE(row.meets(totals)) << "a row at " << row.text() << " meets the totals at " << totals.text();
        closeJournal();
    });
}

TEST_F(PageTextFitGame, TheMessageBoxShowsEachOfItsTextsWholeAboveItsButtons)
{
    // The box's texts, as the game asks and tells them (questions with both buttons, notices with OK).
    struct Message {
        std::string text;
        bool question;
    };
    whenInWorld([] {
        const std::vector<Message> messages = {
            {QuitQuestion::question(), true},
            {BookLines::get(237, "Are you sure you want to delete this game?"), true},
            {BookLines::get(235, "Overwrite existing game?"), true},
            {BookLines::get(236, "Please label your savegame."), false},
            {BookLines::get(94, "You don't have that much gold."), false},
            {BookLines::get(95, "You can't carry that much."), false},
            {"Error while saving game.", false},
        };
        for (const Message& message : messages) {
            SCOPED_TRACE(message.text);
            MessageGump empty(nullptr, "", 0, message.question, true);
            MessageGump box(nullptr, message.text.c_str(), 0, message.question, true);
            const Rect clip{0, 0, CanvasSize, CanvasSize};
            const Ink text = added(drawn([&] { empty.draw(&clip, 0, 0); }), drawn([&] { box.draw(&clip, 0, 0); }));
            // The whole text on one line of a wide canvas, in the box's font.
            const Ink whole = inkOf(drawn([&] {
                TextPen pen(MessageGump::TextFont);
                pen.x = 0;
                pen.y = 100;
                pen.print(message.text.c_str());
            }));
            EXPECT_EQ(text.count, whole.count) << "the box shows only part of the text";
            EXPECT_TRUE(text.inside(28, 38, 156, 75)) << "the text at " << text.text();
        }
    });
}

TEST_F(PageTextFitGame, TheSavePagesInstructionsEndOnTheirOwnPage)
{
    whenInWorld([] {
        JournalBook* book = openJournal();
        ASSERT_NE(book, nullptr);
        book->openSection(SaveSection, 0);
        TextLayout& layout = book->layout();
        ASSERT_EQ(layout.stringCount, 1);
        const int length = int(std::strlen(layout.strings[0]));
        ASSERT_GT(length, 100);
        int page = -1, x = 0, y = 0;
        ASSERT_TRUE(layout.locateChar(length, page, x, y));
        EXPECT_EQ(page, 0) << "the instructions run on past the page that shows them";
        closeJournal();
    });
}

} // namespace pagetextfit
