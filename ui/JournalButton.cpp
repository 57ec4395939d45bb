/*
 * Looks the open book up among the top root's direct children rather than through a stored
 * pointer; closing works on the book that this search finds.
 */
#include "ui/JournalButton.h"

#include "Gumps/GumpDispatcher.h"
#include "ui/JournalBook.h"

JournalBook* findOpenJournal(int bookKind)
{
    Gump* top = gumpDispatcher ? gumpDispatcher->getTopGump() : nullptr;
    if (!top)
        return nullptr;
    for (Gump* child = top->children.first(); child; child = GumpList::after(child)) {
        // The kind must match before the cast, since other sorts of gump can be children of the
        // same root.
        if (child->kind() != JournalBook::Kind)
            continue;
        auto* book = static_cast<JournalBook*>(child);
        if (bookKind < 0 || book->bookKind == bookKind)
            return book;
    }
    return nullptr;
}

void closeJournal(int bookKind)
{
    if (JournalBook* book = findOpenJournal(bookKind)) {
        if (openJournalBook == book)
            openJournalBook = nullptr;
        book->close();
    }
}

void openJournal(int bookKind)
{
    closeJournal();
    if (Gump* top = gumpDispatcher ? gumpDispatcher->getTopGump() : nullptr)
        new JournalBook(top, bookKind, 0);
}
