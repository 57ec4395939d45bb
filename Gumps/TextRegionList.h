#pragma once
// The text boxes and exclusions of a paginated layout; the regions are owned by the caller.

#include "Gumps/TextRegion.h"
#include "core/Rect.h"

class TextRegionList {
public:
    TextRegionList() = default;
    TextRegionList(const TextRegion* regionArray, int regionCount) : count(regionArray ? regionCount : 0), regions(regionArray) {}

    // The text boxes that apply to the page.
    int countBoxes(int page) const;
    // The n-th applying text box, or the last applying one when there are fewer; null when none.
    const TextRegion* box(int page, int n) const;
    // That box's left and top; false when there is none.
    bool boxOrigin(int page, int n, int& x, int& y) const;
    // Fits a line (left, top, right, bottom; right and bottom exclusive) into box n of the page,
    // taking the box's width less the exclusions it crosses; false when the line's height leaves
    // the box.
    bool fitLine(Rect& line, int page, int n) const;

    int count = 0;
    const TextRegion* regions = nullptr;
};
