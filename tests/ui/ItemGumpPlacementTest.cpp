// Where the gumps over items go: the places of the follow modes on the 640 x 480 screen, and the
// search that moves a gump out of the way of those placed before it in the frame.

#include "ui/ItemGumpPlacement.h"

#include <gtest/gtest.h>

namespace {

TEST(ItemGumpPlacement, FollowModesPlaceAndClampOnTheScreen)
{
    struct Case {
        int mode, w, h, sx, sy, x, y;
    };
    const Case cases[] = {
        {1, 100, 20, 320, 240, 270, 220},     // above the anchor, centred
        {1, 100, 20, 0, 0, 8, 10},            // left and top edges
        {2, 100, 20, 640, 480, 530, 380},     // right edge, and never below 400 - h
        {3, 100, 20, 0, 0, 270, 8},           // top centre
        {5, 630, 20, 0, 0, 0, 8},             // too wide to centre: 10, lowered to 630 - w
        {4, 100, 20, 0, 0, 270, 442},         // bottom centre
        {4, 641, 20, 0, 0, -11, 442},         // still centred below 642, then 630 - w
        {0, 100, 20, 320, 240, 77, 66},       // mode 0 keeps its place
    };
    for (const Case& c : cases) {
        int x = 77, y = 66;
        ItemGumpPlacement::screenPlace(c.mode, c.w, c.h, c.sx, c.sy, x, y);
        EXPECT_EQ(x, c.x) << "mode " << c.mode << " w " << c.w;
        EXPECT_EQ(y, c.y) << "mode " << c.mode << " w " << c.w;
    }
}

TEST(ItemGumpPlacement, OverlappingGumpsSearchDownRightAndLeftInGrowingSteps)
{
    ItemGumpPlacement placement;
    const Rect a{100, 100, 200, 120};   // step f = 50
    const struct {
        Rect in;
        Rect out;
        const char* why;
    } cases[] = {
        {a, a, "the first stays"},
        {a, {100, 150, 200, 170}, "f down"},
        {a, {100, 200, 200, 220}, "f in every direction is taken: 2f down"},
        {{600, 100, 640, 101}, {600, 100, 640, 101}, "free places stay"},
        {{150, 105, 250, 125}, {200, 105, 300, 125}, "right of the first"},
        {{101, 100, 102, 101}, {101, 100, 102, 101}, "under 2 x 2 never moves"},
        {{0, 0, 640, 470}, {0, 0, 640, 470}, "no free place: back where it was"},
    };
    for (const auto& c : cases) {
        const Rect got = placement.place(c.in);
        EXPECT_EQ(got.left, c.out.left) << c.why;
        EXPECT_EQ(got.top, c.out.top) << c.why;
        EXPECT_EQ(got.right - got.left, c.in.right - c.in.left) << c.why;
    }
    // Candidates are clamped to the screen: in the bottom-right corner a gump finds room to the left.
    ItemGumpPlacement edge;
    edge.place({540, 440, 640, 470});
    const Rect moved = edge.place({540, 440, 640, 470});
    EXPECT_FALSE(ItemGumpPlacement::intersects(moved, {540, 440, 640, 470}));
    EXPECT_GE(moved.left, 0);
    EXPECT_LE(moved.right, 630);
    EXPECT_LE(moved.bottom, 470);
}

TEST(ItemGumpPlacement, ThirtyAreRememberedAndLaterGumpsStayWhereTheyAre)
{
    ItemGumpPlacement placement;
    for (int i = 0; i < ItemGumpPlacement::capacity; ++i)
        placement.place({i * 20, 0, i * 20 + 10, 10});
    EXPECT_EQ(placement.count(), ItemGumpPlacement::capacity);
    const Rect over{0, 0, 10, 10};
    const Rect kept = placement.place(over);
    EXPECT_EQ(kept.left, 0);
    EXPECT_EQ(kept.top, 0);
    EXPECT_EQ(placement.count(), ItemGumpPlacement::capacity);
    placement.clear();
    EXPECT_EQ(placement.count(), 0);
}

} // namespace
