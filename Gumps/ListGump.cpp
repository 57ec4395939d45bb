/*
 * Shows text entries in rows of equal height, starting at the entry given by the scroll bar's
 * position. layout() works out the entry count, row height and number of full rows, then sets the
 * bar's range; drawing, pointing and key handling read the position back as their first row. The
 * selection is an index into the entries, not the visible rows, and is -1 when nothing is
 * selected.
 */
#include "Gumps/ListGump.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Gumps/FontTable.h"
#include "Gumps/GumpLibrary.h"
#include "core/Canvas.h"

namespace {

constexpr int keyPageUp = 33, keyPageDown = 34, keyUp = 38, keyDown = 40;
constexpr int barThickness = 11;

} // namespace

ListGump::ListGump(std::uint32_t serial, Gump* parentGump, int left, int top, int right, int bottom, void* items, bool sort,
                   int itemCount, int itemStride)
    : Gump(GumpId(GumpId::make(Kind, serial)), parentGump, GumpEvent::Notify | GumpEvent::LeftUp | GumpEvent::LeftDown),
      count(itemCount), sorted(sort ? 1 : 0), stride(itemStride), entries(items)
{
    rect = Rect{left, top, right, bottom};
    bar = new ScrollBarGump(0, this, bottom - top - 1, 0, right - left - barThickness, 0, true, barThickness);
    // layout() sets the bar's range, so the bar must exist first.
    layout();
    setKeys({keyUp, keyDown, keyPageUp, keyPageDown, 0});
}

ListGump::~ListGump() = default;

void ListGump::setEntries(void* items, bool sort, int itemCount, int itemStride)
{
    entries = items;
    sorted = sort ? 1 : 0;
    count = itemCount;
    stride = itemStride;
    // The old index means nothing in the new entries. The bar keeps its position as far as the new
    // range allows.
    selected = -1;
    layout();
}

void ListGump::layout()
{
    // A count of -1 asks for counting: pointers up to a null one, or records up to one whose first
    // byte is 0.
    if (entries && count == -1) {
        count = 0;
        if (stride == -1) {
            for (char** item = static_cast<char**>(entries); item[count]; ++count) {
            }
        } else {
            for (const char* record = static_cast<const char*>(entries); record[0]; record += stride)
                ++count;
        }
    }
    if (!entries || count < 0)
        count = std::max(count, 0);
    // Fonts without glyphs have no height; a line is at least one pixel tall.
    lineHeight = std::max(FontTable::font(pen.font).lineHeight(), 1);
    visibleLines = height() / lineHeight;
    // The range is the number of possible first rows: 20 entries in 8 rows give 13, so positions 0
    // to 12, the last showing entries 12 to 19. When everything fits it is below 2 and nothing
    // scrolls.
    bar->setRange(std::max(count - visibleLines + 1, 0));
    sortEntries();
}

// Selection sort that swaps pointers in the caller's own array; records keep their order. strcmp
// compares bytes, so "Fig" comes before "apple".
void ListGump::sortEntries()
{
    if (!sorted || stride != -1 || !entries)
        return;
    char** items = static_cast<char**>(entries);
    for (int i = 0; i < count; ++i) {
        int smallest = i;
        for (int j = i + 1; j < count; ++j) {
            if (std::strcmp(items[j], items[smallest]) < 0)
                smallest = j;
        }
        std::swap(items[i], items[smallest]);
    }
}

const char* ListGump::getEntry(int i) const
{
    if (!entries || i < 0 || i >= count)
        return nullptr;
    if (stride == -1)
        return static_cast<char* const*>(entries)[i];
    return static_cast<const char*>(entries) + static_cast<std::ptrdiff_t>(i) * stride;
}

void ListGump::select(int i, bool scroll)
{
    selected = i;
    if (scroll)
        bar->setPosition(i);
    redraw();
}

void ListGump::pointAt(const GumpEvent* event)
{
    const int first = bar->getPosition();
    if (containsPoint(event)) {
        if (entries) {
            const int i = first + (event->y - rect.top) / lineHeight;
            // Leftover pixels below the last full row leave the selection alone. A row past the
            // last entry picks that entry; an empty list gives -1.
            if (i <= first + visibleLines - 1)
                selected = std::min(i, count - 1);
        }
    } else {
        selected = -1;
        // Above or below the list, each call moves the bar one row, so repeated idle events keep
        // it scrolling.
        if (event->y < rect.top && first > 0)
            bar->setPosition(first - 1);
        else if (event->y >= rect.bottom && getEntry(first + visibleLines - 1))
            bar->setPosition(first + 1);
    }
    redraw();
}

int ListGump::onIdle(GumpEvent* event)
{
    pointAt(event);
    return 0;
}

int ListGump::onMouse(GumpEvent* event)
{
    switch (event->type) {
    case GumpEvent::LeftUp:
        notifyParent(1, selected);
        break;
    case GumpEvent::LeftDown:
    case GumpEvent::Move:
        pointAt(event);
        break;
    default:
        break;
    }
    return 0;
}

int ListGump::onKey(GumpEvent* event)
{
    if (!(event->modifiers & GumpEvent::Press))
        return 0;
    int target;
    switch (event->key) {
    case keyPageUp: target = selected - visibleLines; break;
    case keyPageDown: target = selected + visibleLines; break;
    case keyUp: target = selected - 1; break;
    case keyDown: target = selected + 1; break;
    default: return 0;
    }
    // A step past either end is dropped, not shortened: Page Up from entry 3 with 8 rows does
    // nothing.
    if (!getEntry(target))
        return 0;
    // Read before select() moves the bar. With 8 rows from 0 and entry 7 selected, Down selects 8
    // and puts the bar at 8; first + change then sets it to 1, leaving entry 8 in the last row.
    const int first = bar->getPosition();
    const int change = target - selected;
    select(target, true);
    notifyParent(1, selected);
    if (target < first || target > first + visibleLines - 1) {
        bar->setPosition(first + change);
        redraw();
    }
    return 0;
}

int ListGump::onActivate(GumpEvent* event)
{
    if (notifyOnScroll && event->key == 1)
        notifyParent(3, 0);
    redraw();
    return 1;
}

void ListGump::draw(const Rect* clip, int x, int y)
{
    Canvas* canvas = gumps::currentCanvas;
    if (canvas) {
        const int w = width();
        canvas->drawRect(x, y, x + w - 1, y + height() - 1, gumps::interfaceColour(0));
        canvas->fillRect(x + 1, y + 1, x + w - 2, y + height() - 2, gumps::interfaceColour(5));
        const int first = bar->getPosition();
        if (selected >= first && selected <= first + visibleLines - 1) {
            const int top = y + 1 + (selected - first) * lineHeight;
            canvas->fillRect(x + 1, top, x + w - 9, top + lineHeight - 1, gumps::interfaceColour(8));
        }
        for (int k = 0; k < visibleLines && first + k < count; ++k) {
            const char* text = getEntry(first + k);
            if (!text)
                break;
            // Entries are printed as they stand, never used as a format.
            pen.x = x + 3;
            pen.y = y + 1 + (k + 1) * lineHeight;
            pen.print(text);
        }
    }
    // Children come last, or the background fill would cover the bar.
    drawChildren(clip, x, y);
}
