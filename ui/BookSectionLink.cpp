/*
 * Turns a left release inside its area into a JournalBook::openSection call and answers 1; other
 * events answer 0 and change nothing.
 */
#include "ui/BookSectionLink.h"

#include "Gumps/GumpEvent.h"
#include "ui/JournalBook.h"

BookSectionLink::BookSectionLink(JournalBook* owner, int onPage, const Rect& area, int section, int page)
    : BookElement(owner, onPage), targetSection(section), targetPage(page)
{
    rect = area;
}

int BookSectionLink::onClick(GumpEvent* event, int u, int v)
{
    if (event->type != GumpEvent::LeftUp || !contains(u, v))
        return 0;
    book->openSection(targetSection, targetPage);
    return 1;
}
