/*
 * A click writes the button's value to the bound variable and deselects the buttons sharing it.
 */
#include "ui/BookRadioButton.h"

#include "Gumps/GumpEvent.h"
#include "ui/BookPageArt.h"
#include "ui/JournalBook.h"

// bound is read here and kept, so it must not be null and must outlive the button's use.
BookRadioButton::BookRadioButton(JournalBook* owner, int onPage, const Rect& area, std::int32_t* bound, int value)
    : BookElement(owner, onPage), value(bound), choice(value), selected(*bound == value)
{
    rect = area;
}

int BookRadioButton::onClick(GumpEvent* event, int u, int v)
{
    if (event->type != GumpEvent::LeftUp || !contains(u, v))
        return 0;
    *value = choice;
    selected = true;
    // A group is the buttons pointing at the same variable; the kind test comes before the cast.
    for (const auto& element : book->elements())
        if (element.get() != this && element->kind() == Kind)
            if (auto* sibling = static_cast<BookRadioButton*>(element.get()); sibling->value == value)
                sibling->selected = false;
    book->pagesRendered = 0;
    return 1;
}

void BookRadioButton::draw()
{
    BookPageArt::drawBitmap(selected ? Selected : Clear, rect.left, rect.top);
}
