#include "ui/BookElement.h"

#include "ui/JournalBook.h"

BookElement::BookElement(JournalBook* owner, int onPage) : book(owner), rect(owner ? owner->rect : Rect{}), page(onPage) {}

int BookElement::onClick(GumpEvent*, int, int)
{
    return 0;
}

int BookElement::onKey(GumpEvent*)
{
    return 0;
}

int BookElement::onChar(GumpEvent*)
{
    return 0;
}

void BookElement::draw() {}
