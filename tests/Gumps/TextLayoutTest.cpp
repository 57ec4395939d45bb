/*
 * Compiles short texts into page boxes and checks the events, line counts and pen positions
 * against pixels worked out by hand. The fixture's compile fills the layout, and at then asks
 * where the pen stands after a number of source characters, control bytes included. A place is a
 * page, the x after the last character and the y of the line's baseline. The test fonts must be
 * installed for the numbers to hold.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Gumps/GumpLibrary.h"
#include "Gumps/TextLayout.h"
#include "TestFonts.h"
#include "core/Canvas.h"

namespace {

using L = TextLayout;

// Font 0 of the test fonts: letters 6 pixels, space 4, ascent 12, line height 12.
struct LayoutFixture : ::testing::Test {
    void compile(const std::string& source, std::vector<TextRegion> boxes)
    {
        // The source, the boxes and the string pointer are fixture members, so they stay valid for
        // the queries that follow compile.
        text = source;
        regions = std::move(boxes);
        strings[0] = text.c_str();
        layout.pen.font = 0;
        layout.setText(TextRegionList(regions.data(), static_cast<int>(regions.size())), strings, 1);
    }
    struct Place {
        int page, x, y;
        bool operator==(const Place&) const = default;
    };
    Place at(int count)
    {
        Place p{-1, 0, 0};
        EXPECT_TRUE(layout.locateChar(count, p.page, p.x, p.y)) << count;
        return p;
    }

    testfonts::Installed fonts;
    TextLayout layout;
    std::string text;
    std::vector<TextRegion> regions;
    const char* strings[1] = {nullptr};
};

TextRegion box(int l, int t, int r, int b, int first = 0, int last = 255)
{
    return TextRegion{l, t, r, b, static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(last), TextRegion::TextBox};
}

TEST_F(LayoutFixture, AFittingTextCompilesToLinesRunsAndTheEnd)
{
    compile("AA BB\nCC", {box(10, 20, 200, 100)});
    EXPECT_EQ(layout.events(), (std::vector<std::uint8_t>{L::LineStart, L::TextRun, L::Newline, L::LineStart, L::TextRun, L::End}));
    EXPECT_EQ(layout.countLines(), 2);
    EXPECT_EQ(at(2), (Place{0, 10 + 12, 20 + 12}));
    EXPECT_EQ(at(7), (Place{0, 10 + 6, 20 + 24}));
}

TEST_F(LayoutFixture, WordsWrapAndAnOverlongWordIsSplit)
{
    // Five letters fill the 30 pixels. The remaining three take 18, the space 4 and BB 12, 34 in
    // all, so BB needs a third line.
    compile("AAAAAAAA BB", {box(0, 0, 30, 100)});
    EXPECT_EQ(at(5), (Place{0, 30, 12}));
    EXPECT_EQ(at(6), (Place{0, 6, 24})) << "the rest of the word on the next line";
    EXPECT_EQ(at(10), (Place{0, 6, 36})) << "BB moves down as a whole";
    EXPECT_EQ(layout.countLines(), 3);
}

TEST_F(LayoutFixture, LinesMoveToTheNextBoxAndPageAndCodesForceTheMoves)
{
    // A box 24 high holds two lines of 12, so four lines fill both boxes of page 0.
    compile("A\nB\nC\nD\nE", {box(0, 0, 60, 24, 0, 1), box(100, 0, 160, 24, 0, 1)});
    EXPECT_EQ(at(3), (Place{0, 6, 24})) << "B under A";
    EXPECT_EQ(at(5), (Place{0, 106, 12})) << "C in the second box";
    EXPECT_EQ(at(9), (Place{1, 6, 12})) << "E on the next page's first box";
    compile("A\rB\vC", {box(0, 0, 60, 24, 0, 1), box(100, 0, 160, 24, 0, 1)});
    EXPECT_EQ(at(3), (Place{0, 106, 12}));
    EXPECT_EQ(at(5), (Place{1, 106, 12})) << "a page break keeps the box index";
}

TEST_F(LayoutFixture, ATallerFontReflowsTheLineOnALowerBaseline)
{
    // The literal is split because the hex escape would otherwise take the B as another digit. The
    // font change counts as two characters, so the fourth is B, which ends at 6 + 8 = 14.
    compile(std::string("A\x0c\x04") + "B CC", {box(0, 0, 200, 100)});
    EXPECT_EQ(at(1), (Place{0, 6, 18}));
    EXPECT_EQ(at(4), (Place{0, 14, 18}));
    EXPECT_EQ(layout.countLines(), 1);
}

TEST_F(LayoutFixture, PagesDrawAgainAndCharactersAreFoundUnderAPoint)
{
    compile(std::string("AB\x0c\x04") + "C\vDE", {box(0, 0, 100, 40)});
    Canvas canvas;
    canvas.create(100, 40, 8, nullptr, 0);
    gumps::CanvasScope scope(&canvas);
    std::vector<int> first, second;
    for (std::vector<int>* pixels : {&first, &second}) {
        canvas.clear(0);
        layout.gotoPage(1);
        for (int x = 0; x < 20; ++x)
            pixels->push_back(canvas.getPixel(x, 5) & 0xFF);
    }
    EXPECT_EQ(first, second);
    EXPECT_EQ(first[0], 'D');
    EXPECT_EQ(first[4], 'D') << "page 1 starts in font 4, carried from page 0";
    EXPECT_EQ(first[8], 'E');
    int count = -1;
    // Page 0's line has font 4 in it: baseline 18, so B's box spans rows 6 to 17.
    ASSERT_TRUE(layout.charAt(0, 7, 10, count));
    EXPECT_EQ(count, 1) << "left half of B";
    ASSERT_TRUE(layout.charAt(0, 10, 10, count));
    EXPECT_EQ(count, 2) << "right half of B";
    // Page 1's E starts at x 8, after an 8-pixel D. Seven source characters precede it, among them
    // the two bytes of the font change and the page break.
    ASSERT_TRUE(layout.charAt(1, 9, 5, count));
    EXPECT_EQ(count, 7);
    EXPECT_FALSE(layout.charAt(0, 90, 10, count));
    int page = 0, x = 0, y = 0;
    ASSERT_TRUE(layout.locateChar(1, page, x, y));
    EXPECT_EQ(x, 6) << "a replay starts in the text's own font";
}

TEST_F(LayoutFixture, ALongTextStopsAtTheLastBox)
{
    std::string lines;
    for (int i = 0; i < 2000; ++i)
        lines += "AAA\n";
    compile(lines, {box(0, 0, 60, 24, 0, 3)});
    EXPECT_EQ(layout.events().back(), L::End);
    int page = 0, x = 0, y = 0;
    // Two lines fit a page, so seven lines of four characters, newline included, lead to the
    // eighth line, on page 3.
    EXPECT_TRUE(layout.locateChar(4 * 7, page, x, y));
    EXPECT_EQ(page, 3);
    EXPECT_FALSE(layout.locateChar(4 * 9, page, x, y)) << "the text was cut after four pages";
    EXPECT_EQ(layout.countLines(), 9);
}

TEST_F(LayoutFixture, UndoStepsBackAcrossEvents)
{
    compile(std::string("A\x0c\x04") + "B\vC", {box(0, 0, 100, 40)});
    // setText leaves the layout at the end of the text, so the offset is read before the undo loop
    // takes it back to 0.
    const int endOffset = layout.offset;
    EXPECT_EQ(layout.page, 1);
    while (layout.eventIndex > 0)
        layout.undoEvent();
    EXPECT_EQ(layout.offset, 0);
    EXPECT_EQ(layout.page, 0);
    EXPECT_EQ(layout.pen.font, 0);
    EXPECT_EQ(endOffset, static_cast<int>(std::string("A\x0c\x04" "B\vC").size()));
}

} // namespace
