/*
 * Edits a string owned by someone else, in place, on one or more book pages. The string is laid
 * out afresh after changes, and the layout translates between cursor index and page position for
 * clicks, vertical moves and the caret. isOnPage sets subPage, on which drawing, clicking and
 * typing then depend. Changes clear pagesRendered so that the book draws its pages again, and
 * pageSpan and the book's pageCount have to grow and shrink together.
 */
#include "ui/LabelEditor.h"

#include <algorithm>

#include "Gumps/GumpEvent.h"
#include "Gumps/GumpLibrary.h"
#include "core/Canvas.h"
#include "ui/JournalBook.h"
#include "ui/SavePages.h"

namespace labeleditor {

enum Keys : int { Enter = 13, Escape = 27, PageUp = 33, PageDown = 34, End = 35, Home = 36, Left = 37, Up = 38,
                  Right = 39, Down = 40, Delete = 46 };
constexpr int Backspace = 8;
constexpr int LineDrop = 13; // the text's regions lie this far below the element's rectangles
constexpr std::uint32_t CtrlModifiers = GumpEvent::CtrlHeld | GumpEvent::LeftCtrl | GumpEvent::RightCtrl;
constexpr std::uint32_t AltModifiers = GumpEvent::AltHeld | GumpEvent::LeftAlt | GumpEvent::RightAlt;

bool inside(const Rect& r, int u, int v)
{
    return u >= r.left && u <= r.right && v >= r.top && v <= r.bottom;
}

} // namespace labeleditor

LabelEditor::LabelEditor(JournalBook* owner, int onPage, int x, int y, int lines, std::string* edited, int limit,
                         bool startEditing, SaveLoadButton* button)
    : BookElement(owner, onPage), editing(startEditing), text(edited), capacity(limit), maxLines(lines),
      saveButton(button)
{
    // The first page is 14 high per line but ends at 236 at the latest: y 100 with 3 lines ends at
    // 142. Left and right margins mirror each other, so x 20 ends at 235.
    rect = Rect{x, y, 255 - x, std::min(y + 14 * maxLines, 236)};
    continuation = Rect{x, 32, 255 - x, 236};
}

bool LabelEditor::isOnPage(int p)
{
    if (p < page || p >= page + pageSpan)
        return false;
    // With page 2 and a span of 3, pages 2 to 4 match, and asking for page 3 leaves subPage 1.
    subPage = p - page;
    return true;
}

int LabelEditor::layOut()
{
    regions_[0] = TextRegion{rect.left, rect.top + labeleditor::LineDrop, rect.right, rect.bottom + labeleditor::LineDrop, 0, 0, TextRegion::TextBox};
    // Serves the text's pages 1 to 255, while the region before it serves page 0 alone.
    regions_[1] = TextRegion{continuation.left, continuation.top + labeleditor::LineDrop, continuation.right,
                             continuation.bottom + labeleditor::LineDrop, 1, 255, TextRegion::TextBox};
    // An edit can invalidate this pointer, so the text must be laid out again before the layout is
    // next used.
    strings_[0] = text->c_str();
    layout_.pen.font = Font;
    layout_.setText(TextRegionList(regions_, 2), strings_, 1);
    // Laying out leaves the layout on the text's last page; it has to be read before the rewind.
    const int last = layout_.page;
    layout_.rewind();
    return last;
}

bool LabelEditor::locateCaret(int& caretPage, int& x, int& y)
{
    layOut();
    return layout_.locateChar(cursor, caretPage, x, y);
}

void LabelEditor::showCaret()
{
    book->pagesRendered = 0;
    int caretPage = 0, x = 0, y = 0;
    // Clearing the lowest bit gives the left page of the spread: page 3 with the caret on its
    // sub-page 2 is page 5, so leftPage becomes 4.
    if (locateCaret(caretPage, x, y))
        book->leftPage = (page + caretPage) & ~1;
}

void LabelEditor::draw()
{
    const int last = layOut();
    // The text no longer reaches this page, so the surplus pages are given back: subPage 2 with
    // last page 0 takes 2 from the book's count and turns a span of 3 into 1.
    if (last < subPage) {
        const int shrink = subPage - last;
        pageSpan = std::max(pageSpan - shrink, 1);
        book->pageCount -= shrink;
        return;
    }
    layout_.rewind();
    layout_.gotoPage(subPage);
    int caretPage = 0, x = 0, y = 0;
    if (editing && locateCaret(caretPage, x, y) && caretPage == subPage && gumps::currentCanvas)
        gumps::currentCanvas->drawLine(x, y - 13, x, y, 0);
}

int LabelEditor::onClick(GumpEvent* event, int u, int v)
{
    const Rect& area = subPage == 0 ? rect : continuation;
    // Any other event, or a release outside the text area, ends editing and is left unhandled for
    // others.
    if (event->type != GumpEvent::LeftUp || !labeleditor::inside(area, u, v)) {
        editing = false;
        return 0;
    }
    editing = true;
    layOut();
    int count = 0;
    if (layout_.charAt(subPage, u, v, count))
        cursor = std::clamp(count, 0, int(text->size()));
    book->pagesRendered = 0;
    return 1;
}

void LabelEditor::moveVertically(bool up)
{
    int caretPage = 0, x = 0, y = 0;
    if (!locateCaret(caretPage, x, y))
        return;
    int aimPage = caretPage;
    int aimY = up ? y - 16 : y + 10;
    // Past the top the aim moves to the foot of the page before, past the bottom to the top of the
    // next; a caret at y 225 moving down gives 241, beyond 236, and aims at y 32. From the first
    // page, going up yields page -1, which is refused below.
    if (up && aimY < continuation.top) {
        --aimPage;
        aimY = continuation.bottom - 6;
    } else if (!up && y + 16 > continuation.bottom) {
        ++aimPage;
        aimY = continuation.top;
    }
    if (aimPage < 0 || !labeleditor::inside(aimPage == 0 ? rect : continuation, x, aimY))
        return;
    layout_.rewind();
    int count = 0;
    if (layout_.charAt(aimPage, x, aimY, count))
        cursor = std::clamp(count, 0, int(text->size()));
}

int LabelEditor::onKey(GumpEvent* event)
{
    if (!editing || !(event->modifiers & GumpEvent::Press))
        return 0;
    const int length = int(text->size());
    const bool ctrl = event->modifiers & labeleditor::CtrlModifiers;
    switch (event->key & 0xFF) {
    case labeleditor::Enter:
        editing = false;
        book->pagesRendered = 0;
        if (saveButton)
            saveButton->save(true);
        return 1;
    case labeleditor::Escape:
        editing = false;
        book->pagesRendered = 0;
        return 1;
    case labeleditor::PageUp:
    case labeleditor::PageDown: return 0;
    case labeleditor::End: cursor = length; break;
    case labeleditor::Home: cursor = 0; break;
    case labeleditor::Left:
        if (cursor >= 1) {
            // With Ctrl the cursor runs back to just after a space: in "ab cd" from 5 it passes 4
            // and stops at 3, the start of "cd".
            --cursor;
            while (ctrl && cursor > 0 && (*text)[std::size_t(cursor - 1)] != ' ')
                --cursor;
        }
        break;
    case labeleditor::Right:
        if (cursor < length) {
            // With Ctrl it stops just past the next space: in "ab cd" from 0 it also lands on 3.
            ++cursor;
            while (ctrl && cursor < length && (*text)[std::size_t(cursor - 1)] != ' ')
                ++cursor;
        }
        break;
    case labeleditor::Up:
    case labeleditor::Down: moveVertically((event->key & 0xFF) == labeleditor::Up); break;
    case labeleditor::Delete:
        if (cursor < length)
            text->erase(std::size_t(cursor), 1);
        break;
    default:
        if (event->modifiers & (labeleditor::CtrlModifiers | labeleditor::AltModifiers))
            return 0;
        // Plain keys count as handled here; their characters are inserted by onChar.
        return 1;
    }
    showCaret();
    return 1;
}

int LabelEditor::onChar(GumpEvent* event)
{
    // Typing is taken only while the spread holding the sub-page last matched is the one shown.
    if (!editing || ((page + subPage) & ~1) != book->leftPage)
        return 0;
    const int c = event->key & 0xFF;
    if ((c >= 32 && c <= 126) || c >= 161 || c == 13) {
        if (int(text->size()) < capacity) {
            text->insert(std::size_t(cursor), 1, c == 13 ? '\n' : char(c));
            ++cursor;
            layOut();
            // The line count is known only after a layout, so the character goes in first and is
            // taken out again if it makes a line too many.
            if (layout_.countLines() > maxLines) {
                --cursor;
                text->erase(std::size_t(cursor), 1);
            } else {
                const int last = layOut();
                // Only growth is handled here; draw gives pages back when the text shrinks.
                if (last + 1 > pageSpan) {
                    book->pageCount += last + 1 - pageSpan;
                    pageSpan = last + 1;
                }
            }
        }
    } else if (c == labeleditor::Backspace) {
        if (cursor > 0) {
            --cursor;
            text->erase(std::size_t(cursor), 1);
        }
    }
    // Runs for refused characters too, and its fresh layout replaces the one made before an
    // insertion was undone.
    showCaret();
    return 1;
}
