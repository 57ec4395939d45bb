/*
 * Numbers the text boxes of a page in list order and finds the horizontal span left for a line
 * between a box's sides and the exclusions crossing it.
 */
#include "Gumps/TextRegionList.h"

int TextRegionList::countBoxes(int page) const
{
    int n = 0;
    for (int i = 0; i < count; ++i)
        n += (regions[i].flags & TextRegion::TextBox) && regions[i].isOnPage(page);
    return n;
}

// An n past the last box answers the last one, so null comes only when the page has no box.
const TextRegion* TextRegionList::box(int page, int n) const
{
    const TextRegion* found = nullptr;
    int seen = 0;
    for (int i = 0; i < count; ++i) {
        if (!(regions[i].flags & TextRegion::TextBox) || !regions[i].isOnPage(page))
            continue;
        found = &regions[i];
        if (seen++ == n)
            break;
    }
    return found;
}

bool TextRegionList::boxOrigin(int page, int n, int& x, int& y) const
{
    const TextRegion* b = box(page, n);
    if (!b)
        return false;
    x = b->left;
    y = b->top;
    return true;
}

// On false, line is unchanged.
bool TextRegionList::fitLine(Rect& line, int page, int n) const
{
    const TextRegion* b = box(page, n);
    if (!b || line.top < b->top || line.bottom > b->bottom)
        return false;
    line.left = b->left;
    line.right = b->right;
    for (int i = 0; i < count; ++i) {
        const TextRegion& ex = regions[i];
        if (!(ex.flags & TextRegion::Exclusion) || !ex.isOnPage(page))
            continue;
        if (ex.left >= line.right || ex.right <= line.left || ex.top >= line.bottom || ex.bottom <= line.top)
            continue;
        if (ex.left - line.left >= line.right - ex.right)
            line.right = ex.left;
        else
            line.left = ex.right;
    }
    return true;
}
