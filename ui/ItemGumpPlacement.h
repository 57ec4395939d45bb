#pragma once
// Where the item-anchored gumps go on the 640 x 480 gump screen each frame: the place of a follow
// mode, clamped to the screen, and a search that moves a gump out of the way of those placed
// before it in the same frame. At most 30 rectangles are remembered; later gumps are placed
// without avoiding overlap.

#include <array>

#include "core/Rect.h"

class ItemGumpPlacement {
public:
    static constexpr int capacity = 30;

    // Forgets the gumps placed in the last frame.
    void clear() { count_ = 0; }
    int count() const { return count_; }

    // The top-left of a gump of width w and height h: for modes 1 and 2 above the projected
    // anchor (sx, sy), within x 8..630 - w and y 10..400 - h; modes 3 and 5 at the top centre, 4
    // at the bottom centre. Mode 0 keeps (x, y).
    static void screenPlace(int followMode, int w, int h, int sx, int sy, int& x, int& y);
    // Moves a gump at r (right and bottom exclusive) to a free place near it when it overlaps a
    // placed one, and remembers where it went. Answers the new rectangle.
    Rect place(const Rect& r);

    // Right and bottom exclusive.
    static bool intersects(const Rect& a, const Rect& b);

private:
    bool isFree(const Rect& r) const;

    std::array<Rect, capacity> placed_{};
    int count_ = 0;
};
