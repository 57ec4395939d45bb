/*
 * Lays out a list of text choices, finds the one under the pointer and reports a click on it.
 * layout must run first: it measures each choice into choiceRects, and draw and hitChoice both
 * take their row heights from there. Move and idle events go through highlightAt, which redraws
 * only when the highlighted row changes. A left release looks up the row again and sends its index
 * to the parent.
 */
#include "Gumps/ChoiceListGump.h"

#include <algorithm>

#include "Gumps/GumpDispatcher.h"

ChoiceListGump::ChoiceListGump(const GumpId& identity, Gump* parentGump, int font, const char* prefixText,
                               const char* const* choices, int count, const Rect& column, bool sentenceBreak)
    : TextBlockGump(identity, parentGump, 0, choices, count, &column, 1, nullptr, 0, sentenceBreak), prefixFont(font),
      prefix(prefixText ? prefixText : ""), choiceRects(static_cast<std::size_t>(std::max(count, 0))),
      choiceCount(std::max(count, 0))
{
}

ChoiceListGump::~ChoiceListGump() = default;

void ChoiceListGump::layout()
{
    const int p = prefix.empty() ? 0 : TextPen(prefixFont).measure(prefix.c_str()).right;
    int widest = 0;
    // Each row advances by its height less 4, the same step that draw and hitChoice use; the three
    // must agree. Two choices 20 high give 6 + 16 + 16 = 38.
    int total = 6;
    const TextPen highlight(HighlightFont);
    for (int i = 0; i < choiceCount; ++i) {
        int from = 0, to = 0;
        if (pen.lines)
            pen.lines->pageRange(i, from, to);
        Rect box = to > from ? pen.measureLines(from, to) : Rect{0, 0, 0, 0};
        // The choice is drawn in the highlight font under the pointer: it must fit then too.
        for (int r = from; r < to; ++r) {
            const LineRecord& record = pen.lines->records[static_cast<std::size_t>(r)];
            box.right = std::max(box.right, record.x + highlight.measure(record.start, record.end).right);
        }
        // Shifting by the prefix width p makes box.right, and so widest, cover prefix and text
        // together.
        box.offset(p, 0);
        choiceRects[static_cast<std::size_t>(i)] = box;
        widest = std::max(widest, box.right);
        total += choiceHeight(i) - 4;
    }
    widestChoice = widest;
    rect = Rect{rect.left, rect.top, rect.left + widest, rect.top + total};
    // The first highlight follows the pointer's last position, taken into this list's parent's
    // coordinates (gump space, not desktop pixels).
    int y = gumpDispatcher ? gumpDispatcher->lastPointerY : 0;
    for (const Gump* ancestor = parent; ancestor; ancestor = ancestor->parent)
        y -= ancestor->rect.top;
    highlightAt(y);
}

int ChoiceListGump::hitChoice(int y) const
{
    int n = y - rect.top;
    if (n < 0)
        return -1;
    // The first row takes 8 extra units at the top. With two choices 20 high, offsets 0 to 23 hit
    // choice 0 and 24 to 39 hit choice 1.
    n -= 8;
    for (int i = 0; i < choiceCount; ++i) {
        n -= choiceHeight(i) - 4;
        if (n < 0)
            return i;
    }
    return -1;
}

void ChoiceListGump::highlightAt(int y)
{
    const int hit = hitChoice(y);
    if (hit != highlighted) {
        highlighted = hit;
        redraw();
    }
}

void ChoiceListGump::draw(const Rect*, int x, int y)
{
    if (!pen.lines)
        return;
    const int p = prefix.empty() ? 0 : TextPen(prefixFont).measure(prefix.c_str()).right;
    int top = 0;
    for (int i = 0; i < choiceCount; ++i) {
        int from = 0, to = 0;
        pen.lines->pageRange(i, from, to);
        // The prefix goes before the first line only; later lines of the choice are still indented
        // by p.
        if (to > from && !prefix.empty()) {
            const LineRecord& head = pen.lines->records[static_cast<std::size_t>(from)];
            TextPen prefixPen(prefixFont);
            prefixPen.x = x + head.x;
            prefixPen.y = y + top + head.y;
            prefixPen.print(prefix.c_str());
        }
        for (int r = from; r < to; ++r) {
            const LineRecord& record = pen.lines->records[static_cast<std::size_t>(r)];
            TextPen line(i == highlighted ? HighlightFont : record.font);
            line.x = x + p + record.x;
            line.y = y + top + record.y;
            line.print(record.start, record.end);
        }
        top += choiceHeight(i) - 4;
    }
}

int ChoiceListGump::onIdle(GumpEvent* event)
{
    highlightAt(event->y);
    return highlighted >= 0 ? 1 : 0;
}

int ChoiceListGump::onMouse(GumpEvent* event)
{
    if (event->type == GumpEvent::Move) {
        highlightAt(event->y);
        return highlighted >= 0 ? 1 : 0;
    }
    if (event->type == GumpEvent::LeftUp) {
        const int hit = hitChoice(event->y);
        if (hit >= 0)
            notifyParent(hit, 0);
        // The release is taken even when it hits no choice.
        return 1;
    }
    return 0;
}
