// Book pages drawn into textures of the book model: what a page holds when read back, which
// texture ids a book holds across turns, a page kept when no id is free, and picking a point of a
// model to a page texel.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Gumps/FontTable.h"
#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpLibrary.h"
#include "core/BitmapHeader.h"
#include "core/Canvas.h"
#include "core/detail/LittleEndian.h"
#include "scene/BitmapManager.h"
#include "tests/support/SpriteFixtures.h"
#include "tests/support/TempDir.h"
#include "tools/GumpArt.h"
#include "ui/BookElement.h"
#include "ui/BookHost.h"
#include "ui/BookPicker.h"
#include "ui/BookPlaces.h"
#include "ui/JournalBook.h"
#include "tests/support/NullBookHost.h"
#include "tests/support/NullBookModel.h"

namespace {

// A one-frame opaque bitmap of one colour.
std::vector<std::uint8_t> filled(int width, int height, int colour)
{
    const testsupport::Picture picture(std::size_t(height), std::vector<int>(std::size_t(width), colour));
    return testsupport::makeBitmap({testsupport::makeRawFrame(picture, BitmapFrameHeader::Opaque)});
}

// The 8-bit pixel (x, y) of a stored one-frame bitmap.
int pixelOf(const std::vector<std::uint8_t>* bitmap, int x, int y)
{
    // -1 is no 8-bit colour, so a missing bitmap fails the comparison instead of being read
    // through null.
    if (!bitmap)
        return -1;
    const auto frame = BitmapHeader::findFrame(*bitmap, 0);
    // The frame header is followed by one 32-bit offset per row, counted from the frame's start.
    // Row 50 has its offset at Size + 200, and x is added to the offset found there.
    const std::uint32_t row = detail::loadU32(frame.data() + BitmapFrameHeader::Size + 4 * std::size_t(y));
    return frame[row + std::size_t(x)];
}

// Keeps what the book asks its model to show, so that a test can compare it with the ids of the
// book's page slots.
struct RecordingModel : NullBookModel {
    explicit RecordingModel(bool animated) : animated(animated) {}
    void replaceTexture(int number, int id) override { shown[number] = id; }
    void restoreTexture(int id) override
    {
        // The argument is the id on show, not the loaded number, so the whole map is searched, and
        // each number showing that id falls back to 0. The entry itself stays in the map.
        for (auto& [number, showing] : shown)
            if (showing == id)
                showing = 0;
    }
    bool pick(int, int, BookPick&) override { return false; }
    bool hasAnimation() const override { return animated; }
    bool animated;
    std::map<int, int> shown;  // loaded texture number -> id shown, 0 the loaded one
};

struct Host : NullBookHost {
    std::unique_ptr<BookModel> createModel(int) override
    {
        // The caller owns the model; the host only keeps a plain pointer to look into it. That
        // pointer is valid while the returned object lives, so it must not be used after the book
        // has let go of its model.
        auto made = std::make_unique<RecordingModel>(animated);
        model = made.get();
        return made;
    }
    // Key 0x66 is the one bound key; others give null, meaning no command. The turning test sends
    // this key to go through the book's own key handling.
    const char* commandForKey(const GumpEvent& event) override { return event.key == 0x66 ? "book_next_page" : nullptr; }
    bool animated = true;
    RecordingModel* model = nullptr;
};

// A square the page draws at (100, 100) to (110, 110) in colour 9.
struct Square : BookElement {
    using BookElement::BookElement;
    void draw() override { gumps::currentCanvas->fillRect(100, 100, 110, 110, 9); }
};

// Installs a recording host, a bitmap manager of its own and one-coloured art around each test.
// The globals it replaces are kept and put back, because the host and the manager are members that
// end with the fixture.
struct BookPagesTest : ::testing::Test {
    BookPagesTest()
    {
        previousHost = BookHost::install(&host);
        previousManager = currentBitmapManager;
        currentBitmapManager = &manager;
        gumps::displayBits = 8;
        // Each bitmap a test looks for has its own colour, so one pixel tells which was drawn: 3
        // and 4 are the first spread's left and right pages, 5 and 6 those of section 2, 7 and 8
        // the small corner marks. Other numbers come out in colour 1.
        gumps::setBitmapSource([](int number) {
            static const std::map<int, int> colours = {{3699, 3}, {3715, 4}, {576, 5}, {577, 6}};
            if (number == 587 || number == 588)
                return filled(8, 8, number == 587 ? 7 : 8);
            const auto found = colours.find(number);
            return filled(256, 256, found == colours.end() ? 1 : found->second);
        });
        bookPlaces.reset();
        root = new Gump;
        root->rect = Rect{0, 0, 640, 480};
        root->surface.mode = 0;
        dispatcher.pushGump(root);
    }
    ~BookPagesTest() override
    {
        // The journal is closed first, while the host, the manager and the root gump it was opened
        // with are still in place. Restoring the globals before this would have the book give back
        // its textures to another manager.
        closeJournal();
        dispatcher.removeAllRoots();
        gumps::setBitmapSource(nullptr);
        currentBitmapManager = previousManager;
        BookHost::install(previousHost);
        bookPlaces.reset();
    }
    const std::vector<std::uint8_t>* page(const JournalBook& book, int slot) const
    {
        // Looks the page up by the id its slot holds now, so the result changes after a turn.
        // Fetch it again after each renderPages.
        return manager.getMemoryBitmap(book.pageTexture(slot));
    }

    Host host;
    BookHost* previousHost = nullptr;
    BitmapManager manager{"/nonexistent/bitmaps.flx", "/nonexistent/infos.flx"};
    BitmapManager* previousManager = nullptr;
    GumpDispatcher dispatcher;
    Gump* root = nullptr;
};

TEST_F(BookPagesTest, PagesHoldTheirBackgroundElementsAndCornerMarks)
{
    JournalBook* book = openJournal();
    ASSERT_NE(book, nullptr);
    // Page 1 is the right page of the first spread, so the square is expected in slot 1 and not in
    // slot 0.
    book->addElement(std::make_unique<Square>(book, 1));
    book->renderPages();
    EXPECT_EQ(book->pagesRendered, 1);
    EXPECT_EQ(host.model->shown[JournalBook::LeftPage], book->pageTexture(0));
    EXPECT_EQ(host.model->shown[JournalBook::RightPage], book->pageTexture(1));
    EXPECT_EQ(pixelOf(page(*book, 0), 0, 0), 3) << "no way back from the first spread";
    EXPECT_EQ(pixelOf(page(*book, 0), 50, 50), 3);
    EXPECT_EQ(pixelOf(page(*book, 1), 50, 50), 4);
    EXPECT_EQ(pixelOf(page(*book, 1), 105, 105), 9);
    // (228, 4) lies in the mark at the top right, which is there because the book can go forward.
    // The left page of this spread has plain background at its corner instead.
    EXPECT_EQ(pixelOf(page(*book, 1), 228, 4), 8);

    book->openSection(2, 0);
    book->renderPages();
    // Section 2 has pages before it, so the left page now carries the mark for going back, colour
    // 7.
    EXPECT_EQ(pixelOf(page(*book, 0), 4, 4), 7);
    EXPECT_EQ(pixelOf(page(*book, 0), 50, 50), 5);
    EXPECT_EQ(pixelOf(page(*book, 1), 50, 50), 6);
    EXPECT_EQ(pixelOf(page(*book, 1), 105, 105), 6) << "the element lies in the section it was built for";
}

// The contents' right page with the sample fonts: the title's initial "T" is a capital at least
// twice as tall as the title's own letters, before the rest of the word at x 110 and above "of".
TEST_F(BookPagesTest, TheContentsPageDrawsTheTitlesInitialAsADropCapital)
{
    testsupport::TempDir game;
    std::filesystem::create_directories(game.file("static"));
    std::string error;
    // The art is made from the system's DejaVu fonts in this folder; without them the test stops
    // here with the writer's message.
    ASSERT_TRUE(GumpArt::write(game.path(), "/usr/share/fonts/truetype/dejavu", error)) << error;
    BitmapManager art(game.file("static/bitmapsh.flx"), game.file("static/sdInfo.flx"));
    FontTable::destroy();
    // The reader refers to the local manager, so the table has to be destroyed before that manager
    // goes out of scope.
    FontTable::create([&art](int bitmap) { return art.readBitmap(bitmap); });

    JournalBook* book = openJournal();
    ASSERT_NE(book, nullptr);
    book->openSection(0, 0);
    book->renderPages();
    const std::vector<std::uint8_t>* contents = page(*book, 1);
    ASSERT_NE(contents, nullptr);
    // The ink left of the rest of the word and above "of" (baseline 105).
    int left = 256, right = -1, top = 256, bottom = -1;
    // Only the box where the initial may stand is scanned, for ink of colour 255. The bounds start
    // inside out (left 256, right -1), so a box without ink leaves right below left and is caught
    // by the first check after the scan.
    for (int y = 0; y < 88; ++y) {
        for (int x = 40; x < 110; ++x) {
            if (pixelOf(contents, x, y) != 255)
                continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    // Taken before the table is destroyed, as the font is gone afterwards.
    const int titleAscent = FontTable::font(11).ascent();
    FontTable::destroy();
    ASSERT_GE(right, left) << "no initial drawn";
    EXPECT_GE(left, 60) << "the initial starts at its label";
    // Both end rows count, hence the + 1: ink from row 50 to row 79 is 30 rows tall.
    EXPECT_GE(bottom - top + 1, 2 * titleAscent) << "the initial is not larger than the title's letters";
    EXPECT_GE(right - left + 1, titleAscent) << "the initial is narrow";
    EXPECT_LE(bottom, 80 + titleAscent / 2) << "the initial stands on the title's baseline";
}

TEST_F(BookPagesTest, TurnsHoldAtMostFourTexturesAndTheLeafShowsTheOldPages)
{
    JournalBook* book = openJournal();
    ASSERT_NE(book, nullptr);
    book->renderPages();
    for (int turn = 0; turn < 5; ++turn) {
        SCOPED_TRACE(turn);
        // Kept from before the key, since slot 0 gets the new left page as soon as the turn is
        // drawn.
        const int oldLeft = book->pageTexture(0);
        GumpEvent next(GumpEvent::Key, 0, 0, 0x66, nullptr, nullptr, 0);
        next.modifiers = GumpEvent::Press;
        book->onKey(&next);
        ASSERT_EQ(book->turning, 1);
        // During a turn four pages are on show: slots 0 and 1 hold the new spread, while the old
        // left page stays on the model and the old right page moves to the leaf's front.
        book->renderPages();
        // The leaf's front shows the old right page (drawn again), the left page the old left one.
        EXPECT_EQ(host.model->shown[JournalBook::LeafFront], book->pageTexture(3));
        EXPECT_EQ(host.model->shown[JournalBook::LeftPage], oldLeft);
        EXPECT_EQ(host.model->shown[JournalBook::LeafBack], book->pageTexture(0));
        // Past the middle the new left page lies on the leaf's back.
        book->onAnimationEvent(JournalBook::TurnForward, JournalBook::LeafFlipped);
        book->renderPages();
        EXPECT_EQ(host.model->shown[JournalBook::LeafBack], book->pageTexture(0));
        EXPECT_EQ(book->flipped, 0);
        // The end of the animation, the clearing and one more drawing together finish the turn;
        // only then are the ids counted.
        book->onAnimationEvent(JournalBook::TurnForward, JournalBook::TurnComplete);
        book->clearTurnState();
        book->renderPages();
        EXPECT_LE(book->texturesHeld(), 4);
        // Released ids count as in use until they are flushed. After the flush the two counts have
        // to agree in each round, so a single id lost in a turn shows up in that turn.
        manager.flushReleasedIds();
        EXPECT_EQ(BitmapManager::texturesInUse(), book->texturesHeld());
    }
    closeJournal();
    manager.flushReleasedIds();
    EXPECT_EQ(BitmapManager::texturesInUse(), 0);
}

TEST_F(BookPagesTest, WithoutAFreeTextureIdThePageKeepsWhatItShowed)
{
    JournalBook* book = openJournal();
    ASSERT_NE(book, nullptr);
    book->renderPages();
    const int left = book->pageTexture(0);
    std::uint32_t word = 0;
    // Takes ids until none is left, which a negative result tells. The new section then has to be
    // drawn with no id to be had.
    while (manager.allocTextureId(word) >= 0) {
    }
    book->openSection(2, 0);
    book->renderPages();
    EXPECT_EQ(book->pageTexture(0), left);
    EXPECT_EQ(host.model->shown[JournalBook::LeftPage], left);
    // Still colour 3 of the first spread, not colour 5 of section 2: the old page was not drawn
    // over either.
    EXPECT_EQ(pixelOf(page(*book, 0), 50, 50), 3);
    // Gives back the ids taken by the loop, which kept none of them.
    manager.resetTextureIds();
}

// A square page of 100 x 100 units 100 units ahead (along y) of the eye, texture coordinates
// (0, 0) at its top-left; the view's centre is (320, 240) with a focal length of 100.
TEST(BookPicker, PicksTheTexelUnderThePoint)
{
    // Two triangles sharing the diagonal from top-left to bottom-right. After the corners come
    // their u values, their v values and the texture.
    auto square = [](int texture) {
        const Vector3 tl(-50, 100, 50), tr(50, 100, 50), br(50, 100, -50), bl(-50, 100, -50);
        return std::vector<BookTriangle>{{{tl, tr, br}, {0, 1, 1}, {0, 0, 1}, texture},
                                         {{tl, br, bl}, {0, 1, 0}, {0, 1, 1}, texture}};
    };
    // Its three corners lie on one line through the view's centre, so it has no area. Standing
    // first in the model, it is tried before the page.
    const BookTriangle degenerate{{Vector3(0, 100, 0), Vector3(10, 100, 0), Vector3(20, 100, 0)}, {0, 0, 0}, {0, 0, 0}, 3715};
    // Lies at the same depth as the page and covers it whole, so distance can't decide between
    // them.
    const BookTriangle cover{{Vector3(-500, 100, 500), Vector3(500, 100, 500), Vector3(0, 100, -500)}, {0, 0, 0}, {0, 0, 0}, 3728};

    struct Case {
        const char* what;
        int x, y;
        std::vector<BookTriangle> model;
        bool hit;
        int texture, u, v;
    };
    std::vector<BookTriangle> withDegenerate = square(3715);
    withDegenerate.insert(withDegenerate.begin(), degenerate);
    std::vector<BookTriangle> coverFirst = square(3699);
    coverFirst.insert(coverFirst.begin(), cover);
    // At this distance one pixel is one unit. Point (330, 250) is x 10, z -10, so u and v are both
    // 60 / 100 = 0.6, and 0.6 * 256 = 153.6 is cut to 153. Point (320, 100) is z 140, above the
    // page but still on the cover.
    const Case cases[] = {
        {"centre", 320, 240, square(3715), true, 3715, 128, 128},
        {"top-right corner at 1.0 gives 256", 370, 190, square(3715), true, 3715, 256, 0},
        {"on the diagonal edge", 330, 250, square(3715), true, 3715, 153, 153},
        {"beside the page", 500, 240, square(3715), false, -1, -1, -1},
        {"a degenerate triangle is skipped", 320, 240, withDegenerate, true, 3715, 128, 128},
        {"a cover hit gives way to a page hit", 320, 240, coverFirst, true, 3699, 128, 128},
        {"only the cover", 320, 100, coverFirst, true, 3728, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BookPick hit;
        // After a miss the pick must still hold its initial -1 values, which the table lists for
        // that case.
        EXPECT_EQ(BookPicker::pick(BookPicker::rayThrough(c.x, c.y, 320, 240, 100), c.model, hit), c.hit);
        EXPECT_EQ(hit.texture, c.texture);
        if (c.texture == 3728)
            continue;
        EXPECT_EQ(hit.u, c.u);
        EXPECT_EQ(hit.v, c.v);
    }
}

} // namespace
