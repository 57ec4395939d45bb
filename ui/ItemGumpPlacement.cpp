/*
 * Computes where gumps go on the gump screen in two independent steps: a fixed spot for a follow
 * mode, then a search that shifts a rectangle off those remembered before it. Because each
 * remembered result is avoided by the next search, the gumps placed first keep the place they
 * asked for.
 */
#include "ui/ItemGumpPlacement.h"

#include <algorithm>

namespace {

struct Step {
    int dx, dy;
};
constexpr Step directions[] = {{0, 1}, {1, 0}, {-1, 0}, {1, 1}, {-1, 1}};
// Multiples of the step size, tried in order.
constexpr int reaches[] = {1, 2, 3, 2, 4, 6};

} // namespace

void ItemGumpPlacement::screenPlace(int followMode, int w, int h, int sx, int sy, int& x, int& y)
{
    switch (followMode) {
    case 1:
    case 2:
        x = sx - w / 2;
        y = sy - h;
        // The upper limits are applied last and win: a gump 625 wide ends at x 5, not 8.
        x = std::max(x, 8);
        y = std::max(y, 10);
        x = std::min(x, 630 - w);
        y = std::min(y, 400 - h);
        break;
    case 3:
    case 5:
        x = w < 622 ? 320 - w / 2 : 10;
        x = std::min(x, 630 - w);
        y = 8;
        break;
    case 4:
        x = w < 642 ? 320 - w / 2 : 0;
        x = std::min(x, 630 - w);
        y = 462 - h;
        break;
    default:
        break;
    }
}

bool ItemGumpPlacement::intersects(const Rect& a, const Rect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool ItemGumpPlacement::isFree(const Rect& r) const
{
    for (int i = 0; i < count_; ++i)
        if (intersects(r, placed_[static_cast<std::size_t>(i)]))
            return false;
    return true;
}

Rect ItemGumpPlacement::place(const Rect& r)
{
    if (count_ >= capacity)
        return r;
    Rect at = r;
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    const int step = std::max(w, h) / 2;
    if (step > 0 && !isFree(r)) {
        bool found = false;
        // All directions are tried at one reach before the next. A 100 x 40 gump steps by 50: 50
        // down, then right, then left.
        for (int reach : reaches) {
            for (const Step& d : directions) {
                const int x = std::clamp(r.left + reach * step * d.dx, 0, std::max(0, 630 - w));
                const int y = std::clamp(r.top + reach * step * d.dy, 0, std::max(0, 470 - h));
                const Rect candidate{x, y, x + w, y + h};
                if (isFree(candidate)) {
                    at = candidate;
                    found = true;
                    break;
                }
            }
            if (found)
                break;
        }
    }
    // Remembered even when no candidate was free and the gump still overlaps.
    placed_[static_cast<std::size_t>(count_++)] = at;
    return at;
}
