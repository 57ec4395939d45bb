/*
 * Draws a bound integer as a check box and flips it on a left release inside its area.
 */
#include "ui/BookCheckBox.h"

#include "Gumps/GumpEvent.h"
#include "ui/BookPageArt.h"
#include "ui/JournalBook.h"

BookCheckBox::BookCheckBox(JournalBook* owner, int onPage, const Rect& area, std::int32_t* bound)
    : BookElement(owner, onPage), value(bound)
{
    rect = area;
}

// Any nonzero value counts as set, so 5 becomes 0.
int BookCheckBox::onClick(GumpEvent* event, int u, int v)
{
    if (event->type != GumpEvent::LeftUp || !contains(u, v))
        return 0;
    *value = *value == 0 ? 1 : 0;
    book->pagesRendered = 0;
    return 1;
}

void BookCheckBox::draw()
{
    BookPageArt::drawBitmap(*value != 0 ? Checked : Clear, rect.left, rect.top);
}
