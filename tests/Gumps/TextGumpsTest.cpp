#include <gtest/gtest.h>

#include "Gumps/ChoiceListGump.h"
#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpLibrary.h"
#include "Gumps/LabelGump.h"
#include "Gumps/TooltipGump.h"
#include "TestFonts.h"
#include "core/Canvas.h"

namespace {

struct TextFixture : ::testing::Test {
    TextFixture() { root.rect = Rect{0, 0, 640, 480}; }
    testfonts::Installed fonts;
    GumpDispatcher dispatcher;
    Gump root;
};

TEST_F(TextFixture, LabelsAndTooltipsSizeToTheirTextAndTooltipsStayOnScreen)
{
    auto* label = new LabelGump(GumpId(1), &root, 0, "AB");
    EXPECT_EQ(label->width(), 12);
    EXPECT_EQ(label->height(), 12);
    EXPECT_EQ(label->offsetY, 12);
    label->setText(4, "AB");
    EXPECT_EQ(label->width(), 16);

    struct Case {
        int x, y, left, top;
    };
    // "AAAAAAAAAAAAAAAA " measures 100 x 12.
    for (const Case& c : {Case{600, 10, 539, 10}, Case{-5, -7, 0, 0}, Case{20, 475, 20, 467}}) {
        auto* tip = new TooltipGump(&root, "AAAAAAAAAAAAAAAA ", c.x, c.y);
        EXPECT_EQ(tip->kind(), TooltipGump::Kind);
        EXPECT_EQ(tip->rect.left, c.left) << c.x;
        EXPECT_EQ(tip->rect.top, c.top) << c.y;
        EXPECT_EQ(tip->width(), 100);
    }
}

struct ChoiceFixture : TextFixture {
    ChoiceFixture()
    {
        window = new Gump(GumpId(5), &root, Gump::AllButIdle);
        window->rect = Rect{0, 100, 640, 480};
        const char* choices[] = {"AA", "BB", "CC"};
        dispatcher.lastPointerY = 100 + 8 + 8 + 2;   // on choice 1, in gump space
        list = new ChoiceListGump(GumpId(6), window, 0, nullptr, choices, 3, Rect{0, 0, 200, 200}, true);
        list->layout();
    }
    Gump* window;
    ChoiceListGump* list;
};

TEST_F(ChoiceFixture, ChoicesStackOverlappingAndTheFirstHighlightFollowsThePointerInGumpSpace)
{
    EXPECT_EQ(list->pageCount(), 3);
    EXPECT_EQ(list->height(), 3 * 12 - 6);
    // Two glyphs of 6 in font 0, but 8 in the highlight font: the list fits a highlighted choice.
    EXPECT_EQ(list->width(), 16);
    EXPECT_EQ(list->widestChoice, 16);
    EXPECT_EQ(list->highlighted, 1);
    struct Case {
        int y, hit;
    };
    for (const Case& c : {Case{-1, -1}, Case{0, 0}, Case{15, 0}, Case{16, 1}, Case{31, 2}, Case{32, -1}})
        EXPECT_EQ(list->hitChoice(c.y), c.hit) << c.y;
}

TEST_F(ChoiceFixture, AClickOnAChoiceIsReportedAndBelowTheLastOneIsTakenSilently)
{
    GumpEvent below(GumpEvent::LeftUp, 5, 40, 0, nullptr, nullptr, 0);
    EXPECT_EQ(list->onMouse(&below), 1);
    EXPECT_EQ(dispatcher.pendingCount(), 0);
    GumpEvent onSecond(GumpEvent::LeftUp, 5, 20, 0, nullptr, nullptr, 0);
    EXPECT_EQ(list->onMouse(&onSecond), 1);
    ASSERT_EQ(dispatcher.pendingCount(), 1);
    EXPECT_EQ(dispatcher.pending(0).key, 1);
    EXPECT_EQ(dispatcher.pending(0).target, window);
}

TEST_F(ChoiceFixture, TheHighlightedChoiceIsDrawnInFontFour)
{
    Canvas canvas;
    canvas.create(60, 40, 8, nullptr, 0);
    canvas.clear(0);
    {
        gumps::CanvasScope scope(&canvas);
        list->draw(nullptr, 0, 0);
    }
    auto at = [&canvas](int x, int y) { return canvas.getPixel(x, y) & 0xFF; };
    // Choice 0 in font 0: 'A' 0..4, 'A' 6..10 from y 0.
    EXPECT_EQ(at(4, 0), 'A');
    EXPECT_EQ(at(5, 0), 0);
    // Choice 1 (8 lower) in font 4: baseline 8 + 12, ascent 18: 7-wide glyphs at 0..6 and 8..14
    // in rows 2 to 27, beyond choice 0's glyphs (which end at x 10).
    EXPECT_EQ(at(14, 14), 'B');
    EXPECT_EQ(at(15, 14), 0);
    // Choice 2 back in its own font, 16 lower: rows 16 to 33, read below choice 1's cells.
    EXPECT_EQ(at(10, 32), 'C');
    EXPECT_EQ(at(11, 32), 0);
}

} // namespace
