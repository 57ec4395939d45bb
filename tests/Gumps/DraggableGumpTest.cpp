/*
 * Drives a draggable gump with mouse events sent through a dispatcher, and compares the pixels of
 * the frame styles with expected values. The drag tests share a root with one window on it, and
 * each event is handled before the next is sent, so the state can be checked between steps.
 * Whether the window was closed is read from a flag its destructor sets. The frame test needs no
 * dispatcher and draws straight onto a canvas.
 */
#include <gtest/gtest.h>

#include "Gumps/FramedGump.h"
#include "Gumps/GumpFrames.h"
#include "Gumps/GumpDispatcher.h"
#include "Gumps/GumpLibrary.h"
#include "core/Canvas.h"
#include "scene/PolyListManager.h"

namespace {

// Records its own destruction outside itself, because the window pointer must not be used once the
// gump has been deleted.
class DeletionWatch : public DraggableGump {
public:
    DeletionWatch(Gump* parentGump, bool* deleted) : DraggableGump(GumpId(7), parentGump), deleted_(deleted)
    {
        // 50 wide and 40 high, which the drag test relies on.
        rect = Rect{100, 100, 150, 140};
    }
    ~DeletionWatch() override { *deleted_ = true; }

private:
    bool* deleted_;
};

struct DragFixture : ::testing::Test {
    DragFixture()
    {
        root = new Gump(GumpId(1), nullptr, Gump::AllButIdle);
        root->rect = Rect{0, 0, 640, 480};
        dispatcher.pushGump(root);
        window = new DeletionWatch(root, &deleted);
    }
    void send(std::uint32_t type, int x, int y)
    {
        dispatcher.postNotify(GumpEvent(type, x, y, 0, nullptr, nullptr, 0));
        dispatcher.run();
    }
    GumpDispatcher dispatcher;
    Gump* root;
    DeletionWatch* window;
    bool deleted = false;
};

TEST_F(DragFixture, ALeftDragMovesTheGumpEvenFarOutsideIt)
{
    // The press lands 10 right of and 5 below the window's corner, and the drag keeps that
    // distance: the last move to (500, 420) puts the corner at (490, 415).
    send(GumpEvent::LeftDown, 110, 105);
    EXPECT_EQ(root->focus, window) << "the press captures the parent's events";
    send(GumpEvent::Move, 400, 300);
    send(GumpEvent::Move, 500, 420);
    EXPECT_EQ(window->rect.left, 490);
    EXPECT_EQ(window->rect.top, 415);
    // Both edges move together, so the size is unchanged.
    EXPECT_EQ(window->width(), 50);
    send(GumpEvent::LeftUp, 500, 420);
    EXPECT_EQ(root->focus, Gump::FocusByPosition);
    EXPECT_FALSE(window->isBeingDragged());
    send(GumpEvent::Move, 10, 10);
    EXPECT_EQ(window->rect.left, 490) << "moves after the release do not drag";
}

TEST_F(DragFixture, APressAndReleaseWithoutMovingLeavesItInPlace)
{
    send(GumpEvent::LeftDown, 110, 105);
    send(GumpEvent::LeftUp, 110, 105);
    EXPECT_EQ(window->rect.left, 100);
    EXPECT_EQ(window->rect.top, 100);
}

TEST_F(DragFixture, ARightClickClosesItButNotWhenThePointerLeftInBetween)
{
    // A right press counts only while the pointer stays on the window; the leave in between
    // cancels it, though the release is back at the same point.
    send(GumpEvent::RightDown, 110, 105);
    send(GumpEvent::Move, 300, 300);   // the root takes the pointer: the window is told it left
    send(GumpEvent::RightUp, 110, 105);
    EXPECT_FALSE(deleted);
    send(GumpEvent::RightDown, 110, 105);
    send(GumpEvent::RightUp, 110, 105);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(root->children.count(), 0);
}

TEST(FramedGump, DrawsItsFrameStylesAtThePixelsTheFormulasGive)
{
    PolyListManager lists;
    gumps::displayBits = 8;
    const int c = 100;
    struct Pixel {
        int x, y, value;
    };
    // A 12 x 8 gump: l = 0, t = 0, r = 11, b = 7 inclusive.
    const std::vector<Pixel> plain = {{0, 0, 0}, {11, 7, 0}, {11, 3, 0}, {1, 1, c}, {10, 6, c}, {5, 4, c}};
    const std::vector<Pixel> bevel = {{0, 0, 0},      {1, 1, c - 2},  {1, 5, c - 2}, {1, 6, c}, {9, 1, c - 2},
                                      {10, 1, c},     {2, 6, c + 2},  {10, 6, c + 2}, {10, 2, c + 2}, {5, 4, c}};
    // The top and left lines are 102 here and reach into the corners (1, 6) and (10, 1).
    const std::vector<Pixel> sunken = {{1, 1, c + 2}, {1, 6, c + 2}, {10, 1, c + 2}, {10, 6, c}, {11, 7, 0}};
    // 0 is bevelled, 1 plain and 2 sunken; the last calls the frame drawing directly and leaves
    // the gump out.
    for (int style : {0, 1, 2}) {
        Gump root;
        // The gump sits at (20, 30), but draw is told to start at (0, 0), so the 12 x 8 canvas
        // holds all of it.
        auto* framed = new FramedGump(GumpId(2), &root, 20, 30, 32, 38, c);
        framed->style = style == 1 ? FramedGump::Plain : FramedGump::Bevelled;
        Canvas canvas;
        canvas.create(12, 8, 8, nullptr, 0);
        // No expected pixel is 254, so a spot left undrawn fails.
        canvas.clear(254);
        {
            gumps::CanvasScope scope(&canvas);
            if (style == 2)
                GumpFrames::drawSunken(0, 0, 11, 7, c);
            else
                framed->draw(nullptr, 0, 0);
        }
        for (const Pixel& p : style == 0 ? bevel : style == 1 ? plain : sunken)
            EXPECT_EQ(canvas.getPixel(p.x, p.y) & 0xFF, p.value) << "style " << style << " at " << p.x << "," << p.y;
    }
}

} // namespace
