#include "ui/BookElement.h"

#include "ui/JournalBook.h"

BookElement::BookElement(JournalBook* owner, int onPage) : book(owner), rect(owner ? owner->rect : Rect{}), page(onPage) {}

// The base element takes no click: a label, a text block or a picture.
int BookElement::onClick(GumpEvent*, int, int)
{
    return 0;
}

// The base element takes no key.
int BookElement::onKey(GumpEvent*)
{
    return 0;
}

// The base element takes no typed character.
int BookElement::onChar(GumpEvent*)
{
    return 0;
}

// The base element has no look of its own: an invisible hot spot, such as a section link.
void BookElement::draw() {}
