/*
 * Draws only its children and centres itself on its item's projected point, held within the screen
 * margins.
 */
#include "ui/FloatingTextGump.h"

#include <algorithm>

#include "world/Item.h"

FloatingTextGump::FloatingTextGump(int textKind, Gump* parentGump, Item* item, int followMode, int displaySeconds)
    : ItemAnchoredGump(textKind, parentGump, 0, 0, 0, 0, item, followMode, displaySeconds)
{
}

FloatingTextGump::~FloatingTextGump() = default;

void FloatingTextGump::draw(const Rect* clip, int x, int y)
{
    drawChildren(clip, x, y);
}

void FloatingTextGump::placeInitially()
{
    const int w = width();
    const int h = height();
    int sx = 0, sy = 0;
    Item* item = item_.get();
    if (Item::isLive(item))
        project(itemPosition(item), sx, sy);
    // An item that is not live leaves the point at (0, 0), so the gump starts at the top left.
    int x = std::max(sx - w / 2, 0);
    int y = std::max(sy - h / 2, 0);
    x = std::min(x, 630 - w);
    // With height 100, a y of 400 exceeds 370 and becomes 330.
    if (y > 470 - h)
        y = 430 - h;
    moveTo(x, y);
    surface.startHidden = 1;
}
