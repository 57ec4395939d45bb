#include "ui/BookSections.h"

#include "ui/BookTextPages.h"
#include "ui/DiaryNotes.h"
#include "ui/JournalBook.h"

void BookSections::build(JournalBook& book)
{
    if (book.bookKind == JournalBook::Journal) {
        if (book.section == 3)
            DiaryNotes::buildPages(book);
        return;
    }
    if (book.bookKind == JournalBook::Spellbook)
        return;
    if (book.mode == JournalBook::BuyMode || book.mode == JournalBook::SellMode)
        return;
    BookTextPages::build(book, book.bookKind - 1);
}
