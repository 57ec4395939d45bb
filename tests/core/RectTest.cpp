/*
 * Checks integer rectangles whose right and bottom edges belong to the rectangle, so rectangles
 * that share a single point still overlap. Clipping and overlap run from tables, and moving and
 * resizing are traced as one chain of steps.
 */
#include "core/Rect.h"

#include <gtest/gtest.h>

#include <ostream>

// Lies in the global namespace beside Rect, so that argument-dependent lookup finds it when gtest
// streams a Rect into a message.
static std::ostream& operator<<(std::ostream& os, const Rect& r)
{
    return os << '(' << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ')';
}

namespace {

bool same(const Rect& r, const Rect& s)
{
    return r.left == s.left && r.top == s.top && r.right == s.right && r.bottom == s.bottom;
}

TEST(RectTest, ClipTable)
{
    const struct {
        Rect r, by, expected;
        // The count is the edges moved, plus one if nothing is left and the rectangle is zeroed.
        // Clipping by {20, 20, 30, 30} moves left and top and then empties, giving 3.
        int moved;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}, 2},
        {{0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 0, 0}, 3},
        {{0, 0, 10, 10}, {-5, -5, 20, 20}, {0, 0, 10, 10}, 0},
        {{0, 0, 10, 10}, {2, 3, 8, 9}, {2, 3, 8, 9}, 4},
        {{0, 0, 10, 10}, {10, 10, 20, 20}, {10, 10, 10, 10}, 2},   // one shared point survives
        {{0, 0, 10, 10}, {11, 0, 20, 10}, {0, 0, 0, 0}, 2},
        {{0, 0, 10, 10}, {-20, -20, -1, -1}, {0, 0, 0, 0}, 3},
    };
    for (const auto& c : cases) {
        Rect r = c.r;
        EXPECT_EQ(r.clip(c.by), c.moved) << c.r << " by " << c.by;
        EXPECT_TRUE(same(r, c.expected)) << c.r << " by " << c.by << " gave " << r;
    }
}

TEST(RectTest, OverlapsTable)
{
    const struct {
        Rect a, b;
        bool overlaps;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 10, 20, 20}, true},   // shared corner point
        {{0, 0, 10, 10}, {11, 0, 20, 10}, false},
        {{0, 0, 10, 10}, {0, 11, 10, 20}, false},
        {{0, 0, 10, 10}, {3, 3, 4, 4}, true},
        {{0, 0, 10, 10}, {-5, 5, 0, 6}, true},
        {{-2147483647 - 1, 0, 0, 10}, {1, 0, 2147483647, 10}, false},   // no overflow at the extremes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.overlaps(c.b), c.overlaps) << c.a << " and " << c.b;
        // Overlap must not depend on which rectangle is asked.
        EXPECT_EQ(c.b.overlaps(c.a), c.overlaps) << c.b << " and " << c.a;
    }
}

TEST(RectTest, ContainsTakesBothCornersWithEdgesIncluded)
{
    const Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.contains(0, 0, 10, 10));
    EXPECT_TRUE(r.contains(2, 3, 4, 5));
    EXPECT_FALSE(r.contains(2, 3, 11, 5));
    EXPECT_FALSE(r.contains(-1, 3, 4, 5));
}

TEST(RectTest, MovingAndResizing)
{
    Rect r(1, 2, 5, 8);
    r.moveTo(10, 20);
    EXPECT_TRUE(same(r, {10, 20, 14, 26})) << r;
    r.offset(-10, 5);
    EXPECT_TRUE(same(r, {0, 25, 4, 31})) << r;
    r.inflate(1, 2, 3, 4);
    EXPECT_TRUE(same(r, {-1, 23, 7, 35})) << r;
    // Each edge only moves outwards: top goes from 23 to 0 and right from 7 to 100, while left
    // stays at -1 and bottom at 35.
    r.extendTo(0, 0, 100, 30);
    EXPECT_TRUE(same(r, {-1, 0, 100, 35})) << r;

    Rect flipped(10, 20, 0, 5);
    flipped.normalize();
    EXPECT_TRUE(same(flipped, {0, 5, 10, 20})) << flipped;
}

} // namespace
